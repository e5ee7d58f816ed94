/*
 * Reads, cleans, adds and lists the securities of table Titoli. Every read and insert is built
 * from SecurityCardFields, so a card's slot i is always column i of that list, and every listing
 * sorts by ArchiveOrder. Read functions return nullopt on failure and fill the optional failure
 * text from the engine's error. A missing row also gives nullopt, but leaves that text untouched.
 * ArchiveSecurityInPlace lets the engine place a deleted security among the stored ones to choose
 * where windows move next.
 */
#include "archive/securitycard.h"
#include "core/chooser.h"
#include "core/helpers.h"
#include "core/statement.h"

#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>

// Built once on first call; the reference stays valid for the program's life.
const QStringList& SecurityKinds() {
    static const QStringList kinds = {QStringLiteral("TITOLO"), QStringLiteral("INDICE"), QStringLiteral("FONDO"),
                                      QStringLiteral("VALUTA")};
    return kinds;
}

const QStringList& SecurityBaskets() {
    static const QStringList baskets = {
        QStringLiteral("Mib 30"),
        QStringLiteral("Midex"),
        QStringLiteral("Nuovo Mercato"),
        QStringLiteral("Listino Ufficiale"),
        QStringLiteral("Ristretto"),
        QStringLiteral("Nasdaq"),
        QStringLiteral("Altri Titoli"),
        QStringLiteral("Warrants"),
        QStringLiteral("Indici"),
        QStringLiteral("Indici Internazionali"),
        QStringLiteral("Indici Italiani"),
        QStringLiteral("Bonds"),
        QStringLiteral("Valute"),
        QStringLiteral("Commodities"),
        QStringLiteral("Fondi"),
        QStringLiteral("Azionario Italia"),
        QStringLiteral("Azionario Pacifico"),
        QStringLiteral("Azionario Area Euro"),
        QStringLiteral("Azionario Paesi Emergenti"),
        QStringLiteral("Azionario Europa"),
        QStringLiteral("Azionario Internazionale"),
        QStringLiteral("Azionario America"),
        QStringLiteral("Azionario Altre Specializzazioni"),
        QStringLiteral("Azionario Internazionale Nuove Tecnologie"),
        QStringLiteral("Bilanciato Azionario"),
        QStringLiteral("Bilanciato"),
        QStringLiteral("Bilanciato Obbligazionario"),
        QStringLiteral("Flessibile"),
        QStringLiteral("Obbligazionario Misto"),
        QStringLiteral("Obbligazionario Area Euro a B. T."),
        QStringLiteral("Obbligazionario Area Euro a M. L. T."),
        QStringLiteral("Obbligazionario Area Europa"),
        QStringLiteral("Obbligazionario Area Dollaro"),
        QStringLiteral("Obbligazionario Area Yen"),
        QStringLiteral("Obbligazionario Paesi Emergenti"),
        QStringLiteral("Obbligazionario Internazionale"),
        QStringLiteral("Obbligazionario Altre Specializzazioni"),
        QStringLiteral("Liquidità Area Euro"),
        QStringLiteral("Sicav"),
    };
    return baskets;
}

// The basket and Ticker3 turn empty text into a null value, so their column stores none. Every
// other field goes through ValueOrSpace. Example: empty Paniere becomes Null, while empty Nome
// becomes a stored blank.
QVariant CleanedCardField(size_t i, const QVariant& typed) {
    const QLatin1String field(SecurityCardFields[i]);
    if (field == QLatin1String("Paniere") || field == QLatin1String("Ticker3"))
        return typed.toString().isEmpty() ? QVariant() : typed;
    return ValueOrSpace(typed);
}

SecurityCard CleanedSecurityCard(const SecurityCard& typed) {
    SecurityCard out = typed;
    for (size_t i = 0; i < SecurityCardFields.size(); ++i)
        out[i] = CleanedCardField(i, typed[i]);
    return out;
}

namespace {
// The cards of the archive in its order, or of the one security `rn`.
std::optional<QList<ArchiveCard>> readCards(QSqlDatabase db, std::optional<qint32> rn, QString* failure) {
    // RN is selected first, so field i of the card is query column i + 1.
    QStringList fields;
    for (const char* f : SecurityCardFields)
        fields << QLatin1String(f);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // A failure at the prepare or the run names what the engine could not find.
    const bool prepared = q.prepare(QStringLiteral("SELECT RN, %1 FROM Titoli%2 ORDER BY %3")
                                        .arg(fields.join(QStringLiteral(", ")),
                                             rn ? QStringLiteral(" WHERE RN = ?") : QString(), QLatin1String(ArchiveOrder)));
    // A value is bound only when a placeholder exists and the prepare succeeded.
    if (prepared && rn)
        q.addBindValue(*rn);
    if (!prepared || !q.exec()) {
        if (failure)
            *failure = StatementErrorText(q.lastError());
        return std::nullopt;
    }
    QList<ArchiveCard> cards;
    while (q.next()) {
        ArchiveCard c;
        c.rn = q.value(0).toInt();
        for (size_t i = 0; i < SecurityCardFields.size(); ++i)
            c.card[i] = q.value(static_cast<int>(i) + 1);
        cards << c;
    }
    if (q.lastError().isValid()) { // a step that failed part way
        if (failure)
            *failure = StatementErrorText(q.lastError());
        return std::nullopt;
    }
    return cards;
}
} // namespace

std::optional<QList<ArchiveCard>> ReadArchiveCards(QSqlDatabase db, QString* failure) {
    return readCards(db, std::nullopt, failure);
}

// A missing security gives an empty list and so nullopt with failure untouched. Only a read error
// sets it.
std::optional<ArchiveCard> ReadArchiveCard(QSqlDatabase db, qint32 rn, QString* failure) {
    const std::optional<QList<ArchiveCard>> cards = readCards(db, rn, failure);
    if (!cards || cards->isEmpty())
        return std::nullopt;
    return cards->first();
}

// Scans the chooser's loaded nodes in order; the first whose tag matches gives the name.
QString ListedSecurityName(qint32 rn) {
    for (const ChooserNode& node : ChooserNodes())
        if (node.tag == rn)
            return node.nome.trimmed();
    return {};
}

// One placeholder per field, bound in card order, so a Null slot leaves that column without a
// value. The new RN is the engine's last insert id. On failure it is 0.
StoredSecurity AddSecurityCard(QSqlDatabase db, const SecurityCard& card) {
    QStringList names, marks;
    for (const char* f : SecurityCardFields) {
        names << QLatin1String(f);
        marks << QStringLiteral("?");
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("INSERT INTO Titoli (%1) VALUES (%2)")
                  .arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
    for (const QVariant& v : card)
        q.addBindValue(v);
    if (!q.exec())
        return {Result::failure(StatementErrorText(q.lastError())), 0};
    return {Result::success(), q.lastInsertId().toInt()};
}

std::optional<QList<GridColumn>> SecuritiesGridColumns(QSqlDatabase db, QString* failure) {
    QList<GridColumn> columns;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The lambda returns std::nullopt, which converts to the function's empty optional.
    const auto failed = [&q, failure] {
        if (failure)
            *failure = StatementErrorText(q.lastError());
        return std::nullopt;
    };
    if (!q.exec(QStringLiteral("PRAGMA table_info(Titoli)")))
        return failed();
    while (q.next()) {
        GridColumn c;
        c.field = q.value(1).toString();
        const QString type = q.value(2).toString().toUpper();
        c.kind = type.startsWith(QLatin1String("INT")) || type == QLatin1String("REAL") ? ColumnKind::Number
                                                                                        : ColumnKind::Text;
        c.table = QStringLiteral("Titoli");
        c.column = c.field;
        c.keyField = QStringLiteral("RN");
        // RN is the key the grid writes back by, so it is both locked and hidden.
        c.locked = c.hidden = c.field == QLatin1String("RN");
        // The number columns are the parameters, flags and fees the analyses read: none may be emptied.
        c.required = c.kind == ColumnKind::Number;
        columns << c;
    }
    if (q.lastError().isValid()) // a step that failed part way
        return failed();
    return columns;
}

std::optional<QList<ArchiveSecurity>> ListArchiveSecurities(QSqlDatabase db, QString* failure) {
    const std::optional<QList<ArchiveCard>> cards = ReadArchiveCards(db, failure);
    if (!cards)
        return std::nullopt;
    QList<ArchiveSecurity> out;
    // Card slots 0, 1 and 2 are Nome, Paniere and Tipo, per SecurityCardFields.
    for (const ArchiveCard& c : *cards)
        out.append({c.rn, c.card[0].toString(), c.card[1].toString(), c.card[2].toString()});
    return out;
}

ArchiveStep ArchiveSecurityInPlace(QSqlDatabase db, const std::optional<ArchiveSecurity>& gone) {
    // With no deleted security, the archive's first RN is used, or 0 when it is empty.
    if (!gone) {
        QString failure;
        const std::optional<QList<ArchiveSecurity>> archive = ListArchiveSecurities(db, &failure);
        if (!archive)
            return {Result::failure(failure)};
        return {Result::success(), archive->isEmpty() ? 0 : archive->first().rn};
    }
    // The deleted one sorted among the stored ones by the engine itself, with the columns' own
    // collation, so its place is exactly where the archive listed it.
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // The sub-select's columns follow the bound order rn, tipo, paniere, nome. Gone 1 puts the
    // deleted row after a stored row with equal keys.
    q.prepare(QStringLiteral("SELECT RN, Gone FROM (SELECT RN, Tipo, Paniere, Nome, 0 AS Gone FROM Titoli "
                             "UNION ALL SELECT ?, ?, ?, ?, 1) ORDER BY %1, Gone")
                  .arg(QLatin1String(ArchiveOrder)));
    if (const Result run = RunStatement(q, {gone->rn, gone->tipo, gone->paniere, gone->nome}); !run)
        return {run};
    // Stored rows before the deleted one update `before`. At the deleted row, the next row wins,
    // else `before`. Example: stored A(1), B(2), C(3) with the deleted one between A and B gives
    // 2. Placed after C it gives 3. In an empty archive it gives 0.
    qint32 before = 0;
    std::optional<qint32> found;
    while (!found && q.next()) {
        if (q.value(1).toInt() == 0)
            before = q.value(0).toInt();
        else
            found = q.next() ? q.value(0).toInt() : before;
    }
    if (q.lastError().isValid())
        return {Result::failure(StatementErrorText(q.lastError()))};
    return {Result::success(), found.value_or(before)};
}

// Returns the first match's position, or -1 when no entry has that RN.
int IndexOfSecurity(const QList<ArchiveSecurity>& list, qint32 rn) {
    const auto at = std::find_if(list.cbegin(), list.cend(), [rn](const ArchiveSecurity& s) { return s.rn == rn; });
    return at == list.cend() ? -1 : static_cast<int>(at - list.cbegin());
}

std::optional<ArchiveSecurity> ReadArchiveSecurity(QSqlDatabase db, qint32 rn, QString* failure) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT Nome, Paniere, Tipo FROM Titoli WHERE RN = ?"));
    q.addBindValue(rn);
    if (!q.exec()) {
        if (failure)
            *failure = StatementErrorText(q.lastError());
        return std::nullopt;
    }
    // No such row gives nullopt with failure untouched.
    if (!q.next())
        return std::nullopt;
    return ArchiveSecurity{rn, q.value(0).toString(), q.value(1).toString(), q.value(2).toString()};
}
