/*
 * Works out the feedback for a mouse move from plain values. The caption is built from
 * ValueAtHeight and BarAtX of the entity chart, the cross-hair from the geometry, and a tool's
 * preview from its pending points. A coordinate of 0 means "not clicked", so Set and BothSet test
 * against zero. Modes arrive as raw qint16 values and are compared with the local enum.
 */
#include "techchart/draw/cursorreadout.h"
#include "core/typeddate.h"
#include "techchart/draw/chartscale.h"

#include <cmath>

namespace TechChart {

namespace {

// The tool modes that matter here (the toolbar's table holds them all).
enum Mode : qint16 {
    Line = 1,
    Horizontal = 4,
    Vertical = 5,
    TrendBothEnds = 7,
    FullWidth = 8,
    FullHeight = 9,
    Rectangle = 10,
    Circle = 11,
    Parallels = 12,
    TrendToPoint = 14,
    DeleteTool = 15,
    TrendTotal = 16,
    MoveTool = 17,
    AlarmTool = 18,
    RestyleTool = 19,
};

// A pending point stops the cross-hair when either coordinate is set; a preview grows only from a
// point with both set (a first click on the picture's left edge shows none).
bool Set(float x, float y) {
    return x != 0 || y != 0;
}
bool BothSet(float x, float y) {
    return x != 0 && y != 0;
}

CursorShape Segment(float x1, float y1, float x2, float y2) {
    return {CursorShape::Kind::Segment, x1, y1, x2, y2, 0};
}

} // namespace

bool CursorReadable(const ChartFrame& frame) {
    // Widened to 64 bits so the subtraction cannot overflow; SlotCount 110 with 100 visible bars
    // and a 20-bar margin gives −10, so the chart is not readable.
    return static_cast<qint64>(frame.SlotCount) - frame.VisibleBarCount - frame.RightMarginBars >= 0;
}

QString FixedDecimals(double value, int decimals, const QLocale& locale) {
    QLocale plain = locale;
    // Adds OmitGroupSeparator to the caller's options, so 1234.5 with two decimals keeps no
    // thousands separator in any locale.
    plain.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return plain.toString(value, 'f', decimals);
}

QString ReadOutDate(const QDate& date, const QLocale& locale) {
    const QString sep = LocaleDateSeparator(locale);
    return date.toString(QStringLiteral("dd") + sep + QStringLiteral("MM") + sep + QStringLiteral("yy"));
}

QString PaneValueText(const HeightValue& value, const QLocale& locale, int priceDecimals, int indicatorDecimals) {
    switch (value.pane) {
    case Pane::None:
        break;
    case Pane::Volume: {
        // Whole units with grouping; no volume shows as nothing.
        const double units = std::round(static_cast<double>(value.value));
        // A volume that rounds to 0, or is not finite, keeps the label and drops the number; 0.4
        // shows only "Volume:  ".
        return QStringLiteral("Volume:  ") + (units == 0 || !std::isfinite(units)
                                                  ? QString()
                                                  : locale.toString(static_cast<qint64>(units)));
    }
    case Pane::Price:
        return QStringLiteral("Valore:  ") + FixedDecimals(value.value, priceDecimals, locale);
    case Pane::Indicator:
        return QStringLiteral("Indicatore:  ") + FixedDecimals(value.value, indicatorDecimals, locale);
    }
    return QString();
}

QString ChartValueText(const EntityChart& chart, float y, const QLocale& locale) {
    // Three decimals as the base; a price scale whose labels carry 5 decimals adds 5 − 3 = 2,
    // giving 5.
    return PaneValueText(ValueAtHeight(chart, y), locale, PriceTextDecimals(chart.frame, 3),
                         IndicatorTextDecimals(chart.frame, 3));
}

QString CursorCaption(const EntityChart& chart, const QString& nome, const QString& paniere, float x, float y,
                      float pressY, bool crossHairShown, const QLocale& locale) {
    QString caption = QStringLiteral("Titolo:  ") + nome + QStringLiteral("  [") + paniere + QLatin1Char(']');
    const HeightValue value = ValueAtHeight(chart, y);
    if (value.pane == Pane::None)
        return caption;
    caption += QStringLiteral("     Cursore:  ");
    // A bar the arrays do not hold (no chart drawn yet) shows no date.
    const BarUnderX bar = BarAtX(chart, x);
    if (bar.place == BarPlace::Shown && chart.barDate(bar.index) != ZeroDate())
        caption += ReadOutDate(chart.barDate(bar.index), locale) + QStringLiteral("   ");
    if (value.pane == Pane::Price && crossHairShown && pressY != y) {
        const float base = chart.priceAt(pressY);
        // A base of 10 at the press height and 11 at the pointer give 100 × (1.1 − 1) = 10.00 %.
        const float percent = 100 * (value.value / base - 1);
        // A zero base makes the quotient infinite or NaN; either way the caption ends after the
        // date, with no value.
        if (base == 0 || !std::isfinite(percent))
            return caption;
        return caption + ChartValueText(chart, y, locale) + QStringLiteral("   Diff.:  ") +
               FixedDecimals(percent, 2, locale) + QStringLiteral(" %");
    }
    return caption + ChartValueText(chart, y, locale);
}

bool CrossHairFollows(int button, const PendingPoints& points, qint16 mode) {
    if (button != 1 || Set(points.x1, points.y1))
        return false;
    // Full-width and full-height have their own lines in PreviewAt; the delete, move, alarm and
    // restyle tools have no preview.
    for (const qint16 excluded : {FullWidth, FullHeight, DeleteTool, MoveTool, AlarmTool, RestyleTool})
        if (mode == excluded)
            return false;
    return true;
}

std::array<CursorShape, 2> CrossHairAt(const ChartGeometry& g, float x, float y) {
    // The vertical line tops out at IndicatorMidY plus half the indicator pane; a mid of 400 with
    // height 60 ends it at 430.
    return {Segment(g.PricePaneLeft, y, static_cast<float>(g.PricePaneLeft + g.PlotWidth), y),
            Segment(x, g.VolumePaneBottom, x,
                    static_cast<float>(g.IndicatorMidY) + g.IndicatorPaneHeight / 2.0f)};
}

bool ModeHasPreview(qint16 mode) {
    for (const qint16 m : {Line, TrendBothEnds, Parallels, TrendToPoint, TrendTotal, Horizontal, Vertical,
                           Rectangle, Circle, FullWidth, FullHeight})
        if (mode == m)
            return true;
    return false;
}

std::optional<CursorShape> PreviewAt(qint16 mode, const PendingPoints& p, const ChartGeometry& g, float u,
                                     float v) {
    // These two need no first click: their line follows the pointer's v or u across the price pane
    // from the start.
    if (mode == FullWidth)
        return Segment(g.PricePaneLeft, v, static_cast<float>(g.PricePaneLeft + g.PlotWidth), v);
    if (mode == FullHeight)
        return Segment(u, g.PricePaneBottom, u, g.PricePaneBottom + g.PricePaneHeight);
    if (!ModeHasPreview(mode) || !BothSet(p.x1, p.y1))
        return std::nullopt;
    if (mode == Line)
        return Segment(p.x1, p.y1, u, v);
    // The other tools follow the pointer only until their second click.
    if (Set(p.x2, p.y2))
        return std::nullopt;
    switch (mode) {
    case Horizontal:
        // The segment reaches half as far on the far side of the first click; a pointer 40 to its
        // right gives ends at x1 − 20 and x1 + 40.
        return Segment(p.x1 - (u - p.x1) / 2, p.y1, u, p.y1);
    case Vertical:
        return Segment(p.x1, p.y1 - (v - p.y1) / 2, p.x1, v);
    case Rectangle:
        return CursorShape{CursorShape::Kind::Box, p.x1, p.y1, u, v, 0};
    case Circle: {
        const double dx = static_cast<double>(u) - p.x1, dy = static_cast<double>(v) - p.y1;
        // The radius is the pointer's distance from the centre, in double; a pointer 3 right and 4
        // up gives 5.
        return CursorShape{CursorShape::Kind::Circle, p.x1, p.y1, 0, 0, std::sqrt(dx * dx + dy * dy)};
    }
    default:
        return Segment(p.x1, p.y1, u, v);
    }
}

Rgb PreviewPen(Rgb active, qint16 paletteKind) {
    if (paletteKind != 1)
        return active;
    return {255 - active.red, 255 - active.green, 255 - active.blue};
}

} // namespace TechChart
