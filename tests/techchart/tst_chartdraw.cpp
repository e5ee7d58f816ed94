// The advanced chart's layout and scale tables, and whole draws on a recording canvas.

#include "chartfixture.h"
#include "core/mmanager.h"
#include "techchart/draw/chartscale.h"
#include "techchart/draw/cursorreadout.h"
#include "techchart/draw/drawgraph.h"
#include "techchart/draw/entitydrawing.h"
#include "techchart/draw/recordingcanvas.h"
#include "techchart/draw/tradingsystems.h"
#include "support/textcheck.h"

#include "widgets/drawntext.h"

#include <QFontMetricsF>
#include <QRegularExpression>
#include <QTest>

using namespace TechChart;

namespace {

constexpr Rgb Blue{0, 0, 255};
constexpr Rgb Red{255, 0, 0};

struct Drawing {
    ChartFrame frame;
    ChartGeometry geometry;
    RecordingCanvas canvas;
    DrawEnd end = DrawEnd::NoSecurity;
    int entityCalls = 0;
};

ChartGeometry GeometryOf(int clientWidth, int clientHeight) {
    ChartGeometry g;
    ResizeGeometry(g, clientWidth, clientHeight);
    return g;
}

ChartSwitches Period(const QString& from, const QString& to) {
    ChartSwitches s;
    s.DateFrom = from;
    s.DateTo = to;
    s.Indicator = 0;
    return s;
}

void Run(Drawing& d, const ChartSwitches& switches, const ChartPalette& palette) {
    DrawRequest request;
    request.securityRN = MManager::CurrentSecurityRN;
    request.security = &MManager::SecurityParams;
    request.mainCaption = QStringLiteral("Velantis");
    request.switches = switches;
    request.activeColour = {12, 34, 56};
    request.activeWidth = 3;
    d.canvas.calls.clear();
    d.end = DrawChart(d.frame, d.geometry, palette, request, d.canvas, [&d] { ++d.entityCalls; });
}

void Run(Drawing& d, const ChartSwitches& switches, qint16 paletteKind = 1) {
    Run(d, switches, PaletteOfKind(paletteKind));
}

std::vector<CanvasCall> Texts(const Drawing& d) {
    std::vector<CanvasCall> texts;
    for (const CanvasCall& c : d.canvas.calls)
        if (c.kind == CanvasCall::Text)
            texts.push_back(c);
    return texts;
}

// A data folder with security 1 quoted on the weekdays from first to last, made current, and an
// area of 1000 x 600 pixels.
struct ChartHome {
    TestHome home;
    Drawing d;
    bool ready = false;
    ChartHome(QDate first, QDate last, double level = 50) {
        ready = home.openDatabases();
        if (ready) {
            AddChartSecurity(1, QStringLiteral("Alfa"), first, last, level);
            ready = UseSecurity(1);
        }
        d.geometry = GeometryOf(44 + 1000, 41 + 600);
    }
};

float BarX(const Drawing& d, int i) {
    const int n = d.frame.SlotCount - d.frame.RightMarginBars;
    return d.geometry.PricePaneLeft + (i - (n - d.frame.VisibleBarCount)) / d.frame.BarsPerPixel;
}

// Security 1 with four weekdays of quotes and no average: rising, falling, unchanged with no
// volume, rising; nothing before them, so the first visible bar is also the first loaded.
struct FourBars {
    float open, low, high, close, volume;
};
constexpr FourBars kFourBars[] = {{10, 9, 12, 11, 1000},
                                  {11.5f, 10, 12, 10.5f, 3000},
                                  {10.5f, 10, 11, 10.5f, 0},
                                  {10.5f, 10.25f, 11.75f, 11.5f, 2000}};

void AddFourBars() {
    sql(QStringLiteral(
        "INSERT INTO Titoli (RN, Nome, Tipo, Paniere, AttivazioneMM1, AttivazioneMM2, AttivazioneMM3) "
        "VALUES (1, 'Alfa', 'TITOLO', 'Prova', 0, 0, 0)"));
    QDate day(2025, 6, 2);
    for (const FourBars& b : kFourBars) {
        sql(QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Apertura, Minimo, Massimo, Chiusura, Volume) "
                           "VALUES (1, ?, ?, ?, ?, ?, ?)"),
            {day.toString(Qt::ISODate), b.open, b.low, b.high, b.close, b.volume});
        day = day.addDays(1);
    }
    QVERIFY(UseSecurity(1));
}

QString Describe(const CanvasCall& c) {
    static const char* kinds[] = {"clear", "line", "box", "filled box", "circle", "text"};
    return QStringLiteral("%1 (%2, %3)-(%4, %5) rgb(%6, %7, %8) width %9")
        .arg(QLatin1String(kinds[c.kind]))
        .arg(c.x1)
        .arg(c.y1)
        .arg(c.x2)
        .arg(c.y2)
        .arg(c.colour.red)
        .arg(c.colour.green)
        .arg(c.colour.blue)
        .arg(c.width);
}

bool SameCall(const CanvasCall& a, const CanvasCall& b) {
    const auto near = [](float u, float v) { return qAbs(u - v) < 1e-3f; };
    return a.kind == b.kind && a.colour == b.colour && a.width == b.width && near(a.x1, b.x1) &&
           near(a.y1, b.y1) && near(a.x2, b.x2) && near(a.y2, b.y2);
}

// The texts of a draw as they stand in the picture (rows from the top), each by the box of its ink
// in the chart's face.
QList<DrawnText> InkOfTexts(const Drawing& d) {
    const QFontMetricsF metrics(ChartTextFont());
    QList<DrawnText> texts;
    for (const CanvasCall& c : Texts(d)) {
        const QPointF baseline(c.x1, d.geometry.AreaHeight - c.y1 + metrics.ascent());
        texts.push_back({c.text, metrics.tightBoundingRect(c.text).translated(baseline)});
    }
    return texts;
}

} // namespace

class TestChartDraw : public QObject {
    Q_OBJECT

private slots:
    void geometryOfTheWindow() {
        ChartGeometry g;
        QVERIFY(ResizeGeometry(g, 743, 740));
        QCOMPARE(g.AreaWidth, 699.0f);
        QCOMPARE(g.AreaHeight, 699.0f);
        QCOMPARE(g.PlotWidth, 629);
        QCOMPARE(g.IndicatorPaneHeight, 121);
        QCOMPARE(g.VolumePaneHeight, 93);
        QCOMPARE(g.PricePaneHeight, 450.0f);
        QCOMPARE(g.VolumePaneBottom, 5);
        QCOMPARE(g.PricePaneBottom, 113);
        QCOMPARE(g.IndicatorMidY, 634); // 633.5 to the even neighbour
        QCOMPARE(g.MarginFactor, 2.0);
        QCOMPARE(g.PriceGridLines, 25);

        QVERIFY(ResizeGeometry(g, 44 + 980, 41 + 600));
        QCOMPARE(g.VolumePaneHeight, 80);
        QCOMPARE(g.IndicatorPaneHeight, 104);
        QCOMPARE(g.PricePaneHeight, 381.0f);
        QCOMPARE(g.PricePaneBottom, 100);
        QCOMPARE(g.IndicatorMidY, 543);

        // Minimised: only the area's size is stored; the layout stays for the restore.
        const ChartGeometry before = g;
        QVERIFY(!ResizeGeometry(g, 44, 700));
        QCOMPARE(g.AreaWidth, 0.0f);
        QCOMPARE(g.PlotWidth, before.PlotWidth);
        QCOMPARE(g.IndicatorMidY, before.IndicatorMidY);
    }

    void marginFactorAndGridLineBounds() {
        const std::pair<float, double> widths[] = {{1, 5}, {200, 5}, {201, 4}, {400, 4}, {401, 3}, {600, 3},
                                                   {601, 2}, {800, 2}, {801, 1.5}, {956, 1.5}, {957, 1}};
        for (const auto& [width, factor] : widths)
            QCOMPARE(MarginFactorFor(width), factor);
        const std::pair<float, int> heights[] = {{1, 3}, {120, 3}, {121, 5}, {200, 5}, {201, 10}, {300, 10},
                                                 {301, 15}, {400, 15}, {401, 20}, {500, 20}, {501, 25}};
        for (const auto& [height, lines] : heights)
            QCOMPARE(PriceGridLinesFor(height), lines);
    }

    void warmUpStarts() {
        const auto d = [](const char* text) { return QDate::fromString(QLatin1String(text), Qt::ISODate); };
        QCOMPARE(WarmUpStart(d("2002-01-15"), d("2002-03-15")), d("1999-01-15"));
        QCOMPARE(WarmUpStart(d("2001-12-31"), d("2002-01-02")), d("1999-12-31"));
        QCOMPARE(WarmUpStart(d("1995-01-01"), d("2002-12-31")), d("1994-01-01"));
        QCOMPARE(WarmUpStart(d("2000-02-29"), d("2000-05-31")), d("1997-02-28"));
        QVERIFY(!WarmUpStart(d("2003-01-01"), d("2002-12-31")).isValid());
        QCOMPARE(ChartDate(QStringLiteral(" 5/3/2002 ")), d("2002-03-05"));
        QVERIFY(!ChartDate(QStringLiteral("31/02/2002")).isValid());
        QVERIFY(!ChartDate(QStringLiteral("ieri")).isValid());
    }

    void rightMargin() {
        QCOMPARE(RightMarginBarsFor(120, 1), 5);
        QCOMPARE(RightMarginBarsFor(30, 2), 5);     // 1 x 2 raised to 5
        QCOMPARE(RightMarginBarsFor(400, 1.5), 22); // 22.5 to the even 22
        QCOMPARE(RightMarginBarsFor(100, 1.5), 8);  // 7.5 to the even 8
        QCOMPARE(RightMarginBarsFor(1980, 1), 60);
        QCOMPARE(RightMarginBarsFor(2000, 1), 180);
        QCOMPARE(RightMarginBarsFor(2000, 2), 360);
    }

    void priceRowsAndRounding() {
        QCOMPARE(PriceScaleRowFor(1.99).step, 0.01f);
        QCOMPARE(PriceScaleRowFor(1.99).decimals, 3);
        QCOMPARE(PriceScaleRowFor(2.00).step, 0.05f);
        QCOMPARE(PriceScaleRowFor(99.99).decimals, 2);
        QCOMPARE(PriceScaleRowFor(100).decimals, 1);
        QCOMPARE(PriceScaleRowFor(100).pad, 0.5f);
        QCOMPARE(PriceScaleRowFor(10000).step, 100.0f);
        // Below a top of 0.2 each tenth takes a step, a pad and a label decimal a tenth as large.
        const std::tuple<double, int, float> finer[] = {{0.2, 3, 0.01f},    {0.19, 4, 0.001f}, {0.02, 4, 0.001f},
                                                        {0.0026, 5, 0.0001f}, {0.001, 6, 0.00001f}, {0, 3, 0.01f}};
        for (const auto& [top, decimals, step] : finer) {
            const PriceScaleRow row = PriceScaleRowFor(top);
            QVERIFY2(row.decimals == decimals && row.step == step && row.pad == step, qPrintable(QString::number(top)));
        }
        QCOMPARE(DecimalText(-0.0004, 3), QStringLiteral("0.000"));
        QCOMPARE(DecimalText(-0.0006, 3), QStringLiteral("-0.001"));

        QVERIFY(qAbs(RoundToStep(12.34 + 0.1f, 0.1f) - 12.4) < 1e-6);
        QVERIFY(qAbs(RoundToStep(10.07 - 0.1f, 0.1f) - 10.0) < 1e-6);
        QCOMPARE(RoundToStep(250 + 0.5, 1), 250.0); // 250.5 to the even 250
        // A quotient beyond 16 bits leaves the bound unrounded instead of wrapping it.
        QCOMPARE(RoundToStep(4000000 + 100, 100), 4000100.0);
        QCOMPARE(RoundToStep(3276700, 100), 3276700.0);
        QCOMPARE(DecimalText(1234.5, 1), QStringLiteral("1234.5"));
    }

    void volumeUnits() {
        QCOMPARE(VolumeLabel(0, VolumeUnitFor(9999)), QStringLiteral("0.00k"));
        QCOMPARE(VolumeLabel(12.34, VolumeUnitFor(10000)), QStringLiteral("12.3k"));
        QCOMPARE(VolumeLabel(123, VolumeUnitFor(999999)), QStringLiteral("123k"));
        QCOMPARE(VolumeLabel(2.5, VolumeUnitFor(2500000)), QStringLiteral("2.50M"));
        QCOMPARE(VolumeLabel(25, VolumeUnitFor(25000000)), QStringLiteral("25.0M"));
        QCOMPARE(VolumeLabel(250, VolumeUnitFor(250000000)), QStringLiteral("250M"));
    }

    void symmetricGridFractions() {
        const std::pair<qint16, std::vector<float>> cases[] = {
            {3, {0.2f, 0.95f}},        {5, {0.2f, 0.8f}},        {10, {0.2f, 0.6f, 1.0f}},
            {15, {0.2f, 0.5f, 0.8f}},  {20, {0.2f, 0.44f, 0.68f, 0.92f}},
            {25, {0.2f, 0.4f, 0.6f, 0.8f, 1.0f}}};
        for (const auto& [lines, fractions] : cases) {
            const std::vector<float> values = SymmetricGridValues(10, lines);
            // A last value landing on the top is drawn only when the sum does not pass it.
            QVERIFY2(values.size() == fractions.size() ||
                         (values.size() + 1 == fractions.size() && fractions.back() == 1.0f),
                     qPrintable(QString::number(lines)));
            for (size_t k = 0; k < values.size(); ++k)
                QVERIFY(qAbs(values[k] - 10 * fractions[k]) < 1e-4);
        }
        QVERIFY(SymmetricGridValues(0, 25).empty());
        QVERIFY(SymmetricGridValues(1e30f, 25).size() <= 64);
        QCOMPARE(IndicatorLabel(-2.5f), QStringLiteral("-2.50"));
        QCOMPARE(IndicatorLabel(250), QStringLiteral("250.0"));
        QCOMPARE(IndicatorLabel(-2500), QStringLiteral("-2500"));
        QVERIFY(FixedPaneHasFineGrid(25));
        QVERIFY(!FixedPaneHasFineGrid(20));
    }

    void drawOnFixture() {
        ChartHome h(QDate(2023, 1, 2), QDate(2026, 6, 30));
        QVERIFY(h.ready);
        Drawing& d = h.d;
        ChartSwitches s = Period(QStringLiteral("01/10/2025"), QStringLiteral("31/03/2026"));
        s.PrimarySystem = true;
        s.SecondarySystem = true;
        s.Equity = true;
        s.Bollinger = true;
        Run(d, s);
        QCOMPARE(d.end, DrawEnd::Drawn);
        QCOMPARE(d.frame.ChartReady, -1);
        QCOMPARE(d.entityCalls, 1);
        QCOMPARE(d.frame.IndicatorKind, 1);
        const int n = d.frame.SlotCount - d.frame.RightMarginBars;
        QCOMPARE(d.frame.BarDates[n], QDate(2026, 3, 31));
        QCOMPARE(d.frame.BarDates[n - d.frame.VisibleBarCount + 1], QDate(2025, 10, 1));
        QCOMPARE(d.frame.BarDates[1], QDate(2023, 10, 2)); // the warm-up's first weekday
        // The pen of the user's next entity is given back.
        QCOMPARE(d.canvas.foreColour(), (Rgb{12, 34, 56}));
        QCOMPARE(d.canvas.penWidth(), 3);

        const std::vector<CanvasCall> texts = Texts(d);
        const auto legend = std::find_if(texts.begin(), texts.end(),
                                         [](const CanvasCall& c) { return c.colour == Rgb{255, 0, 255}; });
        QVERIFY(legend != texts.end());
        QVERIFY2(legend->text.startsWith(QStringLiteral("Velantis  -  Titolo:  Alfa  [Prova],   Media Mobile 1 a 20g")),
                 qPrintable(legend->text));
        QVERIFY2(legend->text.endsWith(QStringLiteral(",   RSI base 14g + Media Mobile a 9g + Bollinger Bands a 20g")),
                 qPrintable(legend->text));
        QCOMPARE(legend->x1, 32.0f);

        // The bottom price label, left and right, with the point as decimal separator.
        const QString low = DecimalText(d.frame.PriceLow, PriceScaleRowFor(d.frame.PriceHigh).decimals);
        QVERIFY(low.contains(QLatin1Char('.')));
        int lowLabels = 0;
        for (const CanvasCall& c : texts)
            if (c.text == low && c.y1 == d.geometry.PricePaneBottom + 6.0f)
                ++lowLabels;
        QCOMPARE(lowLabels, 2);
        // The fixed RSI pane's guide labels.
        for (const char* label : {"0", "20", "50", "80", "100", "10", "90"})
            QVERIFY2(std::any_of(texts.begin(), texts.end(),
                                 [label](const CanvasCall& c) { return c.text == QLatin1String(label); }),
                     label);

        // Crossing New Year: one red label with the year, the others day and month only.
        static const QRegularExpression withYear(QStringLiteral("^\\d\\d-\\d\\d-26$"));
        static const QRegularExpression dayMonth(QStringLiteral("^\\d\\d-\\d\\d$"));
        int red = 0, plain = 0;
        for (const CanvasCall& c : texts) {
            if (withYear.match(c.text).hasMatch()) {
                QCOMPARE(c.colour, Red);
                ++red;
            } else if (dayMonth.match(c.text).hasMatch()) {
                QCOMPARE(c.colour, (Rgb{0, 0, 0}));
                ++plain;
            }
        }
        QCOMPARE(red, 1);
        QVERIFY(plain > 5);

        // Arrows: a primary shaft (6 x 7 filled box) under or over every visible signal bar.
        int expectedPrimary = 0, expectedSecondary = 0;
        for (int i = n - d.frame.VisibleBarCount + 1; i <= n; ++i) {
            const Signal p = ReadSignal(d.frame.SignalCodes[i], PrimarySystem);
            const Signal q = ReadSignal(d.frame.SignalCodes[i], 0);
            expectedPrimary += p == Signal::Buy || p == Signal::Sell;
            expectedSecondary += q == Signal::Buy || q == Signal::Sell;
            if (p == Signal::Buy) {
                const float x = BarX(d, i) - 3;
                QVERIFY(std::any_of(d.canvas.calls.begin(), d.canvas.calls.end(), [x](const CanvasCall& c) {
                    return c.kind == CanvasCall::FilledBox && c.colour == Blue && qAbs(c.x1 - x) < 1e-3 &&
                           qAbs(c.x2 - c.x1 - 6) < 1e-3;
                }));
            }
        }
        QVERIFY(expectedPrimary > 0);
        QVERIFY(expectedSecondary > 0);
        int primaryShafts = 0, secondaryShafts = 0;
        for (const CanvasCall& c : d.canvas.calls) {
            if (c.kind != CanvasCall::FilledBox)
                continue;
            if ((c.colour == Blue || c.colour == Red) && qAbs(c.x2 - c.x1 - 6) < 1e-3 && qAbs(qAbs(c.y2 - c.y1) - 7) < 1e-3)
                ++primaryShafts;
            if ((c.colour == Rgb{0, 200, 0} || c.colour == Rgb{255, 128, 0}) && qAbs(c.x2 - c.x1 - 4) < 1e-3)
                ++secondaryShafts;
        }
        QCOMPARE(primaryShafts, expectedPrimary);
        QCOMPARE(secondaryShafts, expectedSecondary);
        // The equity line is drawn two pixels wide.
        QVERIFY(std::any_of(d.canvas.calls.begin(), d.canvas.calls.end(), [](const CanvasCall& c) {
            return c.kind == CanvasCall::Line && c.colour == Rgb{240, 240, 0} && c.width == 2;
        }));
        for (const CanvasCall& c : d.canvas.calls)
            QVERIFY(std::isfinite(c.x1) && std::isfinite(c.y1) && std::isfinite(c.x2) && std::isfinite(c.y2));
    }

    // Each bar's visit draws its volume bar and the volume average, then exactly the price
    // primitives of the chart type, in place and colour: candles hollow when rising or unchanged
    // and solid when falling, black in both schemes; the line from the previous close, flat from
    // the pane's edge at the first bar; high-low bars with the open tick left and the close right.
    // The scales' labels stand whole in the picture at the left edge and right of the plot, with
    // nothing drawn over them: eight-digit prices, as old lira funds are quoted, widen both margins
    // to the widest label; prices whose labels fit leave the layout the window's size gives.
    void scaleLabelsWholeAndClear_data() {
        QTest::addColumn<double>("level");
        QTest::addColumn<bool>("widened");
        QTest::newRow("near 12.7 million") << 12709148.0 << true;
        QTest::newRow("near 12.7") << 12.7 << false;
    }

    void scaleLabelsWholeAndClear() {
        QFETCH(double, level);
        QFETCH(bool, widened);
        ChartHome h(QDate(2025, 1, 2), QDate(2025, 12, 31), level);
        QVERIFY(h.ready);
        Drawing& d = h.d;
        const ChartGeometry base = d.geometry;
        Run(d, Period(QStringLiteral("01/06/2025"), QStringLiteral("31/12/2025")));
        QCOMPARE(d.end, DrawEnd::Drawn);

        const ChartGeometry& g = d.geometry;
        const float rightLabels = static_cast<float>(g.PricePaneLeft + g.PlotWidth + g.LabelInset);
        QList<DrawnText> labels, others;
        const std::vector<CanvasCall> calls = Texts(d);
        const QList<DrawnText> ink = InkOfTexts(d);
        for (std::size_t k = 0; k < calls.size(); ++k)
            (calls[k].x1 == g.LabelInset || calls[k].x1 == rightLabels ? labels : others).push_back(ink[k]);
        QVERIFY(labels.size() > 20);
        float widest = 0;
        for (const DrawnText& t : labels)
            widest = std::max(widest, d.canvas.textWidth(t.text));
        if (widened) {
            QVERIFY(labels.first().text.size() >= 8);
            QCOMPARE(g.LeftMargin, qint16(std::ceil(widest) + 2 * g.LabelInset + 1));
        } else {
            // The layout the resize gave, to the pixel.
            QCOMPARE(g.LeftMargin, base.LeftMargin);
            QCOMPARE(g.LeftMargin, BaseSideMargin);
            QVERIFY(std::ceil(widest) + 2 * g.LabelInset + 1 <= BaseSideMargin);
        }
        QCOMPARE(g.PlotWidth, qint32(g.AreaWidth) - 2 * g.LeftMargin);
        QCOMPARE(g.PricePaneLeft, g.LeftMargin);
        QCOMPARE(g.VolumePaneLeft, g.LeftMargin);
        QCOMPARE(g.IndicatorPaneLeft, g.LeftMargin);
        QCOMPARE(g.PricePaneBottom, base.PricePaneBottom);
        QCOMPARE(g.IndicatorMidY, base.IndicatorMidY);

        const QRectF picture(0, 0, g.AreaWidth, g.AreaHeight);
        QStringList wrong;
        for (const DrawnText& t : labels) {
            if (!picture.contains(t.box))
                wrong << QStringLiteral("outside: ") + t.text;
            for (const DrawnText& other : others)
                if (other.box.intersects(t.box))
                    wrong << QStringLiteral("%1 over %2").arg(other.text, t.text);
        }
        QList<QLineF> lines;
        for (const CanvasCall& c : d.canvas.calls) {
            const QPointF a(c.x1, g.AreaHeight - c.y1), b(c.x2, g.AreaHeight - c.y2);
            if (c.kind == CanvasCall::Line)
                lines << QLineF(a, b);
            else if (c.kind == CanvasCall::Box || c.kind == CanvasCall::FilledBox)
                for (const DrawnText& t : labels)
                    if (QRectF(a, b).normalized().intersects(t.box))
                        wrong << QStringLiteral("a box over ") + t.text;
        }
        if (const QString crossed = TextsCrossedByLines(labels, lines); !crossed.isEmpty())
            wrong << crossed;
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    }

    void chartTypesAndVolumeBars_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("palette");
        QTest::newRow("candles") << 0 << 1;
        QTest::newRow("candles, dark scheme") << 0 << 0;
        QTest::newRow("line") << 1 << 1;
        QTest::newRow("line, dark scheme") << 1 << 0;
        QTest::newRow("high-low bars") << 2 << 1;
        QTest::newRow("no such type") << 3 << 1;
    }
    void chartTypesAndVolumeBars() {
        QFETCH(int, style);
        QFETCH(int, palette);
        TestHome home;
        QVERIFY(home.openDatabases());
        AddFourBars();
        Drawing d;
        d.geometry = GeometryOf(44 + 1000, 41 + 600);
        ChartSwitches s = Period(QStringLiteral("01/06/2025"), QStringLiteral("06/06/2025"));
        s.ChartStyle = style;
        Run(d, s, qint16(palette));
        QCOMPARE(d.end, DrawEnd::Drawn);
        const ChartFrame& f = d.frame;
        const ChartGeometry& g = d.geometry;
        QCOMPARE(f.BarCount, 4);
        QCOMPARE(f.VisibleBarCount, 4);

        const Rgb black{0, 0, 0};
        const Rgb lineColour = palette == 1 ? Rgb{0, 80, 220} : Rgb{0, 255, 255};
        const Rgb priceColour = style == 1 ? lineColour : black;
        const float w =
            std::max(1.0f, float(0.7 * g.PlotWidth / double(f.VisibleBarCount + f.RightMarginBars)));
        const auto y = [&](float price) {
            return float(g.PricePaneBottom + (price - f.PriceLow) / f.PricePerPixel);
        };
        const auto line = [](float x1, float y1, float x2, float y2, Rgb c) {
            return CanvasCall{CanvasCall::Line, x1, y1, x2, y2, c, 1, false, {}};
        };
        const auto box = [](float x1, float y1, float x2, float y2, Rgb c, bool filled) {
            return CanvasCall{
                filled ? CanvasCall::FilledBox : CanvasCall::Box, x1, y1, x2, y2, c, 1, false, {}};
        };
        const std::vector<CanvasCall>& calls = d.canvas.calls;
        for (int i = 1; i <= 4; ++i) {
            const FourBars& b = kFourBars[i - 1];
            const float x = BarX(d, i);
            const CanvasCall volume =
                box(x - w / 2, g.VolumePaneBottom, x + w / 2,
                    g.VolumePaneBottom + b.volume / f.VolumePerPixel, {0, 0, 255}, true);
            const auto at = std::find_if(calls.begin(), calls.end(),
                                         [&](const CanvasCall& c) { return SameCall(c, volume); });
            QVERIFY2(at != calls.end(), qPrintable(QStringLiteral("bar %1: no ").arg(i) + Describe(volume)));
            if (i == 2) // the highest volume reaches the top of the volume pane
                QVERIFY(qAbs(at->y2 - (g.VolumePaneBottom + g.VolumePaneHeight)) < 1e-2f);
            QVERIFY(at + 1 != calls.end());
            QCOMPARE(at[1].colour, (Rgb{255, 0, 0})); // the volume average, two pixels wide
            QCOMPARE(at[1].width, 2);

            std::vector<CanvasCall> expected;
            switch (style) {
            case 0:
                if (b.open > b.close)
                    expected = {box(x - w / 2, y(b.close), x + w / 2, y(b.open), black, true),
                                line(x, y(b.close), x, y(b.low), black),
                                line(x, y(b.open), x, y(b.high), black)};
                else
                    expected = {box(x - w / 2, y(b.open), x + w / 2, y(b.close), black, false),
                                line(x, y(b.open), x, y(b.low), black),
                                line(x, y(b.close), x, y(b.high), black)};
                break;
            case 1: {
                const float previous = kFourBars[std::max(0, i - 2)].close;
                expected = {line(BarX(d, i - 1), y(previous), x, y(b.close), lineColour)};
                break;
            }
            case 2:
                expected = {line(x, y(b.low), x, y(b.high), black),
                            line(x - w / 2, y(b.open), x, y(b.open), black),
                            line(x + w / 2, y(b.close), x, y(b.close), black)};
                break;
            default:
                break;
            }
            const auto first = at + 2;
            QVERIFY(std::distance(first, calls.end()) > std::ptrdiff_t(expected.size()));
            for (std::size_t k = 0; k < expected.size(); ++k)
                QVERIFY2(SameCall(first[k], expected[k]),
                         qPrintable(QStringLiteral("bar %1: %2 drawn, %3 expected")
                                        .arg(i)
                                        .arg(Describe(first[k]), Describe(expected[k]))));
            QVERIFY2(!(first[expected.size()].colour == priceColour),
                     qPrintable(Describe(first[expected.size()])));
        }
        if (style == 1)
            QCOMPARE(BarX(d, 0), float(g.PricePaneLeft)); // the first segment starts on the pane's edge
    }

    // With no volume anywhere in the period the volume pane stays empty: no bar, no average.
    void noVolumeLeavesTheVolumePaneEmpty() {
        TestHome home;
        QVERIFY(home.openDatabases());
        AddFourBars();
        sql(QStringLiteral("UPDATE Valori SET Volume = 0"));
        Drawing d;
        d.geometry = GeometryOf(44 + 1000, 41 + 600);
        Run(d, Period(QStringLiteral("01/06/2025"), QStringLiteral("06/06/2025")));
        QCOMPARE(d.end, DrawEnd::Drawn);
        QCOMPARE(d.frame.VolumeHigh, 0.0);
        for (const CanvasCall& c : d.canvas.calls) {
            QVERIFY2(!(c.kind == CanvasCall::FilledBox && c.colour == Rgb{0, 0, 255}),
                     qPrintable(Describe(c)));
            QVERIFY2(!(c.kind == CanvasCall::Line && c.colour == Rgb{255, 0, 0} && c.width == 2),
                     qPrintable(Describe(c)));
        }
        // The candles are still drawn: one solid body, for the one falling bar.
        QCOMPARE(std::count_if(d.canvas.calls.begin(), d.canvas.calls.end(),
                               [](const CanvasCall& c) {
                                   return c.kind == CanvasCall::FilledBox && c.colour == Rgb{};
                               }),
                 1);
    }

    // A stored row holding a value that is not finite is left out: the chart is the one drawn
    // without that row, scales and candles included.
    void nonFiniteRowsAreLeftOut_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value"); // SQLite reads 9e999 as infinity
        QTest::newRow("close") << "Chiusura" << "9e999";
        QTest::newRow("low") << "Minimo" << "-9e999";
        QTest::newRow("volume") << "Volume" << "9e999";
        QTest::newRow("change") << "Differenza" << "-9e999";
    }
    void nonFiniteRowsAreLeftOut() {
        QFETCH(QString, field);
        QFETCH(QString, value);
        TestHome home;
        QVERIFY(home.openDatabases());
        AddFourBars();
        const ChartSwitches period = Period(QStringLiteral("01/06/2025"), QStringLiteral("06/06/2025"));
        sql(QStringLiteral("UPDATE Valori SET %1 = %2 WHERE Data = '2025-06-04'").arg(field, value));
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM Valori WHERE %1 > 1e308 OR %1 < -1e308").arg(field)),
                 (QList<QVariantList>{{1}}));
        Drawing with;
        with.geometry = GeometryOf(44 + 1000, 41 + 600);
        Run(with, period);
        sql(QStringLiteral("DELETE FROM Valori WHERE Data = '2025-06-04'"));
        Drawing without;
        without.geometry = with.geometry;
        Run(without, period);

        QCOMPARE(with.end, DrawEnd::Drawn);
        QCOMPARE(with.frame.BarCount, 3);
        QCOMPARE(with.frame.PriceLow, without.frame.PriceLow);
        QCOMPARE(with.frame.PriceHigh, without.frame.PriceHigh);
        QCOMPARE(with.frame.VolumeHigh, without.frame.VolumeHigh);
        QCOMPARE(with.canvas.calls.size(), without.canvas.calls.size());
        for (std::size_t i = 0; i < with.canvas.calls.size(); ++i) {
            const CanvasCall& a = with.canvas.calls[i];
            const CanvasCall& b = without.canvas.calls[i];
            QVERIFY2(SameCall(a, b) && a.text == b.text, qPrintable(Describe(a) + QStringLiteral(" / ") + Describe(b)));
        }
        // The candles of the other bars stand on a scale: two hollow bodies and one solid.
        QCOMPARE(std::count_if(with.canvas.calls.begin(), with.canvas.calls.end(),
                               [](const CanvasCall& c) { return c.kind == CanvasCall::FilledBox && c.colour == Rgb{}; }),
                 1);
    }

    void levelsByState() {
        ChartHome h(QDate(2025, 1, 2), QDate(2025, 12, 31));
        QVERIFY(h.ready);
        Drawing& d = h.d;
        const ChartSwitches s = Period(QStringLiteral("01/06/2025"), QStringLiteral("31/12/2025"));
        Run(d, s);
        const double mid = (d.frame.PriceLow + d.frame.PriceHigh) / 2;
        // Active stop loss with its alarm on; a fired take profit (its alarm off); an inactive
        // fired stop loss; an operator the alarm test does not know; a level outside the scale.
        const QString insert = QStringLiteral("INSERT INTO SLeTP (RNTitolo, Tipo, Valore, Attivo, Scattato) VALUES (1, ?, ?, ?, ?)");
        sql(insert, {QStringLiteral("<="), mid, -1, 0});
        sql(insert, {QStringLiteral(" > "), mid + 1, -1, -1});
        sql(insert, {QStringLiteral("<"), mid - 1, 0, -1});
        sql(insert, {QStringLiteral("="), mid + 2, -1, 0});
        sql(insert, {QStringLiteral("<="), d.frame.PriceHigh * 10, -1, 0});
        sql(insert, {QStringLiteral("<="), mid, -1, 0});
        // Another security's level is not drawn.
        sql(QStringLiteral("INSERT INTO Titoli (RN, Nome) VALUES (2, 'Beta')"));
        sql(QStringLiteral("INSERT INTO SLeTP (RNTitolo, Tipo, Valore, Attivo, Scattato) VALUES (2, '<=', ?, -1, 0)"), {mid});
        Run(d, s);
        // A mark runs from the fourth-last bar to past the plot's right edge.
        const float x1 = d.geometry.PricePaneLeft + (d.frame.VisibleBarCount - 3) / d.frame.BarsPerPixel;
        const float x2 = d.geometry.PricePaneLeft + 3 +
                         (d.frame.VisibleBarCount + d.frame.RightMarginBars - 1) / d.frame.BarsPerPixel;
        const auto isMark = [x1, x2](const CanvasCall& c) {
            return c.kind == CanvasCall::Line && qAbs(c.x1 - x1) < 1e-3 && qAbs(c.x2 - x2) < 1e-3 && c.y1 == c.y2;
        };
        std::vector<Rgb> marks;
        for (const CanvasCall& c : d.canvas.calls)
            if (isMark(c))
                marks.push_back(c.colour);
        const std::vector<Rgb> expected{{0, 255, 0}, Blue, Blue, {255, 180, 0}};
        QString seen;
        for (const Rgb& c : marks)
            seen += QStringLiteral("(%1,%2,%3) ").arg(c.red).arg(c.green).arg(c.blue);
        QVERIFY2(marks == expected, qPrintable(seen));
        std::vector<QString> labels;
        for (const CanvasCall& c : Texts(d))
            if (c.text.endsWith(QStringLiteral("SL")) || c.text.endsWith(QStringLiteral("TP"))) {
                labels.push_back(c.text);
                QCOMPARE(c.colour, Blue);
            }
        QCOMPARE(labels, (std::vector<QString>{QStringLiteral("<=SL"), QStringLiteral("<=SL")}));

        // Switched off: no mark at all.
        ChartSwitches off = s;
        off.Levels = false;
        Run(d, off);
        QVERIFY(std::none_of(d.canvas.calls.begin(), d.canvas.calls.end(), isMark));
    }

    // A level typed at the lowest or the highest price of the scale is drawn, for each rounding
    // step of the scale; a step further out is not.
    void levelsAtTheScaleBounds_data() {
        QTest::addColumn<float>("low");
        QTest::addColumn<float>("high");
        QTest::addColumn<QStringList>("bounds"); // bottom, top, below the bottom, above the top
        QTest::newRow("step 0.1") << 39.2f << 61.0f << QStringList{"39.10", "61.10", "39.00", "61.20"};
        QTest::newRow("step 0.05") << 7.4f << 9.8f << QStringList{"7.350", "9.850", "7.300", "9.900"};
        QTest::newRow("step 0.01") << 1.13f << 1.87f << QStringList{"1.120", "1.880", "1.110", "1.890"};
        QTest::newRow("step 0.001") << 0.031f << 0.047f << QStringList{"0.0300", "0.0480", "0.0290", "0.0490"};
        QTest::newRow("step 0.0001") << 0.0013f << 0.0027f << QStringList{"0.00120", "0.00280", "0.00110", "0.00290"};
    }
    void levelsAtTheScaleBounds() {
        QFETCH(float, low);
        QFETCH(float, high);
        QFETCH(QStringList, bounds);
        TestHome home;
        QVERIFY(home.openDatabases());
        sql(QStringLiteral("INSERT INTO Titoli (RN, Nome, Tipo, Paniere, AllarmeSL, AllarmeTP) "
                           "VALUES (1, 'Alfa', 'TITOLO', 'Prova', -1, -1)"));
        const QString bar = QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Apertura, Minimo, Massimo, Chiusura, "
                                           "Volume) VALUES (1, ?, ?, ?, ?, ?, 1000)");
        sql(bar, {QStringLiteral("2025-06-02"), low, low, (low + high) / 2, low});
        sql(bar, {QStringLiteral("2025-06-03"), high, (low + high) / 2, high, high});
        QVERIFY(UseSecurity(1));
        Drawing d;
        d.geometry = GeometryOf(44 + 1000, 41 + 600);
        const ChartSwitches s = Period(QStringLiteral("01/06/2025"), QStringLiteral("06/06/2025"));
        Run(d, s);
        const int decimals = int(bounds[0].size() - bounds[0].indexOf(QLatin1Char('.')) - 1);
        QCOMPARE(DecimalText(d.frame.PriceLow, decimals), bounds[0]);
        QCOMPARE(DecimalText(d.frame.PriceHigh, decimals), bounds[1]);
        // As the level editor stores a typed price: in single precision.
        const QString insert = QStringLiteral("INSERT INTO SLeTP (RNTitolo, Tipo, Valore, Attivo, Scattato) VALUES (1, ?, ?, -1, 0)");
        sql(insert, {QStringLiteral("<="), bounds[0].toFloat()});
        sql(insert, {QStringLiteral(">="), bounds[1].toFloat()});
        sql(insert, {QStringLiteral("<="), bounds[2].toFloat()});
        sql(insert, {QStringLiteral(">="), bounds[3].toFloat()});
        Run(d, s);
        const float x1 = d.geometry.PricePaneLeft + (d.frame.VisibleBarCount - 3) / d.frame.BarsPerPixel;
        std::vector<float> ys;
        for (const CanvasCall& c : d.canvas.calls)
            if (c.kind == CanvasCall::Line && qAbs(c.x1 - x1) < 1e-3 && c.y1 == c.y2 &&
                (c.colour == Blue || c.colour == Red))
                ys.push_back(c.y1);
        const float bottom = d.geometry.PricePaneBottom;
        const float top = float(bottom + (d.frame.PriceHigh - d.frame.PriceLow) / d.frame.PricePerPixel);
        QCOMPARE(ys.size(), size_t(2));
        // Drawn from the highest value down.
        QVERIFY2(qAbs(ys[0] - top) < 0.01f && qAbs(ys[1] - bottom) < 0.01f,
                 qPrintable(QStringLiteral("%1 %2 for %3 %4").arg(ys[0]).arg(ys[1]).arg(top).arg(bottom)));
        // Each with its label.
        int labels = 0;
        for (const CanvasCall& c : Texts(d))
            labels += c.text == QStringLiteral("<=SL") || c.text == QStringLiteral(">=TP");
        QCOMPARE(labels, 2);
    }

    // Securities quoted under a few cents, beside one under 2 and one swinging from 0.3 down to a
    // tenth of a cent: every price label 0 or more, each unlike the next and standing at its own
    // price, labels up to within a grid step of the top, and the bars over at least a fifth of the
    // pane's height. A series flat at a tenth of a cent still reads distinct labels.
    void pennyStockScales_data() {
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<double>("tick");
        QTest::newRow("0.001 to 0.0026") << 0.001 << 0.0026 << 0.0001;
        QTest::newRow("near 0.04") << 0.032 << 0.047 << 0.001;
        QTest::newRow("near 0.5") << 0.46 << 0.54 << 0.005;
        QTest::newRow("0.002 to 0.3") << 0.002 << 0.3 << 0.001;
        QTest::newRow("flat at 0.001") << 0.001 << 0.001 << 0.001;
    }
    void pennyStockScales() {
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(double, tick);
        TestHome home;
        QVERIFY(home.openDatabases());
        AddPennySecurity(1, QStringLiteral("Alfa"), QDate(2025, 1, 2), QDate(2025, 12, 31), low, high, tick);
        QVERIFY(UseSecurity(1));
        Drawing d;
        d.geometry = GeometryOf(44 + 1000, 41 + 600);
        Run(d, Period(QStringLiteral("01/06/2025"), QStringLiteral("31/12/2025")));
        QCOMPARE(d.end, DrawEnd::Drawn);

        const ChartGeometry& g = d.geometry;
        const float bottom = g.PricePaneBottom, top = bottom + g.PricePaneHeight;
        // The left labels of the price pane, from the bottom up, each at the height it labels.
        std::vector<std::pair<float, QString>> labels;
        for (const CanvasCall& c : Texts(d)) {
            const float at = c.y1 - 2 * g.LabelInset;
            if (c.x1 == g.LabelInset && at >= bottom && at <= top)
                labels.emplace_back(at, c.text);
        }
        QVERIFY(labels.size() >= std::size_t(g.PriceGridLines) - 1);
        QStringList wrong;
        for (std::size_t k = 0; k < labels.size(); ++k) {
            const auto& [at, text] = labels[k];
            bool number = false;
            const double value = text.toDouble(&number);
            const int decimals = int(text.size() - text.indexOf(QLatin1Char('.')) - 1);
            const double priceThere = d.frame.PriceLow + (at - bottom) * double(d.frame.PricePerPixel);
            if (!number || value < 0 || text.startsWith(QLatin1Char('-')))
                wrong << QStringLiteral("below 0: ") + text;
            if (qAbs(value - priceThere) > 0.5 * std::pow(10.0, -decimals) + 1e-12)
                wrong << QStringLiteral("%1 at the price %2").arg(text).arg(priceThere);
            if (k > 0 && text == labels[k - 1].second)
                wrong << QStringLiteral("repeated: ") + text;
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
        QVERIFY2(top - labels.back().first <= 1.5f * g.PricePaneHeight / g.PriceGridLines,
                 qPrintable(QStringLiteral("the highest label %1 at %2 of %3").arg(labels.back().second)
                                .arg(labels.back().first).arg(top)));

        // The candles' wicks: their reach over the pane (a flat series has none).
        float lowest = top, highest = bottom;
        for (const CanvasCall& c : d.canvas.calls)
            if (c.kind == CanvasCall::Line && c.x1 == c.x2 && c.colour == Rgb{0, 0, 0} &&
                std::min(c.y1, c.y2) >= bottom && std::max(c.y1, c.y2) <= top) {
                lowest = std::min({lowest, c.y1, c.y2});
                highest = std::max({highest, c.y1, c.y2});
            }
        if (low < high)
            QVERIFY2(highest - lowest >= g.PricePaneHeight / 5,
                     qPrintable(QStringLiteral("%1 to %2 of %3").arg(lowest).arg(highest).arg(g.PricePaneHeight)));
    }

    // The MACD pane of a penny security: each label unlike the next, those below the zero line
    // negative, each standing at its own value; the pointer's read-out and a value label at a
    // label's height show that value with at least the label's decimals. A normal security's
    // labels are those the pane always had: two decimals below 100, one below 1000, none above.
    void indicatorPaneLabels_data() {
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::addColumn<double>("tick"); // 0: the wave around `low` of a normal security
        QTest::addColumn<bool>("penny");
        QTest::newRow("close near 0.033") << 0.029 << 0.040 << 0.001 << true;
        QTest::newRow("close near 0.0005") << 0.0003 << 0.0007 << 0.0001 << true;
        QTest::newRow("normal near 50") << 50.0 << 0.0 << 0.0 << false;
        QTest::newRow("normal near 12.7 million") << 12709148.0 << 0.0 << 0.0 << false;
    }
    void indicatorPaneLabels() {
        QFETCH(double, low);
        QFETCH(double, high);
        QFETCH(double, tick);
        QFETCH(bool, penny);
        TestHome home;
        QVERIFY(home.openDatabases());
        if (tick > 0)
            AddPennySecurity(1, QStringLiteral("Alfa"), QDate(2024, 1, 2), QDate(2025, 12, 31), low, high, tick);
        else
            AddChartSecurity(1, QStringLiteral("Alfa"), QDate(2024, 1, 2), QDate(2025, 12, 31), low);
        QVERIFY(UseSecurity(1));
        Drawing d;
        d.geometry = GeometryOf(44 + 1000, 41 + 600);
        ChartSwitches s = Period(QStringLiteral("01/06/2025"), QStringLiteral("31/12/2025"));
        s.Indicator = 2; // MACD
        Run(d, s);
        QCOMPARE(d.end, DrawEnd::Drawn);
        QCOMPARE(d.frame.IndicatorKind, 3);

        const ChartGeometry& g = d.geometry;
        const float mid = g.IndicatorMidY, half = g.IndicatorPaneHeight / 2.0f;
        // The left labels of the pane, from the bottom up, each at the height it labels.
        std::vector<std::pair<float, QString>> labels;
        for (const CanvasCall& c : Texts(d)) {
            const float at = c.y1 - 2 * g.LabelInset;
            if (c.x1 == g.LabelInset && at >= mid - half - 0.5f && at <= mid + half + 0.5f)
                labels.emplace_back(at, c.text);
        }
        std::sort(labels.begin(), labels.end());
        QVERIFY(labels.size() >= 5);
        const std::vector<float> grid = SymmetricGridValues(d.frame.IndicatorHigh, g.PriceGridLines);
        QCOMPARE(labels.size(), 2 * grid.size() + 1);

        // The labels the pane always had, from the lowest up.
        std::vector<std::pair<double, QString>> before{{0, QStringLiteral("0")}};
        for (float v : grid) {
            const float a = std::fabs(v);
            const int decimals = a < 100 ? 2 : a < 1000 ? 1 : 0;
            before.emplace_back(v, DecimalText(v, decimals));
            before.emplace_back(-v, DecimalText(-v, decimals));
        }
        std::sort(before.begin(), before.end());
        QStringList drawn, always;
        for (std::size_t k = 0; k < labels.size(); ++k) {
            drawn << labels[k].second;
            always << before[k].second;
        }
        if (!penny) {
            QCOMPARE(drawn, always);
            QCOMPARE(ChartValueText(EntityChart{d.frame, d.geometry, 1, 0}, labels.back().first, QLocale::c())
                         .section(QLatin1Char('.'), 1).size(),
                     3);
            return;
        }
        QVERIFY(always.removeDuplicates() > 0); // the fault this security showed

        const EntityChart chart{d.frame, d.geometry, 1, 0};
        RecordingCanvas entityCanvas;
        const EntityPainter painter(entityCanvas, chart, QLocale::c());
        QStringList wrong;
        for (std::size_t k = 0; k < labels.size(); ++k) {
            const auto& [at, text] = labels[k];
            const double there = (at - mid) * double(d.frame.IndicatorPerPixel);
            const int point = int(text.indexOf(QLatin1Char('.')));
            const int decimals = point < 0 ? 0 : int(text.size()) - point - 1;
            if (k > 0 && text == labels[k - 1].second)
                wrong << QStringLiteral("repeated: ") + text;
            const bool below = at < mid - 0.5f, above = at > mid + 0.5f;
            if (below != text.startsWith(QLatin1Char('-')) || (above && text.toDouble() <= 0))
                wrong << QStringLiteral("%1 on the wrong side of 0").arg(text);
            if (qAbs(text.toDouble() - there) > 0.501 * std::pow(10.0, -decimals))
                wrong << QStringLiteral("%1 at the value %2").arg(text).arg(there);
            if (!below && !above)
                continue;
            // The read-out and the value label at the label's height: the same value, to the
            // label's decimals and one more in the read-out.
            const QString readOut = ChartValueText(chart, at, QLocale::c());
            const QString shown = readOut.mid(readOut.indexOf(QLatin1String(":  ")) + 3);
            if (!readOut.startsWith(QLatin1String("Indicatore:  ")) ||
                shown.size() - shown.indexOf(QLatin1Char('.')) - 1 != decimals + 1 ||
                qAbs(shown.toDouble() - there) > 0.501 * std::pow(10.0, -decimals - 1))
                wrong << QStringLiteral("read-out %1 at the label %2").arg(readOut, text);
            const QString valueLabel = painter.ValueLabelText(at);
            if (valueLabel.size() - valueLabel.indexOf(QLatin1Char('.')) - 1 != decimals ||
                qAbs(valueLabel.toDouble() - there) > 0.501 * std::pow(10.0, -decimals))
                wrong << QStringLiteral("value label %1 at the label %2").arg(valueLabel, text);
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    }

    // A security quoted at 0.30 to 0.58 with 22 days stored at 0 in every price (a feed's days
    // without trading), one candle leaving 0 and one returning from it: drawn with and without
    // those days, nothing of the price pane lies outside it. The days at 0 keep their volume bars,
    // have no bar in the price pane, and the close line passes over them.
    void daysAtZeroStayOffThePricePane_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<bool>("overlays"); // averages, bands, secondary system and equity line
        QTest::newRow("candles") << 0 << false;
        QTest::newRow("candles with overlays") << 0 << true;
        QTest::newRow("line") << 1 << false;
        QTest::newRow("line with overlays") << 1 << true;
        QTest::newRow("high-low bars") << 2 << false;
        QTest::newRow("high-low bars with overlays") << 2 << true;
    }
    void daysAtZeroStayOffThePricePane() {
        QFETCH(int, style);
        QFETCH(bool, overlays);
        TestHome home;
        QVERIFY(home.openDatabases());
        AddPennySecurity(1, QStringLiteral("Alfa"), QDate(2025, 1, 2), QDate(2025, 12, 31), 0.30, 0.58, 0.005);
        if (overlays)
            sql(QStringLiteral("UPDATE Titoli SET AttivazioneMM1 = -1, AttivazioneMM2 = -1, AttivazioneTSSec = -1"));
        QStringList zeroDays;
        const QList<QVariantList> shown =
            rows(QStringLiteral("SELECT Data FROM Valori WHERE Data >= '2025-06-01' ORDER BY Data"));
        for (qsizetype k = 3; k < shown.size() && zeroDays.size() < 22; k += 6)
            zeroDays << shown[k][0].toString();
        for (const QString& day : zeroDays)
            sql(QStringLiteral("UPDATE Valori SET Apertura = 0, Minimo = 0, Massimo = 0, Chiusura = 0 WHERE Data = ?"),
                {day});
        // The day before the first one closes at 0; the day after the last one opens at 0.
        sql(QStringLiteral("UPDATE Valori SET Minimo = 0, Chiusura = 0 WHERE Data = "
                           "(SELECT MAX(Data) FROM Valori WHERE Data < ?)"),
            {zeroDays.first()});
        sql(QStringLiteral("UPDATE Valori SET Minimo = 0, Apertura = 0 WHERE Data = "
                           "(SELECT MIN(Data) FROM Valori WHERE Data > ?)"),
            {zeroDays.last()});
        QVERIFY(UseSecurity(1));

        // Colours of their own for the lines, so that what the price pane draws is known by colour.
        ChartPalette palette = PaletteOfKind(1);
        palette.ScaleTextColour = {1, 1, 1};
        palette.GridColour = {2, 2, 2};
        palette.CloseLineColour = {3, 3, 3};
        palette.Average1Colour = {4, 4, 4};
        palette.Average2Colour = {5, 5, 5};
        palette.Average3Colour = {6, 6, 6};
        palette.IndicatorColour = {7, 7, 7};
        palette.IndicatorAverageColour = {8, 8, 8};
        const Rgb priceColours[] = {{0, 0, 0}, {3, 3, 3}, {4, 4, 4}, {5, 5, 5}, {6, 6, 6},
                                    {240, 240, 0}, {0, 200, 0}, {255, 128, 0}};
        ChartSwitches s = Period(QStringLiteral("01/06/2025"), QStringLiteral("31/12/2025"));
        s.ChartStyle = style;
        s.SecondarySystem = s.Equity = s.Bollinger = overlays;

        // What of the price pane's drawing lies outside it.
        const auto outside = [&priceColours](const Drawing& d) {
            const ChartGeometry& g = d.geometry;
            const QRectF pane(QPointF(g.PricePaneLeft, g.PricePaneBottom),
                              QPointF(g.PricePaneLeft + g.PlotWidth, g.PricePaneBottom + g.PricePaneHeight));
            const QRectF slack = pane.adjusted(-0.05, -0.05, 0.05, 0.05);
            QStringList found;
            for (const CanvasCall& c : d.canvas.calls)
                if (c.kind != CanvasCall::Text && std::count(std::begin(priceColours), std::end(priceColours), c.colour) &&
                    (!slack.contains(QPointF(c.x1, c.y1)) || !slack.contains(QPointF(c.x2, c.y2))))
                    found << Describe(c);
            return found;
        };
        Drawing with;
        with.geometry = GeometryOf(44 + 1000, 41 + 600);
        Run(with, s, palette);
        QCOMPARE(with.end, DrawEnd::Drawn);
        Drawing without;
        without.geometry = with.geometry;
        sql(QStringLiteral("DELETE FROM Valori WHERE Apertura = 0 AND Minimo = 0 AND Massimo = 0 AND Chiusura = 0"));
        Run(without, s, palette);
        QCOMPARE(without.end, DrawEnd::Drawn);
        QCOMPARE(without.frame.VisibleBarCount + zeroDays.size(), with.frame.VisibleBarCount);
        QCOMPARE(outside(with), outside(without));
        QCOMPARE(outside(with), QStringList());

        // Each day at 0: its volume bar, no price bar, and the close line over it.
        const int n = with.frame.SlotCount - with.frame.RightMarginBars;
        const float body = std::max(1.0f, 0.7f * with.geometry.PlotWidth /
                                              (with.frame.VisibleBarCount + with.frame.RightMarginBars));
        QStringList wrong;
        for (int i = n - with.frame.VisibleBarCount + 1; i <= n; ++i) {
            if (!zeroDays.contains(with.frame.BarDates[i].toString(Qt::ISODate)))
                continue;
            const float x = BarX(with, i);
            const auto at = [x, body](const CanvasCall& c) {
                return std::max(c.x1, c.x2) >= x - body / 2 - 1e-3f && std::min(c.x1, c.x2) <= x + body / 2 + 1e-3f;
            };
            const auto volume = [&](const CanvasCall& c) {
                return c.kind == CanvasCall::FilledBox && c.colour == Blue && at(c) &&
                       c.y1 == with.geometry.VolumePaneBottom && c.y2 > c.y1;
            };
            if (std::none_of(with.canvas.calls.begin(), with.canvas.calls.end(), volume))
                wrong << QStringLiteral("no volume on ") + with.frame.BarDates[i].toString(Qt::ISODate);
            for (const CanvasCall& c : with.canvas.calls)
                if (c.colour == Rgb{} && c.kind != CanvasCall::Text && at(c))
                    wrong << QStringLiteral("a price bar on the day at 0: ") + Describe(c);
            if (style == 1) {
                const auto over = [x](const CanvasCall& c) {
                    return c.kind == CanvasCall::Line && c.colour == Rgb{3, 3, 3} && c.x1 < x - 1e-3f && c.x2 > x + 1e-3f;
                };
                if (std::none_of(with.canvas.calls.begin(), with.canvas.calls.end(), over))
                    wrong << QStringLiteral("no close line over ") + with.frame.BarDates[i].toString(Qt::ISODate);
            }
        }
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("; "))));
    }

    void emptyEndDrawsNothing() {
        ChartHome h(QDate(2025, 1, 2), QDate(2025, 12, 31));
        QVERIFY(h.ready);
        Drawing& d = h.d;
        Run(d, Period(QStringLiteral("01/06/2025"), QStringLiteral("31/12/2025")));
        QCOMPARE(d.end, DrawEnd::Drawn);
        const std::vector<float> closes = d.frame.BarClose;

        const ChartSwitches empty[] = {Period(QStringLiteral("01/01/2010"), QStringLiteral("31/01/2010")),
                                       Period(QStringLiteral("31/12/2025"), QStringLiteral("01/06/2025")),
                                       Period(QStringLiteral("ieri"), QStringLiteral("31/12/2025"))};
        for (const ChartSwitches& s : empty) {
            Run(d, s);
            QCOMPARE(d.end, DrawEnd::Empty);
            QVERIFY(d.canvas.calls.empty());
            QCOMPARE(d.frame.BarCount, 1);
            QCOMPARE(d.frame.SlotCount, 1);
            QCOMPARE(d.frame.VisibleBarCount, 1);
            QCOMPARE(d.frame.BarClose, closes); // the last chart's series stay for the handlers
            QCOMPARE(d.frame.ChartReady, -1);
        }
        MManager::CurrentSecurityRN = 0;
        Run(d, Period(QStringLiteral("01/06/2025"), QStringLiteral("31/12/2025")));
        QCOMPARE(d.end, DrawEnd::NoSecurity);
        QCOMPARE(d.entityCalls, 1);
    }

    void fallbacksDrawNothingThroughAZeroScale() {
        ChartHome h(QDate(2025, 1, 2), QDate(2025, 12, 31));
        QVERIFY(h.ready);
        Drawing& d = h.d;
        // Every low of the shown period 0 and no average: the price scale starts from 0.
        sql(QStringLiteral("UPDATE Valori SET Minimo = 0"));
        sql(QStringLiteral("UPDATE Titoli SET AttivazioneMM1 = 0, AttivazioneMM2 = 0, AttivazioneMM3 = 0"));
        QVERIFY(UseSecurity(1));
        ChartSwitches s = Period(QStringLiteral("01/06/2025"), QStringLiteral("31/12/2025"));
        s.Indicator = -1; // no indicator: an empty symmetric pane
        s.SecondarySystem = true;
        Run(d, s);
        QCOMPARE(d.end, DrawEnd::Drawn);
        QCOMPARE(d.frame.PriceLow, 0.0); // the pad takes no scale of prices 0 or more below 0
        QCOMPARE(d.frame.IndicatorKind, 0);
        QCOMPARE(d.frame.IndicatorLow, -5.0);
        QCOMPARE(d.frame.IndicatorHigh, 5.0f);
        for (qint32 code : d.frame.SignalCodes)
            QVERIFY(code == 0 || code == -1);

        // A plot narrower than a pixel: computed, nothing drawn, and no loop runs away.
        d.geometry = GeometryOf(44 + 60, 41 + 600);
        Run(d, s);
        QCOMPARE(d.end, DrawEnd::Drawn);
        QVERIFY(d.canvas.calls.empty());
    }
};

QTEST_MAIN(TestChartDraw)
#include "tst_chartdraw.moc"
