// Benchmark of the MetaStock tree import (not part of the test run).
// Generates a tree of folders x securities x quotes, imports it into an empty database,
// and prints quotes per second beside a reference measured in the same run: the same rows
// inserted into the same table by one bare prepared INSERT in one transaction.
// Usage: bench_metastock_import [folders securities quotes]   (default 20 100 5000)

#include <QDate>

#include "core/database.h"
#include "core/mmanager.h"
#include "import/metastockupdate.h"
#include "import/metastockwriter.h"
#include "support/testsupport.h"

#include <cstdio>
#include <QApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QTemporaryDir>

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0); // each line as soon as it is measured
    const int folders = argc > 3 ? atoi(argv[1]) : 20;
    const int securities = argc > 3 ? atoi(argv[2]) : 100;
    const int quotes = argc > 3 ? atoi(argv[3]) : 5000;
    const qint64 total = qint64(folders) * securities * quotes;

    QTemporaryDir tree;
    const QList<msw::Quote> series = msw::series(QDate(1990, 1, 1), quotes);
    const QByteArray data = msw::dataFileBytes(7, series);
    for (int f = 0; f < folders; ++f) {
        const QString folder = tree.path() + QStringLiteral("/MS/Cartella%1").arg(f, 2, 10, QLatin1Char('0'));
        QDir().mkpath(folder);
        QList<msw::Entry> entries;
        for (int s = 1; s <= securities; ++s) {
            entries.append({quint8(s), 7, "TITOLO " + QByteArray::number(s),
                            QStringLiteral("S%1_%2").arg(f).arg(s).toLatin1(), 'D'});
            msw::writeFile(folder + QStringLiteral("/F%1.DAT").arg(s), data);
        }
        msw::writeMaster(folder, entries);
    }
    std::printf("tree: %d folders x %d securities x %d quotes = %lld quotes\n", folders, securities, quotes,
                static_cast<long long>(total));

    double referenceRate = 0;
    {
        TestHome home;
        home.openDatabases();
        QSqlDatabase db = DataDatabase();
        QElapsedTimer t;
        t.start();
        db.transaction();
        QSqlQuery q(db);
        q.prepare(
            QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Apertura, Minimo, Massimo, Chiusura, Volume, "
                           "Differenza) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"));
        for (int rn = 1; rn <= folders * securities; ++rn) {
            for (int j = 0; j < quotes; ++j) {
                const msw::Quote& v = series[j];
                q.bindValue(0, rn);
                q.bindValue(1, DbDate(v.date));
                q.bindValue(2, double(v.open));
                q.bindValue(3, double(v.low));
                q.bindValue(4, double(v.high));
                q.bindValue(5, double(v.close));
                q.bindValue(6, double(v.volume));
                q.bindValue(7, j > 0 ? double(v.close) / double(series[j - 1].close) * 100 - 100 : 0.0);
                q.exec();
            }
        }
        db.commit();
        referenceRate = double(total) / (double(t.elapsed()) / 1000.0);
        std::printf("reference (bare prepared INSERT, one transaction): %.0f quotes/s\n", referenceRate);
    }
    {
        TestHome home;
        home.openDatabases();
        MManager::MetaStock.DirMs = tree.path() + QStringLiteral("/MS");
        MManager::MetaStock.FlagImportAll = true;
        MManager::MetaStock.FlagCreaNuovi = true;
        MManager::ChosenFolder = MManager::MetaStock.DirMs;
        QElapsedTimer t;
        t.start();
        UpdateFromMetaStockTree();
        const double rate = double(total) / (double(t.elapsed()) / 1000.0);
        QSqlQuery c(DataDatabase());
        c.exec(QStringLiteral("SELECT COUNT(*) FROM Valori"));
        c.next();
        std::printf("import (tree update into an empty database): %.0f quotes/s, %lld rows stored\n", rate,
                    c.value(0).toLongLong());
        std::printf("import / reference: %.2f\n", rate / referenceRate);
    }
    return 0;
}
