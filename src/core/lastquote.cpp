/*
 * Reads one security's quotes from the Valori table, keeping only the rows that
 * FiniteQuoteCondition admits, and builds the Italian line that reports a period without quotes.
 * HasQuoteBetween tells whether such a line is needed, and LastQuoteDate gives the day that the
 * line names.
 */
#include "core/lastquote.h"
#include "core/database.h"
#include "core/finitequotes.h"

#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

QDate LastQuoteDate(QSqlDatabase db, qint32 securityRN) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT Data FROM Valori WHERE RNTitolo = ? AND ") + FiniteQuoteCondition() +
              QStringLiteral(" ORDER BY Data DESC LIMIT 1"));
    q.addBindValue(securityRN);
    // The descending sort with LIMIT 1 yields the latest day. A failed query, no row and a Null
    // date all give an invalid QDate, which the message treats as "none stored".
    if (!q.exec() || !q.next() || q.value(0).isNull())
        return {};
    return DateFromDb(q.value(0));
}

bool HasQuoteBetween(QSqlDatabase db, qint32 securityRN, const QDate& from, const QDate& to) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT 1 FROM Valori WHERE RNTitolo = ? AND Data >= ? AND Data <= ? AND ") +
              FiniteQuoteCondition() + QStringLiteral(" LIMIT 1"));
    q.addBindValue(securityRN);
    // Both bounds go through DbDate, so they compare in the stored date form; >= and <= include
    // both days.
    q.addBindValue(DbDate(from));
    q.addBindValue(DbDate(to));
    // A failed query reads as no quote in the period.
    return q.exec() && q.next();
}

QString NoQuoteInPeriodText(const QString& security, const QDate& lastQuote) {
    if (!lastQuote.isValid())
        return QStringLiteral("Nessuna quotazione registrata per ") + security + QLatin1Char('.');
    return QStringLiteral("Nessuna quotazione di ") + security + QStringLiteral(" nel periodo: l'ultima registrata è del ") +
           lastQuote.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char('.');
}

QString NoQuoteInPeriodText(const QList<SecurityLastQuote>& securities) {
    // An empty list falls through to the list text, ending with nothing after "per: ".
    if (securities.size() == 1)
        return NoQuoteInPeriodText(securities.first().security, securities.first().lastQuote);
    QStringList parts;
    for (const SecurityLastQuote& s : securities)
        parts << s.security + (s.lastQuote.isValid()
                                   ? QStringLiteral(" (ultima del ") + s.lastQuote.toString(QStringLiteral("dd/MM/yyyy")) +
                                         QLatin1Char(')')
                                   : QStringLiteral(" (nessuna registrata)"));
    return QStringLiteral("Nessuna quotazione nel periodo per: ") + parts.join(QStringLiteral(", "));
}
