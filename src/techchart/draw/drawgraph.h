#pragma once
// One whole draw of the advanced chart: loads the quotes of the shown period and a warm-up
// before it, computes the averages, the indicator, the trading systems and the equity line
// through the rules of this library, and draws the panes, scales, levels, arrows, date axis and
// legend onto a canvas. Nothing is kept between draws but what it leaves in the frame.

#include "techchart/draw/chartframe.h"

#include <functional>

struct SecurityParamsRecord;

namespace TechChart {

class ChartCanvas;

enum class DrawEnd {
    NoSecurity, // no current security: nothing was touched
    Empty,      // no quotes in the period or an unreadable date: nothing drawn
    Drawn,      // the normal end: ChartReady is -1
    Unread,     // a read of the file failed: what was drawn is not the chart, and `failure` says why
};

struct DrawRequest {
    qint32 securityRN = 0;
    const SecurityParamsRecord* security = nullptr;
    QString mainCaption;
    bool cumulativeEquity = false;
    ChartSwitches switches;
    // The pen the user's next graphic entity is drawn with, given back to the canvas at the end.
    Rgb activeColour{255, 0, 0};
    int activeWidth = 1;
};

// Draws on a canvas the caller has cleared. renderEntities runs last, while switches.Entities.
// Before drawing, the geometry's side margins are fitted to the scales' widest label as the canvas
// measures it (FitMarginsToLabels), so the caller's mouse and entity rules follow the drawn layout.
DrawEnd DrawChart(ChartFrame& frame, ChartGeometry& geometry, const ChartPalette& palette,
                  const DrawRequest& request, ChartCanvas& canvas, const std::function<void()>& renderEntities,
                  QString* failure = nullptr);

// The first date of the warm-up before a period: back three years when both dates lie in one
// calendar year, two when the years differ by one, one otherwise; invalid when "to" precedes
// "from" in year.
QDate WarmUpStart(const QDate& from, const QDate& to);
// A date box's text, "dd/mm/yyyy" (one-digit day and month accepted); invalid when unreadable.
QDate ChartDate(const QString& text);

// The legend line of a draw, before the indicator's and the bands' pieces.
QString LegendHead(const QString& mainCaption, const SecurityParamsRecord& security);
// The indicator's legend piece (list index 0..6), empty for none.
QString IndicatorLegend(int indicator, const SecurityParamsRecord& security);

} // namespace TechChart
