/*
 * Checks chart colours before they are stored, maps a statistic flag to its pen-style slot, and
 * computes one series' statistic lines. ComputeSeriesStatistics makes one pass for minimum,
 * maximum and mean, then a second pass for the deviation and for the regression over the centred
 * row index.
 */
#include "linecharts/linechartmodel.h"

#include <cmath>

bool SetChartColour(RgbTriple& target, const RgbTriple& value) {
    auto inRange = [](qint16 part) { return part >= 0 && part <= 255; };
    if (!inRange(value.Red) || !inRange(value.Green) || !inRange(value.Blue))
        return false;
    target = value;
    return true;
}

int StatisticIndex(qint16 flag) {
    switch (flag) {
    case StatMinimum: return 0;
    case StatMaximum: return 1;
    case StatMean: return 2;
    case StatDeviation: return 3;
    case StatRegression: return 4;
    default: return -1;
    }
}

SeriesStatistics ComputeSeriesStatistics(const QVector<float>& values) {
    SeriesStatistics s;
    const qsizetype n = values.size();
    if (n == 0)
        return s;
    s.minimum = s.maximum = values[0];
    double sum = 0;
    for (float v : values) {
        s.minimum = std::min(s.minimum, double(v));
        s.maximum = std::max(s.maximum, double(v));
        sum += v;
    }
    s.mean = sum / double(n);
    double squares = 0, sxy = 0, sxx = 0;
    // Centring the index on (n − 1) / 2 puts the regression line through the mean at the middle
    // row. For 3 values meanIndex is 1, the centred indices are −1, 0 and 1, and the ends are mean
    // − slope and mean + slope.
    const double meanIndex = double(n - 1) / 2.0;
    for (qsizetype i = 0; i < n; ++i) {
        const double d = values[i] - s.mean;
        squares += d * d;
        sxy += (double(i) - meanIndex) * d;
        sxx += (double(i) - meanIndex) * (double(i) - meanIndex);
    }
    s.deviation = std::sqrt(squares / double(n));
    // A single value gives sxx 0, so the slope is 0 and both ends of the regression stay at the
    // mean.
    const double slope = sxx > 0 ? sxy / sxx : 0.0;
    s.regressionFirst = s.mean - slope * meanIndex;
    s.regressionLast = s.mean + slope * meanIndex;
    return s;
}
