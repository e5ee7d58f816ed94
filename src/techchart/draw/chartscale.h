#pragma once
// The advanced chart's layout and scale tables: the geometry the window sets from its size, the
// right margin, the rounding of the price range, the volume units and the indicator grid.

#include "techchart/draw/chartframe.h"

#include <optional>
#include <vector>

namespace TechChart {

// The area is the client size less the tool strips: 44 pixels left, 41 top and bottom together.
inline constexpr int AreaLeftInset = 44;
inline constexpr int AreaTopInset = 20;
inline constexpr int AreaHeightInset = 41;
inline constexpr int BottomStripHeight = 21;

// The side margins where the scales' labels fit in them.
inline constexpr qint16 BaseSideMargin = 35;

// Sets the geometry for a client area of the given size, with the base side margins. When the area would be empty (the
// window minimised) only AreaWidth and AreaHeight change and the answer is false.
bool ResizeGeometry(ChartGeometry& g, int clientWidth, int clientHeight);
// Sets both side margins (and so the plot's width and the panes' left edge) for labels as wide as
// `widestLabel`: a label is printed one inset from the area's edge on the left and one inset right of
// the plot, and the grid lines reach an inset into the margins, so a margin holds the label, two
// insets and a pixel clear of the line. Where that is no more than the base margin the layout is the base one; a wider margin
// still leaves a plot of one pixel.
void FitMarginsToLabels(ChartGeometry& g, float widestLabel);
double MarginFactorFor(float areaWidth);
qint16 PriceGridLinesFor(float areaHeight);

// Empty bar slots right of the last bar (also the spacing of the date labels), at least 5.
qint32 RightMarginBarsFor(qint32 visibleBars, double marginFactor);

// The price labels' decimals, the rounding step and the pad, chosen by the unrounded high.
struct PriceScaleRow {
    int decimals;
    float step;
    float pad;
};
PriceScaleRow PriceScaleRowFor(double high);
// The most label decimals of the coarser rows (a top from 0.2 up), and of any row or scale.
inline constexpr int CoarsePriceDecimals = 3;
inline constexpr int FinestPriceDecimals = 10;
// The label decimals, raised until each grid line's label differs from the next one's.
int DistinctPriceDecimals(int decimals, double gridStep);
// The decimals of a price read off the chart: `usual`, and one more for each decimal the scale's
// labels carry beyond the coarser rows', so a price under a few cents does not read as 0.
int PriceTextDecimals(const ChartFrame& frame, int usual);
// step x int16(value / step), halves to even; a quotient outside 16 bits leaves the value as it is.
double RoundToStep(double value, float step);

// The unit and decimals of the volume labels, chosen by the highest volume.
struct VolumeUnit {
    double unit;
    int decimals;
    QChar letter;
};
VolumeUnit VolumeUnitFor(double volumeHigh);
QString VolumeLabel(double units, const VolumeUnit& unit);

// The upper half's grid values of the symmetric indicator pane of half-range h: from h/5 in
// steps of h / ((gridLines + 5) / 6) while not above h, summed in single precision.
std::vector<float> SymmetricGridValues(float h, qint16 gridLines);
// A symmetric pane's label: two decimals below 100, one below 1000, none above, and at least
// `decimals`.
QString IndicatorLabel(float v, int decimals = 0);
// The fewest decimals that keep the symmetric pane's labels (0 and the grid values either side of
// it) apart from each other and from 0, so a penny security's labels neither repeat nor lose their
// sign.
int IndicatorLabelDecimals(const std::vector<float>& gridValues);
// The most decimals a symmetric pane's labels carry as normal (below 100).
inline constexpr int CoarseIndicatorDecimals = 2;
// The decimals of an indicator value read off the chart: `usual`, and one more for each decimal
// the pane's labels carry beyond the usual two.
int IndicatorTextDecimals(const ChartFrame& frame, int usual);
// A number with the given decimals and the point as decimal separator; never a negative zero.
QString DecimalText(double v, int decimals);

// True when the fixed indicator pane also gets its 10/30/40/60/70/90 lines.
bool FixedPaneHasFineGrid(qint16 gridLines);

} // namespace TechChart
