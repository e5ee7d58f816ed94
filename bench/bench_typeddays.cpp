// Days typed one after another on the quote editor's row marked "*", for a security with 8,000 quotes,
// the editor open in the frame as a user has it: each day's keys (Home, the day, Tab, the close, Tab
// past the worked-out change, the open, the low, the high, the volume, Down, which stores it and goes
// to the new "*" row) delivered through the frame's window, then the events they left pending. Timed in
// the thread's own processor time and on the wall clock, for one day and for the whole run of days;
// the days stored are checked at the end: bench_typeddays [quotes days rounds].

#include "archive/datagrid.h"
#include "archive/datagridview.h"
#include "archive/registerarchive.h"
#include "benchtiming.h"
#include "benchwindows.h"
#include "support/testsupport.h"
#include "support/typing.h"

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
    QDate day = last;
    Timings perDay, perRun;
    for (int r = 0; r < rounds; ++r) {
        const Stopwatch run;
        for (int k = 0; k < days; ++k) {
            do
                day = day.addDays(1);
            while (day.dayOfWeek() > 5);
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
    }

    const int typed = rows(QStringLiteral("SELECT COUNT(*) FROM Valori WHERE RNTitolo = 1 AND Data > '2025-12-31'"))
                          .value(0)
                          .value(0)
                          .toInt();
    if (typed != days * rounds || !home.dialogs().shown.isEmpty()) {
        std::printf("%d days of %d stored", typed, days * rounds);
        for (const auto& message : home.dialogs().shown)
            std::printf("; told: %s", qPrintable(message.text));
        std::printf("\n");
        return 1;
    }
    std::printf("typed days: %d quotes, %d rounds of %d days; one day: %s; %d days: %s (medians)\n", quotes, rounds,
                days, perDay.medians().c_str(), days, perRun.medians().c_str());
    return 0;
}
