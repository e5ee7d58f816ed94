// The advanced chart on a screen of two device pixels to a unit (run with QT_SCALE_FACTOR=2): the
// picture at the screen's pixels, pens as wide as the window's units, slanted lines stepping by
// device pixels, the exclusive-or feedback on the same pixels and the bitmap at the screen's size.

#include "chartwindowfixture.h"
#include "techchart/window/area.h"

#include <QFile>
#include <QImageReader>
#include <QTest>
#include <QToolButton>

namespace {

constexpr TechChart::Rgb Ink{1, 2, 250};

bool Inked(const QImage& image, int x, int y) {
    return (image.pixel(x, y) & 0xffffffu) == (qRgb(Ink.red, Ink.green, Ink.blue) & 0xffffffu);
}

// The device rows of column x that hold the ink, top to bottom.
QList<int> InkedRows(const QImage& image, int x) {
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y)
        if (Inked(image, x, y))
            rows.append(y);
    return rows;
}

} // namespace

class TestChartHiDpi : public QObject {
    Q_OBJECT

private slots:
    void thePictureIsDrawnAtTheScreensPixels() {
        TestHome home;
        f_grafse* w = ChartOnAlfa(home);
        QVERIFY(w);
        ChartArea& area = *w->area;
        QCOMPARE(area.devicePixelRatioF(), 2.0);
        QCOMPARE(area.image().size(), area.size() * 2);
        QCOMPARE(area.scale(), 2.0);

        // A level line set to one pixel is two device pixels high, where the unit's pixel lies.
        area.setPenWidth(1);
        area.line(40.2f, 100.3f, 90.6f, 100.3f, Ink);
        const int topRow = 2 * (area.height() - 101);
        QCOMPARE(InkedRows(area.image(), 2 * 60), (QList<int>{topRow, topRow + 1}));
        // Set to two, four.
        area.setPenWidth(2);
        area.line(40.2f, 200.3f, 90.6f, 200.3f, Ink);
        area.setPenWidth(1);
        QCOMPARE(InkedRows(area.image(), 2 * 60).size(), 6);

        // A slanted line: two device pixels across, stepping by one device pixel.
        area.line(100, 300, 300, 340, Ink);
        const QImage& picture = area.image();
        QSet<int> tops;
        int lastTop = -1;
        for (int x = 2 * 120; x < 2 * 280; ++x) {
            QList<int> rows;
            for (int y = 2 * (area.height() - 345); y < 2 * (area.height() - 295); ++y)
                if (Inked(picture, x, y))
                    rows.append(y);
            QCOMPARE(rows.size(), 2);
            QCOMPARE(rows.last(), rows.first() + 1);
            QVERIFY(lastTop < 0 || lastTop - rows.first() == 0 || lastTop - rows.first() == 1);
            lastTop = rows.first();
            tops.insert(rows.first());
        }
        // 32 units of rise over the span: twice as many rows as a doubled unit picture has.
        QVERIFY(tops.size() >= 60);

        // Text is printed at the device pixels: its strokes are not doubled units.
        area.setForeColour(Ink);
        const int left = 20, top = area.height() - 30;
        area.text(left, top, QStringLiteral("Wg 12,345"));
        const QImage& withText = area.image();
        int inked = 0, unpaired = 0;
        for (int y = 2 * (area.height() - top); y < 2 * (area.height() - top + 20); ++y)
            for (int x = 2 * left; x < 2 * (left + 80); ++x) {
                inked += Inked(withText, x, y);
                unpaired += Inked(withText, x, y) != Inked(withText, x ^ 1, y);
            }
        QVERIFY(inked > 50);
        QVERIFY(unpaired > 0);
    }

    void theExclusiveOrFeedbackWorksOnTheDevicePixels() {
        TestHome home;
        f_grafse* w = ChartOnAlfa(home);
        QVERIFY(w);
        ChartArea& area = *w->area;
        const TechChart::ChartGeometry& g = w->geometry;
        const QImage chart = area.image();
        const float x = static_cast<float>(g.PricePaneLeft + g.PlotWidth / 2);
        const float y = g.PricePaneBottom + g.PricePaneHeight / 3;

        w->area_MouseDown(1, 0, x, y);
        w->area_MouseMove(1, 0, x, y);
        QCOMPARE(w->CrossHairShown, -1);
        const QImage& shown = area.image();
        // The upright line of the cross-hair: two device columns inverted, the ones beside as drawn.
        const int row = 2 * (area.height() - g.VolumePaneBottom - 2);
        int inverted = 0;
        for (int column = 2 * qRound(x) - 4; column <= 2 * qRound(x) + 4; ++column)
            inverted += shown.pixel(column, row) == (chart.pixel(column, row) ^ 0x00ffffffu);
        QCOMPARE(inverted, 2);
        // What is repainted is in window units, within the picture.
        QVERIFY(!area.lastRepaint().isEmpty());
        QVERIFY(QRegion(area.rect()).contains(area.lastRepaint().boundingRect()));

        w->area_MouseMove(1, 0, x + 30, y + 20);
        w->area_MouseUp(1, 0, x + 30, y + 20);
        QCOMPARE(w->CrossHairShown, 0);
        QCOMPARE(area.image(), chart);
    }

    void theBitmapHoldsTheScreensPixels() {
        TestHome home;
        f_grafse* w = ChartOnAlfa(home);
        QVERIFY(w);
        const QString path = home.path() + QStringLiteral("grafico");
        home.dialogs().expectFiles({path});
        QTest::mouseClick(w->butbar[30], Qt::LeftButton);
        QCOMPARE(QImageReader(path, "BMP").size(), w->area->size() * 2);
    }
};

QTEST_MAIN(TestChartHiDpi)
#include "tst_charthidpi.moc"
