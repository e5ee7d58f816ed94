#pragma once
// The rules of the quote editor and of the quote range adjustment.

#include "core/result.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <optional>
#include <utility>

// A day the quote editor holds as typed and not stored yet (a new quote told incomplete and kept):
// its day, and its close when one was typed.
struct TypedQuote {
    QDate day;
    std::optional<float> close;
};

// The close of the day before `day` among the security's stored quotes and the days `typed`: none
// when there is no earlier day with a close; a read that failed says why in `read`, and is never
// taken for "none". The quote `quoteID` (0: none) is left out: a quote being moved to a later day is
// no quote before its new day. A typed day and a stored one on the same day: the stored one counts
// (the typed one cannot be stored beside it). A typed day with no close yet is passed over for the
// close, but `afterTyped` says that the day directly before is a typed one, not stored yet: a change
// worked out now is to be worked out again once that day is stored or dropped.
struct PreviousCloseRead {
    Result read;
    std::optional<float> close;
    bool afterTyped = false;
};
PreviousCloseRead PreviousClose(QSqlDatabase db, qint32 securityRN, const QDate& day, qint64 quoteID = 0,
                                const QList<TypedQuote>& typed = {});

// What a close typed for `day` gives as its daily change (DailyPercentChange, as every writer stores
// it), from one read of the previous close (the quote `quoteID` itself left out, the days `typed`
// taken in). `read` failed: nothing is known, nothing may be stored.
// Otherwise `change` is the change to store (0 for the first quote of the series; none when the
// previous close is 0, and the change keeps its value), and `unstorable`, worked in double
// precision, a change beyond single precision's range that the archive cannot hold (a previous
// close of a tiny fraction, a close near the range's end). `afterTyped` as for PreviousClose.
struct CloseChange {
    Result read;
    std::optional<double> change;
    std::optional<double> unstorable;
    bool afterTyped = false;
};
CloseChange ChangeOfClose(QSqlDatabase db, qint32 securityRN, const QDate& day, float close, qint64 quoteID = 0,
                          const QList<TypedQuote>& typed = {});

// A stored quote's number, day and close.
struct QuoteClose {
    qint64 id = 0;
    QDate day;
    float close = 0;
};
// The security's first stored quote after `day` (one indexed read): none when there is none; a read
// that failed says why in `read`.
struct QuoteCloseRead {
    Result read;
    std::optional<QuoteClose> quote;
};
QuoteCloseRead NextStoredQuote(QSqlDatabase db, qint32 securityRN, const QDate& day);

// The stored quote `id`, its fields by name (Data, Chiusura, Differenza, Apertura, Minimo, Massimo,
// Volume): none when the file no longer holds it; a read that failed says why in `read`.
struct QuoteFieldsRead {
    Result read;
    std::optional<QVariantMap> fields;
};
QuoteFieldsRead QuoteFieldsOf(QSqlDatabase db, qint64 id);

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
