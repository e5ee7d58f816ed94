// The pictures the program draws itself, on a screen at scale 2: made at the screen's pixels, with
// lines as wide as set in the window's pixels and slanted edges drawn at that resolution.

#include "linecharts/linechart.h"
#include "signals/signalsgrid.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>

namespace {
// Whether the area holds a 2 x 2 block of device pixels that are not all alike: a picture drawn at
// the window's pixels and doubled has none.
bool HasFinerDetail(const QImage& image, const QRect& area) {
    for (int y = area.top() & ~1; y + 1 <= area.bottom(); y += 2)
        for (int x = area.left() & ~1; x + 1 <= area.right(); x += 2) {
            const QRgb c = image.pixel(x, y);
            if (image.pixel(x + 1, y) != c || image.pixel(x, y + 1) != c || image.pixel(x + 1, y + 1) != c)
                return true;
        }
    return false;
}
} // namespace

class TestScale2 : public QObject {
    Q_OBJECT
private slots:
    void screenIsAtScale2() { QCOMPARE(qApp->devicePixelRatio(), 2.0); }

    void lineChartCopyHoldsTheScreensPixels_data() {
        QTest::addColumn<qint16>("width");
        QTest::addColumn<int>("devicePixels");
        QTest::newRow("thinnest") << qint16(0) << 2;
        QTest::newRow("one pixel") << qint16(10) << 2;
        QTest::newRow("three pixels") << qint16(30) << 6;
    }
    void lineChartCopyHoldsTheScreensPixels() {
        QFETCH(qint16, width);
        QFETCH(int, devicePixels);
        TestHome home;
        LineChart chart;
        chart.resize(320, 200);
        LineChartModel& m = chart.model();
        m.look.backdrop.fill = {255, 255, 255};
        m.look.y.penColour = {255, 0, 0};
        m.look.y.penWidth = width;
        m.look.showLegend = false;
        ChartSeries s;
        s.pen = {1, {0, 0, 200}, 1, 10};
        s.values = {3, 7, 4};
        m.data = {{"01-01-24", "02-01-24", "03-01-24"}, {s}};
        chart.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chart));
        chart.copyToClipboard();
        const QImage copied = QGuiApplication::clipboard()->image();
        QCOMPARE(copied.size(), chart.size() * 2);
        // The Y axis: a run of its colour across the middle row, as wide as set, doubled.
        const int y = copied.height() / 2;
        int run = 0, longest = 0;
        for (int x = 0; x < copied.width(); ++x) {
            run = copied.pixelColor(x, y) == QColor(255, 0, 0) ? run + 1 : 0;
            longest = std::max(longest, run);
        }
        QCOMPARE(longest, devicePixels);
        // The series, slanted, drawn at the screen's pixels.
        QVERIFY(HasFinerDetail(copied, copied.rect().adjusted(copied.width() / 3, 0, 0, 0)));
    }

    void signalsGridPicturesAreSharp() {
        TestHome home;
        Signals::SignalsGrid grid;
        grid.resize(900, 200);
        grid.setDataRows(1);
        auto* cell = new QTableWidgetItem;
        cell->setData(Signals::SlotRole, int(Signals::PrimaryBuy));
        cell->setData(Signals::PictureAlignRole, int(Qt::AlignCenter));
        grid.setItem(0, Signals::ColTitle, cell);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
        const QImage shown = grid.grab().toImage();
        QCOMPARE(shown.size(), grid.size() * 2);
        const QRect r = grid.visualItemRect(cell).translated(grid.viewport()->mapTo(&grid, QPoint(0, 0)));
        const QRect picture(r.center() - QPoint(8, 8), QSize(16, 16));
        QVERIFY(HasFinerDetail(shown, QRect(picture.topLeft() * 2, picture.size() * 2)));
    }
};

int main(int argc, char** argv) {
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    TestScale2 test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_scale2.moc"
