#pragma once
// The rules of the quote editor and of the quote range adjustment.

#include "core/result.h"

#include <QDate>
#include <QSqlDatabase>
#include <optional>
#include <utility>

// The daily change of a quote whose close was edited (DailyPercentChange, as every writer stores
// it), the previous close being the security's latest quote before `day`. 0 for the first quote of
// the series; nullopt when the previous close is 0 (the change keeps its value).
std::optional<double> QuoteChange(QSqlDatabase db, qint32 securityRN, const QDate& day, float newClose);
// The daily change of `close` typed for `day`, worked in double precision, when it lies beyond
// single precision's range (a previous close of a tiny fraction, a close near the range's end) and
// the archive cannot hold it; none when it can, or when there is no change to store.
std::optional<double> UnstorableCloseChange(QSqlDatabase db, qint32 securityRN, const QDate& day, float close);

// The first and last quote's days; nullopt when the security has none, or when they could not be
// read (`failure`, when given, then says why).
std::optional<std::pair<QDate, QDate>> QuoteSpan(QSqlDatabase db, qint32 securityRN, QString* failure = nullptr);

// How the range adjustment scales the prices.
enum class AdjustMode { DivideByEuro, Divide, Multiply };
// The divisor: EuroRate, the typed number, or 1 / the typed number (0 when it is 0). The typed
// number is taken in single precision; the inverse is in double, which holds it for every factor.
double AdjustmentDivisor(AdjustMode mode, double typed, float euroRate);

// Divides the open, low, high and close of the security's quotes from `first` to `last` (both
// included) by `divisor`, each result rounded to single precision, in one transaction. Volume and
// change stay.
Result AdjustQuoteRange(QSqlDatabase db, qint32 securityRN, const QDate& first, const QDate& last, double divisor);
