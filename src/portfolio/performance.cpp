/*
 * Reads a security's finite quotes for a period from Valori in date order, keeping the first and
 * last close and the extreme daily changes. From these it derives the total and annualised change.
 * It then asks the database twice more for the mean rising and the mean falling change over the
 * days actually quoted. A failed read puts its text in the Result, while a period without quotes
 * gives a default result with no figures.
 */
#include "portfolio/performance.h"

#include "core/database.h"
#include "core/finitequotes.h"
#include "core/percentchange.h"
#include "core/statement.h"
#include "core/typeddate.h"
#include "portfolio/returns.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <cmath>

namespace {

// The mean, none when no day of the period rose (fell); the failure's text when it could not be read.
std::optional<double> MeanChange(QSqlDatabase db, qint32 rn, const QDate& a, const QDate& b, bool rises,
                                 Result& failure)
{
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT AVG(Differenza) FROM Valori WHERE RNTitolo = ? AND Data >= ? AND Data <= ? "
                             "AND ") +
              FiniteQuoteCondition() + QStringLiteral(" AND ") +
              (rises ? QStringLiteral("Differenza > 0") : QStringLiteral("Differenza < 0")));
    q.addBindValue(rn);
    q.addBindValue(DbDate(a));
    q.addBindValue(DbDate(b));
    if (!q.exec()) {
        failure = Result::failure(StatementErrorText(q.lastError()));
        return std::nullopt;
    }
    // AVG over no rows still yields one row holding Null, which becomes no mean.
    if (!q.next() || q.value(0).isNull())
        return std::nullopt;
    return q.value(0).toDouble();
}

} // namespace

PerformanceRead ComputePerformance(QSqlDatabase db, qint32 securityRN, const QDate& start, const QDate& end)
{
    if (!start.isValid() || !end.isValid() || start > end)
        return {};
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT Data, Chiusura, Differenza FROM Valori WHERE RNTitolo = ? AND Data >= ? "
                             "AND Data <= ? AND ") +
              FiniteQuoteCondition() + QStringLiteral(" ORDER BY Data"));
    q.addBindValue(securityRN);
    q.addBindValue(DbDate(start));
    q.addBindValue(DbDate(end));
    if (!q.exec())
        return {Result::failure(StatementErrorText(q.lastError())), std::nullopt};
    if (!q.next())
        return {};
    PerformanceFigures f;
    f.firstDay = DateFromDb(q.value(0));
    f.firstClose = q.value(1).toDouble();
    // The first row seeds both extremes, so a single quoted day gives equal largest and smallest
    // changes.
    f.largestChange = f.smallestChange = q.value(2).toDouble();
    f.lastDay = f.firstDay;
    f.lastClose = f.firstClose;
    while (q.next()) {
        f.lastDay = DateFromDb(q.value(0));
        f.lastClose = q.value(1).toDouble();
        const double change = q.value(2).toDouble();
        f.largestChange = std::max(f.largestChange, change);
        f.smallestChange = std::min(f.smallestChange, change);
    }
    f.days = f.firstDay.daysTo(f.lastDay);
    // The closes pass through float before the percentage is taken; with 180 days between the
    // first and last quote, the annual figure is 361 × total / 180.
    if (const auto p = PercentChange(static_cast<float>(f.firstClose), static_cast<float>(f.lastClose))) {
        f.total = *p;
        if (f.days != 0)
            f.annual = AnnualisedReturn(*p, f.days, 361);
    }
    Result failure;
    // The means use the first and last quoted days, not the bounds asked for. The falling mean is
    // read only after the rising one succeeded.
    f.meanRise = MeanChange(db, securityRN, f.firstDay, f.lastDay, true, failure);
    if (failure)
        f.meanFall = MeanChange(db, securityRN, f.firstDay, f.lastDay, false, failure);
    if (!failure)
        return {failure, std::nullopt};
    return {Result::success(), f};
}

QString PerformanceCloseText(double firstClose, double value)
{
    // Example: a first close of 8.5 gives 3 decimals, 250 gives 2, 5000 gives 1 and 20000 gives 0,
    // and the last close follows the first close's choice.
    const int decimals = firstClose < 10 ? 3 : firstClose < 1000 ? 2 : firstClose < 10000 ? 1 : 0;
    return GroupedText(value, decimals);
}

double CappedNeedle(double value, double cap)
{
    return value > cap ? cap : value;
}

QString PercentCaption(double value)
{
    return PlainText2(value) + QStringLiteral(" %");
}

QDate ReadPeriodDate(const QString& text)
{
    const QString t = text.trimmed();
    QDate d = QDate::fromString(t, DayMonthYearFormat);
    if (!d.isValid())
        d = QDate::fromString(t, QStringLiteral("d/M/yyyy"));
    return d;
}
