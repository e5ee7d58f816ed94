/*
 * Turns SQLite failures into the program's Italian texts and runs prepared statements so that
 * every failure reads through that one translation. EngineFailureText looks first at the extended
 * result code, for constraint kinds and trigger refusals, then at the primary code in the low
 * byte, and falls back to one generic text. IsFileFailureText and the gone-record checks recognise
 * failures by comparing texts, so those texts must keep coming from the helper functions here.
 * RunStatement binds, executes and reports; RunRecordUpdate adds a changed-row check on top of it.
 */
#include "core/statement.h"

#include "core/chooser.h"
#include "core/lockwait.h"

#include <QRegularExpression>
#include <QSqlError>
#include <QStringList>
#include <cerrno>
#include <sqlite3.h>

namespace {
QString diskFullText() { return QStringLiteral("il disco è pieno: non c'è spazio per scrivere il DataBase"); }
QString fileTooLargeText() {
    return QStringLiteral("il file del DataBase ha raggiunto la dimensione massima che il sistema consente");
}
QString diskErrorText() { return QStringLiteral("errore del disco nel leggere o scrivere il file del DataBase"); }
QString readOnlyText() { return QStringLiteral("il file del DataBase non può essere scritto (sola lettura)"); }
QString cannotOpenText() { return QStringLiteral("il file del DataBase non può essere aperto"); }

// The fields a refused constraint names ("NOT NULL constraint failed: Valori.Data", "UNIQUE
// constraint failed: Valori.Data, Valori.RNTitolo"), without their table; none for an index named
// in their place.
QStringList constraintFields(const QString& engineText) {
    // "failed: " is eight characters long, hence mid(at + 8). For example, "UNIQUE constraint
    // failed: Valori.Data, Valori.RNTitolo" splits into " Valori.Data" and " Valori.RNTitolo", and
    // the part after each last '.' gives "Data" and "RNTitolo".
    const qsizetype at = engineText.indexOf(QLatin1String("failed: "));
    if (at < 0)
        return {};
    QStringList fields;
    for (const QString& part : engineText.mid(at + 8).split(QLatin1Char(','))) {
        const QString name = part.trimmed();
        // A part that is empty, or holds a blank or a quote, is not a table.column name, so the
        // whole list is dropped rather than kept in part; a name without a '.' is kept whole,
        // because lastIndexOf gives -1 and mid(0).
        if (name.isEmpty() || name.contains(QLatin1Char(' ')) || name.contains(QLatin1Char('\'')))
            return {};
        fields << name.mid(name.lastIndexOf(QLatin1Char('.')) + 1);
    }
    return fields;
}

// The name after the engine's "no such table: " or "no such column: " / "has no column named ".
QString missingName(const QString& engineText, const QString& marker) {
    const qsizetype at = engineText.indexOf(marker);
    // Empty when the marker is absent; otherwise everything after the marker, trimmed.
    return at < 0 ? QString() : engineText.mid(at + marker.size()).trimmed();
}
} // namespace

QString DayQuotedAlreadyText() {
    return QStringLiteral("il titolo ha già una quotazione in quel giorno");
}

QString EngineFailureText(int code, const QString& engineText, int systemErrno) {
    switch (code) {
    // The extended constraint codes must be tested here, because their low byte is
    // SQLITE_CONSTRAINT and the second switch could only give its generic text.
    case SQLITE_CONSTRAINT_NOTNULL: {
        const QStringList fields = constraintFields(engineText);
        // A field is named only when exactly one is found; none, or several, give the unnamed
        // text.
        return fields.size() == 1 ? QStringLiteral("manca il valore di %1, che la riga richiede").arg(fields.first())
                                  : QStringLiteral("manca un valore che la riga richiede");
    }
    case SQLITE_CONSTRAINT_UNIQUE:
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_ROWID: {
        const QStringList fields = constraintFields(engineText);
        if (fields.isEmpty())
            return QStringLiteral("esiste già una riga con la stessa chiave");
        // The key of the quotes, in the user's words.
        if (engineText.contains(QLatin1String("Valori.Data, Valori.RNTitolo")))
            return DayQuotedAlreadyText();
        return (fields.size() == 1 ? QStringLiteral("esiste già una riga con lo stesso valore di %1")
                                   : QStringLiteral("esiste già una riga con gli stessi valori di %1"))
            .arg(fields.join(QStringLiteral(", ")));
    }
    case SQLITE_CONSTRAINT_CHECK:
        return QStringLiteral("un valore della riga non è ammesso");
    case SQLITE_CONSTRAINT_FOREIGNKEY:
        return QStringLiteral("la riga è legata ad altri dati del DataBase");
    case SQLITE_CONSTRAINT_TRIGGER:
        // A trigger's refusal is in the words of whoever added it to the file: the program's own say
        // that the security or portfolio a row belongs to is gone (SecurityGoneFailure).
        if (!engineText.trimmed().isEmpty()) {
            // The trimmed text is returned unchanged, so GoneOwnerOf can still recognise it by its
            // ending after the chooser has been told.
            if (engineText.trimmed().endsWith(SecurityGoneFailure()))
                ChooserSecurityGone();
            return engineText.trimmed();
        }
        // An empty trigger text falls to the primary switch, where SQLITE_CONSTRAINT gives the
        // generic rule text.
        break;
    default:
        break;
    }
    // The low byte is the primary code: SQLITE_IOERR_WRITE (778, that is 10 | 3<<8) becomes 10,
    // SQLITE_IOERR.
    switch (code & 0xff) {
    case SQLITE_BUSY:
        LockRefusalScope::noteRefusal(); // also one the engine gave without a wait
        return LockRefusalText();
    case SQLITE_FULL:
        return diskFullText();
    case SQLITE_IOERR:
        // A disk quota reached reads the same as a full disk.
        if (systemErrno == ENOSPC || systemErrno == EDQUOT)
            return diskFullText();
        if (systemErrno == EFBIG)
            return fileTooLargeText();
        return diskErrorText();
    case SQLITE_READONLY:
        return readOnlyText();
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
        return cannotOpenText();
    case SQLITE_CORRUPT:
        return QStringLiteral("il file del DataBase è danneggiato");
    case SQLITE_NOTADB:
        return QStringLiteral("il file non è un DataBase, o è danneggiato");
    case SQLITE_NOMEM:
        return QStringLiteral("memoria insufficiente");
    case SQLITE_TOOBIG:
        return QStringLiteral("un valore è troppo grande per il DataBase");
    case SQLITE_MISMATCH:
        return QStringLiteral("un valore non è del tipo che il campo richiede");
    case SQLITE_LOCKED:
        return QStringLiteral("una tabella del DataBase è in uso da un'altra operazione del programma");
    case SQLITE_INTERRUPT:
        return QStringLiteral("l'operazione è stata interrotta");
    case SQLITE_CONSTRAINT:
        return QStringLiteral("la riga non rispetta le regole del DataBase");
    case SQLITE_ERROR:
        // A file of an older or another program lacks what this one reads.
        if (const QString table = missingName(engineText, QStringLiteral("no such table: ")); !table.isEmpty())
            return QStringLiteral("il DataBase non contiene la tabella %1").arg(table);
        // The first marker comes from reading a column, the second from an INSERT naming a column
        // the table lacks.
        for (const QString& marker : {QStringLiteral("no such column: "), QStringLiteral("has no column named ")})
            if (const QString column = missingName(engineText, marker); !column.isEmpty())
                return QStringLiteral("il DataBase non contiene il campo %1").arg(column);
        break;
    default:
        break;
    }
    // Reached for any code not handled above, including 0 when the driver gave no numeric code.
    return QStringLiteral("il DataBase ha rifiutato l'operazione");
}

// Exact text comparison: a constraint or trigger text never matches, so only failures of the file
// itself count.
bool IsFileFailureText(const QString& text) {
    return text == LockRefusalText() || text == diskFullText() || text == fileTooLargeText() ||
           text == diskErrorText() || text == readOnlyText() || text == cannotOpenText();
}

QString StatementErrorText(const QSqlError& error) {
    // A native code that is not numeric becomes 0, which reads as the generic refusal.
    const int code = error.nativeErrorCode().toInt();
    // Codes that IsLockRefusal accepts are kept out of the log.
    if (!IsLockRefusal(code))
        qWarning("database error %s: %s", qPrintable(error.nativeErrorCode()), qPrintable(error.text()));
    // No errno is passed here, so an I/O error on this path always reads as diskErrorText.
    return EngineFailureText(code, error.databaseText());
}

Result RunStatement(QSqlQuery& query, const QVariantList& values) {
    // Positional binding: values[0] goes to the first placeholder, and so on.
    for (qsizetype i = 0; i < values.size(); ++i)
        query.bindValue(int(i), values[i]);
    return query.exec() ? Result::success() : Result::failure(StatementErrorText(query.lastError()));
}

Result RunStatement(QSqlDatabase db, const QString& sql, const QVariantList& values) {
    QSqlQuery q(db);
    q.prepare(sql);
    return RunStatement(q, values);
}

QString RecordGoneFailure() {
    return QStringLiteral("il record non è più nell'archivio: non è stato memorizzato");
}

bool IsRecordGone(const Result& result) {
    // Success is never "gone"; the text must match exactly, unlike GoneOwnerOf, which accepts a
    // prefix.
    return !result && result.error() == RecordGoneFailure();
}

QString SecurityGoneFailure() {
    return QStringLiteral("il titolo non è più nell'archivio: la riga non è stata memorizzata");
}

QString PortfolioGoneFailure() {
    return QStringLiteral("il portafoglio non è più nell'archivio: la riga non è stata memorizzata");
}

GoneOwner GoneOwnerOf(const Result& result) {
    if (result)
        return GoneOwner::None;
    // The text may come with the grid's error number before it.
    if (result.error().endsWith(SecurityGoneFailure()))
        return GoneOwner::Security;
    // The two texts differ from their first word, so at most one of the endsWith tests can match.
    if (result.error().endsWith(PortfolioGoneFailure()))
        return GoneOwner::Portfolio;
    return GoneOwner::None;
}

QString RecordGoneText(const QString& record, const QString& notStored) {
    return QStringLiteral("%1 non è più nell'archivio: %2.").arg(record, notStored);
}

QString SecurityGoneText(const QString& gone, const QString& now, const QString& notStored) {
    // Called on every use, so each window message about a deleted security also reaches the
    // chooser.
    ChooserSecurityGone(); // what the window tells, the chooser must not offer again
    // With now "BETA" and notStored "X", the result is "<gone> non è più nell'archivio: X; la
    // finestra mostra ora BETA."
    const QString where = now.isEmpty() ? QStringLiteral("non ci sono altri titoli da mostrare")
                                        : QLatin1String(WindowShowsNow) + now;
    return RecordGoneText(gone, notStored.isEmpty() ? where : notStored + QStringLiteral("; ") + where);
}

Result RunRecordUpdate(QSqlQuery& query, const QVariantList& values) {
    if (Result r = RunStatement(query, values); !r)
        return r;
    // Zero rows changed means the key matched nothing; a count the driver cannot give (-1) counts
    // as gone too.
    return query.numRowsAffected() > 0 ? Result::success() : Result::failure(RecordGoneFailure());
}
