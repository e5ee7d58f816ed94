// The graphic entities of the advanced chart as rules: storing from clicks, the primitives on the
// recording canvas, the rendering of the stored rows and the editing by a click on a first point.

#include "core/database.h"
#include "support/datarows.h"
#include "support/testsupport.h"
#include "techchart/draw/entitydrawing.h"
#include "techchart/draw/recordingcanvas.h"

#include <QTest>

using namespace TechChart;

namespace {

// Twelve weekday bars from 1 January 2024 without Wednesday 10 January, three bars of right
// margin, ten shown (bars 3 to 12). Bar i stands at x = 100 + 8 (i - 2); a price p at
// y = 200 + 4 (p - 10) on a pane from 10 (y 200) to 110 (y 600). Volume pane 5 to 105, indicator
// pane 650 to 750.
struct Chart {
    ChartFrame frame;
    ChartGeometry geometry;
    // Declared after frame and geometry so both exist when the chart is built from them; the tests
    // treat it as security 1 and chart type 0, the RNTitolo and TipoVisualizzazione that AddEntity
    // writes by default, and expect rows with other values to be left out by rendering and
    // deletion.
    EntityChart chart{frame, geometry, 1, 0};

    // The price pane spans priceLow to priceLow + 100, so the storing test can put the pane's
    // bottom edge at a price of 0.
    explicit Chart(double priceLow = 10) {
        geometry.PricePaneLeft = 100;
        geometry.PricePaneBottom = 200;
        geometry.PricePaneHeight = 400;
        geometry.VolumePaneBottom = 5;
        geometry.VolumePaneHeight = 100;
        geometry.IndicatorMidY = 700;
        geometry.IndicatorPaneHeight = 100;
        // With PricePaneLeft 100, the full-width horizontal line is expected to run from 97 to
        // 1103.
        geometry.PlotWidth = 1000;
        // Index 0 is a placeholder with an invalid date and zero low and high, so bar i sits at
        // index i from 1 to 12.
        frame.BarDates.push_back(QDate());
        frame.BarLow.push_back(0);
        frame.BarHigh.push_back(0);
        // Stops once indices 1 to 12 are filled; weekends and 10 January are skipped, so bar 5 is
        // Friday 5 January, bar 6 Monday 8 January and bar 8 Thursday 11 January.
        for (QDate d(2024, 1, 1); frame.BarDates.size() <= 12; d = d.addDays(1)) {
            if (d.dayOfWeek() > 5 || d == QDate(2024, 1, 10))
                continue;
            frame.BarDates.push_back(d);
            // The size is read before the push, so bar i gets low 20 + i and high 40 + i: bar 8
            // has low 28 and bar 9 high 49.
            frame.BarLow.push_back(20 + frame.BarLow.size());
            frame.BarHigh.push_back(40 + frame.BarHigh.size());
        }
        // Twelve bars plus three margin slots make the 15 slots; 0.125 bars per pixel is the
        // 8-pixel bar step of x().
        frame.BarCount = 12;
        frame.RightMarginBars = 3;
        frame.SlotCount = 15;
        frame.VisibleBarCount = 10;
        frame.BarsPerPixel = 0.125f;
        frame.PriceLow = priceLow;
        frame.PriceHigh = priceLow + 100;
        // A quarter of a price per pixel gives 4 pixels per unit, so the 400-pixel pane spans
        // exactly the 100 between PriceLow and PriceHigh.
        frame.PricePerPixel = 0.25f;
        // With the volume pane starting at y 5, a height of 55 reads (55 - 5) * 1000 = 50000.
        frame.VolumePerPixel = 1000;
        // The indicator pane runs from 650 to 750 around IndicatorMidY 700; from a low of 0 at one
        // unit per pixel, y 700 reads 50.
        frame.IndicatorLow = 0;
        frame.IndicatorPerPixel = 1;
    }
    // Bar 2 lies on the pane's left edge at 100, bar 3 (the first shown) at 108, bar 12 at 180 and
    // margin slot 17 at 220.
    static float x(int bar) { return 100.0f + 8.0f * static_cast<float>(bar - 2); }
    // So y(60) = 400 and y(110) = 600, the price pane's top.
    static float y(float price) { return 200.0f + 4.0f * (price - 10.0f); }
    // The bar's date in the text form that the DataP columns hold and the tests compare with.
    QString day(int bar) const { return DbDate(frame.BarDates[bar]); }
};

// The text DbDate gives for ZeroDate(), checked in barsAndHeights; stored as the date of every
// point an entity does not use.
const QString Zero = QStringLiteral("1899-12-30");

// Inserts one ElementiGrafici row; by default the second and third points are unused (Zero with
// value 10), the text is one space, the colour 255, the width 1, the chart type 0 and the security
// 1.
void AddEntity(const QString& tipo, const QString& p1, float v1, const QString& p2 = Zero, float v2 = 10,
               const QString& p3 = Zero, float v3 = 10, const QVariant& testo = QStringLiteral(" "),
               const QVariant& colore = 255, const QVariant& spessore = 1, int tipoVis = 0, int titolo = 1) {
    // Bound values follow the column list, so the argument order must change whenever the list
    // does.
    sql(QStringLiteral("INSERT INTO ElementiGrafici (RNTitolo, Tipo, DataP1, ValoreP1, DataP2, ValoreP2, DataP3, "
                       "ValoreP3, Testo, Colore, Spessore, TipoVisualizzazione) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"),
        {titolo, tipo, p1, v1, p2, v2, p3, v3, testo, colore, spessore, tipoVis});
}

// The databases with the chart's security 1 and another, 2: the file keeps no entity of a security
// it does not hold.
bool OpenChartDatabases(TestHome& home) {
    if (!home.openDatabases())
        return false;
    sql(QStringLiteral("INSERT INTO Titoli (RN, Nome) VALUES (1, 'Alfa'), (2, 'Beta')"));
    return true;
}

// Columns 0 to 9 run Tipo, DataP1, ValoreP1, DataP2, ValoreP2, DataP3, ValoreP3, Testo, Colore,
// Spessore: mid(3, 2) is the second point, value(7) the text and mid(8) colour and width; value(0)
// gives an empty list when no row has this RN.
QVariantList Row(int rn) {
    return rows(QStringLiteral("SELECT Tipo, DataP1, ValoreP1, DataP2, ValoreP2, DataP3, ValoreP3, Testo, Colore, "
                               "Spessore FROM ElementiGrafici WHERE RN = %1")
                    .arg(rn))
        .value(0);
}

// Absolute tolerance of a thousandth of a pixel, enough for coordinates computed in float.
bool Near(float a, float b) { return std::fabs(a - b) < 1e-3f; }

// Endpoints compare in order: a line drawn from P2 to P1 does not match arguments given from P1 to
// P2.
bool IsLine(const CanvasCall& c, float x1, float y1, float x2, float y2) {
    return c.kind == CanvasCall::Line && Near(c.x1, x1) && Near(c.y1, y1) && Near(c.x2, x2) && Near(c.y2, y2);
}

} // namespace

class TestEntities : public QObject {
    Q_OBJECT

private slots:
    void barsAndHeights() {
        Chart c;
        // Halves go to the even bar: 1.5 and 2.5 both give k = 2.
        QCOMPARE(BarAtX(c.chart, 112).index, 4);
        QCOMPARE(BarAtX(c.chart, 120).index, 4);
        // x 100 is bar 2, one left of the first shown bar 3.
        QCOMPARE(int(BarAtX(c.chart, 100).place), int(BarPlace::Left));
        QCOMPARE(int(BarAtX(c.chart, Chart::x(12)).place), int(BarPlace::Shown));
        // x(13) is the first of the three margin slots after bar 12.
        QCOMPARE(int(BarAtX(c.chart, Chart::x(13)).place), int(BarPlace::RightMargin));
        // In the margin LastBar takes the last bar's date, while ShownBars gives the zero date.
        QCOMPARE(DateAtX(c.chart, Chart::x(13), BarRule::LastBar), c.frame.BarDates[12]);
        QCOMPARE(DateAtX(c.chart, Chart::x(13), BarRule::ShownBars), ZeroDate());
        QCOMPARE(DbDate(ZeroDate()), Zero);
        QCOMPARE(int(ValueAtHeight(c.chart, 55).pane), int(Pane::Volume));
        QCOMPARE(ValueAtHeight(c.chart, 55).value, 50000.0f);
        // y 600 is the price pane's top: 10 + 400 * 0.25 = 110.
        QCOMPARE(ValueAtHeight(c.chart, 600).value, 110.0f);
        QCOMPARE(ValueAtHeight(c.chart, 700).value, 50.0f);
        // y 150 falls between the volume pane's top at 105 and the price pane's bottom at 200.
        QCOMPARE(int(ValueAtHeight(c.chart, 150).pane), int(Pane::None));
        // Half a pixel above the price pane gives no price at all.
        QVERIFY(!PriceAtHeight(c.chart, 600.5f));
        // No chart drawn yet: every x is left of the bars.
        ChartFrame none;
        ChartGeometry g;
        QCOMPARE(DateAtX(EntityChart{none, g, 1, 0}, 500, BarRule::LastBar), ZeroDate());
    }

    // Each row gives six click coordinates as x and y of P1, P2 and P3, with zeros for points the
    // kind does not take; prices read as 10 + (y - 200) / 4, so y 400 is 60 and y 480 is 80.
    void storesFromClicks_data() {
        QTest::addColumn<double>("priceLow");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QList<float>>("clicks");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QVariantList>("stored"); // DataP1 ValoreP1 DataP2 ValoreP2 DataP3 ValoreP3 Testo; empty: none
        const Chart c;
        const float x3 = Chart::x(3), x4 = Chart::x(4), x10 = Chart::x(10);
        const float right = Chart::x(17);
        QTest::newRow("inside") << 10.0 << "LINE" << QList<float>{x4, 400, x10, 480, 0, 0} << ""
                                << QVariantList{c.day(4), 60.0, c.day(10), 80.0, Zero, 10.0, " "};
        // 112 and 120 both round to bar 4, so both points land on the same date.
        QTest::newRow("half to even") << 10.0 << "LINE" << QList<float>{112, 400, 120, 400, 0, 0} << ""
                                      << QVariantList{c.day(4), 60.0, c.day(4), 60.0, Zero, 10.0, " "};
        // From bar 3 at y 300 to bar 17 at y 440: ten pixels down a bar, so y 390 at bar 12.
        QTest::newRow("P2 in the margin, carried") << 10.0 << "LINE" << QList<float>{x3, 300, right, 440, 0, 0} << ""
                                                   << QVariantList{c.day(3), 35.0, c.day(12), 57.5, Zero, 10.0, " "};
        // Carried to bar 12, the line reaches y 300 + 9 * 50 = 750, above the pane's top at 600,
        // and is stored at the top price 110.
        QTest::newRow("P2 in the margin, carried and clamped")
            << 10.0 << "LINE" << QList<float>{x3, 300, right, 1000, 0, 0} << ""
            << QVariantList{c.day(3), 35.0, c.day(12), 110.0, Zero, 10.0, " "};
        // P1 at y 300 is price 35; with both points on one slot, the carried P2 takes P1's 35
        // rather than the 85 of its own y 500.
        QTest::newRow("both in the margin on one place") << 10.0 << "LINE" << QList<float>{right, 300, right, 500, 0, 0}
                                                         << "" << QVariantList{c.day(12), 35.0, c.day(12), 35.0, Zero, 10.0, " "};
        // x 90 is 1.25 bars left of bar 2, before the shown bars, so nothing is stored and
        // StoreEntity returns no result.
        QTest::newRow("P1 left of the bars") << 10.0 << "LINE" << QList<float>{90, 400, x10, 480, 0, 0} << ""
                                             << QVariantList{};
        QTest::newRow("P2 left of the bars") << 10.0 << "LINE" << QList<float>{x4, 400, 100, 480, 0, 0} << ""
                                             << QVariantList{};
        // y 50 lies in the volume pane, where a first point is refused.
        QTest::newRow("P1 in the volume pane") << 10.0 << "LINE" << QList<float>{x4, 50, x10, 480, 0, 0} << ""
                                               << QVariantList{};
        // Unlike a refused first point, a rectangle's second point off the pane is clamped: y 700
        // stores the top price 110 and y 100 the bottom price 10.
        QTest::newRow("P2 above the pane") << 10.0 << "RETT" << QList<float>{x4, 400, x10, 700, 0, 0} << ""
                                           << QVariantList{c.day(4), 60.0, c.day(10), 110.0, Zero, 10.0, " "};
        QTest::newRow("P2 below the pane") << 10.0 << "RETT" << QList<float>{x4, 400, x10, 100, 0, 0} << ""
                                           << QVariantList{c.day(4), 60.0, c.day(10), 10.0, Zero, 10.0, " "};
        // Single-point kinds keep only P1; P2 and P3 stay Zero with value 10 whatever the other
        // clicks are.
        for (const char* code : {"LORT", "LVET", "LABQ"})
            QTest::newRow(code) << 10.0 << code << QList<float>{x4, 400, 0, 0, 0, 0} << ""
                                << QVariantList{c.day(4), 60.0, Zero, 10.0, Zero, 10.0, " "};
        // Surrounding spaces are trimmed, and empty text is stored as one space.
        QTest::newRow("TEXT trimmed") << 10.0 << "TEXT" << QList<float>{x4, 400, 0, 0, 0, 0} << "  Supporto  "
                                      << QVariantList{c.day(4), 60.0, Zero, 10.0, Zero, 10.0, "Supporto"};
        QTest::newRow("TEXT empty") << 10.0 << "TEXT" << QList<float>{x4, 400, 0, 0, 0, 0} << ""
                                    << QVariantList{c.day(4), 60.0, Zero, 10.0, Zero, 10.0, " "};
        QTest::newRow("one-point kind left of the bars") << 10.0 << "LABQ" << QList<float>{90, 400, 0, 0, 0, 0} << ""
                                                         << QVariantList{};
        // x 50 lies left of the bars, so P3 gets the zero date but keeps the price 35 of its y
        // 300.
        QTest::newRow("LPAR with P3 left") << 10.0 << "LPAR" << QList<float>{x4, 400, x10, 480, 50, 300} << ""
                                           << QVariantList{c.day(4), 60.0, c.day(10), 80.0, Zero, 35.0, " "};
        // y 200 is the pane's bottom edge, price 10, and is stored.
        QTest::newRow("bottom edge") << 10.0 << "LORT" << QList<float>{x4, 200, 0, 0, 0, 0} << ""
                                     << QVariantList{c.day(4), 10.0, Zero, 10.0, Zero, 10.0, " "};
        // With PriceLow 0 the same edge reads a price of 0, and nothing is stored.
        QTest::newRow("bottom edge at a price of 0") << 0.0 << "LORT" << QList<float>{x4, 200, 0, 0, 0, 0} << ""
                                                     << QVariantList{};
        QTest::newRow("top edge") << 10.0 << "LORT" << QList<float>{x4, 600, 0, 0, 0, 0} << ""
                                  << QVariantList{c.day(4), 110.0, Zero, 10.0, Zero, 10.0, " "};
    }
    void storesFromClicks() {
        QFETCH(double, priceLow);
        QFETCH(QString, code);
        QFETCH(QList<float>, clicks);
        QFETCH(QString, text);
        QFETCH(QVariantList, stored);
        TestHome home;
        QVERIFY(OpenChartDatabases(home));
        Chart c(priceLow);
        // Checked through TipoVisualizzazione, the last column compared below.
        c.chart.chartType = 2;
        // Colour 0x102030 and width 2 must reach Colore and Spessore unchanged.
        const std::optional<Result> wrote =
            StoreEntity(c.chart, code, {clicks[0], clicks[1], clicks[2], clicks[3], clicks[4], clicks[5]},
                        text, 0x102030, 2);
        const QList<QVariantList> got =
            rows(QStringLiteral("SELECT DataP1, ValoreP1, DataP2, ValoreP2, DataP3, ValoreP3, Testo, RNTitolo, Tipo, "
                                "Colore, Spessore, TipoVisualizzazione FROM ElementiGrafici"));
        // A result comes back exactly when a row is expected, and then it must report success.
        QCOMPARE(wrote.has_value(), !stored.isEmpty());
        QVERIFY(!wrote || wrote->ok());
        QCOMPARE(got.size(), stored.isEmpty() ? 0 : 1);
        if (stored.isEmpty())
            return;
        // The first seven columns follow the data row; the rest are security 1, the kind, colour,
        // width and chart type 2.
        QCOMPARE(got[0].mid(0, 7), stored);
        QCOMPARE(got[0].mid(7), (QVariantList{1, code, 0x102030, 2, 2}));
    }

    // Each primitive records its lines on the canvas in call order, so the checks below index the
    // calls by position.
    void primitivesDrawTheirEndpoints() {
        Chart c;
        RecordingCanvas canvas;
        EntityPainter p(canvas, c.chart);
        // P2 is 100 pixels right of P1; the line is expected to run from P1 to a point 160 pixels
        // from it, 60 beyond P2.
        p.DrawExtendedEnd(100, 100, 200, 100, 255, 1);
        p.DrawExtendedEnd(200, 100, 100, 100, 255, 1);
        p.DrawExtendedEnd(100, 200, 100, 100, 255, 1);
        p.DrawExtendedEnd(100, 100, 100, 200, 255, 1);
        // With both ends extended the line reaches 60 pixels beyond each point, from 40 to 260.
        p.DrawExtendedBothEnds(100, 100, 200, 100, 255, 1);
        p.DrawOverhangLine(100, 100, 200, 100, 200, 130, 255, 1);
        p.DrawHorizontalProjection(100, 50, 200, 80, 255, 1);
        p.DrawVerticalProjection(100, 50, 200, 80, 255, 1);
        p.DrawParallelPair(100, 100, 110, 100, 100, 120, 255, 1);
        p.DrawOverhangBothEnds(100, 100, 200, 100, 230, 140, 255, 1);
        p.DrawExtendedTotal(100, 100, 100, 50, 255, 1);
        // The horizontal total ignores its x: it spans from 3 pixels left of PricePaneLeft 100 to
        // 3 pixels past 100 + PlotWidth 1000.
        p.DrawHorizontalTotal(999, 300, 255, 1);
        // The vertical total ignores its y and spans from the volume pane's bottom at 5 to the
        // indicator pane's top at 750.
        p.DrawVerticalTotal(150, 999, 255, 1);
        // A parallel pair with P2 left of P1: the second line keeps v toward growing x.
        p.DrawParallelPair(110, 100, 100, 100, 100, 120, 255, 1);
        const std::vector<CanvasCall>& k = canvas.calls;
        // Fourteen calls give sixteen lines, because each parallel pair draws two.
        QCOMPARE(k.size(), size_t(16));
        QVERIFY(IsLine(k[0], 100, 100, 260, 100));
        QVERIFY(IsLine(k[1], 200, 100, 40, 100));
        QVERIFY(IsLine(k[2], 100, 200, 100, 40));
        QVERIFY(IsLine(k[3], 100, 100, 100, 260));
        QVERIFY(IsLine(k[4], 40, 100, 260, 100));
        QVERIFY(IsLine(k[5], 100, 100, 230, 100));
        QVERIFY(IsLine(k[6], 50, 50, 200, 50));
        QVERIFY(IsLine(k[7], 100, 35, 100, 80));
        QVERIFY(IsLine(k[8], 80, 100, 130, 100));
        QVERIFY(IsLine(k[9], 60, 120, 110, 120));
        QVERIFY(IsLine(k[10], 50, 100, 250, 100));
        QVERIFY(IsLine(k[11], 100, 2100, 100, -1950));
        QVERIFY(IsLine(k[12], 97, 300, 1103, 300));
        QVERIFY(IsLine(k[13], 150, 5, 150, 750));
        QVERIFY(IsLine(k[14], 130, 100, 80, 100));
        // The expressions evaluate to the line from (100, 120) to (70, 120).
        QVERIFY(IsLine(k[15], 100 - 20 + 20, 120, 100 + (10 - 20) - 20, 120));
    }

    // The colour integer holds red in its lowest byte: 0x0080FF gives red 255, green 128, blue 0.
    void primitivesSplitTheColourAndKeepA16BitWidth() {
        Chart c;
        RecordingCanvas canvas;
        EntityPainter p(canvas, c.chart);
        p.DrawEntityBox(10, 10, 20, 30, 0x0080FF, 3);
        p.DrawEntityCircle(50, 50, 51, 50, 0x0080FF, 70000);
        // A negative colour is drawn in black.
        p.DrawEntitySegment(0, 0, 1, 1, -5, 2);
        p.DrawEntityText(40, 300, QStringLiteral("Ciao"), 0xFF0000, 1);
        const std::vector<CanvasCall>& k = canvas.calls;
        QCOMPARE(k[0].kind, CanvasCall::Box);
        QCOMPARE(k[0].colour, (Rgb{255, 128, 0}));
        QCOMPARE(k[0].width, 3);
        QCOMPARE(k[1].kind, CanvasCall::Circle);
        QCOMPARE(k[1].x2, 1.0f);
        QCOMPARE(k[1].width, 3); // 70000 leaves the previous width
        QCOMPARE(k[2].colour, (Rgb{0, 0, 0}));
        QCOMPARE(k[3].kind, CanvasCall::Text);
        QCOMPARE(k[3].x1, 40.0f);
        // Text lands at the anchor's x and 9 pixels further in y.
        QCOMPARE(k[3].y1, 309.0f);
        QCOMPARE(k[3].colour, (Rgb{0, 0, 255}));
    }

    // The Italian locale groups thousands with a dot and uses a decimal comma.
    void valueLabelsByPane_data() {
        QTest::addColumn<float>("y");
        QTest::addColumn<QString>("text");
        // 1.239 pixels above y 55 reads (56.239 - 5) * 1000 = 51239, shown as 51.239 without
        // decimals.
        QTest::newRow("volume") << 1239.0f / 1000 + 55 << "51.239";
        // At the volume pane's bottom the value is 0, and only the tick is drawn.
        QTest::newRow("volume pane's bottom edge") << 5.0f << "";
        // y 401 is 10 + 201 / 4 = 60.25, shown with two decimals.
        QTest::newRow("price") << 401.0f << "60,25";
        QTest::newRow("price in thousands") << 600.0f << "110,00";
        QTest::newRow("indicator") << 700.0f << "50,00";
        QTest::newRow("gap") << 150.0f << "";
    }
    void valueLabelsByPane() {
        QFETCH(float, y);
        QFETCH(QString, text);
        Chart c;
        c.frame.PricePerPixel = 0.25f;
        RecordingCanvas canvas;
        EntityPainter p(canvas, c.chart, QLocale(QLocale::Italian, QLocale::Italy));
        p.DrawValueLabel(300, y, 0x00FF00, 1);
        // The tick is 18 pixels wide, 9 on each side of the given x.
        QVERIFY(IsLine(canvas.calls[0], 291, y, 309, y));
        QCOMPARE(canvas.calls.size(), size_t(text.isEmpty() ? 1 : 2));
        if (!text.isEmpty()) {
            QCOMPARE(canvas.calls[1].text, text);
            // The label starts at the tick's right end, 9 pixels further in y.
            QCOMPARE(canvas.calls[1].x1, 309.0f);
            QCOMPARE(canvas.calls[1].y1, y + 9);
            QCOMPARE(canvas.calls[1].colour, (Rgb{0, 255, 0}));
        }
    }

    // AddEntity's colour argument is a small int here, so it shows up as the red channel and
    // identifies the row that made each call.
    void rendersTheChartsRows() {
        TestHome home;
        QVERIFY(OpenChartDatabases(home));
        Chart c;
        const QString gapDay = QStringLiteral("2024-01-10");
        // Inserted out of date order; the rendering orders by DataP1, then RN.
        AddEntity("LINE", c.day(8), 60, c.day(10), 70, Zero, 10, " ", 3);          // 1
        AddEntity("LINE", c.day(4), 60, c.day(6), 70, Zero, 10, " ", 1);           // 2
        AddEntity("RETT", c.day(4), 60, c.day(6), 70, Zero, 10, " ", 2, 2);        // 3: after 2, same date
        AddEntity("LINE", c.day(4), 60, c.day(6), 70, Zero, 10, " ", 9, 1, 1);     // 4: another chart type
        AddEntity("LINE", c.day(4), 60, c.day(6), 70, Zero, 10, " ", 9, 1, 0, 2);  // 5: another security
        AddEntity("LINE", c.day(2), 60, c.day(6), 70, Zero, 10, " ", 4);           // 6: P1 before the shown bars
        AddEntity("LINE", c.day(11), 60, gapDay, 70, Zero, 10, " ", 5);            // 7: P2 on the gap day
        AddEntity("LPAR", c.day(5), 60, c.day(6), 70, Zero, 35, " ", 6);           // 8: P3 zero
        AddEntity("TEXT", c.day(9), 200, Zero, 10, Zero, 10, "Massimo", 7);        // 9: above the pane
        AddEntity("LABQ", c.day(9), 60, Zero, 10, Zero, 10, " ", 8);               // 10
        AddEntity("line", c.day(9), 60, c.day(10), 70, Zero, 10, " ", 10);         // 11: no kind
        AddEntity("LORT", c.day(12), 50, Zero, 10, Zero, 10, " ", 11);             // 12
        RecordingCanvas canvas;
        int clears = 0;
        // false leaves out the trendline break marks; the lambda counts calls of the reset
        // callback.
        RenderEntities(c.chart, canvas, false, [&] { ++clears; }, QLocale(QLocale::Italian, QLocale::Italy));
        QCOMPARE(clears, 11); // ten rows of the chart and once after the last

        const Rgb red{255, 0, 0};
        // A row's colour argument n becomes red n, since red is the lowest byte.
        const auto colour = [](int red) { return Rgb{red, 0, 0}; };
        std::vector<CanvasCall> k = canvas.calls;
        // Rows 4 and 5 belong to another chart type and security, row 6 starts before the shown
        // bars and row 11's lowercase kind is not recognised, so none of them draws.
        QCOMPARE(k.size(), size_t(13));
        // Bar 4 (date of rows 2 and 3): LINE 2 and its grip, then RETT 3 and its grip.
        QVERIFY(IsLine(k[0], Chart::x(4), Chart::y(60), Chart::x(6), Chart::y(70)));
        QCOMPARE(k[0].colour, colour(1));
        QCOMPARE(k[1].kind, CanvasCall::Circle);
        QCOMPARE(k[1].x2, 1.0f);
        // The grip is 2 pixels wider than its row: width 3 for row 2's width 1 and 4 for row 3's
        // width 2.
        QCOMPARE(k[1].width, 3);
        QCOMPARE(k[2].kind, CanvasCall::Box);
        QCOMPARE(k[2].width, 2);
        QCOMPARE(k[3].width, 4);
        // Bar 5: the LPAR without its third point shows only its grip.
        QCOMPARE(k[4].kind, CanvasCall::Circle);
        QCOMPARE(k[4].colour, colour(6));
        // Bar 8: row 1.
        QCOMPARE(k[5].colour, colour(3));
        QCOMPARE(k[6].kind, CanvasCall::Circle);
        // Bar 9: the text above the pane, unclamped and without a grip; the value label's tick
        // and its price.
        QCOMPARE(k[7].kind, CanvasCall::Text);
        // Price 200 is y 200 + 4 * 190 = 960, far above the pane's top at 600.
        QCOMPARE(k[7].y1, Chart::y(200) + 9);
        QVERIFY(Chart::y(200) > 600);
        QCOMPARE(k[8].colour, colour(8));
        QCOMPARE(k[9].text, QStringLiteral("60,00"));
        // Bar 11: P2 on the gap day, so the grip alone; bar 12: the total line and its grip.
        QCOMPARE(k[10].kind, CanvasCall::Circle);
        QCOMPARE(k[10].colour, colour(5));
        // Row 12's horizontal total at price 50, y 360, spanning 97 to 1103.
        QVERIFY(IsLine(k[11], 97, Chart::y(50), 1103, Chart::y(50)));
        QCOMPARE(k[12].colour, colour(11));
        Q_UNUSED(red);
    }

    // Draws the same rows with and without the break marks; the marks are picked out of the calls
    // by their three colours.
    void rendersTheTrendlineBreakMarks() {
        TestHome home;
        QVERIFY(OpenChartDatabases(home));
        Chart c;
        // Armed text gives a magenta dot at P1; a broken text gives a dot at P1 and, when its date
        // is a bar, an arrow at that bar.
        const QString armed = QLatin1String(TrendlineText::Armed);
        AddEntity("LINE", c.day(3), 60, c.day(5), 70, Zero, 10, armed);                                       // 1
        AddEntity("LATU", c.day(4), 60, c.day(6), 70, Zero, 10, TrendlineText::Broken(true, c.frame.BarDates[8]));  // 2
        AddEntity("LPSM", c.day(5), 60, c.day(6), 70, c.day(7), 80, TrendlineText::Broken(false, c.frame.BarDates[9]),
                  QVariant());                                                                               // 3: Null colour
        AddEntity("LALM", c.day(6), 60, c.day(7), 70, c.day(8), 80, TrendlineText::Broken(true, QDate(2024, 1, 10))); // 4: gap day
        AddEntity("LALL", c.day(7), 60, c.day(8), 70, Zero, 10, armed);                                       // 5: no marks
        AddEntity("LINE", c.day(8), 60, c.day(1), 70, Zero, 10, armed);                                       // 6: P2 not shown

        RecordingCanvas plain;
        RenderEntities(c.chart, plain, false, {});
        RecordingCanvas canvas;
        RenderEntities(c.chart, canvas, true, {});
        const Rgb magenta{255, 0, 255}, green{0, 255, 0}, orange{255, 180, 0};
        std::vector<CanvasCall> marks;
        for (const CanvasCall& call : canvas.calls)
            if (call.colour == magenta || call.colour == green || call.colour == orange)
                marks.push_back(call);
        // Without "PTL" the same entities and grips, and no mark at all.
        QCOMPARE(plain.calls.size(), canvas.calls.size() - marks.size());

        // One dot for row 1, a dot and ten arrow lines for each of rows 2 and 3, and the dot alone
        // for row 4; rows 5 and 6 add none.
        QCOMPARE(marks.size(), size_t(1 + 11 + 11 + 1));
        QCOMPARE(marks[0].kind, CanvasCall::Circle);
        QCOMPARE(marks[0].colour, magenta);
        QCOMPARE(marks[0].width, 4);
        QCOMPARE(marks[0].x1, Chart::x(3));
        // The upward break at bar 8: the dot, then the arrow 3 pixels below the bar's low.
        QCOMPARE(marks[1].colour, green);
        QCOMPARE(marks[1].x1, Chart::x(4));
        // Bar 8's low is 28, so the arrow's tip is at y(28) - 3 = 269; its two sides and its base
        // lie 6 pixels lower in y, 4 pixels to each side.
        const float ax = Chart::x(8), ay = Chart::y(c.frame.BarLow[8]) - 3;
        QVERIFY(IsLine(marks[2], ax, ay, ax - 4, ay - 6));
        QVERIFY(IsLine(marks[3], ax, ay, ax + 4, ay - 6));
        QVERIFY(IsLine(marks[4], ax - 4, ay - 6, ax + 4, ay - 6));
        // Seven lines from the tip to the base, at offsets -3 to 3, fill the arrow.
        for (int d = -3; d <= 3; ++d)
            QVERIFY(IsLine(marks[size_t(5 + d + 3)], ax, ay, ax + float(d), ay - 6));
        QCOMPARE(marks[2].width, 1);
        // The downward break of the row without a colour: its marks all the same, above the high.
        QCOMPARE(marks[12].colour, orange);
        // Bar 9's high is 49, so the downward arrow's tip is at y(49) + 3 = 359 and opens toward
        // larger y.
        const float dx = Chart::x(9), dy = Chart::y(c.frame.BarHigh[9]) + 3;
        QVERIFY(IsLine(marks[13], dx, dy, dx - 4, dy + 6));
        QVERIFY(IsLine(marks[22], dx, dy, dx + 3, dy + 6));
        // The break on the gap day: the dot and no arrow.
        QCOMPARE(marks[23].colour, green);
        QCOMPARE(marks[23].kind, CanvasCall::Circle);
        // The row without a colour drew neither its line nor its grip.
        for (const CanvasCall& call : canvas.calls)
            QVERIFY(!(call.x1 == Chart::x(5) && call.colour == Rgb{}));
    }

    void aQueryThatFailsDrawsNothingAndStillResets() {
        TestHome home;
        QVERIFY(OpenChartDatabases(home));
        // Makes the rendering's query fail.
        sql(QStringLiteral("DROP TABLE ElementiGrafici"));
        Chart c;
        RecordingCanvas canvas;
        int clears = 0;
        RenderEntities(c.chart, canvas, true, [&] { ++clears; });
        // Once, as after the last row of a successful rendering.
        QCOMPARE(clears, 1);
        QVERIFY(canvas.calls.empty());
    }

    // Each call deletes at most one matching row and returns its RN, or 0 when no first point is
    // near enough.
    void hitsTheNewestFirstPointWithinAHundredth() {
        TestHome home;
        QVERIFY(OpenChartDatabases(home));
        Chart c;
        AddEntity("LINE", c.day(4), 60, c.day(6), 70); // 1
        AddEntity("RETT", c.day(4), 60, c.day(6), 70); // 2
        AddEntity("LINE", c.day(4), 60, c.day(6), 70, Zero, 10, " ", 255, 1, 1);    // 3: another chart type
        AddEntity("LINE", c.day(4), 60, c.day(6), 70, Zero, 10, " ", 255, 1, 0, 2); // 4: another security
        // The range shown is 100, so a hundredth is 1: exactly 1 away is no hit.
        QCOMPARE(DeleteEntityAt(c.chart, Chart::x(4), Chart::y(61)), 0);
        QCOMPARE(DeleteEntityAt(c.chart, Chart::x(4), Chart::y(59)), 0);
        QCOMPARE(DeleteEntityAt(c.chart, Chart::x(5), Chart::y(60)), 0);
        // 0.75 away from the shared first point is a hit; of rows 1 and 2 at the same point the
        // higher RN, 2, goes first.
        QCOMPARE(DeleteEntityAt(c.chart, Chart::x(4), Chart::y(60.75f)), 2);
        // With row 2 gone the same point hits row 1; rows 3 and 4 are never hit, being of another
        // chart type and security.
        QCOMPARE(DeleteEntityAt(c.chart, Chart::x(4), Chart::y(60)), 1);
        QCOMPARE(DeleteEntityAt(c.chart, Chart::x(4), Chart::y(60)), 0);
        QCOMPARE(rows(QStringLiteral("SELECT RN FROM ElementiGrafici ORDER BY RN")),
                 (QList<QVariantList>{{3}, {4}}));
    }

    // A click in the margin counts as the last bar for restyling and moving, but not for deleting
    // or toggling.
    void theClickRulesOfTheRightMargin() {
        TestHome home;
        QVERIFY(OpenChartDatabases(home));
        Chart c;
        // P1 is on bar 12, so a margin click at price 60 finds it.
        AddEntity("LINE", c.day(12), 60, c.day(11), 70);
        const float margin = Chart::x(14);
        QCOMPARE(DeleteEntityAt(c.chart, margin, Chart::y(60)), 0);
        QCOMPARE(ToggleTrendlineAlarm(c.chart, margin, Chart::y(60)), 0);
        QCOMPARE(RestyleEntityAt(c.chart, margin, Chart::y(60), 0x00FF00, 2), 1);
        QCOMPARE(Row(1).mid(8), (QVariantList{0x00FF00, 2}));
        // A LINE moves its second point, not the one clicked.
        QCOMPARE(MoveEntityPoint(c.chart, margin, Chart::y(60), Chart::x(7), Chart::y(90)), 1);
        QCOMPARE(Row(1).mid(3, 2), (QVariantList{c.day(7), 90.0}));
        // Moved into the margin: the last bar with the value clicked; outside the price pane: 0;
        // left of the shown bars: the zero date.
        QCOMPARE(MoveEntityPoint(c.chart, margin, Chart::y(60), margin, Chart::y(105)), 1);
        QCOMPARE(Row(1).mid(3, 2), (QVariantList{c.day(12), 105.0}));
        // y 50 is in the volume pane, so the moved point is stored with value 0 and the bar 6
        // date.
        QCOMPARE(MoveEntityPoint(c.chart, margin, Chart::y(60), Chart::x(6), 50), 1);
        QCOMPARE(Row(1).mid(3, 2), (QVariantList{c.day(6), 0.0}));
        QCOMPARE(MoveEntityPoint(c.chart, margin, Chart::y(60), 90, Chart::y(20)), 1);
        QCOMPARE(Row(1).mid(3, 2), (QVariantList{Zero, 20.0}));
    }

    // For each kind, a click on the first point moves one of its points to bar 10 at price 90, or
    // none, and the call still returns non-zero.
    void movesThePointOfEachKind() {
        TestHome home;
        QVERIFY(OpenChartDatabases(home));
        Chart c;
        const QStringList codes = {"LINE", "LALL", "LPSB", "LORI", "LVER", "LATU", "RETT", "CIRC", "LALM", "LPSM",
                                   "LPAR", "TEXT", "LORT", "LVET", "LABQ", "line", "XXXX"};
        // The first eight codes move P2, the next three P3 and the next four P1; the lowercase and
        // unknown codes move nothing.
        const QList<int> moved = {2, 2, 2, 2, 2, 2, 2, 2, 3, 3, 3, 1, 1, 1, 1, 0, 0};
        for (int i = 0; i < codes.size(); ++i) {
            sql(QStringLiteral("DELETE FROM ElementiGrafici"));
            AddEntity(codes[i], c.day(4), 60, c.day(6), 70, c.day(8), 80);
            // The whole row, read before the move, is the expectation apart from the moved point.
            const QVariantList before = rows(QStringLiteral("SELECT * FROM ElementiGrafici")).value(0);
            QVERIFY(MoveEntityPoint(c.chart, Chart::x(4), Chart::y(60), Chart::x(10), Chart::y(90)) != 0);
            QVariantList expected = before;
            if (moved[i] != 0) {
                // RN, RNTitolo, Tipo, DataP1, DataP2, DataP3, ValoreP1, ValoreP2, ValoreP3, ...
                expected[2 + moved[i]] = c.day(10);
                expected[5 + moved[i]] = 90.0;
            }
            QCOMPARE(rows(QStringLiteral("SELECT * FROM ElementiGrafici")).value(0), expected);
        }
    }

    // ToggleTrendlineAlarm returns the RN it touched; it switches between a blank text and
    // TRENDLINE, and turns a broken text back into TRENDLINE.
    void togglesTheTrendlineAlarm() {
        TestHome home;
        QVERIFY(OpenChartDatabases(home));
        Chart c;
        AddEntity("LINE", c.day(4), 60, c.day(6), 70);
        AddEntity("LORT", c.day(5), 60);
        AddEntity("TEXT", c.day(6), 60, Zero, 10, Zero, 10, "Nota");
        // Testo is column 7 of Row.
        const auto testo = [](int rn) { return Row(rn).value(7).toString(); };
        const auto toggle = [&](int bar) { return ToggleTrendlineAlarm(c.chart, Chart::x(bar), Chart::y(60)); };
        QCOMPARE(toggle(4), 1);
        QCOMPARE(testo(1), QStringLiteral("TRENDLINE"));
        QCOMPARE(toggle(4), 1);
        QCOMPARE(testo(1), QStringLiteral(" "));
        // Gives row 1 a broken text; the next toggle turns it back into TRENDLINE.
        sql(QStringLiteral("UPDATE ElementiGrafici SET Testo = ? WHERE RN = 1"),
            {TrendlineText::Broken(false, QDate(2024, 1, 12))});
        QCOMPARE(toggle(4), 1);
        QCOMPARE(testo(1), QStringLiteral("TRENDLINE"));
        // The single-point LORT takes the alarm as well.
        QCOMPARE(toggle(5), 2);
        QCOMPARE(testo(2), QStringLiteral("TRENDLINE"));
        // The user's text stays.
        QCOMPARE(toggle(6), 3);
        QCOMPARE(testo(3), QStringLiteral("Nota"));
    }
};

// Runs the tests without a GUI application object.
QTEST_GUILESS_MAIN(TestEntities)
#include "tst_entities.moc"
