// Benchmark of the recompute of every quote's daily change (not part of the test run).
// Fills Valori with securities x weekdays of quotes, then prints quotes per second of the
// recompute beside a reference measured in the same run: a bare prepared UPDATE of every row's
// Differenza by key in one transaction.
// Usage: bench_differences [securities days]   (default 200 5000)

#include "core/database.h"
#include "mainwindow/maintenance.h"
#include "support/testsupport.h"

#include <cstdio>
#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const int securities = argc > 2 ? atoi(argv[1]) : 200;
    const int days = argc > 2 ? atoi(argv[2]) : 5000;
    const qint64 total = qint64(securities) * days;

    TestHome home;
    if (!home.openDatabases())
        return 1;
    QSqlDatabase db = DataDatabase();
    {
        Transaction t(db);
        QSqlQuery q(db);
        q.prepare(QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Chiusura) VALUES (?, ?, ?)"));
        for (int rn = 1; rn <= securities; ++rn) {
            QDate d(1990, 1, 1);
            for (int j = 0; j < days; ++j) {
                while (d.dayOfWeek() > 5)
                    d = d.addDays(1);
                q.addBindValue(rn);
                q.addBindValue(DbDate(d));
                q.addBindValue(10.0 + (j % 50) * 0.25);
                q.exec();
                d = d.addDays(1);
            }
        }
        (void)t.commit();
    }
    std::printf("Valori: %d securities x %d days = %lld quotes\n", securities, days, static_cast<long long>(total));

    QElapsedTimer timer;
    timer.start();
    {
        Transaction t(db);
        QSqlQuery q(db);
        q.prepare(QStringLiteral("UPDATE Valori SET Differenza = ? WHERE ID = ?"));
        for (qint64 id = 1; id <= total; ++id) {
            q.bindValue(0, 0.5);
            q.bindValue(1, id);
            q.exec();
        }
        (void)t.commit();
    }
    const double referenceRate = double(total) / (double(timer.nsecsElapsed()) / 1e9);
    std::printf("reference (bare UPDATE by key): %.0f quotes/s\n", referenceRate);

    timer.restart();
    const Result r = RecomputeAllDifferences(db);
    const double rate = double(total) / (double(timer.nsecsElapsed()) / 1e9);
    std::printf("RecomputeAllDifferences: %.0f quotes/s, %.2f s%s\n", rate, double(timer.elapsed()) / 1000,
                r.ok() ? "" : " (failed)");
    std::printf("ratio to reference: %.2f\n", rate / referenceRate);
    return r.ok() ? 0 : 1;
}
