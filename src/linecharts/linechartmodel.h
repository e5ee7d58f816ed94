#pragma once
// What a line chart shows, as values: the look of its backdrop, legend, axes and grid, and its
// data (labelled rows by series). The drawing rules write it; the chart widget paints it; tests
// read it. Codes are those of core/converters.h; widths are tenths of a pixel (0: the thinnest
// line). A colour whose part lies outside 0-255 is refused by SetChartColour and leaves the colour
// as it was.

#include "core/converters.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <array>

// Sets `target` to `value` when each part lies in 0-255; false (and nothing changed) otherwise.
bool SetChartColour(RgbTriple& target, const RgbTriple& value);

struct ChartBackdrop {
    qint16 frameStyle = 0; // FrameStyleCode
    RgbTriple frameColour;
    qint16 frameWidth = 0;
    RgbTriple fill{255, 255, 255};
    bool operator==(const ChartBackdrop&) const = default;
};

struct ChartAxisLook {
    qint16 penWidth = 0;
    RgbTriple penColour;
    // The first level of labels.
    qint16 fontStyle = 0; // 0 plain
    QString fontName = QStringLiteral("Arial");
    float fontSize = 8.0f;
    RgbTriple fontColour;
    // Label layout: horizontal alignment (0 left, 1 right, 2 centre), vertical alignment (0 top,
    // 1 bottom, 2 centre), orientation (0 across, 1 stacked characters, 3 reading downward; any
    // other code across), word wrap (at blanks, into lines no longer than the longest word). Each
    // label is centred on its row or division along its axis; the alignments place it across the
    // axis, in the room the largest label needs, and each of its lines along its own direction.
    qint16 alignAcross = 2;
    qint16 alignDown = 2;
    qint16 orientation = 0;
    bool wordWrap = false;
    qint16 valuesPerLabel = 1;
    qint16 valuesPerTick = 1;
    bool labelOnTick = true;
    qint16 tickStyle = 0; // TickStyleCode
    bool operator==(const ChartAxisLook&) const = default;
};

struct ChartValueScale {
    bool automatic = true;
    double maximum = 0;
    double minimum = 0;
    qint16 majorDivisions = 5;
    qint16 minorDivisions = 0;
    bool operator==(const ChartValueScale&) const = default;
};

struct ChartGridLook {
    qint16 xMajorStyle = 0; // 1 solid, 0 none
    qint16 yMajorStyle = 0;
    qint16 yMinorStyle = 0;
    RgbTriple xMajorColour;
    RgbTriple yMajorColour;
    RgbTriple yMinorColour;
    bool operator==(const ChartGridLook&) const = default;
};

struct ChartLook {
    bool display = true;
    ChartBackdrop backdrop;
    bool showLegend = true;
    qint16 legendLocation = 4; // LegendPositionCode
    ChartBackdrop legend;
    RgbTriple legendFontColour;
    ChartAxisLook x;
    ChartAxisLook y;
    ChartValueScale scale;
    ChartGridLook grid;
    bool operator==(const ChartLook&) const = default;
};

struct ChartPenLook {
    qint16 cap = 0; // PenCapCode
    RgbTriple colour;
    qint16 style = 1; // PenStyleCode
    qint16 width = 0;
    bool operator==(const ChartPenLook&) const = default;
};

// The statistic kinds a series can show, by their flag bits.
enum StatisticFlag : qint16 {
    StatMinimum = 1,
    StatMaximum = 2,
    StatMean = 4,
    StatDeviation = 8,
    StatRegression = 16,
};
// The index of a kind's pen style in ChartSeries::statisticStyles (bit 1 → 0 … bit 16 → 4).
int StatisticIndex(qint16 flag);

struct ChartSeries {
    ChartPenLook pen;
    QString legendText;
    qint16 statisticFlags = 0;
    std::array<qint16, 5> statisticStyles{1, 1, 1, 1, 1}; // by StatisticIndex
    RgbTriple statisticColour;
    qint16 statisticWidth = 0;
    bool averageSeries = false; // a moving average's series
    QVector<float> values;      // one per row
    bool operator==(const ChartSeries&) const = default;
};

struct ChartData {
    QStringList rowLabels; // one per row
    QVector<ChartSeries> series;
    bool operator==(const ChartData&) const = default;
};

struct LineChartModel {
    ChartLook look;
    ChartData data;
    bool operator==(const LineChartModel&) const = default;
};

// The statistic lines of a series over its plotted values: minimum, maximum, mean, the mean ±
// the population standard deviation, and the least-squares line over the row index (value at the
// first and at the last row). All 0 for no values.
struct SeriesStatistics {
    double minimum = 0;
    double maximum = 0;
    double mean = 0;
    double deviation = 0;
    double regressionFirst = 0;
    double regressionLast = 0;
};
SeriesStatistics ComputeSeriesStatistics(const QVector<float>& values);
