/*
 * Builds one list of fields: the four texts, the allocation percentages and Analisi. The SELECT,
 * the INSERT and the walk over the values all follow that order. Changing the order in one of them
 * without the others would shift values into the wrong fields.
 */
#include "portfolio/portfoliocard.h"
#include "core/statement.h"
#include "portfolio/allocation.h"

#include <QSqlError>
#include <QSqlQuery>

namespace {
QStringList cardFields() {
    QStringList fields;
    for (const char* f : PortfolioTextFields)
        fields << QLatin1String(f);
    for (const char* f : AllocationFields)
        fields << QLatin1String(f);
    fields << QStringLiteral("Analisi");
    return fields;
}

QVariantList cardValues(const PortfolioCard& card) {
    QVariantList values(card.texts.begin(), card.texts.end());
    values.append(QVariantList(card.percentages.begin(), card.percentages.end()));
    values << card.Analisi;
    return values;
}
} // namespace

PortfolioRNs ListPortfolioRNs(QSqlDatabase db) {
    PortfolioRNs out;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(QStringLiteral("SELECT RN FROM Portafogli ORDER BY Nome, RN"))) {
        out.result = Result::failure(StatementErrorText(q.lastError()));
        return out;
    }
    while (q.next())
        out.rns << q.value(0).toInt();
    return out;
}

PortfolioCardRead ReadPortfolioCard(QSqlDatabase db, qint32 rn) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT %1 FROM Portafogli WHERE RN = ?").arg(cardFields().join(QStringLiteral(", "))));
    q.addBindValue(rn);
    if (!q.exec())
        return {Result::failure(StatementErrorText(q.lastError())), std::nullopt};
    // No row means no such portfolio, which gives a default result with no card.
    if (!q.next())
        return {};
    PortfolioCard card;
    int at = 0;
    // The index walks the columns in cardFields order: first the texts, then the percentages, and
    // Analisi last.
    for (QVariant& v : card.texts)
        v = q.value(at++);
    for (QVariant& v : card.percentages)
        v = q.value(at++);
    card.Analisi = q.value(at);
    return {Result::success(), card};
}

StoredPortfolio AddPortfolioCard(QSqlDatabase db, const PortfolioCard& card) {
    const QStringList fields = cardFields();
    QSqlQuery q(db);
    // There is one ? per field, so the values, bound in cardValues order, line up one for one with
    // the field names.
    q.prepare(QStringLiteral("INSERT INTO Portafogli (%1) VALUES (%2)")
                  .arg(fields.join(QStringLiteral(", ")),
                       QStringList(fields.size(), QStringLiteral("?")).join(QStringLiteral(", "))));
    for (const QVariant& v : cardValues(card))
        q.addBindValue(v);
    if (!q.exec())
        return {Result::failure(StatementErrorText(q.lastError())), 0};
    // The new key comes from the driver's last insert id.
    return {Result::success(), q.lastInsertId().toInt()};
}
