// The chart's picture drawn by writing its pixels (PixelCanvas) against the same calls drawn through
// QPainter (PainterCanvas): level and upright lines and boxes pixel for pixel, slanted lines by
// Bresenham's walk, mixed drawing in its order.

#include "techchart/window/pixelcanvas.h"

#include <QTest>

#include <cmath>
#include <functional>
#include <random>

namespace {

constexpr int Width = 48, Height = 36;
constexpr TechChart::Rgb Ink{10, 20, 200};

using Draw = std::function<void(TechChart::ChartCanvas&)>;

// The picture both canvases leave after the same calls on a grey ground.
struct Pair {
    QImage painted, written;
};
// Runs the same drawing on both canvases in turn, each given the same grey background and size
// first, so any difference in the two pictures comes from how the calls were drawn. Casting up to
// PainterCanvas lets one loop set up both.
Pair DrawBoth(const Draw& draw) {
    PainterCanvas painter;
    PixelCanvas pixels;
    for (PainterCanvas* c : {&painter, static_cast<PainterCanvas*>(&pixels)}) {
        c->setBackground({200, 200, 200});
        c->resizeImage(Width, Height);
        draw(*c);
    }
    // The painter's picture goes in painted and the PixelCanvas picture in written.
    return {painter.image(), pixels.image()};
}

// Lists the coordinates where two pictures differ, row by row, for failure messages. It walks a's
// size, so b must be at least as large. The list is cut to 300 characters so a wholly different
// picture cannot flood the log.
QString Where(const QImage& a, const QImage& b) {
    QString out;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                out += QStringLiteral(" (%1,%2)").arg(x).arg(y);
    return out.left(300);
}

// One drawing call held as data, so the table rows and the seeded loop can both feed DrawShape.
struct Shape {
    enum Kind { Line, Box, FilledBox } kind;
    float x1, y1, x2, y2;
    int width = 1;
};

// The pen width is set before every shape because it stays on the canvas and would otherwise carry
// over from an earlier call.
void DrawShape(TechChart::ChartCanvas& c, const Shape& s) {
    c.setPenWidth(s.width);
    if (s.kind == Shape::Line)
        c.line(s.x1, s.y1, s.x2, s.y2, Ink);
    else
        c.box(s.x1, s.y1, s.x2, s.y2, Ink, s.kind == Shape::FilledBox);
}

// Coordinates outside the image count as not inked, so the neighbour checks at the picture's edges
// can call this without range tests. The 0xffffff mask drops the alpha byte and compares only red,
// green and blue.
bool Inked(const QImage& image, int x, int y) {
    return x >= 0 && y >= 0 && x < image.width() && y < image.height() &&
           (image.pixel(x, y) & 0xffffff) == (qRgb(Ink.red, Ink.green, Ink.blue) & 0xffffff);
}

} // namespace

class TestPixelCanvas : public QObject {
    Q_OBJECT

private slots:
    // The row names treat y as rising upward: y 36 is called the top row, and y -0.01 is called
    // below the picture.
    void levelUprightAndBoxesAreThePaintersPixels_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QRectF>("ends"); // x1, y1 and x2, y2 as the rectangle's corners
        QTest::addColumn<int>("width");
        // A QRectF built from two points keeps them as given, even when swapped, so left(), top(),
        // right() and bottom() later return x1, y1, x2 and y2 unchanged.
        const auto row = [](const char* name, Shape::Kind kind, double x1, double y1, double x2, double y2, int w = 1) {
            QTest::newRow(name) << int(kind) << QRectF(QPointF(x1, y1), QPointF(x2, y2)) << w;
        };
        row("level, whole pixels", Shape::Line, 5, 10, 30, 10);
        row("level, fractions", Shape::Line, 5.3, 10.7, 30.6, 10.7);
        row("level, right to left", Shape::Line, 30.6, 10.2, 5.3, 10.2);
        row("level, halves", Shape::Line, 4.5, 9.5, 20.5, 9.5);
        row("level, past both sides", Shape::Line, -20, 12, 90, 12);
        row("level, on the top row", Shape::Line, 3, 36, 40, 36);
        row("level, just above the picture", Shape::Line, 3, 36.5, 40, 36.5);
        row("level, on the bottom edge", Shape::Line, 3, 0.01, 40, 0.01);
        row("level, a hair below the picture", Shape::Line, 3, -0.01, 40, -0.01);
        row("level, far outside", Shape::Line, -1e9, 1e9, 1e9, 1e9);
        row("level, shorter than 1/64", Shape::Line, 10.001, 10, 10.005, 10);
        row("upright, whole pixels", Shape::Line, 7, 3, 7, 30);
        row("upright, fractions, downward", Shape::Line, 7.8, 30.4, 7.8, 3.6);
        row("upright, at the left edge", Shape::Line, 0, 2, 0, 40);
        row("upright, a hair left of the picture", Shape::Line, -0.01, 2, -0.01, 40);
        row("upright, at the right edge", Shape::Line, 47.9, -5, 47.9, 20);
        row("a point", Shape::Line, 12.5, 12.5, 12.5, 12.5);
        row("a point, fractions", Shape::Line, 12.4, 20.6, 12.4, 20.6);
        row("level, width 2", Shape::Line, 5.3, 10.3, 30.2, 10.3, 2);
        row("level, width 2, other half", Shape::Line, 5.3, 10.7, 30.2, 10.7, 2);
        row("upright, width 2", Shape::Line, 17.2, 5.1, 17.2, 25.9, 2);
        row("level, width 3", Shape::Line, 5.3, 10.3, 30.2, 10.3, 3);
        row("upright, width 4", Shape::Line, 20.7, 5.1, 20.7, 25.9, 4);
        row("level, width 2, on a pixel centre", Shape::Line, 5.5, 10, 30, 10, 2);
        row("level, width 2, across the edge", Shape::Line, -5, 0.2, 30, 0.2, 2);
        row("upright, width 3, across the edge", Shape::Line, 47.5, 5, 47.5, 30, 3);
        row("point, width 2", Shape::Line, 20, 20, 20, 20, 2);
        row("box, whole pixels", Shape::Box, 5, 5, 20, 15);
        row("box, fractions", Shape::Box, 5.3, 5.8, 20.6, 15.1);
        row("box, corners swapped", Shape::Box, 20.6, 15.1, 5.3, 5.8);
        row("box, one pixel high", Shape::Box, 5.3, 5.2, 20.6, 6.3);
        row("box, flat", Shape::Box, 5.3, 8.4, 20.6, 8.4);
        row("box, thinner than a pixel", Shape::Box, 5.3, 8.4, 20.6, 8.9);
        row("box, narrower than a pixel", Shape::Box, 5.3, 3, 5.9, 20);
        row("box, a line's width", Shape::Box, 10, 3, 10, 20);
        row("box, across the edges", Shape::Box, -5.5, -3.2, 60.3, 50.1);
        row("box, on the picture's border", Shape::Box, 0, 0, 47, 36);
        row("box, width 2", Shape::Box, 5.3, 5.8, 20.6, 15.1, 2);
        row("filled box", Shape::FilledBox, 5.3, 5.8, 20.6, 15.1);
        row("filled box, halves", Shape::FilledBox, 5.5, 5.5, 20.5, 15.5);
        row("filled box, corners swapped", Shape::FilledBox, 20.5, 15.5, 5.5, 5.5);
        row("filled box, one pixel", Shape::FilledBox, 9, 9, 9, 9);
        row("filled box, across the edges", Shape::FilledBox, -10, -10, 100, 100);
        row("filled box, far outside", Shape::FilledBox, -1e9, 5, 1e9, 7);
    }

    void levelUprightAndBoxesAreThePaintersPixels() {
        QFETCH(int, kind);
        QFETCH(QRectF, ends);
        QFETCH(int, width);
        // The rectangle's sides are read back as the two ends exactly as the row gave them, so
        // swapped corners reach the canvas still swapped.
        const Shape shape{Shape::Kind(kind), float(ends.left()), float(ends.top()), float(ends.right()),
                          float(ends.bottom()), width};
        const Pair p = DrawBoth([&](TechChart::ChartCanvas& c) { DrawShape(c, shape); });
        // The two pictures must match pixel for pixel; on failure the message lists each pixel
        // that differs.
        QVERIFY2(p.written == p.painted, qPrintable(Where(p.written, p.painted)));
    }

    // Many shapes on fractions of a pixel, across the picture and beyond its edges.
    void seededShapesAreThePaintersPixels() {
        // The fixed seed 43 repeats the same 3000 shapes on every run, so a failure can be
        // reproduced.
        std::mt19937 random(43);
        // Positions from -6 to 54 reach six pixels past each side of the 48 by 36 picture. Spans
        // are never negative, so the second corner never lies left of or below the first.
        std::uniform_real_distribution<float> at(-6, 54), span(0, 30);
        int differing = 0;
        QString first;
        for (int k = 0; k < 3000; ++k) {
            // Because kind is also k % 3, only lines (k % 3 == 0) are snapped to quarter pixels.
            // For example, 10.13 becomes round(40.52) / 4 = 10.25.
            const auto quarter = [&](float v) { return k % 3 == 0 ? std::round(v * 4) / 4 : v; };
            const float x = quarter(at(random)), y = quarter(at(random)), dx = quarter(span(random)),
                        dy = quarter(span(random));
            // The width cycles 1, 2, 3 over each group of three shapes. For example, k = 4 gives
            // an unsnapped box with width 1 + 1 % 3 = 2.
            Shape s{Shape::Kind(k % 3), x, y, x + dx, y + dy, 1 + (k / 3) % 3};
            // Lines are made level or upright, since slanted lines are only checked against
            // Bresenham below. Lines fall on k = 0, 3, 6 and so on, so they alternate: even k
            // gives upright and odd k gives level.
            if (s.kind == Shape::Line) {
                if (k % 2)
                    s.y2 = s.y1;
                else
                    s.x2 = s.x1;
            }
            const Pair p = DrawBoth([&](TechChart::ChartCanvas& c) { DrawShape(c, s); });
            // Every differing shape is counted, but only the first is described, so the message
            // names the earliest case in the seeded order.
            if (p.written != p.painted && differing++ == 0)
                first = QStringLiteral("kind %1 (%2, %3)-(%4, %5) width %6:")
                            .arg(s.kind).arg(s.x1).arg(s.y1).arg(s.x2).arg(s.y2).arg(s.width) +
                        Where(p.written, p.painted);
        }
        QVERIFY2(differing == 0, qPrintable(first));
    }

    // One run of the pen's width across the line for every step along its longer axis, no farther
    // than a pixel from what the painter draws there, and no pixel of the painter's left more than
    // a pixel away from the walk.
    void slantedLinesFollowBresenham_data() {
        QTest::addColumn<QRectF>("ends");
        QTest::addColumn<int>("width");
        const auto row = [](const char* name, double x1, double y1, double x2, double y2, int w) {
            QTest::newRow(name) << QRectF(QPointF(x1, y1), QPointF(x2, y2)) << w;
        };
        row("shallow", 3.2, 5.7, 44.6, 17.1, 1);
        row("steep", 10.1, 2.2, 17.8, 33.9, 1);
        row("falling", 3.5, 30.5, 40.5, 4.5, 1);
        // With equal extents on both axes, this row takes the x-major branch because the test uses
        // >=.
        row("diagonal", 2, 2, 30, 30, 1);
        row("short", 20.3, 20.3, 21.6, 22.9, 1);
        row("past the edges", -30, -10, 80, 60, 1);
        row("far beyond the picture", -1e7, -1e7, 1e7, 1e7, 1);
        row("shallow, width 2", 3.2, 5.7, 44.6, 17.1, 2);
        row("steep, width 2", 10.1, 2.2, 17.8, 33.9, 2);
        row("falling, width 3", 3.5, 30.5, 40.5, 4.5, 3);
    }

    void slantedLinesFollowBresenham() {
        QFETCH(QRectF, ends);
        QFETCH(int, width);
        const Pair p = DrawBoth([&](TechChart::ChartCanvas& c) {
            c.setPenWidth(width);
            c.line(ends.left(), ends.top(), ends.right(), ends.bottom(), Ink);
        });
        const QImage& w = p.written;
        // The longer extent picks the walk's axis. Afterwards a indexes along that axis and b
        // across it, and the lambda swaps them back into x and y when the line is steep.
        const bool xMajor = std::abs(ends.width()) >= std::abs(ends.height());
        const int majorSize = xMajor ? Width : Height, minorSize = xMajor ? Height : Width;
        const auto inked = [&](const QImage& image, int a, int b) {
            return xMajor ? Inked(image, a, b) : Inked(image, b, a);
        };
        for (int a = 0; a < majorSize; ++a) {
            // Counts every inked pixel across this step and notes where the first one is. The loop
            // further on then checks that those pixels form one unbroken run from first.
            int first = -1, count = 0;
            bool painted = false;
            for (int b = 0; b < minorSize; ++b) {
                painted = painted || inked(p.painted, a, b);
                if (inked(w, a, b)) {
                    if (first < 0)
                        first = b;
                    ++count;
                }
            }
            if (count == 0)
                continue;
            // One run, unless cut by the picture's edge.
            QVERIFY2(count == width || first == 0 || first + count == minorSize, qPrintable(QString::number(a)));
            for (int b = first; b < first + count; ++b)
                QVERIFY(inked(w, a, b));
            // The column or row must have some of the painter's ink, or be at the picture's ends,
            // or have painter ink at the run's start in a neighbouring step. Otherwise the walk
            // has drawn where the painter drew nothing.
            QVERIFY2(painted || a == 0 || a == majorSize - 1 || inked(p.painted, a - 1, first) ||
                         inked(p.painted, a + 1, first),
                     qPrintable(QStringLiteral("column %1 drawn where the painter draws nothing").arg(a)));
        }
        // The pictures are checked both ways. Each pixel inked in one but not the other must have
        // an inked pixel of the other among its eight neighbours.
        for (const auto& [from, to] : {std::pair{&p.written, &p.painted}, std::pair{&p.painted, &p.written}})
            for (int y = 0; y < Height; ++y)
                for (int x = 0; x < Width; ++x) {
                    if (!Inked(*from, x, y) || Inked(*to, x, y))
                        continue;
                    bool near = false;
                    // The loops stop as soon as a neighbour is found.
                    for (int dy = -1; dy <= 1 && !near; ++dy)
                        for (int dx = -1; dx <= 1 && !near; ++dx)
                            near = Inked(*to, x + dx, y + dy);
                    QVERIFY2(near, qPrintable(QStringLiteral("(%1,%2) more than a pixel off").arg(x).arg(y)));
                }
    }

    // Written pixels and the painter's text and circles land in the order of the calls.
    void mixedDrawingKeepsItsOrder() {
        // Filled and outlined boxes, level and upright lines, text and a circle alternate, so any
        // drawing that landed out of order would show as a different pixel.
        const Pair p = DrawBoth([](TechChart::ChartCanvas& c) {
            c.box(2, 2, 40, 30, {255, 255, 0}, true);
            c.setForeColour({0, 0, 0});
            c.text(4, 28, QStringLiteral("Wg 12"));
            c.line(0, 20, 47, 20, {255, 0, 0});
            c.circle(24, 16, 9, {0, 128, 0});
            c.line(24, 0, 24, 35, {0, 0, 255});
            c.setPenWidth(2);
            c.box(6.5, 6.5, 30.5, 12.5, {0, 0, 0}, false);
            c.line(1, 1, 46, 34, {255, 0, 255});
            c.setPenWidth(1);
            c.box(10, 14, 14, 24, {0, 255, 255}, true);
        });
        // The slanted line may step differently; everything else is the painter's.
        QImage written = p.written, painted = p.painted;
        // Masks a band along the magenta line in both pictures, plus any magenta pixel. The band's
        // centre runs from row 35 at x 1 to row 2 at x 46, following slope 33/45, and reaches two
        // rows either side. Only the slanted line is then exempt from the exact match.
        for (QImage* image : {&written, &painted})
            for (int y = 0; y < Height; ++y)
                for (int x = 0; x < Width; ++x)
                    if (std::abs(35 - (x - 1) * 33.0 / 45 - y) < 3 || image->pixel(x, y) == qRgb(255, 0, 255))
                        image->setPixel(x, y, qRgb(1, 2, 3));
        QVERIFY2(written == painted, qPrintable(Where(written, painted)));
        // The text was drawn at all, over the yellow box.
        int dark = 0;
        // These rows and columns cover where the black text lands on the yellow box. More than
        // five black pixels there shows the text reached the written picture.
        for (int y = 4; y < 14; ++y)
            for (int x = 4; x < 22; ++x)
                dark += p.written.pixel(x, y) == qRgb(0, 0, 0);
        QVERIFY(dark > 5);
    }

    // The exclusive-or shapes still flip the picture's bits and give it back when drawn again.
    void exclusiveOrDrawsOnTheWrittenPicture() {
        // A PixelCanvas on its own, without a painter to compare against, so the exclusive-or
        // result is judged against its own earlier picture.
        PixelCanvas c;
        c.resizeImage(Width, Height);
        c.box(3.2, 3.2, 40.7, 30.1, {0, 0, 0}, true);
        c.line(0, 10.5, 47, 10.5, {255, 0, 0});
        const QImage before = c.image();
        std::vector<QRect> strips;
        // The test requires true here, after plain drawing. After only exclusive-or drawing it
        // requires false while strips still comes back non-empty.
        QVERIFY(c.takeChanges(strips));
        // The same exclusive-or line and box are drawn twice. After the first pass the picture
        // must differ from before, and after the second it must equal it again.
        for (int pass = 0; pass < 2; ++pass) {
            c.setXorMode(true);
            c.line(2, 2, 45, 33, {255, 255, 255});
            c.box(5, 5, 20, 20, {255, 255, 255}, false);
            c.setXorMode(false);
            QCOMPARE(c.image() == before, pass == 1);
        }
        QVERIFY(!c.takeChanges(strips));
        QVERIFY(!strips.empty());
    }

    // An exclusive-or circle is on the picture for whatever follows it, and a ring drawn twice, also
    // when paired with another around the same centre, gives the picture back.
    void exclusiveOrCirclesLandInCallOrder() {
        PixelCanvas c;
        c.resizeImage(Width, Height);
        const QImage blank = c.image();
        std::vector<QRect> strips;
        // Clears what the resize left pending, so the later takeChanges calls see only the rings.
        c.takeChanges(strips);
        const TechChart::Rgb white{255, 255, 255};
        c.setXorMode(true);
        c.circle(24, 18, 10, white);
        QVERIFY(c.image() != blank);
        // The two rings are interleaved (10, 12, 10, 12), so each one must cancel itself even with
        // the other drawn in between.
        c.circle(24, 18, 12, white);
        c.circle(24, 18, 10, white);
        c.circle(24, 18, 12, white);
        c.setXorMode(false);
        QCOMPARE(c.image(), blank);
        QVERIFY(!c.takeChanges(strips));
        QVERIFY(!strips.empty());
        // A ring around another centre is flipped on its own.
        c.setXorMode(true);
        c.circle(24, 18, 10, white);
        c.circle(20, 18, 10, white);
        QVERIFY(!c.takeChanges(strips));
        QVERIFY(!strips.empty());
        const QImage two = c.image();
        // Redrawing the first ring must leave only the second. That picture differs both from the
        // two-ring picture and from the blank one.
        c.circle(24, 18, 10, white);
        c.setXorMode(false);
        QVERIFY(c.image() != two && c.image() != blank);
        // A plain drawing after a ring covers it.
        c.box(-2, -2, Width + 2, Height + 2, {0, 0, 255}, true);
        const QImage covered = c.image();
        for (int y = 0; y < Height; ++y)
            for (int x = 0; x < Width; ++x)
                QCOMPARE(covered.pixel(x, y), qRgb(0, 0, 255));
    }
};

// QTEST_MAIN supplies main(). The moc include that follows is needed because the Q_OBJECT class is
// declared in this .cpp file.
QTEST_MAIN(TestPixelCanvas)
#include "tst_pixelcanvas.moc"
