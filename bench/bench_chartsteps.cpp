// The advanced chart's steps through a basket of 50 securities: the chart opened on the first, picked in
// its basket with the chart's own chooser button, then each click on "Vai al Titolo successivo del
// Raggruppamento" to the last and on "precedente" back, delivered through the chart's window, with the
// events the step left pending (the draw of the next security's chart at the window's size, its paint).
// Timed in the thread's own processor time and on the wall clock, for one step and for the walk through
// the basket: bench_chartsteps [securities quotes rounds].

#include "archive/registerarchive.h"
#include "benchtiming.h"
#include "benchwindows.h"
#include "techchart/window/f_grafse.h"
#include "techchart/window/registertechchart.h"

#include <QToolButton>

#include <cstdio>

int main(int argc, char* argv[]) {
    const BenchApplication app(argc, argv);
    const int securities = app.argument(1, 50, 2);
    const int quotes = app.argument(2, 2000);
    const int rounds = app.argument(3, 3);

    TestHome home;
    if (!home.openDatabases())
        return 1;
    // Each security quoted every weekday up to the program's today, all in the basket "Prova".
    const auto name = [](int i) { return QStringLiteral("Titolo %1").arg(i, 2, 10, QLatin1Char('0')); };
    for (int i = 1; i <= securities; ++i)
        AddQuotedSecurity(i, name(i), QDate(2026, 12, 11), quotes, 20 + i);
    if (!UseSecurity(1))
        return 1; // the reason is in the output
    RegisterArchive(); // the chart's chooser button needs the chooser as the chart opens
    RegisterTechChart();
    auto* chart = OpenWindow<f_grafse>(Names::AdvancedChart);
    if (!chart)
        return 1;
    chart->showNormal();
    chart->resize(1920, 1040);
    if (!QTest::qWaitFor([chart] { return chart->isVisible() && chart->drawnAtItsSize(); }, 10000))
        return 1;
    const auto shows = [chart, &name](int i) {
        return chart->windowTitle().contains(QStringLiteral("  ") + name(i) + QStringLiteral("  "));
    };

    // The pick of the first in its basket, which the steps then walk.
    bool picked = false;
    WhenChooserShows([&](f_scegli2* chooser) {
        if (QTreeWidgetItem* item = ChooserItem(chooser, name(1), QStringLiteral("Prova"))) {
            chooser->tree->setCurrentItem(item);
            ClickThroughWindow(chooser->ok);
        } else {
            ClickThroughWindow(chooser->abbandona);
        }
    }, &picked);
    ClickThroughWindow(chart->butbar[8]);
    QCoreApplication::processEvents();
    if (!picked || !shows(1)) {
        std::printf("the pick in the chooser did not show %s: %s\n", qPrintable(name(1)), qPrintable(chart->windowTitle()));
        return 1;
    }

    Timings step, walk;
    for (int r = 0; r < rounds; ++r) {
        for (const int arrow : {1, 0}) {
            const Stopwatch whole;
            for (int i = 1; i < securities; ++i) {
                const Stopwatch watch;
                ClickThroughWindow(chart->cmbtskip[arrow]);
                QCoreApplication::processEvents();
                step.add(watch);
            }
            walk.add(whole);
            if (!shows(arrow == 1 ? securities : 1)) {
                std::printf("the chart stopped at %s\n", qPrintable(chart->windowTitle()));
                return 1;
            }
        }
    }
    if (!home.dialogs().shown.isEmpty()) {
        std::printf("told: %s\n", qPrintable(home.dialogs().shown.first().text));
        return 1;
    }
    std::printf("chart steps: %d securities of %d quotes, %d bars shown, %d rounds each way; one step: %s; %d steps: "
                "%s (medians)\n",
                securities, quotes, chart->frame.VisibleBarCount, rounds, step.medians().c_str(), securities - 1,
                walk.medians().c_str());
    return 0;
}
