#pragma once
// What a window tells when the period it shows holds no quote of a security: one line with the
// day of the security's last stored quote, so the user knows which period to choose.

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>

// The day of the security's last stored quote (of those its readers take, `FiniteQuoteCondition`);
// invalid when it has none or the query fails.
QDate LastQuoteDate(QSqlDatabase db, qint32 securityRN);

// True when the security has a quote from `from` to `to`, both included.
bool HasQuoteBetween(QSqlDatabase db, qint32 securityRN, const QDate& from, const QDate& to);

// "Nessuna quotazione di <security> nel periodo: l'ultima registrata è del dd/mm/yyyy.", or, for a
// security without quotes, "Nessuna quotazione registrata per <security>."
QString NoQuoteInPeriodText(const QString& security, const QDate& lastQuote);

struct SecurityLastQuote {
    QString security;
    QDate lastQuote; // invalid: none stored
};
// The same for several securities in one line: the one-security text for one, else
// "Nessuna quotazione nel periodo per: A (ultima del dd/mm/yyyy), B (nessuna registrata)".
QString NoQuoteInPeriodText(const QList<SecurityLastQuote>& securities);
