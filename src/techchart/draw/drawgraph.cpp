/*
 * Draws a security's technical chart onto a ChartCanvas: it reads the quotes for the chosen period
 * plus a warm-up stretch before it, computes moving averages, Bollinger bands, one indicator,
 * trading-system signals and an equity line, then draws the price, volume and indicator panes with
 * their scales, levels, arrows, date axis and legend. DrawChart builds a Draw object, whose run
 * keeps a fixed order: load, compute, scale ranges and labels, margin fit, spacing, then the
 * drawing steps. Load, compute and the bar loop share the frame's series, which hold a spare slot
 * 0 so bar i sits at index i. The computing routines receive pointers one past that slot. The
 * first read error is kept as failure text and turns the result into DrawEnd::Unread.
 */
#include "techchart/draw/drawgraph.h"

#include "core/database.h"
#include "core/finitequotes.h"
#include "core/leveloperator.h"
#include "core/securityparams.h"
#include "core/sqlitestore.h"
#include "core/statement.h"
#include "techchart/draw/chartcanvas.h"
#include "techchart/draw/chartscale.h"
#include "techchart/draw/indicators.h"
#include "techchart/draw/securityrules.h"
#include "techchart/draw/tradingsystems.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <optional>

namespace TechChart {

// Parses day/month/year text after trimming; text that does not match gives an invalid QDate,
// which WarmUpStart rejects.
QDate ChartDate(const QString& text) { return QDate::fromString(text.trimmed(), QStringLiteral("d/M/yyyy")); }

// Picks how far before the period's start the quotes are read, so averages and indicators are
// already settled on the first shown bar.
QDate WarmUpStart(const QDate& from, const QDate& to) {
    // Counts calendar years between the bounds, not elapsed time: a period inside one calendar
    // year counts 0.
    const int years = to.year() - from.year();
    if (!from.isValid() || !to.isValid() || years < 0)
        return {};
    // Shorter periods read more history: 0 years back three years, 1 year back two, anything
    // longer back one.
    return from.addYears(years == 0 ? -3 : years == 1 ? -2 : -1);
}

// Builds the legend's start: caption, security name, basket in brackets, then one entry per active
// moving average. IndicatorLegend and compute append more.
QString LegendHead(const QString& mainCaption, const SecurityParamsRecord& s) {
    QString legend = mainCaption + QStringLiteral("  -  Titolo:  ") + s.Nome + QStringLiteral("  [") + s.Paniere +
                     QLatin1Char(']');
    const auto average = [&legend](bool on, int k, qint16 days) {
        if (on)
            legend += QStringLiteral(",   Media Mobile %1 a %2g").arg(k).arg(days);
    };
    average(s.AttivazioneMM1, 1, s.GGMediaM1);
    average(s.AttivazioneMM2, 2, s.GGMediaM2);
    average(s.AttivazioneMM3, 3, s.GGMediaM3);
    return legend;
}

// Gives the legend text of indicator 0 to 6, in the order indicatorBlock uses; any other value,
// such as no indicator chosen, gives empty text.
QString IndicatorLegend(int indicator, const SecurityParamsRecord& s) {
    // Shared format for indicators that have both a base period and an average period.
    const auto based = [](const char* name, qint16 base, qint16 average) {
        return QStringLiteral(",   %1 base %2g + Media Mobile a %3g").arg(QLatin1String(name)).arg(base).arg(average);
    };
    switch (indicator) {
    case 0:
        return based("RSI", s.GGBaseRSI, s.GGMediaMRSI);
    case 1:
        return based("ROC", s.GGBaseROC, s.GGMediaMROC);
    case 2:
        return QStringLiteral(",   MACD + Media Mobile a %1g").arg(s.GGMediaMMACD);
    case 3:
        return based("Pista Ciclica", s.GGPistaC, s.GGMediaPistaC);
    case 4:
        return based("Stocastico", s.GGBaseStocastico, s.GGMediaStocastico);
    case 5:
        return QStringLiteral(",   OBV + Media Mobile a %1g").arg(s.GGMediaOBV);
    case 6:
        return QStringLiteral(",   Volatilit\u00e0 base %1g + Media Mobile a %2g").arg(s.GGBaseVolatilita).arg(s.GGMediaVolatilita);
    default:
        return {};
    }
}

namespace {

constexpr Rgb Black{0, 0, 0};
constexpr Rgb VolumeBarColour{0, 0, 255};
constexpr Rgb VolumeAverageColour{255, 0, 0};
constexpr Rgb EquityColour{240, 240, 0};
constexpr Rgb GuideLineColour{200, 0, 200};
constexpr Rgb LegendColour{255, 0, 255};
constexpr Rgb YearLabelColour{255, 0, 0};

// One primitive of an arrow: a filled box or a line from base + start to base + start + extent.
struct ArrowPart {
    // True draws a filled box from the corner (dx, dy) with size (ex, ey); false draws a line.
    bool box;
    float dx, dy, ex, ey;
};
// The buy arrows; a sell arrow is the same upside down.
constexpr std::array<ArrowPart, 8> SecondaryArrow{{{true, -2, -10, 4, 8},
                                                   {false, -5, -4, 10, 0},
                                                   {false, -5, -4, 5, 5},
                                                   {false, 5, -4, -5, 5},
                                                   {false, -4, -3, 8, 0},
                                                   {false, -3, -2, 6, 0},
                                                   {false, -2, -1, 4, 0},
                                                   {false, 0, 0, 0, 2}}};
// Drawn for primary-system signals; SecondaryArrow is drawn for the indicator's own system.
constexpr std::array<ArrowPart, 7> PrimaryArrow{{{true, -3, -10, 6, 7},
                                                 {false, -6, -6, 6, 6},
                                                 {false, 6, -6, -6, 6},
                                                 {false, -6, -6, 12, 0},
                                                 {false, 0, -3, 0, 4},
                                                 {false, -5, -6, 5, 5},
                                                 {false, 5, -6, -5, 5}}};

// Every per-pixel factor divides a value into pixels, so a zero or non-finite factor means that
// pane's scale cannot be drawn.
bool Usable(float perPixel) { return perPixel != 0 && std::isfinite(perPixel); }

// The ten lines drawn as segments carry their previous bar's value through the loop.
enum Carried { CClose, CVolumeAverage, CAverage1, CAverage2, CAverage3, CUpper, CLower, CIndicator, CIndicatorAverage, CEquity, CarriedCount };

// Holds references to the caller's frame, geometry, palette, request and canvas for one draw; it
// owns only the legend, counts and scale labels it works out on the way.
class Draw {
public:
    Draw(ChartFrame& f, ChartGeometry& g, const ChartPalette& p, const DrawRequest& r, ChartCanvas& c)
        : f(f), g(g), p(p), r(r), s(*r.security), sw(r.switches), c(c) {}

    DrawEnd run(const std::function<void()>& renderEntities);
    // Why a read of the file failed; empty while every read passed.
    QString failure;

private:
    bool load();
    void compute();
    void indicatorBlock();
    void spacing();
    void scaleRanges();
    void scaleMarks();
    float widestMark() const;
    void scales();
    void levels();
    void barLoop();
    void dateAxis();
    void baseLines();

    static float ShownBound(double bound, int decimals) {
        return static_cast<float>(DecimalText(bound, decimals).toDouble());
    }
    // Bar n - v, the last bar before the period, lands on the pane's left edge. Dividing by bars
    // per pixel gives pixels: with n = 300, v = 100 and 0.1 bars per pixel, bar 250 lies 500
    // pixels right of the edge.
    float barX(double i) const { return static_cast<float>(g.PricePaneLeft + (i - (n - v)) / f.BarsPerPixel); }
    // Y grows upward from the pane's bottom, which stands for PriceLow.
    float priceY(double value) const {
        return static_cast<float>(g.PricePaneBottom + (value - f.PriceLow) / f.PricePerPixel);
    }
    // The volume scale starts from 0 at the pane's bottom.
    float volumeY(double value) const { return static_cast<float>(g.VolumePaneBottom + value / f.VolumePerPixel); }
    // The indicator pane's bottom lies half its height below the middle line and stands for
    // IndicatorLow.
    float indicatorY(double value) const {
        return static_cast<float>(g.IndicatorMidY - g.IndicatorPaneHeight / 2.0 +
                                  (value - f.IndicatorLow) / f.IndicatorPerPixel);
    }
    // Each label is written twice: once in the left margin and once right of the plot.
    void labels(float y, const QString& text) {
        c.text(g.LabelInset, y + 2 * g.LabelInset, text);
        c.text(static_cast<float>(g.PricePaneLeft + g.PlotWidth + g.LabelInset), y + 2 * g.LabelInset, text);
    }
    // The grid line reaches one inset past both sides of the plot.
    void gridLine(float y, Rgb colour) {
        c.line(static_cast<float>(g.PricePaneLeft - g.LabelInset), y,
               static_cast<float>(g.PricePaneLeft + g.PlotWidth + g.LabelInset), y, colour);
    }
    // What the bar loop draws for the price pane stays inside it: a price of 0 (a day without
    // trading, or an empty field) lies below the scale, and an arrow or a line may reach past an edge.
    struct PaneBox {
        float left, bottom, right, top;
    };
    PaneBox pricePane() const {
        // A hundredth of a pixel spares what lies on an edge from the rounding of the scale.
        constexpr float slack = 0.01f;
        // Edges in the canvas's units: bottom below top, as priceY places higher prices higher.
        return {g.PricePaneLeft - slack, g.PricePaneBottom - slack,
                static_cast<float>(g.PricePaneLeft + g.PlotWidth) + slack,
                g.PricePaneBottom + g.PricePaneHeight + slack};
    }
    // Clips the segment to the price pane, Liang-Barsky style, before drawing it.
    void priceLine(float x1, float y1, float x2, float y2, Rgb colour) {
        // The part of the segment inside the pane, by its parameter t from 0 to 1.
        const PaneBox b = pricePane();
        const float dx = x2 - x1, dy = y2 - y1;
        float t0 = 0, t1 = 1;
        // For one edge: toward is how fast the point moves toward the outside and room its
        // distance inside. A parallel segment stays only if it starts inside; otherwise the
        // crossing parameter raises t0 when entering and lowers t1 when leaving.
        const auto edge = [&t0, &t1](float toward, float room) {
            if (toward == 0)
                return room >= 0;
            // E.g. x1 = 0, x2 = 10 and the right edge at 5: toward 10, room 5, t = 0.5, so the
            // segment ends at x = 5.
            const float t = room / toward;
            if (toward < 0)
                t0 = std::max(t0, t);
            else
                t1 = std::min(t1, t);
            return t0 <= t1;
        };
        // Any edge that leaves t0 above t1 means no part lies inside and nothing is drawn.
        if (!edge(-dx, x1 - b.left) || !edge(dx, b.right - x1) || !edge(-dy, y1 - b.bottom) || !edge(dy, b.top - y1))
            return;
        // An uncut end keeps the exact x2, y2 rather than one recomputed from t = 1.
        const float ex = t1 < 1 ? x1 + t1 * dx : x2, ey = t1 < 1 ? y1 + t1 * dy : y2;
        c.line(x1 + t0 * dx, y1 + t0 * dy, ex, ey, colour);
    }
    // Drops a box lying wholly outside the pane and clamps the corners of the rest to its edges.
    void priceBox(float x1, float y1, float x2, float y2, Rgb colour, bool filled) {
        const PaneBox b = pricePane();
        if (std::max(x1, x2) < b.left || std::min(x1, x2) > b.right || std::max(y1, y2) < b.bottom ||
            std::min(y1, y2) > b.top)
            return;
        const auto inX = [&b](float x) { return std::clamp(x, b.left, b.right); };
        const auto inY = [&b](float y) { return std::clamp(y, b.bottom, b.top); };
        c.box(inX(x1), inY(y1), inX(x2), inY(y2), colour, filled);
    }
    template <std::size_t N>
    void arrow(const std::array<ArrowPart, N>& parts, float x, float y, bool sell, Rgb colour) {
        // A sell arrow negates the vertical offset and extent of each part, mirroring the shape
        // about y.
        const float flip = sell ? -1.0f : 1.0f;
        for (const ArrowPart& a : parts) {
            const float x1 = x + a.dx, y1 = y + flip * a.dy;
            if (a.box)
                priceBox(x1, y1, x1 + a.ex, y1 + flip * a.ey, colour, true);
            else
                priceLine(x1, y1, x1 + a.ex, y1 + flip * a.ey, colour);
        }
    }
    // A day whose prices are all 0 holds no price: it has no bar in the price pane.
    bool unpriced(int i) const {
        // One zero field alone still counts as priced.
        return f.BarOpen[i] == 0 && f.BarLow[i] == 0 && f.BarHigh[i] == 0 && f.BarClose[i] == 0;
    }
    // Skips slot 0, so the routine's index 0 is bar 1.
    float* at(std::vector<float>& series) { return series.data() + 1; }

    ChartFrame& f;
    ChartGeometry& g;
    const ChartPalette& p;
    const DrawRequest& r;
    const SecurityParamsRecord& s;
    const ChartSwitches& sw;
    ChartCanvas& c;

    QString legend;
    QDate from, to;
    // Bars read, warm-up included.
    int n = 0; // loaded bars
    // Bars from the period's first day on; the last v of the n bars.
    int v = 0; // visible bars
    // The bar whose values start the carried lines: the last before the period, or bar 1 when
    // nothing precedes it.
    int anchor = 1;
    // Decimals of the price labels, also used to round the level bounds as shown.
    int scaleDecimals = 0; // of the price labels
    // Set once the primary system has filled SignalCodes; passed on to the secondary system.
    bool primaryRan = false;
    // Width of a candle body or a bar's tick, at least one pixel.
    float bodyWidth = 1;
    // Values of the ten carried lines at the bar before the one being drawn.
    std::array<float, CarriedCount> previous{};
    // A label of the scales at a height, with the grid line drawn under it first where it has one.
    struct ScaleMark {
        float y;
        QString text;
        std::optional<Rgb> line;
    };
    // Filled by scaleMarks before the margins are fitted, drawn by scales after.
    std::vector<ScaleMark> marks;
};

// The counts are set to 1 first so that a draw ending early reports a single bar.
DrawEnd Draw::run(const std::function<void()>& renderEntities) {
    f.BarCount = f.SlotCount = 1;
    f.VisibleBarCount = 1;
    legend = LegendHead(r.mainCaption, s);
    // No failure text means no quotes in the period or invalid dates, which is Empty rather than
    // Unread.
    if (!load())
        return failure.isEmpty() ? DrawEnd::Empty : DrawEnd::Unread;
    compute();
    // The scales' labels are known before anything is placed across the plot: the margins widen
    // to the widest, so eight-digit prices show whole and clear of the bars.
    scaleRanges();
    scaleMarks();
    // The margins must be fitted before spacing, since the plot width they leave sets bar spacing
    // and pixel scale.
    FitMarginsToLabels(g, widestMark());
    spacing();
    // A plot narrower than a pixel has no scale to draw through.
    if (g.PlotWidth >= 1 && Usable(f.BarsPerPixel)) {
        // The scale marks were placed before the margin fit but depend only on pane heights and
        // bottoms.
        scales();
        levels();
        barLoop();
        dateAxis();
        baseLines();
        c.setForeColour(LegendColour);
        c.text(static_cast<float>(g.PricePaneLeft - g.LabelInset),
               g.PricePaneBottom + g.PricePaneHeight + 3 * g.LabelInset, legend);
        // Entities drawn by the caller lie over the chart and only when the switch is on.
        if (sw.Entities && renderEntities)
            renderEntities();
    }
    // Set whether or not the plot was drawn; after it the active colour and pen width are restored
    // on the canvas.
    f.ChartReady = -1;
    c.setForeColour(r.activeColour);
    c.setPenWidth(r.activeWidth);
    // A failed levels query still lets the chart be drawn but reports Unread.
    return failure.isEmpty() ? DrawEnd::Drawn : DrawEnd::Unread;
}

bool Draw::load() {
    from = ChartDate(sw.DateFrom);
    to = ChartDate(sw.DateTo);
    // Invalid dates, or an end before the start's year, stop the draw with no failure text.
    const QDate warmUp = WarmUpStart(from, to);
    if (!warmUp.isValid())
        return false;
    const QString fromText = from.toString(Qt::ISODate), toText = to.toString(Qt::ISODate);

    // The rows are read once, forward, through SQLite's own interface on the data connection: a
    // QVariant per field cost more than all the chart's rules together.
    static const QByteArray select =
        (QStringLiteral("SELECT Data, Apertura, Minimo, Massimo, Chiusura, Volume, Differenza FROM Valori "
                        "WHERE RNTitolo = ?1 AND Data >= ?2 AND Data <= ?3 AND ") +
         FiniteQuoteCondition() + QStringLiteral(" ORDER BY Data"))
            .toUtf8();
    sqlite3* db = SqliteHandle(DataDatabase());
    // Failure to prepare is a read failure with the SQLite error as text.
    SqliteStatement q(db, select.constData());
    if (!q) {
        failure = SqliteError(db);
        return false;
    }
    sqlite3_stmt* st = q.get();
    const QByteArray warmUpText = warmUp.toString(Qt::ISODate).toUtf8(), lastText = toText.toUtf8();
    sqlite3_bind_int(st, 1, r.securityRN);
    // SQLITE_STATIC is allowed because both byte arrays outlive every step of the statement.
    sqlite3_bind_text(st, 2, warmUpText.constData(), int(warmUpText.size()), SQLITE_STATIC);
    sqlite3_bind_text(st, 3, lastText.constData(), int(lastText.size()), SQLITE_STATIC);
    // Read into fresh series, so a draw that finds nothing leaves the last draw's series in place.
    // The shown bars are those from the period's first day on, counted in the same pass: the rows
    // come in the engine's order of the stored texts, which is the order of their bytes.
    const QByteArray firstText = fromText.toUtf8();
    // True when the stored date text is at or after the period's first day, compared byte by byte;
    // a text that matches as far as the shorter goes counts only if it is not shorter.
    const auto shown = [&firstText](const unsigned char* text, int size) {
        const int common = std::min(size, static_cast<int>(firstText.size()));
        const int order = std::memcmp(text, firstText.constData(), static_cast<std::size_t>(common));
        return order > 0 || (order == 0 && size >= firstText.size());
    };
    int visible = 0;
    // Index 0 of the dates and each field is a placeholder, so bar i lands at index i.
    std::vector<QDate> dates(1);
    std::array<std::vector<float>, 6> fields;
    for (auto& field : fields)
        field.assign(1, 0.0f);
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(st)) == SQLITE_ROW) {
        // An empty field reads as 0, as it always has.
        float row[6];
        for (int k = 0; k < 6; ++k)
            row[k] = static_cast<float>(sqlite3_column_double(st, k + 1));
        const auto* text = sqlite3_column_text(st, 0);
        const int size = sqlite3_column_bytes(st, 0);
        // Rows come in date order, so once one row is shown every later row is shown too.
        if (visible > 0 || shown(text, size))
            ++visible;
        QDate day;
        // A day that ReadStoredDay cannot read is parsed as ISO text; if that fails too the bar
        // keeps an invalid date.
        if (!ReadStoredDay(text, size, day))
            day = QDate::fromString(QString::fromUtf8(reinterpret_cast<const char*>(text), size), Qt::ISODate);
        dates.push_back(day);
        for (int k = 0; k < 6; ++k)
            fields[k].push_back(row[k]);
    }
    // Quotes read in part are not the period's quotes.
    if (step != SQLITE_DONE) {
        failure = SqliteError(db);
        return false;
    }
    // No rows, or only warm-up rows before the period, gives nothing to draw.
    if (dates.size() <= 1 || visible <= 0)
        return false;

    n = static_cast<int>(dates.size()) - 1;
    v = std::min(visible, n);
    f.BarCount = f.SlotCount = n;
    f.VisibleBarCount = v;
    f.BarDates = std::move(dates);
    f.BarOpen = std::move(fields[0]);
    f.BarLow = std::move(fields[1]);
    f.BarHigh = std::move(fields[2]);
    f.BarClose = std::move(fields[3]);
    f.BarVolume = std::move(fields[4]);
    f.BarDifference = std::move(fields[5]);
    // The computed series are zeroed to the new length, so a routine that does not run leaves 0
    // rather than last draw's values.
    for (auto* series : {&f.VolumeAverage, &f.IndicatorSeries, &f.IndicatorAverage, &f.AverageSeries1,
                         &f.AverageSeries2, &f.AverageSeries3, &f.UpperBand, &f.LowerBand, &f.EquitySeries})
        series->assign(n + 1, 0.0f);
    f.SignalCodes.assign(n + 1, 0);

    // Starts above any expected price, so the first non-zero low replaces it; compute turns a
    // value left this high into 0.
    f.PriceLow = 100000000;
    f.PriceHigh = 0;
    f.VolumeLow = 0;
    f.VolumeHigh = 0;
    anchor = std::max(1, n - v);
    // The scan starts at the anchor, one bar before the period, since the carried lines are drawn
    // from it.
    for (int i = std::max(1, n - v); i <= n; ++i) {
        // A low of 0 is skipped so days without trading do not drag the scale down to 0.
        if (f.BarLow[i] != 0 && f.BarLow[i] < f.PriceLow)
            f.PriceLow = f.BarLow[i];
        if (f.BarHigh[i] > f.PriceHigh)
            f.PriceHigh = f.BarHigh[i];
        if (f.BarVolume[i] > f.VolumeHigh)
            f.VolumeHigh = f.BarVolume[i];
    }
    return true;
}

void Draw::compute() {
    // Runs the primary system first: it fills AverageSeries1 and 2 and the indicator series as its
    // own working values, which the indicator and averages below then overwrite.
    float* close = at(f.BarClose);
    if (sw.PrimarySystem && s.AttivazioneTSPr) {
        PrimaryTradingSystem(close, n, PrimaryParamsOf(s),
                             {at(f.AverageSeries1), at(f.AverageSeries2), at(f.IndicatorSeries), at(f.IndicatorAverage)},
                             f.SignalCodes.data() + 1);
        primaryRan = true;
    }
    // Reset before indicatorBlock so each scale starts from its own values.
    f.IndicatorLow = 1000000000.0;
    f.IndicatorHigh = 0;
    // Bar 1's signal code is set to -1 after the primary system and before the secondary system
    // runs.
    f.SignalCodes[1] = -1;
    indicatorBlock();

    // Copied to floats so WidenRange can stretch the price range to the lines drawn over the bars.
    float low = static_cast<float>(f.PriceLow), high = static_cast<float>(f.PriceHigh);
    if (sw.Bollinger) {
        legend += QStringLiteral(" + Bollinger Bands a %1g").arg(s.GGBaseBollinger);
        BollingerBands(close, n, s.GGBaseBollinger, s.NSTDDEVBollinger, at(f.AverageSeries1), at(f.UpperBand),
                       at(f.LowerBand));
        WidenRange(at(f.UpperBand), n, v, low, high);
        WidenRange(at(f.LowerBand), n, v, low, high);
    }
    const std::array<std::pair<bool, qint16>, 3> averages{
        {{s.AttivazioneMM1, s.GGMediaM1}, {s.AttivazioneMM2, s.GGMediaM2}, {s.AttivazioneMM3, s.GGMediaM3}}};
    std::vector<float>* averageSeries[3] = {&f.AverageSeries1, &f.AverageSeries2, &f.AverageSeries3};
    for (int k = 0; k < 3; ++k)
        if (averages[k].first) {
            ExponentialAverage(close, n, averages[k].second, at(*averageSeries[k]));
            WidenRange(at(*averageSeries[k]), n, v, low, high);
        }
    // The volume average is always computed, whatever the switches, as the bar loop draws it with
    // the volume bars.
    ExponentialAverage(at(f.BarVolume), n, s.GGMediaVolume, at(f.VolumeAverage));

    if (sw.Equity) {
        // The line follows the primary system, else the secondary system of the shown indicator;
        // with neither there is nothing to follow.
        const int system = sw.PrimarySystem ? PrimarySystem : sw.Indicator;
        if (system == PrimarySystem || (system >= 0 && system <= 6))
            EquityLine(f.SignalCodes.data() + 1, close, n, v, system, r.cumulativeEquity, TradeFeesOf(s),
                       at(f.EquitySeries), low, high);
        else
            std::fill(f.EquitySeries.begin(), f.EquitySeries.end(), NoEquityValue);
    }
    f.PriceLow = low;
    f.PriceHigh = high;
    // No non-zero low in view and no line to widen it: the scale starts from 0.
    if (f.PriceLow >= 100000000)
        f.PriceLow = 0;
}

void Draw::indicatorBlock() {
    float* close = at(f.BarClose);
    float* series = at(f.IndicatorSeries);
    float* average = at(f.IndicatorAverage);
    const int k = sw.Indicator;
    const auto fixedScale = [this] {
        f.IndicatorLow = 0;
        f.IndicatorHigh = 100;
        f.IndicatorPerPixel = 100.0f / g.IndicatorPaneHeight;
    };
    // The scale is made symmetric around 0 from both the series and its average over the visible
    // bars.
    const auto symmetricScale = [&] {
        SymmetricIndicatorScale scale;
        scale.Track(series, n, v);
        scale.Track(average, n, v);
        scale.Close(g.IndicatorPaneHeight);
        f.IndicatorLow = scale.low;
        f.IndicatorHigh = scale.high;
        f.IndicatorPerPixel = scale.perPixel;
    };
    // RSI, stochastic and volatility take a fixed 0 to 100 pane; ROC, MACD, cyclic track and OBV a
    // symmetric one.
    switch (k) {
    case 0:
        RelativeStrengthIndex(close, n, s.GGBaseRSI, series);
        ExponentialAverage(series, n, s.GGMediaMRSI, average);
        fixedScale();
        break;
    case 1:
        RateOfChange(close, n, s.GGBaseROC, series);
        ExponentialAverage(series, n, s.GGMediaMROC, average);
        symmetricScale();
        break;
    case 2:
        // AverageSeries1 and 2 serve here as working buffers of the MACD.
        Macd(close, n, s.GGMediaMMACD, at(f.AverageSeries1), at(f.AverageSeries2), series, average);
        symmetricScale();
        break;
    case 3:
        CyclicTrack(close, n, s.GGPistaC, s.GGMediaPistaC, series, average);
        symmetricScale();
        break;
    case 4:
        CloseStochastic(close, n, s.GGBaseStocastico, s.GGMediaStocastico, at(f.AverageSeries1), series, average);
        fixedScale();
        break;
    case 5:
        OnBalanceVolume(close, at(f.BarVolume), n, s.GGMediaOBV, series, average);
        symmetricScale();
        break;
    case 6:
        HistoricVolatility(at(f.BarDifference), n, s.GGBaseVolatilita, s.GGMediaVolatilita, at(f.AverageSeries1),
                           series, average);
        fixedScale();
        break;
    default:
        // No indicator chosen: an empty symmetric pane and no secondary system; the working
        // values the primary system left are not an indicator and are not drawn as one.
        f.IndicatorKind = 0;
        std::fill(f.IndicatorSeries.begin(), f.IndicatorSeries.end(), 0.0f);
        std::fill(f.IndicatorAverage.begin(), f.IndicatorAverage.end(), 0.0f);
        // A symmetric pane from -5 to 5 keeps the indicator scale drawable with no indicator.
        f.IndicatorLow = -5;
        f.IndicatorHigh = 5;
        f.IndicatorPerPixel = 10.0f / g.IndicatorPaneHeight;
        return;
    }
    // One more than the switch value, so 0 means none: scaleMarks reads kinds 1, 5 and 7 as the
    // fixed-scale RSI, stochastic and volatility.
    f.IndicatorKind = static_cast<qint16>(k + 1);
    legend += IndicatorLegend(k, s);
    // The secondary system writes into the same SignalCodes as the primary; ReadSignal later picks
    // out each system's signals.
    if (sw.SecondarySystem && s.AttivazioneTSSec)
        SecondaryTradingSystem(series, average, n, SecondaryParamsOf(k, s), f.IndicatorHigh, primaryRan,
                               f.SignalCodes.data() + 1);
}

void Draw::spacing() {
    // Empty slots are kept right of the last bar, where levels and date labels also reach.
    f.RightMarginBars = RightMarginBarsFor(v, g.MarginFactor);
    f.SlotCount = n + f.RightMarginBars;
    // Bodies take 70% of a slot: a 700-pixel plot with 100 slots gives 7-pixel slots and 4.9-pixel
    // bodies.
    bodyWidth = static_cast<float>(0.7 * g.PlotWidth / static_cast<double>(v + f.RightMarginBars));
    if (bodyWidth < 1)
        bodyWidth = 1;
    // Slots are spread so slot v + margin - 1 meets the right edge: 100 slots over 990 pixels is
    // 0.1 bars per pixel, 10 pixels per bar. A plot under a pixel gives 0, which Usable rejects.
    f.BarsPerPixel = g.PlotWidth >= 1 ? static_cast<float>((v + f.RightMarginBars - 1) / static_cast<double>(g.PlotWidth)) : 0;
}

void Draw::scaleRanges() {
    // The row picked by the highest price gives the pad, rounding step and decimals of the scale.
    const PriceScaleRow row = PriceScaleRowFor(f.PriceHigh);
    const bool noneBelowZero = f.PriceLow >= 0;
    f.PriceHigh = RoundToStep(f.PriceHigh + row.pad, row.step);
    f.PriceLow = RoundToStep(f.PriceLow - row.pad, row.step);
    // The pad would take a scale of prices that are all 0 or more below 0.
    if (noneBelowZero && !(f.PriceLow > 0))
        f.PriceLow = 0;
    // Both bounds are final here, so the pixel scale and grid step follow from them.
    f.PricePerPixel = static_cast<float>((f.PriceHigh - f.PriceLow) / g.PricePaneHeight);
    f.PriceGridStep = (f.PriceHigh - f.PriceLow) / g.PriceGridLines;
    // Decimals are raised as needed so neighbouring grid labels do not read the same.
    scaleDecimals = DistinctPriceDecimals(row.decimals, f.PriceGridStep);
    f.PriceLabelDecimals = static_cast<qint16>(scaleDecimals);
    f.VolumePerPixel = static_cast<float>((f.VolumeHigh - f.VolumeLow) / g.VolumePaneHeight);
}

void Draw::scaleMarks() {
    marks.clear();
    const auto mark = [this](float y, QString text, std::optional<Rgb> line = std::nullopt) {
        marks.push_back({y, std::move(text), line});
    };
    // Price axis: the grid stops half a step short of the top edge, which keeps no label.
    mark(g.PricePaneBottom, DecimalText(f.PriceLow, scaleDecimals));
    const double range = f.PriceHigh - f.PriceLow;
    if (Usable(f.PricePerPixel) && f.PriceGridStep > 0)
        for (int k = 1; k * f.PriceGridStep <= range - f.PriceGridStep / 2 && k <= g.PriceGridLines; ++k) {
            const double step = k * f.PriceGridStep;
            mark(static_cast<float>(g.PricePaneBottom + step / f.PricePerPixel),
                 DecimalText(f.PriceLow + step, scaleDecimals), p.GridColour);
        }

    // Volume axis: lines at multiples of three grid intervals of the highest volume.
    const VolumeUnit unit = VolumeUnitFor(f.VolumeHigh);
    mark(g.VolumePaneBottom, VolumeLabel(f.VolumeLow, unit));
    // Spacing of volume lines in volume units: with the highest volume at 12 units and six grid
    // lines, q = 12 / 2 = 6, giving lines at 6 and 12.
    double q = (f.VolumeHigh / unit.unit) / (g.PriceGridLines / 3.0);
    // q is 0 only when the highest volume is 0; the lines below are then skipped anyway.
    if (q == 0)
        q = 1;
    if (f.VolumeHigh > 0 && Usable(f.VolumePerPixel))
        for (int k = 1; k * q * unit.unit <= f.VolumeHigh && k <= g.PriceGridLines; ++k) {
            const double w = k * q * unit.unit;
            mark(volumeY(w), VolumeLabel(w / unit.unit, unit), p.GridColour);
        }

    // Indicator grid.
    const bool fixed = f.IndicatorKind == 1 || f.IndicatorKind == 5 || f.IndicatorKind == 7;
    f.IndicatorLabelDecimals = CoarseIndicatorDecimals;
    if (fixed) {
        const auto guide = [&](int value, Rgb colour) { mark(indicatorY(value), QString::number(value), colour); };
        guide(20, GuideLineColour);
        guide(80, GuideLineColour);
        // The finer 10-point lines are drawn only when the grid setting allows them.
        if (FixedPaneHasFineGrid(g.PriceGridLines))
            for (int value : {10, 30, 40, 60, 70, 90})
                guide(value, p.GridColour);
        for (int value : {0, 50, 100})
            mark(indicatorY(value), QString::number(value));
    } else {
        if (Usable(f.IndicatorPerPixel)) {
            // Each positive value gives a pair of marks, above and below the middle line.
            const std::vector<float> values = SymmetricGridValues(f.IndicatorHigh, g.PriceGridLines);
            const int decimals = IndicatorLabelDecimals(values);
            f.IndicatorLabelDecimals = static_cast<qint16>(std::max(decimals, CoarseIndicatorDecimals));
            for (float value : values) {
                mark(static_cast<float>(g.IndicatorMidY + value / f.IndicatorPerPixel),
                     IndicatorLabel(value, decimals), p.GridColour);
                mark(static_cast<float>(g.IndicatorMidY - value / f.IndicatorPerPixel),
                     IndicatorLabel(-value, decimals), p.GridColour);
            }
        }
        // The zero label sits on the middle line, which baseLines draws.
        mark(static_cast<float>(g.IndicatorMidY), QStringLiteral("0"));
    }
}

// Measures label text on the canvas, so the margin fits the font in use.
float Draw::widestMark() const {
    float widest = 0;
    for (const ScaleMark& m : marks)
        widest = std::max(widest, c.textWidth(m.text));
    return widest;
}

void Draw::scales() {
    c.setForeColour(p.ScaleTextColour);
    c.setPenWidth(1);
    // Each grid line is drawn before its label so the text lies on top.
    for (const ScaleMark& m : marks) {
        if (m.line)
            gridLine(m.y, *m.line);
        labels(m.y, m.text);
    }

    // Seeds the carried values from the anchor bar, so each line's first segment starts at the bar
    // before the period.
    previous = {f.BarClose[anchor],      f.VolumeAverage[anchor],   f.AverageSeries1[anchor],
                f.AverageSeries2[anchor], f.AverageSeries3[anchor], f.UpperBand[anchor],
                f.LowerBand[anchor],      f.IndicatorSeries[anchor], f.IndicatorAverage[anchor],
                f.EquitySeries[anchor]};
}

void Draw::levels() {
    // Drawing levels needs a usable price scale, as each level becomes a height.
    if (!sw.Levels || !Usable(f.PricePerPixel))
        return;
    QSqlQuery q(DataDatabase());
    q.setForwardOnly(true);
    // Rows come highest value first.
    q.prepare(QStringLiteral("SELECT Tipo, Valore, Attivo, Scattato FROM SLeTP WHERE RNTitolo = ? ORDER BY Valore DESC"));
    q.addBindValue(r.securityRN);
    if (!q.exec()) {
        failure = StatementErrorText(q.lastError());
        return;
    }
    // Each level line runs from three bars before the last shown bar to past the last margin slot.
    const float x1 = static_cast<float>(g.PricePaneLeft + (v - 3) / f.BarsPerPixel);
    const float x2 = static_cast<float>(g.PricePaneLeft + g.LabelInset + (v + f.RightMarginBars - 1) / f.BarsPerPixel);
    // A level is stored in single precision as it was typed, while the bounds are multiples of a
    // single-precision step worked out in double (39.1 at the bottom is 39.1000006 against a
    // stored 39.0999985): the bounds are taken as the scale shows them, in single precision too.
    const float low = ShownBound(f.PriceLow, scaleDecimals), high = ShownBound(f.PriceHigh, scaleDecimals);
    while (q.next()) {
        // A row without a type or value has nothing to place and is skipped.
        if (q.value(0).isNull() || q.value(1).isNull())
            continue;
        const float value = q.value(1).toFloat();
        // Levels outside the shown scale are not drawn, so they never cross into the other panes.
        if (value < low || value > high)
            continue;
        // A type that LevelOperator does not recognise is skipped.
        const std::optional<QString> op = LevelOperator(q.value(0).toString());
        if (!op)
            continue;
        // A level whose operator starts with '<' is a stop loss; any other is a take profit.
        const bool stopLoss = op->startsWith(QLatin1Char('<'));
        const bool fired = q.value(3).toInt() != 0;
        const Rgb colour = stopLoss ? (fired ? Rgb{255, 180, 0} : Rgb{0, 0, 255})
                                    : (fired ? Rgb{0, 255, 0} : Rgb{255, 0, 0});
        const float y = priceY(value);
        c.line(x1, y, x2, y, colour);
        // The operator and its kind are written only for an active level whose kind has its alarm
        // turned on.
        if (q.value(2).toInt() != 0 && (stopLoss ? s.AllarmeSL : s.AllarmeTP)) {
            c.setForeColour(colour);
            c.text(x2 - 7 * g.LabelInset, y + 3.5f * g.LabelInset, *op + (stopLoss ? "SL" : "TP"));
        }
    }
    // An error raised while stepping through the rows is kept even though the rows read before it
    // were drawn.
    if (q.lastError().isValid())
        failure = StatementErrorText(q.lastError());
}

void Draw::barLoop() {
    const bool priceOk = Usable(f.PricePerPixel);
    const bool volumeOk = f.VolumeHigh > 0 && Usable(f.VolumePerPixel);
    const bool indicatorOk = Usable(f.IndicatorPerPixel);
    // Shared by candle bodies, bar ticks and volume bars.
    const float w = bodyWidth;
    const std::array<std::pair<bool, Rgb>, 3> averageLines{
        {{s.AttivazioneMM1, p.Average1Colour}, {s.AttivazioneMM2, p.Average2Colour}, {s.AttivazioneMM3, p.Average3Colour}}};
    const std::vector<float>* averageSeries[3] = {&f.AverageSeries1, &f.AverageSeries2, &f.AverageSeries3};
    // Secondary arrows need an indicator 0 to 6, since their signals belong to that indicator's
    // system.
    const bool secondaryArrows = sw.SecondarySystem && s.AttivazioneTSSec && sw.Indicator >= 0 && sw.Indicator <= 6;
    const bool primaryArrows = sw.PrimarySystem && s.AttivazioneTSPr;

    // The close line passes over a close of 0: it runs from the last close above 0, before the
    // period where the bar before it has none, and the pane's edge cuts it.
    int closeFrom = anchor;
    // Walks back from the anchor to the last bar with a close above 0, stopping at bar 1.
    while (closeFrom > 1 && f.BarClose[closeFrom] == 0)
        --closeFrom;
    // At the anchor the line starts on the pane's edge; from an earlier bar it starts left of the
    // pane and priceLine cuts it.
    float closeX = closeFrom == anchor ? barX(n - v) : barX(closeFrom);
    float lastClose = f.BarClose[closeFrom];
    bool closeShown = lastClose != 0;

    for (int i = n - v + 1; i <= n; ++i) {
        const float x = barX(i), xp = barX(i - 1);
        if (volumeOk) {
            // Volume bars rise from the pane's bottom and are drawn unclipped.
            c.box(x - w / 2, g.VolumePaneBottom, x + w / 2, g.VolumePaneBottom + f.BarVolume[i] / f.VolumePerPixel,
                  VolumeBarColour, true);
            c.setPenWidth(2);
            c.line(xp, volumeY(previous[CVolumeAverage]), x, volumeY(f.VolumeAverage[i]), VolumeAverageColour);
            c.setPenWidth(1);
        }
        const bool priced = !unpriced(i);
        if (priceOk) {
            const float open = f.BarOpen[i], low = f.BarLow[i], high = f.BarHigh[i], close = f.BarClose[i];
            // A day without prices takes -1 and draws no bar; the lines over it are still drawn.
            switch (priced ? sw.ChartStyle : -1) {
            case 0:
                // A falling day gets a filled body, a rising or flat day an empty one; the wicks
                // run from each end of the body.
                if (open > close) {
                    priceBox(x - w / 2, priceY(close), x + w / 2, priceY(open), Black, true);
                    priceLine(x, priceY(close), x, priceY(low), Black);
                    priceLine(x, priceY(open), x, priceY(high), Black);
                } else {
                    priceBox(x - w / 2, priceY(open), x + w / 2, priceY(close), Black, false);
                    priceLine(x, priceY(open), x, priceY(low), Black);
                    priceLine(x, priceY(close), x, priceY(high), Black);
                }
                break;
            case 1:
                // A close of 0 is skipped, and the next close joins the last one drawn.
                if (close != 0) {
                    if (closeShown)
                        priceLine(closeX, priceY(lastClose), x, priceY(close), p.CloseLineColour);
                    closeShown = true;
                    closeX = x;
                    lastClose = close;
                }
                break;
            case 2:
                // A high-low bar with the open ticked left and the close ticked right.
                priceLine(x, priceY(low), x, priceY(high), Black);
                priceLine(x - w / 2, priceY(open), x, priceY(open), Black);
                priceLine(x + w / 2, priceY(close), x, priceY(close), Black);
                break;
            default:
                break;
            }
            // Each average runs from the previous bar's value, so bar n - v + 1 joins the anchor's
            // value.
            for (int k = 0; k < 3; ++k)
                if (averageLines[k].first)
                    priceLine(xp, priceY(previous[CAverage1 + k]), x, priceY((*averageSeries[k])[i]),
                              averageLines[k].second);
            if (sw.Bollinger) {
                priceLine(xp, priceY(previous[CUpper]), x, priceY(f.UpperBand[i]), p.Average1Colour);
                priceLine(xp, priceY(previous[CLower]), x, priceY(f.LowerBand[i]), p.Average1Colour);
            }
        }
        if (indicatorOk) {
            c.line(xp, indicatorY(previous[CIndicatorAverage]), x, indicatorY(f.IndicatorAverage[i]),
                   p.IndicatorAverageColour);
            c.line(xp, indicatorY(previous[CIndicator]), x, indicatorY(f.IndicatorSeries[i]), p.IndicatorColour);
        }
        if (priceOk) {
            const float e = f.EquitySeries[i];
            // Either end at or below NoEquityValue breaks the equity line at that bar.
            if (sw.Equity && previous[CEquity] > NoEquityValue && e > NoEquityValue) {
                c.setPenWidth(2);
                priceLine(xp, priceY(previous[CEquity]), x, priceY(e), EquityColour);
                c.setPenWidth(1);
            }
            // Buy arrows sit three insets below the bar's low, sell arrows three above its high.
            const float buyY = priceY(f.BarLow[i]) - 3 * g.LabelInset;
            const float sellY = priceY(f.BarHigh[i]) + 3 * g.LabelInset;
            if (secondaryArrows && priced) {
                const Signal signal = ReadSignal(f.SignalCodes[i], sw.Indicator);
                if (signal == Signal::Buy)
                    arrow(SecondaryArrow, x, buyY, false, Rgb{0, 200, 0});
                else if (signal == Signal::Sell)
                    arrow(SecondaryArrow, x, sellY, true, Rgb{255, 128, 0});
            }
            if (primaryArrows && priced) {
                const Signal signal = ReadSignal(f.SignalCodes[i], PrimarySystem);
                if (signal == Signal::Buy)
                    arrow(PrimaryArrow, x, buyY, false, Rgb{0, 0, 255});
                else if (signal == Signal::Sell)
                    arrow(PrimaryArrow, x, sellY, true, Rgb{255, 0, 0});
            }
        }
        // Stored in the Carried order for the next bar's segments.
        previous = {f.BarClose[i],      f.VolumeAverage[i],  f.AverageSeries1[i], f.AverageSeries2[i],
                    f.AverageSeries3[i], f.UpperBand[i],      f.LowerBand[i],      f.IndicatorSeries[i],
                    f.IndicatorAverage[i], f.EquitySeries[i]};
    }
}

// Labels run from the last bar leftward, one every RightMarginBars bars, so the rightmost bar is
// always labelled.
void Draw::dateAxis() {
    const int margin = f.RightMarginBars;
    int sinceLabel = margin;
    for (int k = v; k >= 2; --k) {
        // k counts visible bars from 1, so bar n - v + k is drawn at k pixels-per-bar from the
        // edge.
        const int i = n - v + k;
        if (sinceLabel == margin) {
            sinceLabel = 0;
            const float x = static_cast<float>(g.PricePaneLeft + k / f.BarsPerPixel);
            c.line(x, g.PricePaneBottom, x, g.PricePaneBottom - g.LabelInset, p.ScaleTextColour);
            const float y = g.PricePaneBottom - g.LabelInset;
            // A year change since the bar one label step back gets a red label with the year; the
            // first step back needs k above the margin so that bar exists.
            if (k > margin && f.BarDates[i].year() > f.BarDates[i - margin].year()) {
                c.setForeColour(YearLabelColour);
                c.text(x - 5.5f * g.LabelInset, y, f.BarDates[i].toString(QStringLiteral("dd-MM-yy")));
            } else {
                c.setForeColour(p.ScaleTextColour);
                c.text(x - 3.5f * g.LabelInset, y, f.BarDates[i].toString(QStringLiteral("dd-MM")));
            }
        }
        ++sinceLabel;
    }
}

// Draws the bases of the volume and price panes and the indicator pane's bottom, middle and top
// over all that was drawn.
void Draw::baseLines() {
    c.setPenWidth(1);
    const float half = g.IndicatorPaneHeight / 2.0f;
    for (float y : {static_cast<float>(g.VolumePaneBottom), static_cast<float>(g.PricePaneBottom),
                    g.IndicatorMidY - half, static_cast<float>(g.IndicatorMidY), g.IndicatorMidY + half})
        gridLine(y, p.ScaleTextColour);
}

} // namespace

DrawEnd DrawChart(ChartFrame& frame, ChartGeometry& geometry, const ChartPalette& palette,
                  const DrawRequest& request, ChartCanvas& canvas, const std::function<void()>& renderEntities,
                  QString* failure) {
    if (request.securityRN == 0 || !request.security)
        return DrawEnd::NoSecurity;
    Draw draw(frame, geometry, palette, request, canvas);
    const DrawEnd end = draw.run(renderEntities);
    if (failure)
        *failure = draw.failure;
    return end;
}

} // namespace TechChart
