#pragma once
// The performance of one security over a period: first and last close, days, total and
// annualised performance, and the largest and mean daily changes.

#include "core/result.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <optional>

struct PerformanceFigures {
    QDate firstDay, lastDay;
    double firstClose = 0, lastClose = 0;
    qint64 days = 0;
    // Empty when the first close is 0; the annualised one also when days is 0.
    std::optional<double> total;
    std::optional<double> annual;
    double largestChange = 0, smallestChange = 0;
    // Empty when no day of the period rose (fell).
    std::optional<double> meanRise, meanFall;
};

struct PerformanceRead {
    Result result;
    // None when the security has no quote between the two days (or the start is after the end).
    std::optional<PerformanceFigures> figures;
};
PerformanceRead ComputePerformance(QSqlDatabase db, qint32 securityRN, const QDate& start, const QDate& end);

// The first and last close in the format the first close chooses.
QString PerformanceCloseText(double firstClose, double value);
// The needles stop short of the scale's end: 97 on the yearly dial, 5.4 on the daily ones.
inline constexpr double kYearlyNeedleCap = 97;
inline constexpr double kDailyNeedleCap = 5.4;
double CappedNeedle(double value, double cap);
// "0.00 %", the dials' captions.
QString PercentCaption(double value);
// A period bound typed as dd/mm/yyyy (d/m/yyyy too); invalid otherwise.
QDate ReadPeriodDate(const QString& text);
