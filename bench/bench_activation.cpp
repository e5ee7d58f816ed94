// What a window's activation costs, with and without another copy's change since the last one: the
// archive card, the quote editor and the securities grid open side by side in the frame over an
// archive of 200 securities and one more with 8,000 daily quotes, which the editor shows, each made
// active by a click on its title bar, and the security chooser's show from the card's "Scegli dalla
// Lista" (closed with "&Annulla", from its own event loop as soon as it stands). Each click goes
// through the platform window and is timed with the events it left pending. A round times the four
// once with nothing changed, then once for each kind of change another connection commits to the data
// file just before each (outside the timing): a new security, a quote of a security no window shows,
// the comment of the security the card shows, a day after the newest of the editor's security, the
// close of one of its days in the middle of the grid corrected in place (a new value each time), a day
// the editor shows deleted, and a day added before its first (the editor stands at its end).
// After each kind's pass every window sees the file once more untimed, so that the next pass meets
// nothing left over. After each changed activation the window is checked for what the file holds (the
// security count, the comment, the day added, the corrected close), which says whether it learnt the
// change. Then the quote editor's own readings of its quotes: its security chosen with the chooser
// from the one before it, the arrow back onto it, a sort by the close's header and one by the day's.
// Last, the grid's own "&Rileggi", the measure of a whole reading of its rows. Timed in the
// thread's own processor time and on the wall clock: bench_activation [securities rounds quotes].

#include "archive/datagrid.h"
#include "archive/datagridview.h"
#include "archive/recordnavigator.h"
#include "benchtiming.h"
#include "benchwindows.h"
#include "support/othercopy.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidgetItemIterator>

#include <array>
#include <cstdio>

int main(int argc, char* argv[]) {
    const BenchApplication app(argc, argv);
    const int securities = app.argument(1, 200, 2);
    const int rounds = app.argument(2, 10);
    const int quotes = app.argument(3, 8000);

    // The editor's security sorts after the archive's others (basket "Prova"), so the card and the
    // chooser open where they did without it; its days end in 2020, so those another copy adds stay
    // before the program's today.
    const qint32 quoted = securities + 1;
    ArchiveBench bench(securities, [&] {
        AddQuotedSecurity(quoted, QStringLiteral("Titolo Bench"), QDate(2020, 12, 31), quotes);
    });
    if (!bench.ready())
        return 1;
    TestHome& home = bench.home;
    BenchFrame& frame = *bench.frame;
    const ArchiveWindows& windows = *bench.windows;
    f_grid* editor = windows.editor;
    DataGridModel* quoteRows = editor->grid->model();
    if (!editor->moveToSecurity(quoted) || quoteRows->rowCount() != quotes + 1) {
        std::printf("the quote editor shows %d rows for the %d quotes of its security\n", quoteRows->rowCount(), quotes);
        return 1;
    }
    frame.placeSideBySide();

    enum Change { NewSecurity, Quote, Comment, DayAdded, CloseCorrected, DayShownDeleted, DayAddedAbove, Changes };
    const std::array<const char*, Changes> changeNames = {
        "its new security", "its quote of another security", "its comment of the card's security",
        "its day added to the editor's security", "its close corrected in place",
        "its day shown in the editor deleted", "its day added before the editor's first"};
    int stored = securities + 1;
    int otherQuotes = 0, comments = 0, corrections = 0;
    // The editor's newest day, and the day whose close is corrected, each time to a close no day held
    // at the start.
    QDate newest = QDate::fromString(quoteRows->value(quotes - 1, QStringLiteral("Data")).toString(), Qt::ISODate);
    const QString middle = quoteRows->value(quotes / 2, QStringLiteral("Data")).toString();
    const auto correctedClose = [&corrections] { return 100.0 + corrections; };
    // The day shown in the editor that another copy deleted last, and the first of the days it added
    // before the editor's first.
    QString shownDeleted;
    QDate addedAbove(1990, 1, 1);
    const auto anotherCopy = [&](Change change) {
        QString sql;
        if (change == NewSecurity)
            sql = QStringLiteral("INSERT INTO Titoli (RN, Nome, Tipo, Paniere) VALUES (%1, 'Nuovo %1', 'TITOLO', 'ZZ Nuovi')")
                      .arg(++stored);
        else if (change == Quote)
            sql = QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Apertura, Minimo, Massimo, Chiusura, Volume) "
                                 "VALUES (%1, '%2', 10, 9, 11, 10, 100)")
                      .arg(securities)
                      .arg(QDate(2000, 1, 3).addDays(otherQuotes++).toString(Qt::ISODate));
        else if (change == Comment)
            sql = QStringLiteral("UPDATE Titoli SET Commento = 'commento %1' WHERE Nome = '%2'")
                      .arg(++comments)
                      .arg(windows.card->txtFields[0]->text());
        else if (change == DayAdded) {
            do
                newest = newest.addDays(1);
            while (newest.dayOfWeek() > 5);
            sql = QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Apertura, Minimo, Massimo, Chiusura, Volume) "
                                 "VALUES (%1, '%2', 50, 49, 51, 50, 100000)")
                      .arg(quoted)
                      .arg(newest.toString(Qt::ISODate));
        } else if (change == DayShownDeleted) {
            const QTableView* view = editor->grid->grdDataGrid;
            shownDeleted = quoteRows->value(view->rowAt(view->viewport()->height() / 2), QStringLiteral("Data")).toString();
            sql = QStringLiteral("DELETE FROM Valori WHERE RNTitolo = %1 AND Data = '%2'").arg(quoted).arg(shownDeleted);
        } else if (change == DayAddedAbove) {
            addedAbove = addedAbove.addDays(-1);
            sql = QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Apertura, Minimo, Massimo, Chiusura, Volume) "
                                 "VALUES (%1, '%2', 50, 49, 51, 50, 100000)")
                      .arg(quoted)
                      .arg(addedAbove.toString(Qt::ISODate));
        } else {
            ++corrections;
            sql = QStringLiteral("UPDATE Valori SET Chiusura = %1 WHERE RNTitolo = %2 AND Data = '%3'")
                      .arg(correctedClose())
                      .arg(quoted)
                      .arg(middle);
        }
        return RunAsAnotherCopy(MManager::DataDatabasePath, sql);
    };
    const auto listsAll = [&stored](const RecordNavigator* navigator) {
        return navigator->text().endsWith(QStringLiteral(" di %1").arg(stored));
    };
    DataGridModel* rows = windows.grid->grid->model();
    const auto gridHolds = [rows](const QString& field, const QVariant& value) {
        for (int row = 0; row < rows->rowCount(); ++row)
            if (rows->value(row, field) == value)
                return true;
        return false;
    };
    const auto comment = [&comments] { return QStringLiteral("commento %1").arg(comments); };
    // The editor's row of the day 'yyyy-MM-dd', or -1.
    const auto editorRowOf = [quoteRows](const QString& day) {
        for (int row = quoteRows->rowCount() - 1; row >= 0; --row)
            if (quoteRows->value(row, QStringLiteral("Data")).toString() == day)
                return row;
        return -1;
    };
    const auto editorLearnt = [&](Change c) {
        if (c == NewSecurity)
            return listsAll(editor->navigator);
        if (c == DayAdded)
            return editorRowOf(newest.toString(Qt::ISODate)) >= 0;
        if (c == DayShownDeleted)
            return editorRowOf(shownDeleted) < 0;
        if (c == DayAddedAbove)
            return quoteRows->value(0, QStringLiteral("Data")).toString() == addedAbove.toString(Qt::ISODate);
        if (c == CloseCorrected) {
            const int row = editorRowOf(middle);
            return row >= 0 && quoteRows->value(row, QStringLiteral("Chiusura")).toDouble() == correctedClose();
        }
        return true;
    };

    struct Activation {
        const char* name;
        QWidget* window;
        std::function<bool(Change)> learnt; // the window holds what the file does
        Timings unchanged;
        std::array<Timings, Changes> changed;
        std::array<int, Changes> learntCount{};
    };
    Activation activations[] = {
        {"quote editor", editor, editorLearnt, {}, {}, {}},
        {"securities grid", windows.grid,
         [&](Change c) {
             return c == NewSecurity ? rows->rowCount() - (rows->newRecordRow() >= 0 ? 1 : 0) == stored
                    : c == Comment   ? gridHolds(QStringLiteral("Commento"), comment())
                                     : true;
         },
         {}, {}, {}},
        {"archive card", windows.card,
         [&](Change c) {
             return c == NewSecurity ? listsAll(windows.card->navigator)
                    : c == Comment   ? windows.card->txtFields[3]->text() == comment()
                                     : true;
         },
         {}, {}, {}},
    };
    Timings chooserUnchanged, roundUnchanged;
    std::array<Timings, Changes> chooserChanged, roundChanged;
    std::array<int, Changes> chooserLearnt{};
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
    // The four in turn, timed or not; `change`: another copy's change before each.
    const auto pass = [&](bool timed, std::optional<Change> change) {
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
            if (change && !anotherCopy(*change))
                failed = true;
            record(change ? a.changed[*change] : a.unchanged, [&](Timings& into) {
                const Stopwatch watch;
                ClickTitleBar(a.window);
                QCoreApplication::processEvents();
                into.add(watch);
            });
            if (frame.main.area->activeSubWindow() != a.window->parentWidget())
                failed = true;
            if (timed && change && a.learnt(*change))
                ++a.learntCount[*change];
        }
        if (change && !anotherCopy(*change))
            failed = true;
        bool learnt = false;
        if (record(change ? chooserChanged[*change] : chooserUnchanged, [&](Timings& into) { showChooser(into, learnt); }) &&
            timed) {
            if (change)
                chooserLearnt[*change] += *change != NewSecurity || learnt;
            Timings& total = change ? roundChanged[*change] : roundUnchanged;
            total.cpu.push_back(cpu);
            total.wall.push_back(wall);
        }
    };

    pass(false, std::nullopt); // the chooser built, every window drawn once
    for (int r = 0; r < rounds && !failed; ++r) {
        pass(true, std::nullopt);
        for (int c = 0; c < Changes; ++c) {
            pass(true, Change(c));
            pass(false, std::nullopt);
        }
    }
    // The quote editor's own readings of its security's quotes, the editor in front: the security
    // chosen with the chooser ("&Ok" on it, timed from that click) after the arrow moved the editor
    // to the security before it, the arrow back onto it, then a sort by a click on the close's
    // header and one on the day's.
    Timings picked, arrowedBack, sortedByClose, sortedByDay;
    QHeaderView* header = editor->grid->grdDataGrid->horizontalHeader();
    const auto clickHeader = [header](int column) {
        QWidget* top = header->window();
        const QPoint at(header->sectionViewportPosition(column) + 5, header->height() / 2);
        QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, header->viewport()->mapTo(top, at));
    };
    const auto firstOf = [quoteRows](const char* field) { return quoteRows->value(0, QLatin1String(field)).toDouble(); };
    const QString benchName = editor->fields[0]->text();
    ClickTitleBar(editor);
    QCoreApplication::processEvents();
    for (int r = 0; r < rounds && !failed; ++r) {
        ClickThroughWindow(editor->navigator->movePrevious);
        QCoreApplication::processEvents();
        failed = failed || editor->currentRN() == quoted;
        std::optional<Stopwatch> pick;
        bool stood = false;
        WhenChooserShows(
            [&](f_scegli2* chooser) {
                QTreeWidgetItem* item = nullptr;
                for (QTreeWidgetItemIterator it(chooser->tree); *it && !item; ++it)
                    if ((*it)->text(0) == benchName && (*it)->childCount() == 0)
                        item = *it;
                if (!item) {
                    ClickThroughWindow(chooser->abbandona);
                    return;
                }
                chooser->tree->setCurrentItem(item);
                pick.emplace();
                ClickThroughWindow(chooser->ok);
            },
            &stood);
        ClickThroughWindow(editor->scegli);
        QCoreApplication::processEvents();
        if (pick)
            picked.add(*pick);
        failed = failed || !stood || editor->currentRN() != quoted || quoteRows->rowCount() < quotes;
        ClickThroughWindow(editor->navigator->movePrevious);
        QCoreApplication::processEvents();
        Stopwatch watch;
        ClickThroughWindow(editor->navigator->moveNext);
        QCoreApplication::processEvents();
        arrowedBack.add(watch);
        failed = failed || editor->currentRN() != quoted || quoteRows->rowCount() < quotes;
        const double lowestClose = firstOf("Chiusura");
        watch.restart();
        clickHeader(quoteRows->columnOf(QStringLiteral("Chiusura")));
        QCoreApplication::processEvents();
        sortedByClose.add(watch);
        failed = failed || firstOf("Chiusura") > lowestClose;
        watch.restart();
        clickHeader(quoteRows->columnOf(QStringLiteral("Data")));
        QCoreApplication::processEvents();
        sortedByDay.add(watch);
        failed = failed || quoteRows->value(0, QStringLiteral("Data")) == QVariant() ||
                 quoteRows->value(1, QStringLiteral("Data")).toString() < quoteRows->value(0, QStringLiteral("Data")).toString();
        if (failed)
            std::printf("the quote editor's pick, arrow or sort did not end where it should\n");
    }
    // What a reading of the grid costs by itself: its own "&Rileggi", the grid in front.
    Timings gridRefresh;
    for (int r = 0; r < rounds && !failed; ++r) {
        ClickTitleBar(windows.grid);
        QCoreApplication::processEvents();
        const Stopwatch watch;
        ClickThroughWindow(windows.grid->cmdRefresh);
        QCoreApplication::processEvents();
        gridRefresh.add(watch);
    }
    if (failed || editor->currentRN() != quoted || !home.dialogs().shown.isEmpty()) {
        std::printf("a window was not made active, the chooser did not show, another copy's write failed, or the "
                    "quote editor left its security");
        for (const auto& message : home.dialogs().shown)
            std::printf("; told: %s", qPrintable(message.text));
        std::printf("\n");
        return 1;
    }
    std::printf("activation: %d securities at the start, %d at the end, the quote editor's with %d quotes at the "
                "start, %d rounds (medians)\n",
                securities + 1, stored, quotes, rounds);
    for (const Activation& a : activations) {
        std::printf("%s: unchanged %s\n", a.name, a.unchanged.medians().c_str());
        for (int c = 0; c < Changes; ++c)
            std::printf("  after %s: %s, learnt it %d of %d\n", changeNames[c], a.changed[c].medians().c_str(),
                        a.learntCount[c], rounds);
    }
    std::printf("quote editor's reading of its %d quotes: its security chosen %s\n", quotes, picked.medians().c_str());
    std::printf("  the arrow back onto it: %s\n", arrowedBack.medians().c_str());
    std::printf("  its sort by the close's header: %s\n", sortedByClose.medians().c_str());
    std::printf("  its sort by the day's header: %s\n", sortedByDay.medians().c_str());
    std::printf("securities grid's own \"&Rileggi\": %s\n", gridRefresh.medians().c_str());
    std::printf("chooser's show: unchanged %s\n", chooserUnchanged.medians().c_str());
    for (int c = 0; c < Changes; ++c)
        std::printf("  after %s: %s, learnt it %d of %d\n", changeNames[c], chooserChanged[c].medians().c_str(),
                    chooserLearnt[c], rounds);
    std::printf("the four in a round: unchanged %s\n", roundUnchanged.medians().c_str());
    for (int c = 0; c < Changes; ++c)
        std::printf("  after %s: %s\n", changeNames[c], roundChanged[c].medians().c_str());
    return 0;
}
