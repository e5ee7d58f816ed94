// Benchmark of the import of downloaded Yahoo quote files (not part of the test run).
// Generates 15 files of 2,000 lines, one security each, and prints, measured in the same run: a
// reference, the same rows written by one bare prepared UPSERT through SQLite's C interface in one
// transaction; the page import of the files; their lines per second and the ratio.
// Usage: bench_download_import [lines per file]   (default 2000)

#include "core/database.h"
#include "core/sqlitestore.h"
#include "download/pageimport.h"
#include "support/testsupport.h"

#include <cstdio>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <sqlite3.h>

namespace {
constexpr int kFiles = 15;

QString symbol(int file, int line) {
    return QStringLiteral("S%1_%2.MI").arg(file).arg(line);
}

// One security per symbol, as the archive would hold them.
void addSecurities(int lines) {
    sqlite3* db = SqliteHandle(DataDatabase());
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* q = nullptr;
    // Parameter ?1 is used twice, so each security's Nome and Ticker3 hold the same symbol.
    sqlite3_prepare_v2(db, "INSERT INTO Titoli (Nome, Tipo, Paniere, Ticker3) VALUES (?1, 'TITOLO', 'B', ?1)", -1, &q,
                       nullptr);
    for (int f = 0; f < kFiles; ++f)
        for (int i = 0; i < lines; ++i) {
            const QByteArray s = symbol(f, i).toLatin1();
            // SQLITE_TRANSIENT makes SQLite copy the text, because `s` is destroyed at the end of
            // each iteration while the statement is reused.
            sqlite3_bind_text(q, 1, s.constData(), int(s.size()), SQLITE_TRANSIENT);
            sqlite3_step(q);
            sqlite3_reset(q);
        }
    sqlite3_finalize(q);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

// Gives prices from 10.0 to 59.9 in steps of 0.1. The modulo is taken on integers before the
// division, e.g. f = 1, i = 3 gives (7 + 3) % 500 = 10, so 10.0 + 1.0 = 11.0.
double price(int f, int i) {
    return 10.0 + (f * 7 + i) % 500 / 10.0;
}
} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    // atoi gives 0 for a non-numeric argument, which leaves no lines and makes the rates
    // meaningless.
    const int lines = argc > 1 ? atoi(argv[1]) : 2000;
    const qint64 total = qint64(kFiles) * lines;

    double referenceRate = 0;
    {
        TestHome home;
        home.openDatabases();
        // Securities are added before the timer starts, so only the UPSERTs and their commit are
        // timed.
        addSecurities(lines);
        sqlite3* db = SqliteHandle(DataDatabase());
        QElapsedTimer t;
        t.start();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO Valori (RNTitolo, Data, Apertura, Minimo, Massimo, Chiusura, Volume, "
                           "Differenza) VALUES (?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (Data, RNTitolo) DO UPDATE SET "
                           "Apertura = excluded.Apertura, Minimo = excluded.Minimo, Massimo = excluded.Massimo, "
                           "Chiusura = excluded.Chiusura, Volume = excluded.Volume, Differenza = excluded.Differenza",
                           -1, &q, nullptr);
        // Counts up in the same file-then-line order that addSecurities used, so the n-th row is
        // bound to the n-th security inserted.
        int rn = 0;
        for (int f = 0; f < kFiles; ++f)
            for (int i = 0; i < lines; ++i) {
                const double p = price(f, i);
                sqlite3_bind_int(q, 1, ++rn);
                // SQLITE_STATIC is enough because the literal lives for the whole program.
                sqlite3_bind_text(q, 2, "2002-03-05", 10, SQLITE_STATIC);
                sqlite3_bind_double(q, 3, p - 0.1);
                sqlite3_bind_double(q, 4, p - 0.2);
                sqlite3_bind_double(q, 5, p + 0.1);
                sqlite3_bind_double(q, 6, p);
                sqlite3_bind_double(q, 7, 1000 + i);
                // The percentage change is +0.25 over the previous close p - 0.25, e.g. p = 11.0
                // gives 0.25 / 10.75 * 100 ≈ 2.33.
                sqlite3_bind_double(q, 8, 0.25 / (p - 0.25) * 100);
                sqlite3_step(q);
                sqlite3_reset(q);
            }
        sqlite3_finalize(q);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        // The timer covers preparing the statement, every step and the COMMIT.
        referenceRate = double(total) / (double(t.nsecsElapsed()) / 1e9);
        std::printf("reference (bare prepared UPSERT through the C interface, one transaction): %.0f rows/s\n",
                    referenceRate);
    }
    {
        TestHome home;
        home.openDatabases();
        addSecurities(lines);
        const QString folder = home.path() + QStringLiteral("Temp/");
        QDir().mkpath(folder);
        PageTableSlots table;
        for (int f = 0; f < kFiles; ++f) {
            const QString name = QStringLiteral("yahoo%1.csv").arg(f);
            table.set(8 + f, {name, {}});
            QByteArray text = "\"";
            for (int i = 0; i < lines; ++i) {
                const double p = price(f, i);
                // Each line carries the same values as the reference row for the same security:
                // close p, open p - 0.1, high p + 0.1, low p - 0.2 and volume 1000 + i. These
                // follow the fixed date and time and the +0.25 change.
                text += QStringLiteral("\"%1\",%2,\"3/5/2002\",\"5:35PM\",+0.25,%3,%4,%5,%6\r\n")
                            .arg(symbol(f, i))
                            .arg(p, 0, 'f', 2)
                            .arg(p - 0.1, 0, 'f', 2)
                            .arg(p + 0.1, 0, 'f', 2)
                            .arg(p - 0.2, 0, 'f', 2)
                            .arg(1000 + i)
                            .toLatin1();
            }
            text += "\"\r\n";
            QFile file(folder + name);
            file.open(QIODevice::WriteOnly);
            file.write(text);
        }
        QElapsedTimer t;
        t.start();
        // Only the import is timed; writing the files above is not.
        PageImport(folder, table, {});
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        QSqlQuery c(DataDatabase());
        // This count can be checked against `total` to see how many of the generated lines were
        // stored.
        c.exec(QStringLiteral("SELECT COUNT(*) FROM Valori"));
        c.next();
        std::printf("page import: %lld lines in %.3f s, %.0f lines/s, %lld rows stored\n",
                    static_cast<long long>(total), seconds, double(total) / seconds, c.value(0).toLongLong());
        // A value above 1 means the page import stored lines faster than the bare reference.
        std::printf("page import / reference: %.2f\n", double(total) / seconds / referenceRate);
    }
    return 0;
}
