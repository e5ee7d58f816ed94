/*
 * Gives the fixed operativity words and reads a security's four note columns plus its name from
 * Titoli by RN. The raw values are kept beside the text form for the notes.
 */
#include "archive/tradingnotes.h"
#include "core/statement.h"

#include <QSqlError>
#include <QSqlQuery>

// Returns a new list each call, with the blank word last.
QStringList OperativityWords() {
    return {QStringLiteral("Fuori"),
            QStringLiteral("Fuori (Attenzione)"),
            QStringLiteral("Attenzione"),
            QStringLiteral("Attenzione (Entrare)"),
            QStringLiteral("Entrare"),
            QStringLiteral("Mantenere"),
            QStringLiteral("Mantenere (Attenzione)"),
            QStringLiteral("Accumulare"),
            QStringLiteral("Neutri"),
            QStringLiteral("Attenzione (Uscire)"),
            QStringLiteral("Uscire"),
            QStringLiteral(" ")};
}

// The four note columns come first and Nome is column 4. When no row matches, loaded keeps its
// default result and has no notes.
LoadedTradingNotes LoadTradingNotes(QSqlDatabase db, qint32 securityRN) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT %1, Nome FROM Titoli WHERE RN = ?")
                  .arg(QStringList(TradingNoteColumns.begin(), TradingNoteColumns.end()).join(QStringLiteral(", "))));
    q.addBindValue(securityRN);
    LoadedTradingNotes loaded;
    if (!q.exec()) {
        loaded.result = Result::failure(StatementErrorText(q.lastError()));
        return loaded;
    }
    if (!q.next())
        return loaded;
    // The raw values are kept, so a Null field stays null in read while its text form is empty.
    for (int i = 0; i < static_cast<int>(TradingNoteColumns.size()); ++i)
        loaded.read << q.value(i);
    loaded.notes = TradingNotes{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                q.value(3).toString()};
    loaded.nome = q.value(4).toString().trimmed();
    return loaded;
}

std::array<QString, 4> TradingNoteTexts(const TradingNotes& notes) {
    return {notes.OperativitaBreve, notes.NoteBreve, notes.OperativitaLungo, notes.NoteLungo};
}
