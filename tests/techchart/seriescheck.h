#pragma once
// Comparing float series in the chart-rule tests.

#include <QMetaType>
#include <QStringList>
#include <QTest>

#include <cmath>
#include <vector>

using Series = std::vector<float>;
Q_DECLARE_METATYPE(Series)

inline bool Near(double a, double b, double tolerance = 1e-4) {
    return std::fabs(a - b) <= tolerance;
}

inline QString Text(const Series& s) {
    QStringList parts;
    for (float v : s)
        parts << QString::number(v, 'g', 9);
    return parts.join(QLatin1Char(' '));
}

// Fails the calling test at the first bar further than tolerance from the expected value.
inline void CompareSeries(const Series& actual, const Series& expected, double tolerance = 1e-4) {
    QCOMPARE(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i) {
        if (!Near(actual[i], expected[i], tolerance))
            QFAIL(qPrintable(
                QStringLiteral("bar %1: got %2, want %3").arg(i + 1).arg(Text(actual), Text(expected))));
    }
}

inline void VerifyFinite(const Series& s) {
    for (float v : s)
        QVERIFY2(std::isfinite(v), qPrintable(Text(s)));
}
