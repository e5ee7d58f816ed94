/*
 * Draws the stored graphic entities of one chart onto a `ChartCanvas`. `RenderEntities` reads the
 * chart's rows ordered by first date and `RN`, and hands each row to a `Renderer`. The `Renderer`
 * turns the row's dates into the x of shown bars and its values into heights on the price scale.
 * It then finds the row's kind in `kKinds` and calls the `EntityPainter` shape that matches the
 * kind's position in that table. After the shape it draws a grip ring on point 1 and, for
 * trendline kinds, the marks that `Testo` carries. Every `EntityPainter` shape sets the pen width
 * before drawing, and `ValueLabelText` reads the value under a height pane by pane. The caller's
 * `clearVarGraph` runs before each row and once more at the end.
 */
#include "techchart/draw/entitydrawing.h"

#include "core/converters.h"
#include "core/database.h"
#include "techchart/draw/chartcanvas.h"
#include "techchart/draw/chartscale.h"
#include "techchart/draw/drawgraph.h"

#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <limits>

namespace TechChart {

namespace {

Rgb Colour(qint32 colour) {
    const RgbTriple t = SplitRGB(colour);
    return {t.Red, t.Green, t.Blue};
}

// Packed colours of the armed ring (`Magenta`) and of the upward (`Green`) and downward (`Orange`)
// break marks.
constexpr qint32 Magenta = 255 + 255 * 65536;
constexpr qint32 Green = 255 * 256;
constexpr qint32 Orange = 255 + 180 * 256;

// Computed in double, so large pixel offsets keep their precision.
double Distance(float xa, float ya, float xb, float yb) {
    return std::hypot(static_cast<double>(xb) - xa, static_cast<double>(yb) - ya);
}

} // namespace

void EntityPainter::usePenWidth(qint32 width) {
    // A width outside the `qint16` range leaves the canvas pen as the previous shape set it.
    if (width >= std::numeric_limits<qint16>::min() && width <= std::numeric_limits<qint16>::max())
        c.setPenWidth(width);
}

void EntityPainter::DrawEntitySegment(float x1, float y1, float x2, float y2, qint32 colour, qint32 width) {
    usePenWidth(width);
    c.line(x1, y1, x2, y2, Colour(colour));
}

void EntityPainter::DrawEntityBox(float x1, float y1, float x2, float y2, qint32 colour, qint32 width) {
    usePenWidth(width);
    c.box(x1, y1, x2, y2, Colour(colour), false);
}

void EntityPainter::DrawEntityCircle(float x1, float y1, float x2, float y2, qint32 colour, qint32 width) {
    usePenWidth(width);
    // The circle is centred on P1 with a radius equal to the distance to P2. The grips pass P2 one
    // pixel right of P1, for a radius of 1.
    c.circle(x1, y1, static_cast<float>(Distance(x1, y1, x2, y2)), Colour(colour));
}

QString EntityPainter::ValueLabelText(float y) const {
    const HeightValue at = ValueAtHeight(chart, y);
    switch (at.pane) {
    case Pane::Volume: {
        // Whole units with grouping; a volume of 0 has no digits at all.
        const auto units = static_cast<qlonglong>(std::nearbyint(static_cast<double>(at.value)));
        return units == 0 ? QString() : locale.toString(units);
    }
    // The decimals of the pane's scale labels, at least two.
    case Pane::Price:
        // For example, scale labels with 4 decimals give 4 here, and labels with 0 decimals give
        // 2.
        return locale.toString(static_cast<double>(at.value), 'f',
                               std::max<int>(2, chart.frame.PriceLabelDecimals));
    case Pane::Indicator:
        return locale.toString(static_cast<double>(at.value), 'f', IndicatorTextDecimals(chart.frame, 2));
    case Pane::None:
        break;
    }
    return {};
}

void EntityPainter::DrawValueLabel(float x1, float y1, qint32 colour, qint32 width) {
    usePenWidth(width);
    const Rgb rgb = Colour(colour);
    c.setForeColour(rgb);
    // The tick is 6 `LabelInset` wide and centred on the click. The text starts at the tick's
    // right end, offset by the same reach in height.
    const float reach = 3.0f * chart.geometry.LabelInset;
    c.line(x1 - reach, y1, x1 + reach, y1, rgb);
    const QString text = ValueLabelText(y1);
    if (!text.isEmpty())
        c.text(x1 + reach, y1 + reach, text);
}

void EntityPainter::DrawEntityText(float x1, float y1, const QString& text, qint32 colour, qint32 width) {
    usePenWidth(width);
    c.setForeColour(Colour(colour));
    // The text is placed 3 `LabelInset` off the clicked height.
    c.text(x1, y1 + 3.0f * chart.geometry.LabelInset, text);
}

void EntityPainter::DrawHorizontalProjection(float x1, float y1, float x2, float, qint32 colour, qint32 width) {
    // The segment runs at P1's height from half the P1–P2 gap beyond P1 to P2. For example, x1 100
    // and x2 140 draw from 80 to 140. P2's height is ignored.
    DrawEntitySegment(x1 - (x2 - x1) / 2, y1, x2, y1, colour, width);
}

void EntityPainter::DrawVerticalProjection(float x1, float y1, float, float y2, qint32 colour, qint32 width) {
    // The same rule as the horizontal projection, applied vertically at P1's x.
    DrawEntitySegment(x1, y1 - (y2 - y1) / 2, x1, y2, colour, width);
}

void EntityPainter::DrawHorizontalTotal(float, float y1, qint32 colour, qint32 width) {
    const ChartGeometry& g = chart.geometry;
    // The segment runs across the whole plot width, plus one `LabelInset` on each side, at P1's
    // height.
    DrawEntitySegment(static_cast<float>(g.PricePaneLeft - g.LabelInset), y1,
                      static_cast<float>(g.PricePaneLeft + g.PlotWidth + g.LabelInset), y1, colour, width);
}

void EntityPainter::DrawVerticalTotal(float x1, float, qint32 colour, qint32 width) {
    const ChartGeometry& g = chart.geometry;
    // The segment runs at P1's x from the volume pane's bottom to the top of the indicator pane.
    DrawEntitySegment(x1, g.VolumePaneBottom, x1, static_cast<float>(g.IndicatorMidY) + g.IndicatorPaneHeight / 2.0f,
                      colour, width);
}

// `before` pixels are added beyond P1 and `after` pixels beyond P2, along the unit direction from
// P1 to P2. For example, P1 (0, 0), P2 (30, 40) and after 60 give u = (0.6, 0.8) and an end at
// (66, 88). With P2 at (−30, 40) the turn flips u to (−0.6, 0.8), so u still points to P2.
void EntityPainter::prolonged(float x1, float y1, float x2, float y2, double before, double after, qint32 colour,
                              qint32 width) {
    // u from the slope's angle, turned toward P2; a vertical segment points up unless P2 lies below.
    double ux = 0, uy = y2 >= y1 ? 1 : -1;
    if (x1 != x2) {
        const double angle = std::atan((static_cast<double>(y2) - y1) / (static_cast<double>(x2) - x1));
        const double turn = x2 < x1 ? -1 : 1;
        ux = turn * std::cos(angle);
        uy = turn * std::sin(angle);
    }
    DrawEntitySegment(static_cast<float>(x1 - before * ux), static_cast<float>(y1 - before * uy),
                      static_cast<float>(x2 + after * ux), static_cast<float>(y2 + after * uy), colour, width);
}

void EntityPainter::DrawExtendedEnd(float x1, float y1, float x2, float y2, qint32 colour, qint32 width) {
    // The extension is a fixed 60 pixels beyond P2 only.
    prolonged(x1, y1, x2, y2, 0, 60, colour, width);
}

void EntityPainter::DrawOverhangLine(float x1, float y1, float x2, float y2, float x3, float y3, qint32 colour,
                                     qint32 width) {
    // The overhang beyond P2 equals the P2–P3 distance. P3 sets only that length, not a direction.
    prolonged(x1, y1, x2, y2, 0, Distance(x2, y2, x3, y3), colour, width);
}

void EntityPainter::DrawExtendedBothEnds(float x1, float y1, float x2, float y2, qint32 colour, qint32 width) {
    prolonged(x1, y1, x2, y2, 60, 60, colour, width);
}

void EntityPainter::DrawOverhangBothEnds(float x1, float y1, float x2, float y2, float x3, float y3, qint32 colour,
                                         qint32 width) {
    const double overhang = Distance(x2, y2, x3, y3);
    prolonged(x1, y1, x2, y2, overhang, overhang, colour, width);
}

void EntityPainter::DrawExtendedTotal(float x1, float y1, float x2, float y2, qint32 colour, qint32 width) {
    // 2000 pixels on each side reach past any plot, so the line crosses the whole chart.
    prolonged(x1, y1, x2, y2, 2000, 2000, colour, width);
}

void EntityPainter::DrawParallelPair(float x1, float y1, float x2, float y2, float x3, float y3, qint32 colour,
                                     qint32 width) {
    // v follows the slope toward growing x whatever the order of P1 and P2 (unlike u), so with P2
    // left of P1 the second line is shorter than the first: that is the pair as it was drawn.
    const double dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
    // `a` is the vertical gap between P1 and P3. The second line starts `a` back along v from P3
    // and spans `length` along v, both lines then grow by twice (dx, dy) at each end. Example: P1
    // (0, 0), P2 (30, 40), P3 (0, 20) give a first line from (−60, −80) to (90, 120) and a second
    // from (−72, −76) to (78, 124).
    const double length = std::hypot(dx, dy);
    const double a = std::fabs(static_cast<double>(y1) - y3);
    // For a vertical P1–P2, v is taken straight up, whichever way P2 lies.
    const double angle = x1 == x2 ? std::acos(0.0) : std::atan(dy / dx);
    const double vx = std::cos(angle), vy = std::sin(angle);
    DrawEntitySegment(static_cast<float>(x1 - 2 * dx), static_cast<float>(y1 - 2 * dy),
                      static_cast<float>(x2 + 2 * dx), static_cast<float>(y2 + 2 * dy), colour, width);
    DrawEntitySegment(static_cast<float>(x3 - a * vx - 2 * dx), static_cast<float>(y3 - a * vy - 2 * dy),
                      static_cast<float>(x3 + (length - a) * vx + 2 * dx),
                      static_cast<float>(y3 + (length - a) * vy + 2 * dy), colour, width);
}

namespace {

// What each kind needs located (bit 0 point 1, bit 1 point 2, bit 2 point 3) and whether it has
// a grip on point 1.
struct Kind {
    const char* code;
    int needs;
    bool grip;
    bool trendline; // carries the trendline-break marks
};
// The order is the case number in `Renderer::entity`, from 0 for LINE to 14 for LPSM. Reordering
// or inserting rows changes which shape each kind draws. `needs` 1, 3 and 7 mean point 1 only,
// points 1 and 2, and all three.
constexpr Kind kKinds[] = {
    {EntityType::LINE, 3, true, true},  {EntityType::LALL, 3, true, false}, {EntityType::LPSB, 3, true, false},
    {EntityType::LORI, 3, true, false}, {EntityType::LVER, 3, true, false}, {EntityType::TEXT, 1, false, false},
    {EntityType::LALM, 7, true, true},  {EntityType::LATU, 3, true, true},  {EntityType::LORT, 1, true, false},
    {EntityType::LVET, 1, true, false}, {EntityType::RETT, 3, true, false}, {EntityType::CIRC, 3, true, false},
    {EntityType::LPAR, 7, true, false}, {EntityType::LABQ, 1, false, false}, {EntityType::LPSM, 7, true, true},
};

class Renderer {
public:
    Renderer(const EntityChart& chart, ChartCanvas& canvas, bool breakMarks, const QLocale& locale)
        : chart(chart), c(canvas), paint(canvas, chart, locale), breakMarks(breakMarks) {
        const qint32 count = static_cast<qint32>(chart.frame.BarDates.size());
        // For example, F = 99, N = 150 and 151 dates give the range [100, 151). With no dates both
        // bounds are 1, so no bar counts as shown.
        first = std::clamp(chart.beforeShown() + 1, 1, std::max(count, 1));
        end = std::clamp(chart.lastBar() + 1, first, std::max(count, 1));
    }

    void row(const ElementoGrafico& e);

private:
    // The shown bar of a date (the first equal one), 0 when no shown bar has it.
    qint32 shownBar(const QDate& day) const {
        if (!day.isValid() || first >= end)
            return 0;
        const auto begin = chart.frame.BarDates.begin();
        const auto at = std::lower_bound(begin + first, begin + end, day);
        return at != begin + end && *at == day ? static_cast<qint32>(at - begin) : 0;
    }
    // An x of 0 stands for "no shown bar", and `row` reads 0 as an unlocated point.
    float xOf(const QDate& day) const {
        const qint32 i = shownBar(day);
        return i == 0 ? 0.0f : chart.barX(i);
    }
    void entity(int kind, const ElementoGrafico& e);
    void marks(const ElementoGrafico& e);
    void breakMark(bool upward, const QString& dateText);

    const EntityChart& chart;
    ChartCanvas& c;
    EntityPainter paint;
    bool breakMarks;
    // The points are overwritten by each `row` call, and `entity`, `marks` and `breakMark` read
    // them, so these must only run from `row`.
    qint32 first = 1, end = 1; // the shown bars, [first, end)
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;
};

void Renderer::row(const ElementoGrafico& e) {
    x1 = xOf(e.DataP1);
    x2 = xOf(e.DataP2);
    x3 = xOf(e.DataP3);
    // Heights are computed for all three points, used or not. Only the x values decide whether a
    // point is located.
    y1 = chart.priceY(e.ValoreP1);
    y2 = chart.priceY(e.ValoreP2);
    y3 = chart.priceY(e.ValoreP3);
    const auto kind = std::find_if(std::begin(kKinds), std::end(kKinds),
                                   [&](const Kind& k) { return e.Tipo == QLatin1String(k.code); });
    // A row of unknown kind draws nothing, not even marks.
    if (kind == std::end(kKinds))
        return;
    // Without a colour or a width (or a text for TEXT) neither the entity nor its grip is drawn;
    // the break marks have colours and widths of their own.
    const bool drawable = e.Styled && !(e.Tipo == QLatin1String(EntityType::TEXT) && e.Testo.isEmpty());
    if (drawable) {
        const bool located[3] = {x1 != 0, x2 != 0, x3 != 0};
        bool ready = true;
        // Every point the kind's mask needs must fall on a shown bar. For example, LALM (7) is
        // skipped when P3's date is off screen, while its grip can still be drawn.
        for (int p = 0; p < 3; ++p)
            ready = ready && ((kind->needs & (1 << p)) == 0 || located[p]);
        if (ready)
            entity(static_cast<int>(kind - std::begin(kKinds)), e);
        if (kind->grip && x1 != 0)
            paint.DrawEntityCircle(x1, y1, x1 + 1, y1, e.Colore,
                                   static_cast<qint32>(std::min<qint64>(qint64(e.Spessore) + 2, INT32_MAX)));
    }
    // The marks do not depend on `drawable`, but they need both P1 and P2 on shown bars.
    if (kind->trendline && breakMarks && x1 != 0 && x2 != 0)
        marks(e);
}

void Renderer::entity(int kind, const ElementoGrafico& e) {
    const qint32 colour = e.Colore, width = e.Spessore;
    switch (kind) {
    case 0: paint.DrawEntitySegment(x1, y1, x2, y2, colour, width); break;
    case 1: paint.DrawExtendedBothEnds(x1, y1, x2, y2, colour, width); break;
    case 2: paint.DrawExtendedEnd(x1, y1, x2, y2, colour, width); break;
    case 3: paint.DrawHorizontalProjection(x1, y1, x2, y2, colour, width); break;
    case 4: paint.DrawVerticalProjection(x1, y1, x2, y2, colour, width); break;
    case 5: paint.DrawEntityText(x1, y1, e.Testo, colour, width); break;
    case 6: paint.DrawOverhangBothEnds(x1, y1, x2, y2, x3, y3, colour, width); break;
    case 7: paint.DrawExtendedTotal(x1, y1, x2, y2, colour, width); break;
    case 8: paint.DrawHorizontalTotal(x1, y1, colour, width); break;
    case 9: paint.DrawVerticalTotal(x1, y1, colour, width); break;
    case 10: paint.DrawEntityBox(x1, y1, x2, y2, colour, width); break;
    case 11: paint.DrawEntityCircle(x1, y1, x2, y2, colour, width); break;
    case 12: paint.DrawParallelPair(x1, y1, x2, y2, x3, y3, colour, width); break;
    case 13: paint.DrawValueLabel(x1, y1, colour, width); break;
    case 14: paint.DrawOverhangLine(x1, y1, x2, y2, x3, y3, colour, width); break;
    default: break;
    }
}

void Renderer::marks(const ElementoGrafico& e) {
    const QLatin1String up(TrendlineText::CrossUp), down(TrendlineText::CrossDown);
    // An armed trendline gets a magenta ring on P1, 4 wide.
    if (e.Testo == QLatin1String(TrendlineText::Armed))
        paint.DrawEntityCircle(x1, y1, x1 + 1, y1, Magenta, 4);
    // The prefixes without their blank; the date follows the blank.
    else if (e.Testo.startsWith(up.chopped(1)))
        breakMark(true, e.Testo.mid(up.size()));
    else if (e.Testo.startsWith(down.chopped(1)))
        breakMark(false, e.Testo.mid(down.size()));
}

void Renderer::breakMark(bool upward, const QString& dateText) {
    const qint32 colour = upward ? Green : Orange;
    // The ring at P1 is drawn even when the break date has no shown bar.
    paint.DrawEntityCircle(x1, y1, x1 + 1, y1, colour, 4);
    const qint32 i = shownBar(ChartDate(dateText));
    if (i == 0)
        return;
    const std::vector<float>& extreme = upward ? chart.frame.BarLow : chart.frame.BarHigh;
    // The low and high arrays can be shorter than the dates, so a bar beyond them gets no
    // triangle.
    if (i >= static_cast<qint32>(extreme.size()))
        return;
    // A filled triangle: its tip 3 pixels off the bar's low (high), its base 6 pixels further.
    const float side = upward ? -1.0f : 1.0f;
    const float ax = chart.barX(i), ay = chart.priceY(extreme[i]) + 3 * side;
    const float by = ay + 6 * side;
    const Rgb rgb = Colour(colour);
    // The triangle is always drawn 1 wide, whatever the entity's own width.
    c.setPenWidth(1);
    c.line(ax, ay, ax - 4, by, rgb);
    c.line(ax, ay, ax + 4, by, rgb);
    c.line(ax - 4, by, ax + 4, by, rgb);
    // Seven lines fanned from the tip to the base, at offsets −3..3, fill the outline drawn by the
    // three lines above.
    for (int d = -3; d <= 3; ++d)
        c.line(ax, ay, ax + static_cast<float>(d), by, rgb);
}

} // namespace

void RenderEntities(const EntityChart& chart, ChartCanvas& canvas, bool breakMarks,
                    const std::function<void()>& clearVarGraph, const QLocale& locale) {
    QSqlQuery q(DataDatabase());
    q.setForwardOnly(true);
    // Rows are ordered by first date, then `RN`, so a later row paints over an earlier one that
    // overlaps it.
    q.prepare(QStringLiteral("SELECT %1 FROM ElementiGrafici WHERE RNTitolo = ? AND TipoVisualizzazione = ? "
                             "ORDER BY DataP1, RN")
                  .arg(QLatin1String(kElementoGraficoColumns)));
    q.bindValue(0, chart.securityRN);
    q.bindValue(1, chart.chartType);
    // A chart without a price scale has no heights to place anything at.
    if (chart.frame.PricePerPixel != 0 && q.exec()) {
        // The shown range is computed once per draw and then shared by every row.
        Renderer renderer(chart, canvas, breakMarks, locale);
        while (q.next()) {
            if (clearVarGraph)
                clearVarGraph();
            renderer.row(ReadElementoGrafico(q));
        }
    }
    // This last call runs even when the query fails or the price scale is zero, so the caller's
    // clean-up always happens.
    if (clearVarGraph)
        clearVarGraph();
}

} // namespace TechChart
