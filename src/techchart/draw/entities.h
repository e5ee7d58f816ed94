#pragma once
// The graphic entities of the advanced chart as rules: where a pixel of the chart lies among the
// bars and on the panes' scales, the storing of a new entity from its clicked points, and the
// editing of a stored one picked by its first point. Every statement binds its values and works on
// the rows of one chart only: the security shown and the chart type shown.

#include "core/result.h"
#include "techchart/draw/chartframe.h"
#include "techchart/draw/graphicentities.h"

#include <optional>

namespace TechChart {

// The chart the entities belong to, as the last draw left it.
struct EntityChart {
    const ChartFrame& frame;
    const ChartGeometry& geometry;
    qint32 securityRN = 0;
    qint16 chartType = 0; // 0 Candlestick, 1 Lineare, 2 Barre

    // N, the last loaded bar, and F, the bar just before the first one shown.
    qint32 lastBar() const { return frame.SlotCount - frame.RightMarginBars; }
    qint32 beforeShown() const { return lastBar() - frame.VisibleBarCount; }
    // The date of bar i, the zero date when there is no such bar.
    QDate barDate(qint32 i) const;
    // The x of shown bar i, as the draw places it.
    float barX(qint32 i) const;
    // The height of a price on the price pane's scale, unclamped.
    float priceY(float value) const;
    // The price a height stands for on the price pane's scale, unclamped.
    float priceAt(float y) const;
};

// Where an x falls among the bars: bar F + k, k the integer nearest to
// (x - PricePaneLeft) x BarsPerPixel, halves to even.
enum class BarPlace { Shown, RightMargin, Left };
struct BarUnderX {
    BarPlace place = BarPlace::Left;
    qint32 index = 0; // the bar itself, whatever its place
};
BarUnderX BarAtX(const EntityChart& chart, float x);

// The date an x stands for. Shown bars only: a shown bar's date, every other place the zero date.
// Last bar: also the right margin gives the last bar's date.
enum class BarRule { ShownBars, LastBar };
QDate DateAtX(const EntityChart& chart, float x, BarRule rule);

// The value a height stands for, by pane, tested in this order with both edges included: volume,
// price, indicator; in a gap between panes (or outside them) no pane.
enum class Pane { None, Volume, Price, Indicator };
struct HeightValue {
    Pane pane = Pane::None;
    float value = 0;
};
HeightValue ValueAtHeight(const EntityChart& chart, float y);
// The price of a height inside the price pane (edges included); nothing elsewhere.
std::optional<float> PriceAtHeight(const EntityChart& chart, float y);

// Up to three points in pixels; (0, 0) for a point the kind does not use.
struct EntityClicks {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;
};

// The row a new entity is stored as, or nothing when it is not stored: point 1 outside the price
// pane or left of the bars shown, or point 2 left of them for a kind that needs it. A point in the
// right margin moves to the last bar (point 2 along the line from point 1); points 2 and 3 are
// held within the shown price range.
std::optional<ElementoGrafico> EntityFromClicks(const EntityChart& chart, const QString& code,
                                                const EntityClicks& clicks, const QString& text, qint32 colour,
                                                qint32 width);
// Appends that row to `ElementiGrafici`: nothing when there is no row to store, else the write's
// result, whose failure (another copy's lock, the security gone from the file) stored nothing.
std::optional<Result> StoreEntity(const EntityChart& chart, const QString& code, const EntityClicks& clicks,
                                  const QString& text, qint32 colour, qint32 width);

// The editing of the entity whose first point a click hits: same `DataP1` as the click's date
// and a value nearer than a hundredth of the shown price range; of several, the newest. Each
// returns the `RN` of the row hit, 0 when none was.
qint32 DeleteEntityAt(const EntityChart& chart, float x, float y);
// "TRENDLINE" becomes " ", anything else "TRENDLINE"; a TEXT entity keeps its text.
qint32 ToggleTrendlineAlarm(const EntityChart& chart, float x, float y);
// The point its kind moves (P2, P3 or, for a one-point kind, P1) takes the date and value of
// (x2, y2), neither carried nor clamped.
qint32 MoveEntityPoint(const EntityChart& chart, float x1, float y1, float x2, float y2);
qint32 RestyleEntityAt(const EntityChart& chart, float x, float y, qint32 colour, qint32 thickness);

} // namespace TechChart
