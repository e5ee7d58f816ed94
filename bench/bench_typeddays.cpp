// Days typed one after another on the quote editor's row marked "*", for a security with 8,000 quotes,
// the editor open in the frame as a user has it: each day's keys (Home, the day, Tab, the close, Tab
// past the worked-out change, the open, the low, the high, the volume, Down, which stores it and goes
// to the new "*" row) delivered through the frame's window, then the events they left pending. Timed in
// the thread's own processor time and on the wall clock, for one day and for the whole run of days;
// the days stored are checked at the end. After each run of days the close of its middle day is
// corrected (a click on its cell, F2, the new close, Return, Down) and its third day deleted (a click
// on its row's header, Del), each timed as one step; at the end the stored changes of the days typed
// are compared with their closes: bench_typeddays [quotes days rounds].

#include "archive/datagrid.h"
#include "archive/datagridview.h"
#include "archive/registerarchive.h"
#include "benchtiming.h"
#include "core/database.h"
#include "benchwindows.h"
#include "support/testsupport.h"
#include "support/typing.h"

#include <QHeaderView>
#include <QTableView>

#include <cstdio>

int main(int argc, char* argv[]) {
    const BenchApplication app(argc, argv);
    const int quotes = app.argument(1, 8000);
    const int days = app.argument(2, 20);
    const int rounds = app.argument(3, 5);

    TestHome home;
    if (!home.openDatabases())
        return 1;
    // The quotes end on the last weekday of 2025; the days typed follow, all before the program's today.
    const QDate last(2025, 12, 31);
    AddQuotedSecurity(1, QStringLiteral("Titolo Bench"), last, quotes);
    RegisterArchive();
    BenchFrame frame;
    const auto* editor = OpenWindow<f_grid>("f_grid");
    if (!frame.active || !editor)
        return 1;
    DataGridModel* model = editor->grid->model();
    QTableView* view = editor->grid->grdDataGrid;
    if (model->rowCount() != quotes + 1) {
        std::printf("the editor shows %d rows for %d quotes\n", model->rowCount(), quotes);
        return 1;
    }
    // The user's click on the "*" row, as the editor's tests put it.
    view->setFocus();
    view->setCurrentIndex(model->index(model->newRecordRow(), 1));
    if (!QTest::qWaitFor([view] { return view->hasFocus(); }))
        return 1;

    QWindow* window = frame.main.frame.windowHandle();
    const auto rowOf = [model](const QDate& d) {
        const QString stored = d.toString(Qt::ISODate);
        for (int row = model->rowCount() - 1; row >= 0; --row)
            if (model->value(row, 1).toString() == stored)
                return row;
        return -1;
    };
    // Where a click on a point of a widget of the grid lands in the frame's window.
    const auto click = [&](QWidget* on, QPoint at) {
        QTest::mouseClick(window, Qt::LeftButton, {}, on->mapTo(&frame.main.frame, at));
    };
    QDate day = last;
    Timings perDay, perRun, perCorrection, perDeletion;
    for (int r = 0; r < rounds; ++r) {
        const Stopwatch run;
        QList<QDate> typedDays;
        for (int k = 0; k < days; ++k) {
            do
                day = day.addDays(1);
            while (day.dayOfWeek() > 5);
            typedDays << day;
            const Stopwatch watch;
            QTest::keyClick(window, Qt::Key_Home);
            TypeInWindow(window, day.toString(QStringLiteral("dd/MM/yyyy")));
            for (const QString& number : {QString::number(10 + k % 2), QStringLiteral("9"), QStringLiteral("8"),
                                          QStringLiteral("12"), QStringLiteral("500")}) {
                QTest::keyClick(window, Qt::Key_Tab);
                TypeInWindow(window, number);
            }
            QTest::keyClick(window, Qt::Key_Down);
            QCoreApplication::processEvents();
            perDay.add(watch);
        }
        perRun.add(run);
        if (days < 3)
            continue;

        const QModelIndex middle = model->index(rowOf(typedDays[days / 2]), 3);
        view->scrollTo(middle);
        Stopwatch correction;
        click(view->viewport(), view->visualRect(middle).center());
        RetypeCurrentCell(window, u"15");
        QTest::keyClick(window, Qt::Key_Down);
        QCoreApplication::processEvents();
        perCorrection.add(correction);

        const int third = rowOf(typedDays[2]);
        view->scrollTo(model->index(third, 1));
        QHeaderView* header = view->verticalHeader();
        const Stopwatch deletion;
        click(header->viewport(), {header->width() / 2, header->sectionViewportPosition(third) + header->sectionSize(third) / 2});
        QTest::keyClick(window, Qt::Key_Delete);
        QCoreApplication::processEvents();
        perDeletion.add(deletion);

        // Back to the "*" row for the next run of days.
        const QModelIndex marked = model->index(model->newRecordRow(), 1);
        view->scrollTo(marked);
        click(view->viewport(), view->visualRect(marked).center());
    }

    const int typed = rows(QStringLiteral("SELECT COUNT(*) FROM Valori WHERE RNTitolo = 1 AND Data > '2025-12-31'"))
                          .value(0)
                          .value(0)
                          .toInt();
    const int expected = (days - (days < 3 ? 0 : 1)) * rounds;
    if (typed != expected || !home.dialogs().shown.isEmpty()) {
        std::printf("%d days of %d stored", typed, expected);
        for (const auto& message : home.dialogs().shown)
            std::printf("; told: %s", qPrintable(message.text));
        std::printf("\n");
        return 1;
    }
    // Each day typed against the stored close before it, the last of the quotes given first.
    int untrue = 0;
    double previous = 0;
    for (const QVariantList& q : rows(QStringLiteral("SELECT Chiusura, Differenza FROM Valori WHERE RNTitolo = 1 AND "
                                                     "Data >= '2025-12-31' ORDER BY Data"))) {
        if (previous != 0 && q[1].toDouble() != StoredDifference(q[0].toDouble() / previous * 100.0 - 100.0))
            ++untrue;
        previous = q[0].toDouble();
    }
    std::printf("typed days: %d quotes, %d rounds of %d days; one day: %s; %d days: %s; a close corrected: %s; a day "
                "deleted: %s (medians); stored changes not true: %d\n",
                quotes, rounds, days, perDay.medians().c_str(), days, perRun.medians().c_str(),
                perCorrection.medians().c_str(), perDeletion.medians().c_str(), untrue);
    return 0;
}
