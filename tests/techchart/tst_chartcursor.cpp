// The chart's live feedback while the mouse moves: the caption's read-out, the exclusive-or shapes
// on the picture's scan lines, the cross-hair, the previews by tool mode and the guard.

#include "chartwindowfixture.h"
#include "techchart/draw/cursorreadout.h"
#include "techchart/draw/drawgraph.h"
#include "techchart/window/area.h"
#include "techchart/window/swatch.h"
#include "techchart/window/xorraster.h"

#include <QLineEdit>
#include <QLocale>
#include <QTest>

#include <functional>

namespace {

// Panes from the bottom: volume 5-105, price 120-520, indicator 550-650; ten bars shown of twelve
// loaded, five empty places on the right, one bar every hundred pixels from x 35.
struct Scene {
    TechChart::ChartGeometry g;
    TechChart::ChartFrame f;
    Scene() {
        g.PricePaneLeft = 35;
        g.PlotWidth = 1400;
        g.VolumePaneBottom = 5;
        g.VolumePaneHeight = 100;
        g.PricePaneBottom = 120;
        g.PricePaneHeight = 400;
        g.IndicatorMidY = 600;
        g.IndicatorPaneHeight = 100;
        // Bars are indexed from 1, so the date table holds one unused slot 0 ahead of the twelve
        // loaded days, and bar i falls on the i-th of January.
        f.BarDates.resize(13);
        for (int i = 1; i <= 12; ++i)
            f.BarDates[i] = QDate(2025, 1, i);
        f.BarCount = 12;
        f.VisibleBarCount = 10;
        f.RightMarginBars = 5;
        // The twelve loaded bars plus the five empty places of the right margin; the caption finds
        // the last loaded bar at SlotCount - RightMarginBars = 12.
        f.SlotCount = 17;
        // With one bar every hundred pixels, x 435 is (435 - 35) * 0.01 = 4 bars past the pane's
        // left edge, counted from bar n - VisibleBarCount = 2, so it reads bar 6.
        f.BarsPerPixel = 0.01f;
        f.PriceLow = 90;
        // A price is PriceLow + (y - PricePaneBottom) * PricePerPixel, so y 140 gives 90 + 20 *
        // 0.5 = 100 and y 145 gives 102.5.
        f.PricePerPixel = 0.5f; // price 100 at y 140, 102.5 at y 145
        // A volume is (y - VolumePaneBottom) * VolumePerPixel, so y 17 gives 12 * 1000 = 12000.
        f.VolumePerPixel = 1000;
        f.IndicatorLow = 0;
        f.IndicatorPerPixel = 1;
    }
    TechChart::EntityChart chart() const { return {f, g, 1, 0}; }
};

// Builds the caption for security "Alfa" of group "Prova"; the Italian locale by default gives a
// comma for decimals, a dot for grouping and dd/MM/yy dates.
QString Caption(const Scene& s, float x, float y, float pressY = 0, bool crossHair = false,
                const QLocale& locale = QLocale(QLocale::Italian, QLocale::Italy)) {
    return TechChart::CursorCaption(s.chart(), QStringLiteral("Alfa"), QStringLiteral("Prova"), x, y, pressY,
                                    crossHair, locale);
}

// Pixels that differ between two images of one size.
int Differing(const QImage& a, const QImage& b) {
    // Both images must have one size; the loops walk only a's rows and columns.
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// A picture with alpha and a different colour in every pixel, so a flip that touches the alpha or a
// pixel flipped twice shows.
QImage PatternedPicture(int width, int height) {
    // Red and green follow x and y, which stay distinct only while they are under 256, as both
    // pictures here are; the alpha of 0x80 shows any flip that reaches the alpha bits.
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba(x, y, (x * y) & 0xff, 0x80));
    return image;
}

} // namespace

class TestChartCursor : public QObject {
    Q_OBJECT

private slots:
    // Each row gives the pointer x, y, the press height (0 for no press), whether the cross-hair
    // is up, the price pane's low and the whole caption expected.
    void captionReadsTheBarAndThePane_data() {
        QTest::addColumn<float>("x");
        QTest::addColumn<float>("y");
        QTest::addColumn<float>("pressY");
        QTest::addColumn<bool>("crossHair");
        QTest::addColumn<double>("priceLow");
        QTest::addColumn<QString>("expected");
        // The title part alone, which is every caption's start and is all that remains outside the
        // panes.
        const QString t = QStringLiteral("Titolo:  Alfa  [Prova]");
        const QString c = t + QStringLiteral("     Cursore:  ");
        // x 435 is bar 2 + 4 = 6, the fourth shown; x 1335 is bar 15, in the right margin.
        const QString day = c + QStringLiteral("06/01/25   ");
        // Price pane at bar 6: the date of 6 January and the price 100 to three decimals.
        QTest::newRow("price pane") << 435.f << 140.f << 0.f << false << 90.0 << day + "Valore:  100,000";
        // Bar 15 lies past the twelve loaded bars, and x 20 lies left of the plot; both keep the
        // value but drop the date.
        QTest::newRow("right margin, no date")
            << 1335.f << 140.f << 0.f << false << 90.0 << c + "Valore:  100,000";
        QTest::newRow("left of the bars, no date")
            << 20.f << 140.f << 0.f << false << 90.0 << c + "Valore:  100,000";
        // y 110 falls between the volume pane's top (105) and the price pane's bottom (120).
        QTest::newRow("gap between panes: title alone") << 435.f << 110.f << 0.f << false << 90.0 << t;
        QTest::newRow("above the indicator pane") << 435.f << 700.f << 0.f << false << 90.0 << t;
        // At the volume pane's bottom edge the volume is 0, and the read-out leaves the number
        // empty instead of writing 0.
        QTest::newRow("volume pane's bottom edge")
            << 435.f << 5.f << 0.f << false << 90.0 << day + "Volume:  ";
        QTest::newRow("volume grouped") << 435.f << 17.f << 0.f << false << 90.0 << day + "Volume:  12.000";
        // The indicator value 50 at y 600 is 50 pixels above the pane's bottom at 550, times one
        // per pixel, plus the low of 0.
        QTest::newRow("indicator pane")
            << 435.f << 600.f << 0.f << false << 90.0 << day + "Indicatore:  50,000";
        // The change is measured from the press price to the current one: (102.5 - 100) / 100 =
        // 2.50 %, and (99 - 100) / 100 = -1.00 % when dragged back below.
        QTest::newRow("drag from 100 to 102.5")
            << 435.f << 145.f << 140.f << true << 90.0 << day + "Valore:  102,500   Diff.:  2,50 %";
        QTest::newRow("drag back below the press")
            << 435.f << 138.f << 140.f << true << 90.0 << day + "Valore:  99,000   Diff.:  -1,00 %";
        // A drag ending at the press height, or a move with no cross-hair, shows no change.
        QTest::newRow("at the press height: no Diff")
            << 435.f << 145.f << 145.f << true << 90.0 << day + "Valore:  102,500";
        QTest::newRow("no cross-hair: no Diff")
            << 435.f << 145.f << 140.f << false << 90.0 << day + "Valore:  102,500";
        // Over the volume pane the caption gives the volume and no change, even during a drag.
        QTest::newRow("drag over the volume pane")
            << 435.f << 17.f << 140.f << true << 90.0 << day + "Volume:  12.000";
        // A press in the volume pane measures on the price scale continued down there.
        QTest::newRow("press below the price pane")
            << 435.f << 140.f << 100.f << true << 90.0 << day + "Valore:  100,000   Diff.:  25,00 %";
        // With the low at -10 the press at y 140 reads 0; this row expects the caption to stop
        // after the date, with no price and no change.
        QTest::newRow("base price 0 leaves the price out") << 435.f << 145.f << 140.f << true << -10.0 << day;
    }
    void captionReadsTheBarAndThePane() {
        QFETCH(float, x);
        QFETCH(float, y);
        QFETCH(float, pressY);
        QFETCH(bool, crossHair);
        QFETCH(double, priceLow);
        QFETCH(QString, expected);
        Scene s;
        // Only the price low varies by row; every other field keeps the Scene's value.
        s.f.PriceLow = priceLow;
        QCOMPARE(Caption(s, x, y, pressY, crossHair), expected);
    }

    void captionFollowsTheLocaleAndNeedsNoBars() {
        Scene s;
        // Another locale's separators: date, decimals and grouping.
        s.f.VolumePerPixel = 1000000;
        const QLocale german(QLocale::German, QLocale::Germany);
        QCOMPARE(Caption(s, 435, 17, 0, false, german),
                 QStringLiteral("Titolo:  Alfa  [Prova]     Cursore:  06.01.25   Volume:  12.000.000"));
        QCOMPARE(Caption(s, 435, 145, 140, true, QLocale(QLocale::English, QLocale::UnitedStates)),
                 QStringLiteral(
                     "Titolo:  Alfa  [Prova]     Cursore:  06/01/25   Valore:  102.500   Diff.:  2.50 %"));
        // The Italian caption groups the volume, but here 1010 shows no grouping separator in the
        // price.
        s.f.PriceLow = 1000;
        QCOMPARE(Caption(s, 435, 140),
                 QStringLiteral("Titolo:  Alfa  [Prova]     Cursore:  06/01/25   Valore:  1010,000"));

        // Before any draw: one slot, no bars, no scales; nothing is indexed that is not there.
        TechChart::ChartFrame empty;
        // Only the geometry is taken from the Scene; the frame comes from a default ChartFrame
        // that has never been drawn.
        const Scene geometryOnly;
        // A frame that was never drawn counts as readable, and at every x, inside or outside the
        // plot, the caption reads a value of 0 with no date.
        QVERIFY(TechChart::CursorReadable(empty));
        for (const float x : {-50.f, 0.f, 35.f, 500.f, 5000.f})
            QCOMPARE(TechChart::CursorCaption({empty, geometryOnly.g, 0, 0}, QString(), QString(), x, 140, 0,
                                              false, QLocale::c()),
                     QStringLiteral("Titolo:    []     Cursore:  Valore:  0.000"));
        // An empty draw after a chart keeps the margin of the last one.
        empty.RightMarginBars = 5;
        // A margin left by an earlier chart, with no bars, makes the frame unreadable; the
        // window's guard relies on this to ignore moves.
        QVERIFY(!TechChart::CursorReadable(empty));
    }

    void xorShapesFlipEachPixelOnceAndComeBack_data() {
        // Each shape takes two corners, or for a circle a centre plus a radius equal to the
        // distance to the right corner, and a pen width.
        QTest::addColumn<int>("kind"); // 0 line, 1 box, 2 filled box, 3 circle
        QTest::addColumn<QRect>("corners");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("pixels"); // how many a single drawing flips; -1 not counted
        // A one-pixel line flips one pixel per step along its longer axis: 150 - 10 + 1 = 141
        // columns, 90 - 5 + 1 = 86 rows, 161 for the x-major slant and 93 for the upward y-major
        // one.
        QTest::newRow("level") << 0 << QRect(QPoint(10, 20), QPoint(150, 20)) << 1 << 141;
        QTest::newRow("upright") << 0 << QRect(QPoint(40, 5), QPoint(40, 90)) << 1 << 86;
        QTest::newRow("slanted, x-major") << 0 << QRect(QPoint(10, 10), QPoint(170, 70)) << 1 << 161;
        QTest::newRow("slanted, y-major, upward") << 0 << QRect(QPoint(120, 95), QPoint(100, 3)) << 1 << 93;
        // Width 2 doubles the x-major slant's 161 pixels to 322.
        QTest::newRow("slanted, thick") << 0 << QRect(QPoint(10, 80), QPoint(170, 30)) << 2 << 322;
        QTest::newRow("one point") << 0 << QRect(QPoint(50, 50), QPoint(50, 50)) << 1 << 1;
        // The far end lies far outside the 180 x 100 picture, so only the pixels inside it are
        // flipped and none is counted here.
        QTest::newRow("clipped far outside") << 0 << QRect(QPoint(30, 40), QPoint(20000, -19000)) << 1 << -1;
        // A 41 x 31 outline flips its two 41-pixel rows and the 29 pixels left on each side: 140.
        QTest::newRow("outline") << 1 << QRect(QPoint(20, 20), QPoint(60, 50)) << 1 << 2 * 41 + 2 * 29;
        // Width 2 grows the outline one pixel each way, to 42 x 32, less the 38 x 28 inside it.
        QTest::newRow("thick outline")
            << 1 << QRect(QPoint(20, 20), QPoint(60, 50)) << 2 << 42 * 32 - 38 * 28;
        // The filled 10 x 5 box flips its 50 pixels.
        QTest::newRow("filled") << 2 << QRect(QPoint(20, 20), QPoint(29, 24)) << 1 << 50;
        QTest::newRow("circle") << 3 << QRect(QPoint(100, 50), QPoint(130, 50)) << 1 << -1;
        QTest::newRow("thick circle past the edge") << 3 << QRect(QPoint(10, 50), QPoint(70, 50)) << 2 << -1;
    }
    void xorShapesFlipEachPixelOnceAndComeBack() {
        QFETCH(int, kind);
        QFETCH(QRect, corners);
        QFETCH(int, width);
        QFETCH(int, pixels);
        // The picture is smaller than some shapes, so clipping is tested along with drawing.
        QImage image = PatternedPicture(180, 100);
        const QImage before = image.copy();
        // Only the colour bits of the pen are used for the flip; the test masks the alpha off
        // before comparing.
        const QRgb pen = qRgb(0x12, 0xff, 0x40);
        // Draws the row's shape once; calling it a second time must undo the first, since an
        // exclusive-or applied twice leaves the pixel as it was.
        const auto draw = [&](std::vector<QRect>& dirty) {
            const QPoint a = corners.topLeft(), b = corners.bottomRight();
            if (kind == 0)
                XorRaster::Line(image, a.x(), a.y(), b.x(), b.y(), pen, width, dirty);
            else if (kind == 3)
                XorRaster::Circle(image, a.x(), a.y(), b.x() - a.x(), pen, width, dirty);
            else
                XorRaster::Box(image, a.x(), a.y(), b.x(), b.y(), pen, width, kind == 2, dirty);
        };
        std::vector<QRect> dirty;
        draw(dirty);
        QRegion strips;
        for (const QRect& r : dirty)
            strips += r;
        int flipped = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb now = image.pixel(x, y), was = before.pixel(x, y);
                if (now == was)
                    continue;
                ++flipped;
                // A pixel flipped twice would come back unchanged and vanish from the count, and a
                // flip of the alpha would fail this equality.
                QCOMPARE(now, was ^ (pen & 0x00ffffffu)); // colour bits only, exactly once
                QVERIFY2(strips.contains(QPoint(x, y)), "a changed pixel outside the repainted strips");
            }
        QVERIFY(flipped > 0);
        if (pixels >= 0)
            QCOMPARE(flipped, pixels);
        // The strips follow the shape instead of covering its bounding box: none is more than a few
        // dozen pixels both wide and high.
        int stripArea = 0;
        for (const QRect& r : strips)
            stripArea += r.width() * r.height();
        // A filled box's strips cover every flipped pixel, so only the thin shapes are held to at
        // most 40 strip pixels per flipped pixel.
        if (kind != 2)
            QVERIFY2(stripArea <= 40 * flipped,
                     qPrintable(QStringLiteral("%1 for %2").arg(stripArea).arg(flipped)));
        std::vector<QRect> again;
        draw(again);
        // The dirty strips of the second draw are not checked; only the restored picture is.
        QCOMPARE(image, before);
    }

    // A ring is the pixels whose centre lies within width / 2 of the circle, wherever the picture
    // cuts it; two rings around one centre, flipped in one pass, change what the two would one after
    // the other, and the strips cover every change.
    void ringsFlipThePixelsNearTheCircle_data() {
        // The two radii may differ, match, or one may be 0; the width sets how thick each ring is.
        QTest::addColumn<QPoint>("centre");
        QTest::addColumn<double>("radius1");
        QTest::addColumn<double>("radius2");
        QTest::addColumn<int>("width");
        QTest::newRow("apart") << QPoint(60, 45) << 20.0 << 26.0 << 1;
        QTest::newRow("twelve columns apart") << QPoint(60, 45) << 20.0 << 31.0 << 1;
        QTest::newRow("far apart") << QPoint(60, 45) << 8.0 << 35.0 << 1;
        // These centres push rings past one or more edges, or put the centre outside the picture,
        // so clipping on each side is checked against the same rule.
        QTest::newRow("one side past the right edge") << QPoint(100, 45) << 30.0 << 34.5 << 1;
        QTest::newRow("one side past the left edge") << QPoint(15, 40) << 28.0 << 25.0 << 2;
        QTest::newRow("a pixel apart, sharing pixels") << QPoint(60, 45) << 17.5 << 18.4 << 1;
        QTest::newRow("the same ring") << QPoint(60, 45) << 30.0 << 30.0 << 1;
        QTest::newRow("thick, overlapping") << QPoint(61, 44) << 20.0 << 21.0 << 3;
        QTest::newRow("even width") << QPoint(60, 45) << 12.25 << 14.0 << 2;
        QTest::newRow("from nothing") << QPoint(60, 45) << 0.0 << 1.4 << 1;
        // A width of 12 with radii 5 and 3 makes the inner edge negative; inRing clamps it to 0,
        // so each ring is a full disc and the pass flips only the band between them.
        QTest::newRow("discs, one inside the other") << QPoint(60, 45) << 5.0 << 3.0 << 12;
        QTest::newRow("cut by every edge") << QPoint(60, 45) << 70.0 << 64.5 << 2;
        QTest::newRow("centre above and left of the picture") << QPoint(-30, -20) << 80.0 << 85.0 << 1;
        QTest::newRow("centre right of the picture") << QPoint(300, 45) << 250.0 << 190.0 << 1;
        QTest::newRow("centre far below, nearly level") << QPoint(60, 2000) << 1960.0 << 1925.0 << 1;
        // The centre and both rings lie wholly outside the 120 x 90 picture, so nothing may
        // change.
        QTest::newRow("out of reach") << QPoint(400, 300) << 20.0 << 30.0 << 2;
    }
    void ringsFlipThePixelsNearTheCircle() {
        QFETCH(QPoint, centre);
        QFETCH(double, radius1);
        QFETCH(double, radius2);
        QFETCH(int, width);
        QImage image = PatternedPicture(120, 90);
        const QImage before = image.copy();
        const QRgb pen = qRgb(0x12, 0xff, 0x40);
        // A pixel is in the ring when its squared distance from the centre is below the outer
        // radius squared and not below the inner one; the squares are compared with dy² moved to
        // the other side, so the test matches the drawing's arithmetic.
        const auto inRing = [&](int x, int y, double radius) {
            const double half = width / 2.0, outer = radius + half, inner = std::max(0.0, radius - half);
            const double dx2 = double(x - centre.x()) * (x - centre.x()), dy2 = double(y - centre.y()) * (y - centre.y());
            // With radius 20 and width 1 the band is 19.5 to 20.5, so the pixel 20 columns right
            // of the centre is in and one 21 columns right is out.
            return dx2 < outer * outer - dy2 && !(dx2 < inner * inner - dy2);
        };
        // Each flipped pixel exactly the expected ones, colour bits only, all inside the strips.
        const auto check = [&](const std::vector<QRect>& dirty, const std::function<bool(int, int)>& expected) {
            QRegion strips;
            for (const QRect& r : dirty)
                strips += r;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    const QRgb now = image.pixel(x, y), was = before.pixel(x, y);
                    const QString where = QStringLiteral("(%1,%2)").arg(x).arg(y);
                    // The expected pixel is the original flipped by the pen's colour bits exactly
                    // when the rule says so; every other pixel must equal the original.
                    QVERIFY2(now == (expected(x, y) ? was ^ 0x0012ff40u : was), qPrintable(where));
                    QVERIFY2(now == was || strips.contains(QPoint(x, y)), qPrintable(where + QStringLiteral(" not repainted")));
                }
        };
        std::vector<QRect> dirty;
        XorRaster::Circle(image, centre.x(), centre.y(), radius1, pen, width, dirty);
        check(dirty, [&](int x, int y) { return inRing(x, y, radius1); });
        // Drawing the same ring again must bring back the picture, which also proves no pixel was
        // flipped twice in one pass.
        XorRaster::Circle(image, centre.x(), centre.y(), radius1, pen, width, dirty);
        QCOMPARE(image, before);
        dirty.clear();
        // Two rings in one pass change what drawing them one after the other would: pixels in both
        // rings are flipped twice and so stay as they were.
        XorRaster::Circles(image, centre.x(), centre.y(), radius1, radius2, pen, width, dirty);
        check(dirty, [&](int x, int y) { return inRing(x, y, radius1) != inRing(x, y, radius2); });
        // The radii swapped undo the pass, so the order of the radii does not matter.
        XorRaster::Circles(image, centre.x(), centre.y(), radius2, radius1, pen, width, dirty);
        QCOMPARE(image, before);
    }

    void theAreaUsesTheScanLineExclusiveOrAndRepaintsStrips() {
        ChartArea area;
        area.resize(1000, 600);
        // The widget and its image are both 1000 x 600, so widget and image pixels line up one to
        // one.
        area.resizeImage(1000, 600);
        area.line(0, 300, 999, 300, {0, 0, 0});
        area.present();
        // A normal draw followed by present repaints the whole widget.
        QCOMPARE(area.lastRepaint(), QRegion(area.rect()));
        const QImage base = area.image();
        area.setXorMode(true);
        // With exclusive-or on, the white diagonal flips pixels instead of painting them; it spans
        // 981 columns, so 981 pixels change.
        area.line(10, 10, 990, 590, {255, 255, 255});
        area.setXorMode(false);
        area.present();
        // The repaint stretches over most of the height but stays under a tenth of the area, made
        // of strips along the line instead of its bounding box.
        QVERIFY(area.lastRepaint().boundingRect().height() > 500);
        int repainted = 0;
        for (const QRect& r : area.lastRepaint())
            repainted += r.width() * r.height();
        QVERIFY2(repainted < 1000 * 600 / 10, qPrintable(QString::number(repainted)));
        QCOMPARE(Differing(area.image(), base), 981);
        area.setXorMode(true);
        area.line(10, 10, 990, 590, {255, 255, 255});
        area.setXorMode(false);
        // The same line drawn again in exclusive-or mode restores the original image.
        QCOMPARE(area.image(), base);
    }

    void theCrossHairFollowsALeftDragAndLeavesThePictureAsItWas() {
        TestHome home;
        f_grafse* w = ChartOnAlfa(home);
        QVERIFY(w);
        // The caption uses the default locale, which is set to Italian here and back to the C
        // locale at the end.
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        const TechChart::ChartGeometry& g = w->geometry;
        const QImage chart = w->area->image();
        const int draws = w->drawCount();
        // The middle of the plot, a third of the way up the price pane, and 40 pixels above that.
        const float x = static_cast<float>(g.PricePaneLeft + g.PlotWidth / 2);
        const float y1 = g.PricePaneBottom + g.PricePaneHeight / 3, y2 = y1 + 40;

        // A move with no button: the caption only.
        QTest::mouseMove(w->area, QPoint(qRound(x), w->area->height() - qRound(y1)));
        QVERIFY(w->windowTitle().startsWith(QStringLiteral("Titolo:  Alfa  [Prova]     Cursore:  ")));
        QVERIFY(w->windowTitle().contains(QStringLiteral("Valore:  ")));
        QCOMPARE(w->area->image(), chart);
        QCOMPARE(w->CrossHairShown, 0);

        // Button 1 held: the press starts the cross-hair and sets the press height that the change
        // is measured from.
        w->area_MouseDown(1, 0, x, y1);
        w->area_MouseMove(1, 0, x, y1);
        // -1 marks the cross-hair as shown; 0 means none.
        QCOMPARE(w->CrossHairShown, -1);
        // At the press height itself the caption shows no change.
        QVERIFY(!w->windowTitle().contains(QStringLiteral("Diff.")));
        w->area_MouseMove(1, 0, x + 7, y2);
        QCOMPARE(w->LastCursorX, x + 7);
        // The stored x keeps its fraction while the stored y is rounded to a whole pixel.
        QCOMPARE(w->LastCursorY, qRound(y2));
        QVERIFY(w->windowTitle().contains(QStringLiteral("   Diff.:  ")));
        QVERIFY(w->windowTitle().endsWith(QStringLiteral(" %")));
        const QImage& shown = w->area->image();
        // The white pen inverts: the lines of the new position only, the old ones gone.
        const int row = shown.height() - qRound(y2);
        const int column = qRound(x) + 7;
        // The horizontal line at the new height and the vertical one at the new column, low in the
        // volume pane, have their colour bits inverted by the white pen.
        QCOMPARE(shown.pixel(g.PricePaneLeft + 3, row), chart.pixel(g.PricePaneLeft + 3, row) ^ 0x00ffffffu);
        QCOMPARE(shown.pixel(column, shown.height() - g.VolumePaneBottom - 2),
                 chart.pixel(column, shown.height() - g.VolumePaneBottom - 2) ^ 0x00ffffffu);
        // The line at the first height was flipped back when the cross-hair moved, so that row
        // equals the chart again.
        QCOMPARE(shown.pixel(g.PricePaneLeft + 3, shown.height() - qRound(y1)),
                 chart.pixel(g.PricePaneLeft + 3, shown.height() - qRound(y1)));
        // The flip leaves the alpha at 0xff.
        QCOMPARE(qAlpha(shown.pixel(column, row - 20)), 0xff);
        // Only the strips of the two positions were repainted.
        int repainted = 0;
        for (const QRect& r : w->area->lastRepaint())
            repainted += r.width() * r.height();
        QVERIFY(repainted > 0);
        // The repaint covers only strips along the old and new lines, under a twentieth of the
        // picture.
        QVERIFY(repainted < shown.width() * shown.height() / 20);

        // A right button also held leaves it where it is; the release takes it away.
        w->area_MouseMove(3, 0, x + 20, y1);
        QCOMPARE(w->LastCursorX, x + 7);
        // Releasing the button removes the cross-hair by flipping it back, with no full redraw, so
        // the draw count stays the same.
        w->area_MouseUp(1, 0, x + 20, y1);
        QCOMPARE(w->CrossHairShown, 0);
        QCOMPARE(w->area->image(), chart);
        QCOMPARE(w->drawCount(), draws);
        QLocale::setDefault(QLocale::c());
    }

    // Each row gives a tool mode, how many of its points were clicked first, the button held
    // during the moves, and whether a preview or the cross-hair should appear.
    void previewsFollowTheArmedTool_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("clicks"); // points already clicked
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("preview");
        QTest::addColumn<bool>("crossHair");
        QTest::newRow("line, no click, button up") << 1 << 0 << 0 << false << false;
        // With the line tool armed but no point clicked, a left drag still brings up the
        // cross-hair.
        QTest::newRow("line, no click, left drag") << 1 << 0 << 1 << false << true;
        QTest::newRow("line after click 1") << 1 << 1 << 0 << true << false;
        for (const int mode : {7, 12, 14}) {
            QTest::addRow("%d after click 1", mode) << mode << 1 << 0 << true << false;
            // Modes 7, 12 and 14 preview after the first click but not after the second.
            QTest::addRow("%d after click 2", mode) << mode << 2 << 0 << false << false;
        }
        for (const int mode : {4, 5, 10, 11, 16})
            QTest::addRow("%d after click 1", mode) << mode << 1 << 0 << true << false;
        for (const int mode : {8, 9}) {
            // Modes 8 and 9 preview from the first move, and a left drag over them brings up no
            // cross-hair.
            QTest::addRow("%d, button up", mode) << mode << 0 << 0 << true << false;
            QTest::addRow("%d, left drag: no cross-hair", mode) << mode << 0 << 1 << true << false;
        }
        // These modes never preview, and a left drag over 15, 17, 18 or 19 brings up no cross-hair
        // either.
        for (const int mode : {6, 13, 20, 15, 17, 18, 19})
            QTest::addRow("%d: nothing", mode) << mode << 0 << 0 << false << false;
        for (const int mode : {15, 17, 18, 19})
            QTest::addRow("%d, left drag: no cross-hair", mode) << mode << 0 << 1 << false << false;
        QTest::newRow("17 after click 1") << 17 << 1 << 0 << false << false;
    }
    void previewsFollowTheArmedTool() {
        QFETCH(int, mode);
        QFETCH(int, clicks);
        QFETCH(int, button);
        QFETCH(bool, preview);
        QFETCH(bool, crossHair);
        TestHome home;
        f_grafse* w = ChartOnAlfa(home);
        QVERIFY(w);
        const TechChart::ChartGeometry& g = w->geometry;
        const float left = static_cast<float>(g.PricePaneLeft + 100), bottom = g.PricePaneBottom + 50;
        // Clears the previews and cross-hair left over from the chart's set-up, so each row starts
        // from a clean picture.
        w->ClearVarGraph();
        w->DrawingToolMode = static_cast<qint16>(mode);
        if (clicks >= 1) {
            w->PointX1 = left;
            w->PointY1 = bottom;
        }
        if (clicks >= 2) {
            w->PointX2 = left + 200;
            w->PointY2 = bottom + 100;
        }
        const QImage chart = w->area->image();
        // The stored y changes only for a mode in the preview table or while the cross-hair
        // follows; otherwise it must keep this value.
        const qint32 remembered = w->LastCursorY;
        // Twice, so the second move also takes the first one's shape away.
        for (const float dx : {300.f, 340.f})
            w->area_MouseMove(button, 0, left + dx, bottom + 150);
        // Any changed pixel comes from a preview or a cross-hair, as the chart itself is not
        // redrawn.
        const int changed = Differing(w->area->image(), chart);
        QCOMPARE(w->CrossHairShown != 0, crossHair);
        QCOMPARE(changed > 0, preview || crossHair);
        const bool inTable = TechChart::ModeHasPreview(static_cast<qint16>(mode));
        // ModeHasPreview is the mode table the window uses, so the test follows that table and
        // does not copy it.
        QCOMPARE(w->LastCursorY == remembered, !inTable && !crossHair);
        if (mode == 1) {
            // Exactly the segment from the first point to the pointer.
            const float previous = w->LastCursorX;
            w->Redraw(); // which ends with no tool armed
            w->DrawingToolMode = 1;
            w->PointX1 = left;
            w->PointY1 = bottom;
            // Sets the last cursor on the first point, so the first move has no earlier segment of
            // any length to undo.
            w->LastCursorX = left;
            w->LastCursorY = qRound(bottom);
            w->area_MouseMove(0, 0, previous - 40, bottom + 150);
            w->area_MouseMove(0, 0, previous, bottom + 150);
            // The first point belongs to both, so it is flipped back.
            if (clicks == 1)
                QCOMPARE(Differing(w->area->image(), chart), 340);
        }
    }

    void aPreviewGrowsOnlyFromAPointWithBothCoordinates() {
        const Scene s;
        // A first point on the picture's left column or bottom row: no preview, and no cross-hair
        // either, as a point is still pending.
        for (const TechChart::PendingPoints p : {TechChart::PendingPoints{0, 200}, TechChart::PendingPoints{300, 0}}) {
            // A first point with x 0 or y 0 is taken as not yet clicked, so none of these modes
            // returns a shape for it.
            for (const qint16 mode : {1, 4, 5, 7, 10, 11})
                QVERIFY(!TechChart::PreviewAt(mode, p, s.g, 500, 300));
            // The pending point also keeps a left drag from bringing up the cross-hair.
            QVERIFY(!TechChart::CrossHairFollows(1, p, 1));
            // Mode 8 needs no first point, so it previews whatever the point holds.
            QVERIFY(TechChart::PreviewAt(8, p, s.g, 500, 300));
        }
        // A preview from the clicked point (300, 200) to the pointer (500, 300): it begins at x
        // 300 and ends at y 300.
        const auto shape = TechChart::PreviewAt(1, {300, 200}, s.g, 500, 300);
        QVERIFY(shape);
        QCOMPARE(shape->x1, 300.f);
        QCOMPARE(shape->y2, 300.f);
    }

    void thePreviewPenShowsTheActiveColourOnEitherScheme() {
        // On scheme 1 the pen is the complement of the active colour; on scheme 0 it is the active
        // colour itself.
        QCOMPARE(TechChart::PreviewPen({255, 0, 0}, 1), (TechChart::Rgb{0, 255, 255}));
        QCOMPARE(TechChart::PreviewPen({255, 0, 0}, 0), (TechChart::Rgb{255, 0, 0}));
        TestHome home;
        f_grafse* w = ChartOnAlfa(home);
        QVERIFY(w);
        // The active colour is (255, 0, 0), as the red expected below relies on it.
        QCOMPARE(w->pict2->background, (TechChart::Rgb{255, 0, 0}));
        const TechChart::ChartGeometry& g = w->geometry;
        // Two pixels under the top of the price pane, where mode 8's preview reaches the plot's
        // right side.
        const float y = g.PricePaneBottom + g.PricePaneHeight - 2; // along the top of the price pane
        for (const qint16 kind : {1, 0}) {
            // Kinds 1 and 0 switch schemes; the redraw paints the new background before the move.
            w->ChartPalette = TechChart::PaletteOfKind(kind);
            w->area->setBackground(w->ChartPalette.Background);
            w->Redraw();
            // ClearVarGraph comes after Redraw, so no preview or cross-hair left by Redraw stays
            // on the picture before the move.
            w->ClearVarGraph();
            w->DrawingToolMode = 8;
            w->area_MouseMove(0, 0, 500, y);
            const QImage& image = w->area->image();
            // On both schemes the flipped pixel reads as the active red.
            QCOMPARE(image.pixel(g.PricePaneLeft + g.PlotWidth - 3, image.height() - qRound(y)),
                     qRgb(255, 0, 0));
        }
    }

    void aMoveWithoutBarsDoesNothing() {
        TestHome home;
        f_grafse* w = ChartOnAlfa(home);
        QVERIFY(w);
        // An empty draw after a chart: the guard stops every move.
        w->t_data1->setText(QStringLiteral("01/01/2010"));
        w->t_data2->setText(QStringLiteral("31/12/2010"));
        w->Redraw();
        const QString caption = w->windowTitle();
        const QImage empty = w->area->image();
        w->DrawingToolMode = 8;
        for (const int button : {0, 1})
            w->area_MouseMove(button, 0, 300, w->geometry.PricePaneBottom + 20);
        QCOMPARE(w->windowTitle(), caption);
        QCOMPARE(w->area->image(), empty);
        QCOMPARE(w->CrossHairShown, 0);
        // The last cursor x stays at 20000, as no move recorded a position.
        QCOMPARE(w->LastCursorX, 20000.0f);

        // Before any draw: no bars at all, every place read safely.
        MManager::CurrentSecurityRN = 0;
        f_grafse fresh;
        fresh.resize(900, 700);
        // Resizing lays out the geometry, so the moves below run over a real layout that has no
        // frame.
        fresh.Form_Resize();
        // Each mode tried at positions inside, at zero and far outside the area must run without
        // indexing past the frame's tables.
        for (const int mode : {0, 1, 8, 9, 11})
            for (const float x : {-10.f, 0.f, 200.f, 5000.f})
                for (const float y : {-10.f, 10.f, 200.f, 5000.f}) {
                    fresh.DrawingToolMode = static_cast<qint16>(mode);
                    fresh.area_MouseMove(1, 0, x, y);
                }
        // The caption was still built from the empty frame.
        QVERIFY(fresh.windowTitle().startsWith(QStringLiteral("Titolo:  ")));
    }
};

// Creates the application and runs every slot of TestChartCursor.
QTEST_MAIN(TestChartCursor)
#include "tst_chartcursor.moc"
