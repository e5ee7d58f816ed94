// Benchmark of the trendline-break test as the "last N days" command runs it (not part of the
// test run): armed lines over years of daily quotes, one run per day. Printed beside a reference
// measured in the same run: as many indexed reads of the two newest closes of each line's
// security, the least any run must read.
// Usage: bench_alarms [lines years runs span]   (default 50 5 90 250): the lines' first points lie
// spread over the last `span` quotes before the runs (a year of them by default; the whole
// history with span 0), each line 20 quotes long.

#include "alarms/alarmtests.h"
#include "core/database.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <cstdio>

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lines = argc > 3 ? atoi(argv[1]) : 50;
    const int years = argc > 3 ? atoi(argv[2]) : 5;
    const int runs = argc > 3 ? atoi(argv[3]) : 90;
    const int span = argc > 4 ? atoi(argv[4]) : 250;

    TestHome home;
    if (!home.openDatabases())
        return 1;
    QSqlDatabase db = DataDatabase();
    const QDate today = home.clock().today();
    const QDate first = today.addYears(-years);
    QList<QDate> days;
    for (QDate d = first; d <= today; d = d.addDays(1))
        if (d.dayOfWeek() <= 5)
            days.append(d);

    // One security per line, quotes on every weekday; each line lies far above the closes, so it
    // stays armed through every run, and ends before the first run's day.
    db.transaction();
    QSqlQuery security(db), quote(db), line(db);
    security.prepare(QStringLiteral("INSERT INTO Titoli (RN, Nome, Tipo, Paniere, AllarmePerfUp, AllarmePerfDown) "
                                    "VALUES (?, ?, 'TITOLO', 'MIB', -1, -1)"));
    quote.prepare(QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Chiusura) VALUES (?, ?, ?)"));
    line.prepare(QStringLiteral("INSERT INTO ElementiGrafici (RNTitolo, Tipo, DataP1, ValoreP1, DataP2, ValoreP2, "
                                "Testo) VALUES (?, 'TL', ?, 1000, ?, 1001, 'TRENDLINE')"));
    QRandomGenerator random(7);
    for (int rn = 1; rn <= lines; ++rn) {
        security.addBindValue(rn);
        security.addBindValue(QStringLiteral("TITOLO %1").arg(rn));
        security.exec();
        double close = 20;
        for (const QDate& d : days) {
            close = qMax(1.0, close * (1 + (random.generateDouble() - 0.5) / 50));
            quote.addBindValue(rn);
            quote.addBindValue(DbDate(d));
            quote.addBindValue(SingleValue(close));
            quote.exec();
        }
        const qsizetype last = days.size() - runs - 21; // the last first point before the runs
        const qsizetype first = span > 0 ? qMax<qsizetype>(0, last - span) : 0;
        const qsizetype start = first + (last - first) * (rn - 1) / qMax(1, lines - 1);
        line.addBindValue(rn);
        line.addBindValue(DbDate(days[start]));
        line.addBindValue(DbDate(days[start + 20]));
        line.exec();
    }
    db.commit();
    QSqlQuery count(db);
    if (!count.exec(QStringLiteral("SELECT COUNT(*) FROM Valori")) || !count.next() ||
        count.value(0).toLongLong() != qint64(lines) * days.size()) {
        std::printf("the quotes were not stored\n");
        return 1;
    }
    std::printf("%d armed lines, %lld quotes each (%d years), first points over %s of the quotes, %d daily "
                "runs\n",
                lines, static_cast<long long>(days.size()), years,
                span > 0 ? qPrintable(QStringLiteral("the last %1").arg(span)) : "all", runs);

    QElapsedTimer t;
    t.start();
    QSqlQuery two(db);
    two.prepare(QStringLiteral("SELECT Data, Chiusura FROM Valori WHERE RNTitolo = ? AND Data <= ? "
                               "ORDER BY Data DESC LIMIT 2"));
    double sum = 0;
    for (int r = 0; r < runs; ++r) {
        const QString day = DbDate(today.addDays(r - runs));
        for (int rn = 1; rn <= lines; ++rn) {
            two.bindValue(0, rn);
            two.bindValue(1, day);
            two.exec();
            while (two.next())
                sum += two.value(1).toDouble();
        }
    }
    const double reference = t.nsecsElapsed() / 1e6;
    std::printf("reference: two newest closes read %d times: %.1f ms (%g)\n", lines * runs, reference, sum);

    t.restart();
    TestTrendlineBreaksOverDays(today.addDays(-runs), runs, {});
    const double overDays = t.nsecsElapsed() / 1e6;
    std::printf("trendline test over %d days, as the command runs it: %.1f ms = %.2f x reference\n", runs, overDays,
                overDays / reference);

    t.restart();
    for (int r = 0; r < runs; ++r)
        TestTrendlineBreaks(today.addDays(r - runs));
    const double single = t.nsecsElapsed() / 1e6;
    std::printf("trendline test, %d single runs: %.1f ms = %.2f x reference\n", runs, single, single / reference);
    return 0;
}
