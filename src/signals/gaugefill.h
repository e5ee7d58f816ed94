#pragma once
// What the gauge panel shows for one row of the signals grid, read from the row's hidden value
// columns: the bar of the last close between the lowest and highest close, the RSI dial's needles
// and the scale, bands, tick intervals and needles of the ROC, MACD and cyclic-track dials.

#include <QString>

#include <array>
#include <functional>

namespace Signals {

// Half away from zero, to that many decimals.
double RoundHalfAway(double x, int decimals);

struct DialFill {
    double minimum = 0, maximum = 0;
    // Bands 0 (at the maximum's end) to 4 (at the minimum's end), each from its first end to its second.
    std::array<std::array<double, 2>, 5> bands{};
    double majorInterval = 0, minorInterval = 0;
    double needle0 = 0; // the average (for the MACD its signal line)
    double needle1 = 0; // the indicator
    QString label;      // the indicator's cell text, unchanged
};

struct GaugePanelFill {
    QString lbvma, lbvmi, lbv; // highest, lowest and last close
    int bar = 0;               // 0 (lowest) to 255 (highest)
    QString lb1;
    double rsi = 0, rsiAverage = 0;
    DialFill roc, macd, track;
};

// cell(column): the text of that column in the current row. macdDecimals: 3 for a click, 2 for a
// double-click on the chart cell.
GaugePanelFill FillGauges(const std::function<QString(int column)>& cell, int macdDecimals = 3);

} // namespace Signals
