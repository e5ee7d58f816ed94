/*
 * Maps chart pixels to bars, dates and pane values, and stores or edits rows of `ElementiGrafici`
 * from those mappings. Each call reads the `ChartFrame` and `ChartGeometry` that `EntityChart`
 * references, so results follow the layout of the last draw. A new entity is built by
 * `EntityFromClicks`, from clicks placed among the bars and on the price scale, and inserted by
 * `StoreEntity`. Every edit first finds a row by its first point through `HitEntity`, then deletes
 * it or rewrites a few of its columns through `UpdateHit`. The `RN` of the row hit is returned.
 */
#include "techchart/draw/entities.h"

#include "core/database.h"
#include "core/helpers.h"
#include "core/statement.h"

#include <QSqlQuery>

#include <cmath>

namespace TechChart {

namespace {

// Values bind to the `?` marks by position, so their order must match the marks in the statement
// text.
bool run(QSqlQuery& q, const QString& statement, const QVariantList& values) {
    q.prepare(statement);
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, values[i]);
    return q.exec();
}

// These four kinds use only point 1. `EntityFromClicks` accepts them without a date for point 2,
// and `MovedPoint` moves their point 1.
bool isOnePointKind(const QString& code) {
    return code == QLatin1String(EntityType::TEXT) || code == QLatin1String(EntityType::LORT) ||
           code == QLatin1String(EntityType::LVET) || code == QLatin1String(EntityType::LABQ);
}

// The point a move changes for each kind: 2, 3 or 1; 0 for a code that is no kind.
int MovedPoint(const QString& code) {
    using namespace EntityType;
    for (const char* c : {LINE, LALL, LPSB, LORI, LVER, LATU, RETT, CIRC})
        if (code == QLatin1String(c))
            return 2;
    for (const char* c : {LALM, LPSM, LPAR})
        if (code == QLatin1String(c))
            return 3;
    return isOnePointKind(code) ? 1 : 0;
}

// The columns the editors need from the row hit: `RN` to address the update, `Tipo` to choose the
// moved point or leave a TEXT alone, and `Testo` for the alarm toggle.
struct Hit {
    qint32 RN = 0;
    QString Tipo, Testo;
};

// The newest entity of the chart whose first point the click hits, its date taken by `rule`.
std::optional<Hit> HitEntity(const EntityChart& chart, float x, float y, BarRule rule) {
    const QDate day = DateAtX(chart, x, rule);
    // A click outside the price pane is compared as the value 0, so it can only hit rows stored
    // near a price of 0.
    const float value = PriceAtHeight(chart, y).value_or(0.0f);
    // For example, a shown range of 90 to 110 gives a tolerance of 0.2. With `PriceHigh` equal to
    // `PriceLow` the tolerance is 0, and the strict comparison below lets nothing hit.
    const double tolerance = (chart.frame.PriceHigh - chart.frame.PriceLow) / 100;
    QSqlQuery q(DataDatabase());
    q.setForwardOnly(true);
    // Rows come highest `RN` first, so the first row within tolerance is returned. A failed query
    // reads as no hit.
    if (!run(q,
             QStringLiteral("SELECT RN, Tipo, ValoreP1, Testo FROM ElementiGrafici WHERE RNTitolo = ? AND "
                            "TipoVisualizzazione = ? AND DataP1 = ? ORDER BY RN DESC"),
             {chart.securityRN, chart.chartType, DbDate(day)}))
        return std::nullopt;
    while (q.next()) {
        // The stored double is narrowed to float, like the clicked value, before the two are
        // compared.
        const float stored = static_cast<float>(q.value(2).toDouble());
        if (std::fabs(static_cast<double>(value - stored)) < tolerance)
            return Hit{q.value(0).toInt(), q.value(1).toString(), q.value(3).toString()};
    }
    return std::nullopt;
}

// `values` is taken by copy so the hit's `RN` can be appended as the last bound value, matching
// the final `WHERE RN = ?`. The `RN` is returned whether or not the write succeeds.
qint32 UpdateHit(const std::optional<Hit>& hit, const QString& assignments, QVariantList values) {
    if (!hit)
        return 0;
    values << hit->RN;
    QSqlQuery q(DataDatabase());
    (void)run(q, QStringLiteral("UPDATE ElementiGrafici SET %1 WHERE RN = ?").arg(assignments), values);
    return hit->RN;
}

} // namespace

// Slot 0 is never a bar. A slot holding an invalid date also reads as the zero date.
QDate EntityChart::barDate(qint32 i) const {
    if (i < 1 || i >= static_cast<qint32>(frame.BarDates.size()) || !frame.BarDates[i].isValid())
        return ZeroDate();
    return frame.BarDates[i];
}

// Bar F lies on `PricePaneLeft`, and each later bar lies 1/`BarsPerPixel` pixels further right.
// For example, F = 100, i = 110 and `BarsPerPixel` 0.5 give `PricePaneLeft` + 20.
float EntityChart::barX(qint32 i) const {
    return static_cast<float>(geometry.PricePaneLeft + static_cast<double>(i - beforeShown()) / frame.BarsPerPixel);
}

// `PriceLow` lies on `PricePaneBottom`, and the height grows with the price. `priceAt` is its
// inverse.
float EntityChart::priceY(float value) const {
    return static_cast<float>(geometry.PricePaneBottom + (value - frame.PriceLow) / frame.PricePerPixel);
}

BarUnderX BarAtX(const EntityChart& chart, float x) {
    // For example, with `BarsPerPixel` 0.5, a click 25 pixels right of `PricePaneLeft` gives 12.5.
    // This rounds to 12, halves going to even, so the click lands on bar F + 12.
    const float product = (x - static_cast<float>(chart.geometry.PricePaneLeft)) * chart.frame.BarsPerPixel;
    const qint32 first = chart.beforeShown(), last = chart.lastBar();
    // A product beyond any bar count only says on which side the x lies.
    const float k = std::isfinite(product) ? std::nearbyint(std::clamp(product, -1e8f, 1e8f)) : 0.0f;
    BarUnderX bar;
    bar.index = first + static_cast<qint32>(k);
    // Bar F itself is not shown, so any k of 0 or less is Left. Any index past N is in the right
    // margin.
    bar.place = bar.index <= first ? BarPlace::Left : bar.index > last ? BarPlace::RightMargin : BarPlace::Shown;
    return bar;
}

QDate DateAtX(const EntityChart& chart, float x, BarRule rule) {
    const BarUnderX bar = BarAtX(chart, x);
    switch (bar.place) {
    case BarPlace::Shown:
        return chart.barDate(bar.index);
    case BarPlace::RightMargin:
        // Under `LastBar` a click in the right margin still addresses the last loaded bar, so
        // entities ending there can be picked from the margin.
        return rule == BarRule::LastBar ? chart.barDate(chart.lastBar()) : ZeroDate();
    case BarPlace::Left:
        break;
    }
    return ZeroDate();
}

float EntityChart::priceAt(float y) const {
    return static_cast<float>(frame.PriceLow) + frame.PricePerPixel * (y - geometry.PricePaneBottom);
}

std::optional<float> PriceAtHeight(const EntityChart& chart, float y) {
    const ChartGeometry& g = chart.geometry;
    const float bottom = g.PricePaneBottom;
    // Both edges belong to the pane. A height one pixel outside it gives nothing.
    if (y < bottom || y > bottom + g.PricePaneHeight)
        return std::nullopt;
    return chart.priceAt(y);
}

HeightValue ValueAtHeight(const EntityChart& chart, float y) {
    const ChartGeometry& g = chart.geometry;
    const ChartFrame& f = chart.frame;
    const float volumeBottom = g.VolumePaneBottom;
    if (y >= volumeBottom && y <= volumeBottom + g.VolumePaneHeight)
        return {Pane::Volume, f.VolumePerPixel * (y - volumeBottom)};
    if (const std::optional<float> price = PriceAtHeight(chart, y))
        return {Pane::Price, *price};
    // The indicator pane is centred on `IndicatorMidY`. For example, a mid of 300 and a height of
    // 100 give the band 250..350, and `IndicatorLow` lies at 250.
    const float indicatorBottom = static_cast<float>(g.IndicatorMidY) - g.IndicatorPaneHeight / 2.0f;
    const float indicatorTop = static_cast<float>(g.IndicatorMidY) + g.IndicatorPaneHeight / 2.0f;
    if (y >= indicatorBottom && y <= indicatorTop)
        return {Pane::Indicator, static_cast<float>(f.IndicatorLow) + f.IndicatorPerPixel * (y - indicatorBottom)};
    return {};
}

std::optional<ElementoGrafico> EntityFromClicks(const EntityChart& chart, const QString& code,
                                                const EntityClicks& clicks, const QString& text, qint32 colour,
                                                qint32 width) {
    const qint32 last = chart.lastBar();
    const float xs[3] = {clicks.x1, clicks.x2, clicks.x3};
    float ys[3] = {clicks.y1, clicks.y2, clicks.y3};
    QDate dates[3] = {ZeroDate(), ZeroDate(), ZeroDate()};
    // Point 1's bar is kept whatever its place, because the slope for point 2 is measured from it.
    qint32 index1 = 0;
    for (int p = 0; p < 3; ++p) {
        const BarUnderX bar = BarAtX(chart, xs[p]);
        if (p == 0)
            index1 = bar.index;
        if (bar.place == BarPlace::Shown) {
            dates[p] = chart.barDate(bar.index);
        } else if (bar.place == BarPlace::RightMargin) {
            dates[p] = chart.barDate(last);
            if (p == 1) {
                // Carried along the line from point 1 to the last bar; on point 1's own place the
                // line has no slope to follow and point 2 takes point 1's height.
                const qint32 d = bar.index - index1;
                // Example: point 1 at bar 40 and height 100, point 2 at bar 50 and height 150,
                // last bar 45. The slope is (100 − 150)/10 = −5, so point 2 becomes 100 + 5·5 =
                // 125, halfway along the line.
                const float slope = d == 0 ? 0.0f : (ys[0] - ys[1]) / static_cast<float>(d);
                ys[1] = ys[0] - slope * static_cast<float>(last - index1);
            }
        }
    }
    // A kind that needs point 2 loses point 1's date when point 2 has none, so the check below
    // refuses the entity.
    if (!isOnePointKind(code) && dates[1] == ZeroDate())
        dates[0] = ZeroDate();

    const float low = static_cast<float>(chart.frame.PriceLow), high = static_cast<float>(chart.frame.PriceHigh);
    // Inside the price pane the height's price is used. Below the pane `PriceLow` is used and
    // above it `PriceHigh`.
    const auto held = [&](float y) {
        if (const std::optional<float> price = PriceAtHeight(chart, y))
            return *price;
        return y < chart.geometry.PricePaneBottom ? low : high;
    };
    const float value1 = PriceAtHeight(chart, ys[0]).value_or(0.0f);
    // A first point outside the price pane, or one reading exactly 0, is not stored.
    if (value1 == 0 || dates[0] == ZeroDate())
        return std::nullopt;

    ElementoGrafico e;
    e.RNTitolo = chart.securityRN;
    e.Tipo = code;
    e.DataP1 = dates[0];
    e.ValoreP1 = value1;
    e.DataP2 = dates[1];
    e.ValoreP2 = held(ys[1]);
    e.DataP3 = dates[2];
    e.ValoreP3 = held(ys[2]);
    e.Testo = ValueOrSpace(text).toString();
    e.Colore = colour;
    e.Spessore = width;
    e.TipoVisualizzazione = chart.chartType;
    return e;
}

std::optional<Result> StoreEntity(const EntityChart& chart, const QString& code, const EntityClicks& clicks,
                                  const QString& text, qint32 colour, qint32 width) {
    const std::optional<ElementoGrafico> e = EntityFromClicks(chart, code, clicks, text, colour, width);
    if (!e)
        return std::nullopt;
    // The bound values follow the column list one for one. Dates go through `DbDate`, and floats
    // are widened to double.
    return RunStatement(
        DataDatabase(),
        QStringLiteral("INSERT INTO ElementiGrafici (RNTitolo, Tipo, DataP1, ValoreP1, DataP2, "
                       "ValoreP2, DataP3, ValoreP3, Testo, Colore, Spessore, TipoVisualizzazione) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {e->RNTitolo, e->Tipo, DbDate(e->DataP1), static_cast<double>(e->ValoreP1), DbDate(e->DataP2),
         static_cast<double>(e->ValoreP2), DbDate(e->DataP3), static_cast<double>(e->ValoreP3), e->Testo,
         e->Colore, e->Spessore, e->TipoVisualizzazione});
}

qint32 DeleteEntityAt(const EntityChart& chart, float x, float y) {
    // Under `ShownBars` a click in the right margin gives the zero date rather than the last
    // bar's, so a row is only hit from its shown bar.
    const std::optional<Hit> hit = HitEntity(chart, x, y, BarRule::ShownBars);
    if (!hit)
        return 0;
    QSqlQuery q(DataDatabase());
    (void)run(q, QStringLiteral("DELETE FROM ElementiGrafici WHERE RN = ?"), {hit->RN});
    return hit->RN;
}

qint32 ToggleTrendlineAlarm(const EntityChart& chart, float x, float y) {
    const std::optional<Hit> hit = HitEntity(chart, x, y, BarRule::ShownBars);
    // A text entity's `Testo` is the user's text, never an alarm state.
    if (!hit || hit->Tipo == QLatin1String(EntityType::TEXT))
        return hit ? hit->RN : 0;
    const QLatin1String armed(TrendlineText::Armed);
    return UpdateHit(hit, QStringLiteral("Testo = ?"),
                     {hit->Testo == armed ? QString(QLatin1String(TrendlineText::Disarmed)) : QString(armed)});
}

qint32 MoveEntityPoint(const EntityChart& chart, float x1, float y1, float x2, float y2) {
    const std::optional<Hit> hit = HitEntity(chart, x1, y1, BarRule::LastBar);
    if (!hit)
        return 0;
    const int point = MovedPoint(hit->Tipo);
    // An unknown kind is reported as hit but not changed.
    if (point == 0)
        return hit->RN;
    // A target left of the shown bars stores the zero date. A target outside the price pane stores
    // the value 0.
    const QDate day = DateAtX(chart, x2, BarRule::LastBar);
    const float value = PriceAtHeight(chart, y2).value_or(0.0f);
    // Both `%1` marks take the same point number. For example, point 3 gives `DataP3 = ?, ValoreP3
    // = ?`.
    return UpdateHit(hit, QStringLiteral("DataP%1 = ?, ValoreP%1 = ?").arg(point),
                     {DbDate(day), static_cast<double>(value)});
}

qint32 RestyleEntityAt(const EntityChart& chart, float x, float y, qint32 colour, qint32 thickness) {
    // Under `LastBar` a click in the right margin can pick an entity whose first point is on the
    // last bar.
    return UpdateHit(HitEntity(chart, x, y, BarRule::LastBar), QStringLiteral("Colore = ?, Spessore = ?"),
                     {colour, thickness});
}

} // namespace TechChart
