// Benchmark of the recompute of every quote's daily change and of the maintenance that must keep
// the window alive (not part of the test run). Fills Valori with securities x weekdays of quotes
// (random walks of prices in cents) and prints, measured in the same run and on one clock (wall
// time, the median of three rounds):
// - the recompute with every row to change against a bare prepared UPDATE of the same rows by key
//   through SQLite's C interface, in one transaction;
// - the recompute with nothing to change against a bare C-interface scan of the same columns in
//   the same order;
// - the peak memory of the recompute;
// - the longest gap between two paints of the main window's progress bar during the recompute,
//   a basket deletion and the compaction, each run from its menu entry;
// - the re-import of an unchanged MetaStock folder of the same size before and after a recompute.
// Usage: bench_differences [securities days]   (default 200 5000; at most 255 securities)

#include "core/database.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/sqlitestore.h"
#include "core/windowregistry.h"
#include "import/metastockimport.h"
#include "import/metastockwriter.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/maintenance.h"
#include "support/chooserstandin.h"
#include "support/testsupport.h"

#include <algorithm>
#include <cstdio>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QProgressBar>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>
#include <sqlite3.h>
#include <vector>

namespace {
// The same walks every run: a price in cents that moves by up to 2% a day.
struct Walk {
    quint64 state;
    float next(float previous) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        const double step = double(state >> 11) / double(1ULL << 53) * 0.04 - 0.02;
        return float(std::max(0.01, std::round(double(previous) * (1 + step) * 100) / 100));
    }
};

// Weekdays from 2 January 1990 on.
std::vector<QDate> weekdays(int count) {
    std::vector<QDate> out;
    for (QDate d(1990, 1, 2); int(out.size()) < count; d = d.addDays(1))
        if (d.dayOfWeek() <= 5)
            out.push_back(d);
    return out;
}

std::vector<float> closesOf(int security, int days) {
    Walk w{quint64(security) * 7919};
    std::vector<float> closes;
    float c = 10.0f + float(security % 90);
    for (int j = 0; j < days; ++j)
        closes.push_back(c = w.next(c));
    return closes;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double seconds(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e9;
}

// The peak resident memory since the last reset, in MB.
void resetPeakMemory() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}
double peakMemoryMb() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024;
    return 0;
}

// The times at which a widget was painted.
class PaintClock : public QObject {
public:
    QElapsedTimer clock;
    std::vector<qint64> paints;
    explicit PaintClock(QWidget* w) {
        clock.start();
        w->installEventFilter(this);
    }
    void start() {
        paints.clear();
        paints.push_back(clock.nsecsElapsed());
    }
    // The longest wait between the start, the paints and the end, in seconds; `at` is where it
    // began, in seconds from the start.
    double longestGap(double* at) {
        paints.push_back(clock.nsecsElapsed());
        qint64 gap = 0;
        for (size_t i = 1; i < paints.size(); ++i)
            if (paints[i] - paints[i - 1] > gap) {
                gap = paints[i] - paints[i - 1];
                *at = double(paints[i - 1] - paints[0]) / 1e9;
            }
        return double(gap) / 1e9;
    }

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            paints.push_back(clock.nsecsElapsed());
        return false;
    }
};

void fill(sqlite3* db, int securities, int days) {
    const std::vector<QDate> dates = weekdays(days);
    std::vector<QByteArray> dayTexts;
    for (const QDate& d : dates)
        dayTexts.push_back(DbDate(d).toLatin1());
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    SqliteStatement security(db,
                             "INSERT INTO Titoli (RN, Nome, Tipo, Paniere) VALUES (?1, ?2, 'TITOLO', ?3)");
    SqliteStatement quote(db,
                          "INSERT INTO Valori (RNTitolo, Data, Apertura, Minimo, Massimo, Chiusura, Volume, "
                          "Differenza) VALUES (?1, ?2, ?3, ?3, ?3, ?3, 1000, 0)");
    for (int rn = 1; rn <= securities; ++rn) {
        const QByteArray name = "TITOLO " + QByteArray::number(rn);
        sqlite3_bind_int(security.get(), 1, rn);
        sqlite3_bind_text(security.get(), 2, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        // Half the securities in the basket that the bench deletes.
        sqlite3_bind_text(security.get(), 3, rn % 2 ? "DISPARI" : "PARI", -1, SQLITE_STATIC);
        sqlite3_step(security.get());
        sqlite3_reset(security.get());
        const std::vector<float> closes = closesOf(rn, days);
        for (int j = 0; j < days; ++j) {
            sqlite3_bind_int(quote.get(), 1, rn);
            sqlite3_bind_text(quote.get(), 2, dayTexts[size_t(j)].constData(), 10, SQLITE_STATIC);
            sqlite3_bind_double(quote.get(), 3, double(closes[size_t(j)]));
            sqlite3_step(quote.get());
            sqlite3_reset(quote.get());
        }
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

// The bare scan: the recompute's columns in its order, each value read.
double bareScan(sqlite3* db) {
    QElapsedTimer t;
    t.start();
    SqliteStatement q(db,
                      "SELECT ID, RNTitolo, Data, Chiusura, Differenza FROM Valori ORDER BY RNTitolo, Data");
    double sink = 0;
    while (sqlite3_step(q.get()) == SQLITE_ROW)
        sink += double(sqlite3_column_int64(q.get(), 0) + sqlite3_column_int64(q.get(), 1) +
                       sqlite3_column_bytes(q.get(), 2)) +
                sqlite3_column_double(q.get(), 3) + sqlite3_column_double(q.get(), 4);
    const double s = seconds(t);
    return sink == -1 ? 0 : s;
}

// The bare write: every row's Differenza by key, in the recompute's order, one transaction. Each
// row gets a value no recompute gives, so the next recompute has every row to change.
double bareUpdate(sqlite3* db, const std::vector<sqlite3_int64>& ids) {
    QElapsedTimer t;
    t.start();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    SqliteStatement q(db, "UPDATE Valori SET Differenza = ?1 WHERE ID = ?2");
    for (sqlite3_int64 id : ids) {
        sqlite3_bind_double(q.get(), 1, 1000.5);
        sqlite3_bind_int64(q.get(), 2, id);
        sqlite3_step(q.get());
        sqlite3_reset(q.get());
    }
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    return seconds(t);
}

// A MetaStock folder of the same walks, one data file per security.
void writeMetaStockFolder(const QString& folder, int securities, int days) {
    const std::vector<QDate> dates = weekdays(days);
    QList<msw::Entry> entries;
    for (int s = 1; s <= securities; ++s) {
        const std::vector<float> closes = closesOf(s, days);
        QList<msw::Quote> quotes;
        for (int j = 0; j < days; ++j) {
            const float c = closes[size_t(j)];
            quotes.append({dates[size_t(j)], c, c * 1.01f, c * 0.99f, c, float(1000 + j), 0});
        }
        entries.append({quint8(s), 7, "TITOLO " + QByteArray::number(s), "MS" + QByteArray::number(s), 'D'});
        msw::writeFile(folder + QStringLiteral("/F%1.DAT").arg(s), msw::dataFileBytes(7, quotes));
    }
    msw::writeMaster(folder, entries);
}

double importFolder(const QString& folder) {
    MetaStockImportOptions options;
    options.createNew = true;
    QElapsedTimer t;
    t.start();
    const MetaStockFolderImport done = ImportMetaStockFolder(folder, options, {});
    const double s = seconds(t);
    if (!done.result.ok())
        std::printf("  (import failed: %s)\n", qPrintable(done.result.error()));
    return s;
}
} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const int securities = std::min(argc > 2 ? atoi(argv[1]) : 200, 255);
    const int days = argc > 2 ? atoi(argv[2]) : 5000;
    const qint64 total = qint64(securities) * days;

    bool ok = true;
    {
        TestHome home;
        if (!home.openDatabases())
            return 1;
        sqlite3* db = SqliteHandle(DataDatabase());
        fill(db, securities, days);
        std::printf("Valori: %d securities x %d weekdays = %lld quotes\n", securities, days,
                    static_cast<long long>(total));
        std::vector<sqlite3_int64> ids;
        {
            SqliteStatement q(db, "SELECT ID FROM Valori ORDER BY RNTitolo, Data");
            while (sqlite3_step(q.get()) == SQLITE_ROW)
                ids.push_back(sqlite3_column_int64(q.get(), 0));
        }
        (void)RecomputeAllDifferences(DataDatabase()); // warm the cache; the rows now hold their changes

        std::vector<double> update, all, scan, none;
        qint64 writtenAll = 0, writtenNone = 0;
        double peakMb = 0;
        for (int round = 0; round < 3; ++round) {
            update.push_back(bareUpdate(db, ids));
            resetPeakMemory();
            QElapsedTimer t;
            t.start();
            ok = RecomputeAllDifferences(DataDatabase(), {}, &writtenAll).ok() && ok;
            all.push_back(seconds(t));
            peakMb = std::max(peakMb, peakMemoryMb());
            scan.push_back(bareScan(db));
            t.restart();
            ok = RecomputeAllDifferences(DataDatabase(), {}, &writtenNone).ok() && ok;
            none.push_back(seconds(t));
        }
        std::printf(
            "reference, bare prepared UPDATE by key (C interface, one transaction): %.2f s, %.0f rows/s\n",
            median(update), double(ids.size()) / median(update));
        std::printf("recompute, every row to change: %.2f s, %.0f rows/s, %lld rows written%s\n", median(all),
                    double(total) / median(all), static_cast<long long>(writtenAll), ok ? "" : " (failed)");
        std::printf("  ratio to the bare UPDATE: %.2f (goal at most 1.5)\n", median(all) / median(update));
        std::printf("  peak resident memory during it: %.0f MB\n", peakMb);
        std::printf("reference, bare scan of the same columns in the same order (C interface): %.2f s\n",
                    median(scan));
        std::printf("recompute, nothing to change: %.2f s, %lld rows written\n", median(none),
                    static_cast<long long>(writtenNone));
        std::printf("  ratio to the bare scan: %.2f (goal at most 2)\n", median(none) / median(scan));

        // The commands from their menu entries, with the window shown.
        MManager::MainCaption = QStringLiteral("Velantis");
        RegisterMaintenanceCommands();
        RegisterAnsweringChooser(1);
        auto* main = new frmMain;
        MManager::MainForm = main;
        main->show();
        QApplication::processEvents();
        PaintClock painted(main->findChild<QProgressBar*>(QStringLiteral("pbar1")));
        const auto longestGap = [&](const char* entry, const char* what, bool asks) {
            bareUpdate(db, ids); // the recompute finds every row to change
            if (asks)
                home.dialogs().expectMessage(QMessageBox::Yes);
            QApplication::processEvents();
            QElapsedTimer t;
            t.start();
            painted.start();
            main->Click(QLatin1String(entry));
            double at = 0;
            const double gap = painted.longestGap(&at);
            std::printf("%s (%s): %.2f s, %zu paints, longest gap between paints %.3f s at %.2f s (goal at "
                        "most 0.2)%s\n",
                        what, entry, seconds(t), painted.paints.size() - 2, gap, at,
                        home.dialogs().shown.size() > 1 ? " (an error was shown)" : "");
            home.dialogs().shown.clear();
        };
        longestGap("m_diff", "recompute", true);
        longestGap("m_elimp", "basket deletion, half the securities", true);
        longestGap("m_copress", "compaction", false);
        delete main;
        MManager::MainForm = nullptr;
    }

    // An unchanged folder imported again, before and after a recompute of the imported rows.
    {
        QTemporaryDir tree;
        writeMetaStockFolder(tree.path(), securities, days);
        TestHome fresh;
        if (!fresh.openDatabases())
            return 1;
        const double first = importFolder(tree.path());
        std::vector<double> unchanged;
        for (int round = 0; round < 3; ++round)
            unchanged.push_back(importFolder(tree.path()));
        const double before = median(unchanged);
        qint64 rewritten = 0;
        (void)RecomputeAllDifferences(DataDatabase(), {}, &rewritten);
        unchanged.clear();
        for (int round = 0; round < 3; ++round)
            unchanged.push_back(importFolder(tree.path()));
        const double after = median(unchanged);
        std::printf(
            "MetaStock folder, %lld quotes: first import %.2f s; unchanged re-import %.2f s before a "
            "recompute, %.2f s after it (medians of three; ratio %.2f, goal at most 1); the recompute "
            "rewrote %lld rows\n",
            static_cast<long long>(total), first, before, after, after / before,
            static_cast<long long>(rewritten));
    }
    return ok ? 0 : 1;
}
