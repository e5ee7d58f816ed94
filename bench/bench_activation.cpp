// What a window's activation costs, with and without another copy's change since the last one: the
// archive card, the quote editor and the securities grid open side by side in the frame over an
// archive of 200 securities, each made active by a click on its title bar, and the security chooser's
// show from the card's "Scegli dalla Lista" (closed with "&Annulla", from its own event loop as soon as
// it stands). Each click goes through the platform window and is timed with the events it left
// pending. A round times the four once with nothing changed, then once with a new security committed
// by another connection to the data file just before each (outside the timing), then lets every window
// see the file once more untimed, so that the next round's unchanged activations meet nothing left over.
// After each changed activation the window is checked for the security count the file holds, which
// says whether it learnt the change. Timed in the thread's own processor time and on the wall clock:
// bench_activation [securities rounds].

#include "archive/datagrid.h"
#include "archive/datagridview.h"
#include "archive/recordnavigator.h"
#include "benchtiming.h"
#include "benchwindows.h"
#include "support/othercopy.h"

#include <cstdio>

int main(int argc, char* argv[]) {
    const BenchApplication app(argc, argv);
    const int securities = app.argument(1, 200, 2);
    const int rounds = app.argument(2, 10);

    ArchiveBench bench(securities);
    if (!bench.ready())
        return 1;
    TestHome& home = bench.home;
    BenchFrame& frame = *bench.frame;
    const ArchiveWindows& windows = *bench.windows;
    frame.placeSideBySide();

    int stored = securities;
    const auto anotherCopyAdds = [&] {
        ++stored;
        return RunAsAnotherCopy(MManager::DataDatabasePath,
                                QStringLiteral("INSERT INTO Titoli (RN, Nome, Tipo, Paniere) VALUES (%1, 'Nuovo %1', "
                                               "'TITOLO', 'ZZ Nuovi')")
                                    .arg(stored));
    };
    const auto listsAll = [&stored](const RecordNavigator* navigator) {
        return navigator->text().endsWith(QStringLiteral(" di %1").arg(stored));
    };

    struct Activation {
        const char* name;
        QWidget* window;
        std::function<bool()> learnt; // the window holds the archive as the file does
        Timings unchanged, changed;
        int learntCount = 0;
    };
    DataGridModel* rows = windows.grid->grid->model();
    Activation activations[] = {
        {"quote editor", windows.editor, [&] { return listsAll(windows.editor->navigator); }, {}, {}, 0},
        {"securities grid", windows.grid,
         [&] { return rows->rowCount() - (rows->newRecordRow() >= 0 ? 1 : 0) == stored; }, {}, {}, 0},
        {"archive card", windows.card, [&] { return listsAll(windows.card->navigator); }, {}, {}, 0},
    };
    Timings chooserUnchanged, chooserChanged, roundUnchanged, roundChanged;
    int chooserLearnt = 0;
    bool failed = false;

    // The chooser from the card, which the last activation left active, timed from the click until it
    // stands; `learnt`: it lists the newest security.
    const auto showChooser = [&](Timings& shown, bool& learnt) {
        const QString newest = QStringLiteral("Nuovo %1").arg(stored);
        bool stood = false;
        const Stopwatch watch;
        WhenChooserShows(
            [&](f_scegli2* chooser) {
                shown.add(watch);
                learnt = ChooserItem(chooser, newest, QStringLiteral("ZZ Nuovi")) != nullptr;
                ClickThroughWindow(chooser->abbandona);
            },
            &stood);
        ClickThroughWindow(windows.card->scegli);
        QCoreApplication::processEvents();
        failed = failed || !stood;
    };
    // The four in turn, timed or not; `changed`: another copy's new security before each.
    const auto pass = [&](bool timed, bool changed) {
        Timings scratch;
        double cpu = 0, wall = 0; // the round's sum
        const auto record = [&](Timings& kind, const auto& measure) {
            Timings& into = timed ? kind : scratch;
            const size_t before = into.cpu.size();
            measure(into);
            if (into.cpu.size() == before)
                return false;
            cpu += into.cpu.back();
            wall += into.wall.back();
            return true;
        };
        for (Activation& a : activations) {
            if (changed && !anotherCopyAdds())
                failed = true;
            record(changed ? a.changed : a.unchanged, [&](Timings& into) {
                const Stopwatch watch;
                ClickTitleBar(a.window);
                QCoreApplication::processEvents();
                into.add(watch);
            });
            if (frame.main.area->activeSubWindow() != a.window->parentWidget())
                failed = true;
            if (timed && changed && a.learnt())
                ++a.learntCount;
        }
        if (changed && !anotherCopyAdds())
            failed = true;
        bool learnt = false;
        if (record(changed ? chooserChanged : chooserUnchanged, [&](Timings& into) { showChooser(into, learnt); }) &&
            timed) {
            chooserLearnt += changed && learnt;
            Timings& total = changed ? roundChanged : roundUnchanged;
            total.cpu.push_back(cpu);
            total.wall.push_back(wall);
        }
    };

    pass(false, false); // the chooser built, every window drawn once
    for (int r = 0; r < rounds && !failed; ++r) {
        pass(true, false);
        pass(true, true);
        pass(false, false);
    }
    if (failed || !home.dialogs().shown.isEmpty()) {
        std::printf("a window was not made active, the chooser did not show, or another copy's write failed");
        for (const auto& message : home.dialogs().shown)
            std::printf("; told: %s", qPrintable(message.text));
        std::printf("\n");
        return 1;
    }
    std::printf("activation: %d securities at the start, %d at the end, %d rounds (medians)\n", securities, stored,
                rounds);
    for (const Activation& a : activations)
        std::printf("%s: unchanged %s; after another copy's change %s, learnt it %d of %d\n", a.name,
                    a.unchanged.medians().c_str(), a.changed.medians().c_str(), a.learntCount, rounds);
    std::printf("chooser's show: unchanged %s; after another copy's change %s, learnt it %d of %d\n",
                chooserUnchanged.medians().c_str(), chooserChanged.medians().c_str(), chooserLearnt, rounds);
    std::printf("the four in a round: unchanged %s; after another copy's change %s\n", roundUnchanged.medians().c_str(),
                roundChanged.medians().c_str());
    return 0;
}
