// One mouse move over an advanced chart of 8,000 shown bars in a 1850 x 1000 picture: the
// window's own handler (the cross-hair of a left drag, or an armed tool's preview after its first
// click; the caption's read-out) and the repaint of the strips it changed, drawn into a target of
// the picture's size as the paint event draws them. Against one full repaint of the same picture
// into the same target, measured in the same run. (The wall clock: the thread's processor time
// costs a call into the kernel, more than a move.)

#include "benchtiming.h"
#include "core/mmanager.h"
#include "techchart/chartfixture.h"
#include "techchart/draw/chartscale.h"
#include "techchart/window/area.h"
#include "techchart/window/f_grafse.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const int moves = argc > 1 ? std::max(10, atoi(argv[1])) : 2000;

    TestHome home;
    home.openDatabases();
    AddChartSecurity(1, QStringLiteral("Bench"), QDate(1990, 1, 1), QDate(2024, 12, 31));
    if (!UseSecurity(1))
        return 1; // the reason is in the output

    f_grafse w;
    w.resize(1850 + TechChart::AreaLeftInset, 1000 + TechChart::AreaHeightInset);
    w.Form_Resize();
    w.t_data1->setText(QStringLiteral("13/05/1994"));
    w.t_data2->setText(QStringLiteral("31/12/2024"));
    w.Redraw();
    ChartArea& area = *w.area;
    const TechChart::ChartGeometry& g = w.geometry;
    std::printf("picture %d x %d, %d bars shown\n", area.image().width(), area.image().height(),
                w.frame.VisibleBarCount);

    QImage target(area.image().size(), QImage::Format_RGB32);
    const auto repaint = [&](const QRegion& region) {
        QPainter p(&target);
        area.paintRegion(p, region);
    };

    // The pointer sweeps the price pane back and forth, a few pixels a move.
    const auto at = [&](int k, float& x, float& y) {
        const int span = g.PlotWidth - 10, step = (k * 7) % (2 * span);
        x = static_cast<float>(g.PricePaneLeft + 5 + (step < span ? step : 2 * span - step));
        y = g.PricePaneBottom + 20 + static_cast<float>((k * 3) % static_cast<int>(g.PricePaneHeight - 40));
    };
    // A move's median, and the median of its repaint alone.
    struct Timing {
        double move = 0, repaint = 0;
    };
    const auto timeMoves = [&](int button, const std::function<void()>& arm) {
        arm();
        std::vector<double> us, repaintUs;
        for (int k = 0; k < moves; ++k) {
            float x = 0, y = 0;
            at(k, x, y);
            QElapsedTimer t;
            t.start();
            w.area_MouseMove(button, 0, x, y);
            const qint64 handled = t.nsecsElapsed();
            repaint(area.lastRepaint());
            us.push_back(t.nsecsElapsed() / 1e3);
            repaintUs.push_back((t.nsecsElapsed() - handled) / 1e3);
        }
        return Timing{Median(us), Median(repaintUs)};
    };

    const int drawsBefore = w.drawCount();
    const double crossHair = timeMoves(1, [&] { w.area_MouseDown(1, 0, 600, g.PricePaneBottom + 100); }).move;
    w.area_MouseUp(1, 0, 600, g.PricePaneBottom + 100);
    // Every shape a tool previews: a segment, level and upright lines, a box, a circle, and the
    // full-width and full-height lines.
    const std::pair<const char*, qint16> tools[] = {{"line", 1},      {"horizontal", 4}, {"vertical", 5},
                                                    {"rectangle", 10}, {"circle", 11},    {"full width", 8},
                                                    {"full height", 9}};
    std::vector<std::pair<const char*, Timing>> previews;
    for (const auto& [name, mode] : tools)
        previews.emplace_back(name, timeMoves(0, [&, mode = mode] {
                                  w.ClearVarGraph();
                                  w.DrawingToolMode = mode;
                                  w.PointX1 = static_cast<float>(g.PricePaneLeft + 900);
                                  w.PointY1 = g.PricePaneBottom + g.PricePaneHeight / 2;
                              }));
    if (w.drawCount() != drawsBefore)
        std::printf("a move drew the chart\n");

    std::vector<double> full;
    for (int k = 0; k < std::max(50, moves / 10); ++k) {
        QElapsedTimer t;
        t.start();
        repaint(QRegion(area.rect()));
        full.push_back(t.nsecsElapsed() / 1e3);
    }
    const double whole = Median(full);
    std::printf("mouse move, cross-hair: median %.1f us\n", crossHair);
    Timing worst;
    const char* worstName = "";
    for (const auto& [name, timing] : previews) {
        std::printf("mouse move, %s preview: median %.1f us\n", name, timing.move);
        if (timing.move > worst.move) {
            worst = timing;
            worstName = name;
        }
    }
    std::printf("reference (whole picture repainted): median %.1f us\n", whole);
    std::printf("ratio: cross-hair %.3f, slowest preview %.3f\n", crossHair / whole, worst.move / whole);
    std::printf("slowest preview (%s): its strip repaint alone %.3f of a whole repaint\n", worstName,
                worst.repaint / whole);
    return 0;
}
