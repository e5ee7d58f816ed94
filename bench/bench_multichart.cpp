// Benchmark of the multiple chart's data (not part of the test run).
// Stores twelve securities of twenty years of weekday quotes (about 5,200 each), then times the
// engine's work behind a drawing over the whole twenty years with "INTERPOLATI" and
// "DIFFERENZA % TOTALE": the look, twelve lookups by name, the quotes, twelve day grids and the
// sampling. The reference, measured in the same run, is the bare prepared SELECT of the same rows
// into memory through SQLite's own interface. Prints both medians and their ratio.
// Usage: bench_multichart [repeats]   (default 21)

#include "benchtiming.h"
#include "core/database.h"
#include "core/settingsfile.h"
#include "core/sqlitestore.h"
#include "linecharts/multichart.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QSqlQuery>
#include <cstdio>
#include <cstring>
#include <sqlite3.h>

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const int repeats = argc > 1 ? std::max(1, atoi(argv[1])) : 21;

    TestHome home;
    if (!home.openDatabases())
        return 1;
    QSqlDatabase db = DataDatabase();
    const QDate first(2000, 1, 1);
    const QDate last = first.addDays(7304);
    MultiChartInput in;
    std::vector<int> securities;
    {
        Transaction t(db);
        QSqlQuery q(db);
        for (int k = 0; k < MultiChartSlotCount; ++k) {
            const QString name = QStringLiteral("BENCH %1 SPA").arg(k + 1);
            q.prepare(QStringLiteral("INSERT INTO Titoli (Nome, Tipo, Paniere) VALUES (?, 'TITOLO', 'MIB')"));
            q.addBindValue(name);
            q.exec();
            securities.push_back(q.lastInsertId().toInt());
            in.securities[size_t(k)] = {name, QStringLiteral("MIB"), RgbTriple{qint16(k * 20), 0, 0}};
        }
        q.prepare(QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Chiusura, Differenza) VALUES (?, ?, ?, ?)"));
        int j = 0;
        for (QDate d = first; d <= last; d = d.addDays(1), ++j) {
            if (d.dayOfWeek() > 5)
                continue;
            for (int sec : securities) {
                q.addBindValue(sec);
                q.addBindValue(DbDate(d));
                q.addBindValue(10.0 + sec + (j % 97) * 0.25 + j * 0.001);
                q.addBindValue(0.5);
                q.exec();
            }
        }
        (void)t.commit();
    }
    in.start = first;
    in.end = last;
    in.dataWord = QStringLiteral("DIFFERENZA % TOTALE");
    in.missingWord = QStringLiteral("INTERPOLATI");
    in.lineStyle = QStringLiteral("CONTINUA");

    sqlite3* handle = SqliteHandle(db);
    SqliteStatement select(handle, "SELECT Data, Chiusura FROM Valori WHERE RNTitolo = ?1 AND Data >= ?2 "
                                   "AND Data < ?3 ORDER BY Data");
    if (!select)
        return 1;
    const QByteArray from = DbDate(first).toUtf8();
    const QByteArray to = DbDate(last.addDays(1)).toUtf8();
    struct BareRow {
        char date[10];
        double close;
    };
    std::vector<BareRow> bare;
    const double reference = medianMs(repeats, [&] {
        bare.clear();
        sqlite3_stmt* st = select.get();
        for (int sec : securities) {
            sqlite3_bind_int(st, 1, sec);
            sqlite3_bind_text(st, 2, from.constData(), int(from.size()), SQLITE_STATIC);
            sqlite3_bind_text(st, 3, to.constData(), int(to.size()), SQLITE_STATIC);
            while (sqlite3_step(st) == SQLITE_ROW) {
                BareRow r{};
                std::memcpy(r.date, sqlite3_column_text(st, 0),
                            std::min<size_t>(sizeof r.date, size_t(sqlite3_column_bytes(st, 0))));
                r.close = sqlite3_column_double(st, 1);
                bare.push_back(r);
            }
            sqlite3_reset(st);
        }
    });
    std::printf("reference (bare prepared SELECTs of %zu rows into memory): median %.3f ms\n", bare.size(), reference);

    ChartSettingsRecord settings;
    LineChartModel model;
    StudyOutcome outcome = StudyOutcome::NotFound;
    const double median = medianMs(repeats, [&] {
        ApplyChartStyle(model.look, settings.ChartStyleSettings, in.axis);
        outcome = DrawMultiChartSeries(model.data, in).outcome;
    });
    std::printf("Grafico Multiplo (%lld rows, %lld series): median %.3f ms, ratio to reference %.2f\n",
                static_cast<long long>(model.data.rowLabels.size()), static_cast<long long>(model.data.series.size()),
                median, median / reference);
    return outcome == StudyOutcome::Drawn && model.data.series.size() == MultiChartSlotCount ? 0 : 1;
}
