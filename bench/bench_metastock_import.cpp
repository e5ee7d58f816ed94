// Benchmark of the MetaStock tree import (not part of the test run).
// Generates a tree of folders x securities x quotes, each security its own random walk of daily
// prices in cents on weekdays, and prints, measured in the same run: the
// reading of its files alone (records per second); a reference, the same rows inserted into the
// same schema by one bare prepared INSERT through SQLite's C interface in one transaction; the
// import of the tree into an empty database, and the import of the same tree again.
// Then the wizard's ASCII import of a file of 50 securities x 5,000 days, written as the ASCII
// export writes it, into an empty database, against the same reference.
// Usage: bench_metastock_import [folders securities quotes]   (default 20 100 5000)

#include <QDate>

#include "core/database.h"
#include "core/files.h"
#include "core/mmanager.h"
#include "core/sqlitestore.h"
#include "core/textcodec.h"
#include "import/asciiexport.h"
#include "import/metastockfiles.h"
#include "import/metastockupdate.h"
#include "import/metastockwriter.h"
#include "support/testsupport.h"

#include <cmath>
#include <cstdio>
#include <random>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <sqlite3.h>

namespace {
// Security `seed`'s quotes: a random walk from a price between 1 and 200 with a daily spread
// of about 1.5%, in cents, one a weekday from 1990, so that every file reads and stores other values.
QList<msw::Quote> randomWalk(int seed, int count) {
    std::mt19937 random(static_cast<quint32>(seed));
    std::normal_distribution<double> change(0.0, 0.015);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    const auto cents = [](double v) { return float(std::max(0.01, std::round(v * 100) / 100)); };
    double close = 1 + 199 * unit(random);
    QList<msw::Quote> out;
    out.reserve(count);
    QDate day(1990, 1, 1);
    for (int i = 0; i < count; ++i, day = day.addDays(1)) {
        while (day.dayOfWeek() > 5)
            day = day.addDays(1);
        const double open = close * (1 + change(random) / 3);
        close = std::max(0.05, close * (1 + change(random)));
        const double high = std::max(open, close) * (1 + unit(random) * 0.01);
        const double low = std::min(open, close) * (1 - unit(random) * 0.01);
        out.append({day, cents(open), cents(high), cents(low), cents(close),
                    float(std::round(10000 + unit(random) * 990000)), 0});
    }
    return out;
}
} // namespace

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0); // each line as soon as it is measured
    const int folders = argc > 3 ? atoi(argv[1]) : 20;
    const int securities = argc > 3 ? atoi(argv[2]) : 100;
    const int quotes = argc > 3 ? atoi(argv[3]) : 5000;
    const qint64 total = qint64(folders) * securities * quotes;

    QTemporaryDir tree;
    for (int f = 0; f < folders; ++f) {
        const QString folder = tree.path() + QStringLiteral("/MS/Cartella%1").arg(f, 2, 10, QLatin1Char('0'));
        QDir().mkpath(folder);
        QList<msw::Entry> entries;
        for (int s = 1; s <= securities; ++s) {
            entries.append({quint8(s), 7, "TITOLO " + QByteArray::number(s),
                            QStringLiteral("S%1_%2").arg(f).arg(s).toLatin1(), 'D'});
            msw::writeFile(folder + QStringLiteral("/F%1.DAT").arg(s),
                           msw::dataFileBytes(7, randomWalk(f * securities + s, quotes)));
        }
        msw::writeMaster(folder, entries);
    }
    std::printf("tree: %d folders x %d securities x %d quotes = %lld quotes\n", folders, securities, quotes,
                static_cast<long long>(total));

    // Reading alone: the Master and every data file it names, as the import finds them.
    {
        QElapsedTimer t;
        t.start();
        qint64 records = 0;
        for (int f = 0; f < folders; ++f) {
            const QString folder =
                tree.path() + QStringLiteral("/MS/Cartella%1").arg(f, 2, 10, QLatin1Char('0'));
            const FolderFiles files(folder);
            for (const MetaStockMasterRecord& e : ReadMetaStockMaster(folder).entries)
                records += qint64(ReadMetaStockDataFile(files.find(MetaStockDataFileName(e.fileNumber)),
                                                        e.fieldCount, e.timeFrame)
                                      .quotes.size());
        }
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        std::printf("reading the files alone: %lld records in %.3f s, %.1f million records/s\n",
                    static_cast<long long>(records), seconds, double(records) / seconds / 1e6);
    }

    double referenceRate = 0;
    {
        TestHome home;
        home.openDatabases();
        sqlite3* db = SqliteHandle(DataDatabase());
        // Only the inserts are timed, not the making of each security's quotes.
        QElapsedTimer t;
        qint64 nanoseconds = 0;
        t.start();
        sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
        sqlite3_stmt* q = nullptr;
        sqlite3_prepare_v2(db,
                           "INSERT INTO Valori (RNTitolo, Data, Apertura, Minimo, Massimo, Chiusura, Volume, "
                           "Differenza) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                           -1, &q, nullptr);
        for (int rn = 1; rn <= folders * securities; ++rn) {
            nanoseconds += t.nsecsElapsed();
            const QList<msw::Quote> series = randomWalk(rn, quotes);
            t.start();
            for (int j = 0; j < quotes; ++j) {
                const msw::Quote& v = series[j];
                const QByteArray day = DbDate(v.date).toLatin1();
                sqlite3_bind_int(q, 1, rn);
                sqlite3_bind_text(q, 2, day.constData(), int(day.size()), SQLITE_TRANSIENT);
                sqlite3_bind_double(q, 3, double(v.open));
                sqlite3_bind_double(q, 4, double(v.low));
                sqlite3_bind_double(q, 5, double(v.high));
                sqlite3_bind_double(q, 6, double(v.close));
                sqlite3_bind_double(q, 7, double(v.volume));
                sqlite3_bind_double(q, 8,
                                    j > 0 ? double(v.close) / double(series[j - 1].close) * 100 - 100 : 0.0);
                sqlite3_step(q);
                sqlite3_reset(q);
            }
        }
        sqlite3_finalize(q);
        sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
        nanoseconds += t.nsecsElapsed();
        referenceRate = double(total) / (double(nanoseconds) / 1e9);
        std::printf(
            "reference (bare prepared INSERT through the C interface, one transaction): %.0f quotes/s\n",
            referenceRate);
    }
    {
        TestHome home;
        home.openDatabases();
        MManager::MetaStock.DirMs = tree.path() + QStringLiteral("/MS");
        MManager::MetaStock.FlagImportAll = true;
        MManager::MetaStock.FlagCreaNuovi = true;
        double seconds[2] = {0, 0};
        for (int run = 0; run < 2; ++run) {
            MManager::ChosenFolder = MManager::MetaStock.DirMs;
            QElapsedTimer t;
            t.start();
            UpdateFromMetaStockTree();
            seconds[run] = double(t.nsecsElapsed()) / 1e9;
            QSqlQuery c(DataDatabase());
            c.exec(QStringLiteral("SELECT COUNT(*) FROM Valori"));
            c.next();
            std::printf("%s: %.2f s, %.0f quotes/s, %lld rows stored\n",
                        run == 0 ? "first import (tree update into an empty database)"
                                 : "second import (the same tree again, nothing changed)",
                        seconds[run], double(total) / seconds[run], c.value(0).toLongLong());
        }
        std::printf("first import / reference: %.2f\n", double(total) / seconds[0] / referenceRate);
        std::printf("first import time / second import time: %.2f\n", seconds[0] / seconds[1]);
    }
    {
        constexpr int asciiSecurities = 50, asciiDays = 5000;
        WizardAsciiSettings settings;
        settings.dateFormat = 3;
        QString text = AsciiExportHeader(settings) + QStringLiteral("\r\n");
        for (int s = 1; s <= asciiSecurities; ++s)
            for (const msw::Quote& v : randomWalk(s, asciiDays)) {
                const AsciiExportRow row{QStringLiteral("TITOLO %1").arg(s), QStringLiteral("A%1").arg(s), v.date,
                                         v.open, v.high, v.low, v.close, v.volume};
                text += AsciiExportLine(settings, row) + QStringLiteral("\r\n");
            }
        const QString path = tree.path() + QStringLiteral("/quotes.prn");
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(ToWindows1252(text));
        f.close();
        TestHome home;
        home.openDatabases();
        QElapsedTimer t;
        t.start();
        const AsciiFileImport done = ImportAsciiFile(path, settings);
        const double seconds = double(t.nsecsElapsed()) / 1e9;
        const double rate = double(done.stored) / seconds;
        std::printf("ASCII import (%d securities x %d days, into an empty database): %.2f s, %.0f quotes/s%s\n",
                    asciiSecurities, asciiDays, seconds, rate, done.result.ok() ? "" : " (failed)");
        std::printf("ASCII import / reference: %.2f\n", rate / referenceRate);
    }
    return 0;
}
