// Benchmark of a line-chart study's data (not part of the test run).
// Stores twenty years of weekday quotes of one security (7,305 calendar days), then times the
// engine's work behind each study's drawing: the look, the security by name, the quotes, the day
// grid with interpolated gaps, the sampling and three moving averages (20, 50 and 200 days).
// The reference, measured in the same run, is the bare prepared SELECT of the same rows into
// memory through SQLite's own interface. Prints each study's median processor time and its ratio
// to the reference's median.
// Usage: bench_linestudy [repeats]   (default 41)

#include "core/database.h"
#include "core/settingsfile.h"
#include "core/sqlitestore.h"
#include "linecharts/lineengine.h"
#include "support/testsupport.h"
#include "benchtiming.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <QApplication>
#include <QSqlQuery>
#include <sqlite3.h>
#include <vector>

namespace {

struct BareRow {
    char date[10]; // "yyyy-MM-dd" as stored
    double close;
    double difference;
};

} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const int repeats = argc > 1 ? std::max(1, atoi(argv[1])) : 41;

    TestHome home;
    if (!home.openDatabases())
        return 1;
    QSqlDatabase db = DataDatabase();
    const QDate first(2000, 1, 1);
    const QDate last = first.addDays(7304);
    int quotes = 0;
    {
        Transaction t(db);
        QSqlQuery q(db);
        q.exec(QStringLiteral("INSERT INTO Titoli (Nome, Tipo, Paniere) VALUES ('BENCH SPA', 'TITOLO', 'MIB')"));
        const int rn = q.lastInsertId().toInt();
        // Another security around it, so the index is walked as in a real archive.
        q.exec(QStringLiteral("INSERT INTO Titoli (Nome, Tipo, Paniere) VALUES ('ALTRO SPA', 'TITOLO', 'MIB')"));
        const int other = q.lastInsertId().toInt();
        q.prepare(QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Chiusura, Differenza) VALUES (?, ?, ?, ?)"));
        int j = 0;
        for (QDate d = first; d <= last; d = d.addDays(1), ++j) {
            if (d.dayOfWeek() > 5)
                continue;
            for (int sec : {rn, other}) {
                q.addBindValue(sec);
                q.addBindValue(DbDate(d));
                q.addBindValue(10.0 + (j % 97) * 0.25 + j * 0.001);
                q.addBindValue(0.5);
                q.exec();
            }
            ++quotes;
        }
        (void)t.commit();
    }
    std::printf("one security: %d quotes over %lld calendar days, %d repeats\n", quotes,
                static_cast<long long>(first.daysTo(last) + 1), repeats);

    ChartSettingsRecord settings;
    auto& s1 = settings.Study1Settings;
    s1.NomeTitolo = QStringLiteral("BENCH SPA");
    s1.GestoreTitolo = QStringLiteral("MIB");
    s1.DataInizio = first;
    s1.DataFine = last;
    s1.Dato = QStringLiteral("VALORE");
    s1.Mancanti = QStringLiteral("INTERPOLATI");
    s1.LineaMediaMobile1 = s1.LineaMediaMobile2 = s1.LineaMediaMobile3 = true;
    s1.NumeroGiorniMediaMobile1 = 20;
    s1.NumeroGiorniMediaMobile2 = 50;
    s1.NumeroGiorniMediaMobile3 = 200;
    auto& s2 = settings.Study2Settings;
    s2.NomeTitolo2 = s1.NomeTitolo;
    s2.GestoreTitolo2 = s1.GestoreTitolo;
    s2.DataInizio2 = first;
    s2.DataFine2 = last;
    s2.Dato2 = s1.Dato;
    s2.Mancanti2 = s1.Mancanti;

    sqlite3* handle = SqliteHandle(db);
    SqliteStatement select(handle, "SELECT Data, Chiusura, Differenza FROM Valori WHERE RNTitolo = ?1 AND Data >= ?2 "
                                   "AND Data < ?3 ORDER BY Data");
    if (!select)
        return 1;
    const std::optional<qint32> rn = FindSecurityByName(s1.NomeTitolo).rn;
    if (!rn)
        return 1;
    const QByteArray from = DbDate(first).toUtf8();
    const QByteArray to = DbDate(last.addDays(1)).toUtf8();
    std::vector<BareRow> bare;
    const double reference = medianMs(repeats, [&] {
        bare.clear();
        sqlite3_stmt* st = select.get();
        sqlite3_bind_int(st, 1, *rn);
        sqlite3_bind_text(st, 2, from.constData(), int(from.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 3, to.constData(), int(to.size()), SQLITE_STATIC);
        while (sqlite3_step(st) == SQLITE_ROW) {
            BareRow r{};
            const auto* text = sqlite3_column_text(st, 0);
            std::memcpy(r.date, text, std::min<size_t>(sizeof r.date, size_t(sqlite3_column_bytes(st, 0))));
            r.close = sqlite3_column_double(st, 1);
            r.difference = sqlite3_column_double(st, 2);
            bare.push_back(r);
        }
        sqlite3_reset(st);
    });
    std::printf("reference (bare prepared SELECT of %zu rows into memory): median %.3f ms\n", bare.size(), reference);

    int status = 0;
    auto study = [&](const char* name, const StudyInput& in) {
        ChartData data;
        LineChartModel model;
        StudyOutcome outcome = StudyOutcome::NotFound;
        const double median = medianMs(repeats, [&] {
            ApplyChartStyle(model.look, settings.ChartStyleSettings, in.axis);
            outcome = DrawStudySeries(data, in).outcome;
        });
        if (outcome != StudyOutcome::Drawn || data.series.size() != 4)
            status = 1;
        std::printf("%s (%lld rows, %lld series): median %.3f ms, ratio to reference %.2f\n", name,
                    static_cast<long long>(data.rowLabels.size()), static_cast<long long>(data.series.size()), median,
                    median / reference);
    };
    study("Studio Grafico 1 (exponential averages 20, 50, 200)", Study1Input(settings));
    study("Studio Grafico 2 (simple averages 20, 50, 200)", Study2Input(settings));
    return status;
}
