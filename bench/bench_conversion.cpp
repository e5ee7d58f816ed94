// Benchmark of the conversion of a data file made before its numbers were counters (not part of
// the test run). Builds such a file of securities x quotes (default 2,000 x 3,850, some 7.7 million
// quotes) with a level, `drawings` drawings (default 1) and an operation per security, then times
// its first open, which converts it, and the next two, which find nothing to do. Checks that the
// quotes' table was not rewritten (its root page and its rows stay) and that every other row is still
// there. It runs on copies of the file: without a view, with a user's own view on the securities, and
// with the view and a cause that stays (the working name of a rebuilt table taken), so that its
// conversion cannot complete; --view or --stuck runs that case alone.
// Usage: bench_conversion [--view] [--stuck] [securities quotes [drawings]]

#include "core/database.h"
#include "core/sqlitestore.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>

namespace {
void run(sqlite3* db, const char* sql) {
    char* error = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
        std::fprintf(stderr, "%s: %s\n", sql, error);
        std::exit(1);
    }
}

QString scalar(const QString& sql) {
    QSqlQuery q(DataDatabase());
    return q.exec(sql) && q.next() ? q.value(0).toString() : QStringLiteral("?");
}
} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    QStringList args = app.arguments().mid(1);
    const bool view = args.removeAll(QStringLiteral("--view")) > 0;
    const bool stuck = args.removeAll(QStringLiteral("--stuck")) > 0;
    const int securities = args.size() >= 2 ? args[0].toInt() : 2000;
    const int quotes = args.size() >= 2 ? args[1].toInt() : 3850;
    const int drawings = args.size() >= 3 ? args[2].toInt() : 1;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("VlxDati.mdb"));
    if (const Result made = CreateDataDatabase(path); !made) {
        std::fprintf(stderr, "%s\n", qPrintable(made.error()));
        return 1;
    }
    QElapsedTimer took;
    took.start();
    sqlite3* db = nullptr;
    sqlite3_open(path.toUtf8().constData(), &db);
    // As an earlier version made it: no counters.
    run(db, "PRAGMA writable_schema = ON");
    run(db, "UPDATE sqlite_master SET sql = replace(sql, ' AUTOINCREMENT', '') WHERE type = 'table'");
    run(db, "PRAGMA writable_schema = OFF");
    sqlite3_close(db);
    sqlite3_open(path.toUtf8().constData(), &db);
    run(db, "BEGIN");
    sqlite3_stmt* titolo = nullptr;
    sqlite3_stmt* valore = nullptr;
    sqlite3_stmt* other = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO Titoli (RN, Nome, Paniere, Ticker1) VALUES (?1, 'Titolo ' || ?1, 'P', 'T' || ?1)", -1, &titolo, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO Valori (RNTitolo, Data, Apertura, Minimo, Massimo, Chiusura, Volume) VALUES (?1, ?2, ?3, ?3, ?3, ?3, 1000)", -1, &valore, nullptr);
    run(db, "INSERT INTO Portafogli (RN, Nome) VALUES (1, 'P')");
    for (int s = 1; s <= securities; ++s) {
        sqlite3_bind_int(titolo, 1, s);
        sqlite3_step(titolo);
        sqlite3_reset(titolo);
        QDate day(1990, 1, 1);
        for (int i = 0; i < quotes; ++i, day = day.addDays(1)) {
            const QByteArray text = day.toString(Qt::ISODate).toLatin1();
            sqlite3_bind_int(valore, 1, s);
            sqlite3_bind_text(valore, 2, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            sqlite3_bind_double(valore, 3, 1 + (i % 100) / 10.0);
            sqlite3_step(valore);
            sqlite3_reset(valore);
        }
        for (const char* sql : {"INSERT INTO SLeTP (RNTitolo, Tipo, Valore) VALUES (?1, '<', 1)",
                                "INSERT INTO ElementiGrafici (RNTitolo, Tipo) SELECT ?1, 'TRND' FROM Valori WHERE RNTitolo = ?1 LIMIT ?2",
                                "INSERT INTO Operazioni (RNPortafoglio, RNTitolo, Tipo) VALUES (1, ?1, 'A')"}) {
            sqlite3_prepare_v2(db, sql, -1, &other, nullptr);
            sqlite3_bind_int(other, 1, s);
            sqlite3_bind_int(other, 2, drawings);
            sqlite3_step(other);
            sqlite3_finalize(other);
        }
    }
    sqlite3_finalize(titolo);
    sqlite3_finalize(valore);
    run(db, "COMMIT");
    sqlite3_close(db);
    std::printf("file made before: %d securities, %lld quotes, %lld drawings, %.0f MB, built in %.1f s\n", securities,
                qint64(securities) * quotes, qint64(securities) * std::min(drawings, quotes), QFileInfo(path).size() / 1e6,
                took.elapsed() / 1000.0);
    sqlite3_open(path.toUtf8().constData(), &db);
    sqlite3_stmt* page = nullptr;
    sqlite3_prepare_v2(db, "SELECT rootpage FROM sqlite_master WHERE name = 'Valori'", -1, &page, nullptr);
    sqlite3_step(page);
    const int valoriPage = sqlite3_column_int(page, 0);
    sqlite3_finalize(page);
    sqlite3_close(db);

    // Each case on a copy of the file: without a view, with one, with one and a cause that stays
    // (or only the case the options name).
    struct Case {
        bool view, stuck;
    };
    QList<Case> cases = {{view, stuck}};
    if (!view && !stuck)
        cases = {{false, false}, {true, false}, {true, true}};
    for (const Case& c : cases) {
        const QString copy = dir.filePath(QStringLiteral("VlxDatiCopia.mdb"));
        if (!QFile::copy(path, copy)) {
            std::fprintf(stderr, "the copy failed\n");
            return 1;
        }
        sqlite3_open(copy.toUtf8().constData(), &db);
        if (c.view)
            run(db, "CREATE VIEW ElencoTitoli AS SELECT RN, Nome FROM Titoli");
        if (c.stuck)
            run(db, "CREATE TABLE Allarmi_numerata (X)");
        sqlite3_close(db);
        std::printf("\n%s%s:\n", c.view ? "with a view" : "without a view", c.stuck ? " and a cause that stays" : "");
        for (const char* what : {"first open", "second open", "third open"}) {
            QElapsedTimer t;
            t.start();
            if (!OpenDataDatabase(copy).ok) {
                std::fprintf(stderr, "the open failed\n");
                return 1;
            }
            std::printf("%s: %.3f s\n", what, t.elapsed() / 1000.0);
            std::printf("  counted tables: %s, quotes' root page %s (was %d), quotes %s, securities %s, drawings %s%s\n",
                        qPrintable(scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE sql LIKE '%AUTOINCREMENT%'"))),
                        qPrintable(scalar(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE name = 'Valori'"))), valoriPage,
                        qPrintable(scalar(QStringLiteral("SELECT COUNT(*) FROM Valori"))),
                        qPrintable(scalar(QStringLiteral("SELECT COUNT(*) FROM Titoli"))),
                        qPrintable(scalar(QStringLiteral("SELECT COUNT(*) FROM ElementiGrafici"))),
                        c.view ? qPrintable(QStringLiteral(", view rows ") + scalar(QStringLiteral("SELECT COUNT(*) FROM ElencoTitoli"))) : "");
            CloseDatabases();
        }
        QFile::remove(copy);
    }
    return 0;
}
