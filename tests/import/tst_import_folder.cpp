// Importing one MetaStock folder into the archive.

#include "core/database.h"
#include "core/mmanager.h"
#include "core/percentchange.h"
#include "import/metastockimport.h"
#include "metastockwriter.h"
#include "support/testsupport.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Runs one prepared query on the data database and returns the first column of its first row. A
// failed query or an empty result gives an invalid QVariant, which count turns into 0.
QVariant scalar(const QString& sql, const QVariantList& binds = {}) {
    QSqlQuery q(DataDatabase());
    q.prepare(sql);
    for (const QVariant& b : binds)
        q.addBindValue(b);
    if (!q.exec() || !q.next())
        return {};
    return q.value(0);
}
int count(const QString& sql, const QVariantList& binds = {}) {
    return scalar(sql, binds).toInt();
}
// The index picks the ticker column: 1 reads Ticker1 and 3 reads Ticker3. A ticker that is not
// stored gives 0, which tests check with == 0 or <= 0.
int rnOf(const QString& ticker, int index = 1) {
    return count(QStringLiteral("SELECT RN FROM Titoli WHERE Ticker%1 = ?").arg(index), {ticker});
}
// Returns the query standing on that day's row. The columns are Apertura, Minimo, Massimo,
// Chiusura, Volume, Differenza, so index 1 is Minimo and 2 is Massimo, unlike the file's order.
// With no row the query is not valid, and its values convert to 0.
QSqlQuery quote(int rn, const QDate& day) {
    QSqlQuery q(DataDatabase());
    q.prepare(QStringLiteral("SELECT Apertura, Minimo, Massimo, Chiusura, Volume, Differenza FROM Valori "
                             "WHERE RNTitolo = ? AND Data = ?"));
    q.addBindValue(rn);
    q.addBindValue(DbDate(day));
    q.exec();
    q.next();
    return q;
}

// The folder imported with these options; the error and the damaged files, when asked for.
int importFolder(const QString& folder, int basketDepth, int tickerIndex, bool createNew, bool recentOnly,
                 QString* error = nullptr, QStringList* damaged = nullptr,
                 const QString& periods = QStringLiteral("10")) {
    // Returns the number of Master entries listed. That count includes skipped and refused
    // entries, not just the securities created.
    MetaStockImportOptions o;
    o.basketDepth = basketDepth;
    o.tickerIndex = tickerIndex;
    o.createNew = createNew;
    o.recentOnly = recentOnly;
    // The period count travels as text and the import parses it, which the "9.6" and "dieci" cases
    // rely on.
    o.NumPeriodiAgg = periods;
    const MetaStockFolderImport done = ImportMetaStockFolder(folder, o);
    if (error)
        *error = done.result.error();
    if (damaged)
        *damaged = done.damagedFiles;
    return done.listed;
}

// A folder under a temporary tree: <tmp>/Borsa/<name>.
struct Folder {
    // The QTemporaryDir owns the whole tree and deletes it when the Folder is destroyed.
    QTemporaryDir root;
    QString path;
    explicit Folder(const QString& name = QStringLiteral("Azioni")) {
        // The fixed Borsa level gives a basket depth of 2 a second path name to take.
        path = root.path() + QStringLiteral("/Borsa/") + name;
        QDir().mkpath(path);
    }
    QString file(const QString& name) const { return path + QLatin1Char('/') + name; }
};
} // namespace

// Tests that touch the archive open a TestHome's databases first and build their MetaStock files
// in a Folder.
class TestMetaStockFolder : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Depth counts path names from the end. A depth past the start takes them all, joined by
    // single spaces, and empty names from doubled or trailing separators are not counted.
    void basketName_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("depth");
        QTest::addColumn<QString>("expected");
        QTest::newRow("depth 1") << QStringLiteral("/Dati/Borsa/Azioni") << 1 << QStringLiteral("Azioni");
        QTest::newRow("depth 2") << QStringLiteral("/Dati/Borsa/Azioni") << 2
                                 << QStringLiteral("Borsa Azioni");
        QTest::newRow("whole path") << QStringLiteral("/Dati/Borsa/Azioni") << 5
                                    << QStringLiteral("Dati Borsa Azioni");
        QTest::newRow("trailing separator")
            << QStringLiteral("/Dati/Borsa/Azioni/") << 1 << QStringLiteral("Azioni");
        QTest::newRow("doubled separators")
            << QStringLiteral("/Dati//Borsa//Azioni") << 2 << QStringLiteral("Borsa Azioni");
        QTest::newRow("relative") << QStringLiteral("Indici/Italia") << 2 << QStringLiteral("Indici Italia");
    }
    void basketName() {
        QFETCH(QString, path);
        QFETCH(int, depth);
        QFETCH(QString, expected);
        QCOMPARE(BasketNameFromPath(path, depth), expected);
    }

    void dailyChange() {
        // With no previous close there is no change.
        QCOMPARE(DailyPercentChange(std::nullopt, 10), std::optional<float>());
        // A previous close of 0 gives no change instead of a division by zero.
        QCOMPARE(DailyPercentChange(0.0f, 10), std::optional<float>());
        // A close of 0 after 100 is a change of -100 percent.
        QCOMPARE(DailyPercentChange(100.0f, 0), std::optional<float>(-100.0f));
        // The change is computed in double as close / previous * 100 - 100 and only then rounded
        // to float: 8.65 / 8.585 * 100 - 100 is about 0.757.
        QCOMPARE(*DailyPercentChange(8.585f, 8.65f), float(double(8.65f) / double(8.585f) * 100.0 - 100.0));
    }

    void importIntoEmptyThenFilledDatabase() {
        TestHome home;
        QVERIFY(home.openDatabases());
        Folder f;
        // Four entries: two to import, one with a blank symbol and one weekly file.
        QVERIFY(msw::writeMaster(f.path, {{1, 7, "ALFA SPA", "ALF", 'D'},
                                          {2, 5, "BETA", "BET", 'D'},
                                          {3, 6, "  ", "   ", 'D'}, // blank symbol: skipped
                                          {4, 7, "GAMMA", "GAM", 'W'}}));
        QVERIFY(msw::writeDataFile(f.file(QStringLiteral("F1.DAT")), 7, msw::series(QDate(2020, 1, 1), 3)));
        QVERIFY(
            msw::writeDataFile(f.file(QStringLiteral("F2.DAT")), 5, msw::series(QDate(2020, 1, 1), 2, 50)));
        QVERIFY(msw::writeDataFile(f.file(QStringLiteral("F3.DAT")), 6, msw::series(QDate(2020, 1, 1), 2)));
        QVERIFY(msw::writeDataFile(f.file(QStringLiteral("F4.DAT")), 7, msw::series(QDate(2020, 1, 1), 2)));

        QString error;
        // The trailing separator must not change the basket, which is still Azioni. All four
        // entries are listed, though only two securities result.
        QCOMPARE(importFolder(f.path + QLatin1Char('/'), 1, 1, true, false, &error), 4);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Titoli")), 2);
        QVERIFY(rnOf(QStringLiteral("GAM")) <= 0); // a weekly file gives no quote: no security
        const int alfa = rnOf(QStringLiteral("ALF"));
        QCOMPARE(
            scalar(QStringLiteral("SELECT Nome || '|' || Tipo || '|' || Paniere FROM Titoli WHERE RN = ?"),
                   {alfa})
                .toString(),
            QStringLiteral("ALFA SPA|TITOLO|Azioni"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Valori WHERE RNTitolo = ?"), {alfa}), 3);
        QSqlQuery q = quote(alfa, QDate(2020, 1, 1));
        QCOMPARE(q.value(3).toDouble(), 100.0);
        QCOMPARE(q.value(5).toDouble(), 0.0); // first record: no change
        q = quote(alfa, QDate(2020, 1, 2));
        // This is the second day's record: open 100.5, low 100, high 102, volume 1001.
        QCOMPARE(q.value(0).toDouble(), 100.5);
        QCOMPARE(q.value(1).toDouble(), 100.0);
        QCOMPARE(q.value(2).toDouble(), 102.0);
        QCOMPARE(q.value(4).toDouble(), 1001.0);
        // 101 / 100 * 100 - 100 = 1, computed in double and stored as float.
        QCOMPARE(q.value(5).toDouble(), double(float(101.0 / 100.0 * 100.0 - 100.0)));
        // Five fields: the open is the close.
        const int beta = rnOf(QStringLiteral("BET"));
        QCOMPARE(
            count(QStringLiteral("SELECT COUNT(*) FROM Valori WHERE RNTitolo = ? AND Apertura = Chiusura"),
                  {beta}),
            2);

        // Again, with changed quotes: rows are changed, not added. A day repeated with volume 0
        // keeps its stored volume; a stored Differenza stays where the file gives no change.
        QSqlQuery(DataDatabase()).exec(QStringLiteral("UPDATE Valori SET Differenza = 7"));
        // Four days with closes from 200: days 1 to 3 are already stored and day 4 is new.
        QList<msw::Quote> changed = msw::series(QDate(2020, 1, 1), 4, 200);
        changed[1].volume = 0;
        QVERIFY(msw::writeDataFile(f.file(QStringLiteral("F1.DAT")), 7, changed));
        // This time the path has no trailing separator, and still four entries are listed.
        QCOMPARE(importFolder(f.path, 1, 1, true, false, &error), 4);
        QVERIFY(error.isEmpty());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Titoli")), 2);
        // Three rows updated plus one added make 4, not 7.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Valori WHERE RNTitolo = ?"), {alfa}), 4);
        q = quote(alfa, QDate(2020, 1, 1));
        QCOMPARE(q.value(3).toDouble(), 200.0);
        // The first record has no earlier close in the file, so the stored 7 stays.
        QCOMPARE(q.value(5).toDouble(), 7.0);
        q = quote(alfa, QDate(2020, 1, 2));
        QCOMPARE(q.value(3).toDouble(), 201.0);
        // The file's volume of 0 for this day did not replace the stored 1001.
        QCOMPARE(q.value(4).toDouble(), 1001.0);
        // Day 2's change is recomputed from the new closes: 201 / 200 * 100 - 100 = 0.5.
        QCOMPARE(q.value(5).toDouble(), double(float(201.0 / 200.0 * 100.0 - 100.0)));
        // The added day 4 takes its change from day 3 of the file, 203 / 202.
        QCOMPARE(quote(alfa, QDate(2020, 1, 4)).value(5).toDouble(),
                 double(float(203.0 / 202.0 * 100.0 - 100.0)));
    }

    void securitiesAreSoughtAndCreatedByTheChosenTicker() {
        TestHome home;
        QVERIFY(home.openDatabases());
        Folder f;
        QVERIFY(msw::writeMaster(f.path, {{1, 7, "ALFA", "ALF", 'D'}, {2, 7, "BETA", "BET", 'D'}}));
        QVERIFY(msw::writeDataFile(f.file(QStringLiteral("F1.DAT")), 7, msw::series(QDate(2020, 1, 1), 2)));
        QVERIFY(msw::writeDataFile(f.file(QStringLiteral("F2.DAT")), 7, msw::series(QDate(2020, 1, 1), 2)));
        // ALF is stored only in Ticker3 and in basket X, so a match can come only through the
        // ticker column the import is told to use.
        QSqlQuery(DataDatabase())
            .exec(QStringLiteral(
                "INSERT INTO Titoli (Nome, Tipo, Paniere, Ticker3) VALUES ('Alfa', 'TITOLO', 'X', "
                "'ALF')"));
        const int alfa = rnOf(QStringLiteral("ALF"), 3);

        // Without createNew only the known security is imported.
        QCOMPARE(importFolder(f.path, 2, 3, false, false), 2);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Titoli")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Valori WHERE RNTitolo = ?"), {alfa}), 2);
        // Both stored rows belong to ALFA.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Valori")), 2);

        // With createNew the second run adds BET, and ALF's two days are updated rather than added
        // again.
        QCOMPARE(importFolder(f.path, 2, 3, true, false), 2);
        const int beta = rnOf(QStringLiteral("BET"), 3);
        QVERIFY(beta > 0);
        // A new security takes its basket from the last two path names.
        QCOMPARE(scalar(QStringLiteral("SELECT Paniere FROM Titoli WHERE RN = ?"), {beta}).toString(),
                 QStringLiteral("Borsa Azioni"));
        // The ticker is written only to the chosen column, and Ticker1 stays blank.
        QVERIFY(scalar(QStringLiteral("SELECT Ticker1 FROM Titoli WHERE RN = ?"), {beta})
                    .toString()
                    .trimmed()
                    .isEmpty());
        // 2 + 2 rows: ALF's rows are not duplicated.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Valori")), 4);
    }

    void recentOnly_data() {
        QTest::addColumn<QString>("periods");
        QTest::addColumn<bool>("sameFirstClose");
        QTest::addColumn<bool>("recentOnly");
        QTest::addColumn<int>("firstWritten"); // record number of the first record written
        // With 10 periods and a matching first close, writing starts at record 989, so 999 - 989 +
        // 1 = 11 records are written: the period count plus one. "9.6" rounds to 10 and starts at
        // the same record. With 999 periods the start falls before record 1 and the whole file is
        // written. A changed first close, or recentOnly off, also writes everything.
        QTest::newRow("last 11 of 999") << QStringLiteral("10") << true << true << 989;
        QTest::newRow("periods rounded") << QStringLiteral("9.6") << true << true << 989;
        QTest::newRow("periods beyond the file") << QStringLiteral("999") << true << true << 1;
        QTest::newRow("first close changed") << QStringLiteral("10") << false << true << 1;
        QTest::newRow("everything") << QStringLiteral("10") << true << false << 1;
    }
    void recentOnly() {
        QFETCH(QString, periods);
        QFETCH(bool, sameFirstClose);
        QFETCH(bool, recentOnly);
        QFETCH(int, firstWritten);
        TestHome home;
        QVERIFY(home.openDatabases());
        Folder f;
        QVERIFY(msw::writeMaster(f.path, {{1, 7, "ALFA", "ALF", 'D'}}));
        const QList<msw::Quote> quotes = msw::series(QDate(2000, 1, 1), 999);
        QVERIFY(msw::writeDataFile(f.file(QStringLiteral("F1.DAT")), 7, quotes));
        // The first import stores all 999 days.
        QCOMPARE(importFolder(f.path, 1, 1, true, false), 1);
        const int rn = rnOf(QStringLiteral("ALF"));
        // Mark every stored row, so the rows written again show.
        QSqlQuery(DataDatabase()).exec(QStringLiteral("UPDATE Valori SET Massimo = -1, Differenza = 55"));
        // A stored first close that differs from the file's makes the import write every record.
        if (!sameFirstClose)
            QSqlQuery(DataDatabase())
                .exec(QStringLiteral("UPDATE Valori SET Chiusura = 1 WHERE Data = '2000-01-01'"));

        QString error;
        QCOMPARE(importFolder(f.path, 1, 1, true, recentOnly, &error, nullptr, periods), 1);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The rows rewritten are exactly records firstWritten to 999.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Valori WHERE Massimo <> -1")),
                 999 - firstWritten + 1);
        // quotes is indexed from 0, so the record numbered firstWritten is quotes[firstWritten -
        // 1].
        const QDate first = quotes[firstWritten - 1].date;
        QVERIFY(quote(rn, first).value(2).toDouble() != -1);
        if (firstWritten > 1) {
            // The day before the first record written keeps its -1 marker.
            QCOMPARE(quote(rn, first.addDays(-1)).value(2).toDouble(), -1.0);
            // The first record written takes its change from the record before it in the file.
            const double expected =
                double(quotes[firstWritten - 1].close) / double(quotes[firstWritten - 2].close);
            // For start 989, the change is quotes[988].close / quotes[987].close * 100 - 100, not
            // the stored 55.
            QCOMPARE(quote(rn, first).value(5).toDouble(), double(float(expected * 100.0 - 100.0)));
        }
    }

    void badPeriodCountEndsTheFolder() {
        TestHome home;
        QVERIFY(home.openDatabases());
        Folder f;
        QVERIFY(msw::writeMaster(f.path, {{1, 7, "ALFA", "ALF", 'D'}}));
        QVERIFY(msw::writeDataFile(f.file(QStringLiteral("F1.DAT")), 7, msw::series(QDate(2000, 1, 1), 5)));
        // This first full import gives the recentOnly run stored quotes to work from.
        QCOMPARE(importFolder(f.path, 1, 1, true, false), 1);
        QString error;
        // "dieci" is no number, so an error is reported, yet the single entry is still listed.
        QCOMPARE(importFolder(f.path, 1, 1, true, true, &error, nullptr, QStringLiteral("dieci")), 1);
        QVERIFY(!error.isEmpty());
        // The five stored rows are neither removed nor added to.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Valori")), 5);
    }

    void errorInTheMiddleEntry() {
        TestHome home;
        QVERIFY(home.openDatabases());
        Folder f;
        // Three securities, with BETA's fourth record refused by the trigger.
        QVERIFY(msw::writeMaster(
            f.path, {{1, 7, "ALFA", "ALF", 'D'}, {2, 7, "BETA", "BET", 'D'}, {3, 7, "GAMMA", "GAM", 'D'}}));
        QVERIFY(msw::writeDataFile(f.file(QStringLiteral("F1.DAT")), 7, msw::series(QDate(2000, 1, 1), 5)));
        QList<msw::Quote> beta = msw::series(QDate(2000, 1, 1), 5);
        beta[3].close = 666; // the database refuses this row
        QVERIFY(msw::writeDataFile(f.file(QStringLiteral("F2.DAT")), 7, beta));
        QVERIFY(msw::writeDataFile(f.file(QStringLiteral("F3.DAT")), 7, msw::series(QDate(2000, 1, 1), 5)));
        // A TEMP trigger exists only on this connection. It aborts any insert into main.Valori
        // with a close of 666, so the database fails part-way through BETA.
        QSqlQuery trigger(DataDatabase());
        QVERIFY(trigger.exec(
            QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON main.Valori "
                           "WHEN NEW.Chiusura = 666 BEGIN SELECT RAISE(ABORT, 'rifiutato'); END")));

        QString error;
        // All three entries are listed, although the import stopped at BETA.
        QCOMPARE(importFolder(f.path, 1, 1, true, false, &error), 3);
        QVERIFY(error.contains(QStringLiteral("rifiutato")));
        // The security before the error stays whole; the one being written goes with its rows;
        // the folder ends there.
        QVERIFY(rnOf(QStringLiteral("ALF")) > 0);
        // BETA was new, so undoing it also removes its Titoli row, and rnOf gives 0.
        QCOMPARE(rnOf(QStringLiteral("BET")), 0);
        QVERIFY(rnOf(QStringLiteral("GAM")) <= 0);
        // Only ALFA's five rows remain.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Valori")), 5);
        // The folder's transaction is closed: later writes commit normally.
        QVERIFY(QSqlQuery(DataDatabase()).exec(QStringLiteral("DROP TRIGGER refuse")));
        // Without the trigger the same folder imports fully: three securities of five rows make
        // 15.
        QCOMPARE(importFolder(f.path, 1, 1, true, false, &error), 3);
        QVERIFY(error.isEmpty());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Valori")), 15);
        // A security with stored quotes that fails part-way keeps exactly what it had: a changed
        // day written before the refused new one goes back too.
        beta.append(msw::series(QDate(2000, 1, 6), 1));
        // Day 2 is already stored, so changing it to 555 is an update, which a BEFORE INSERT
        // trigger lets through.
        beta[1].close = 555;
        // The appended sixth day is a new row, so its 666 close aborts the insert after day 2 was
        // already updated.
        beta[5].close = 666;
        QVERIFY(msw::writeDataFile(f.file(QStringLiteral("F2.DAT")), 7, beta));
        QVERIFY(trigger.exec(
            QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON main.Valori "
                           "WHEN NEW.Chiusura = 666 BEGIN SELECT RAISE(ABORT, 'rifiutato'); END")));
        QCOMPARE(importFolder(f.path, 1, 1, true, false, &error), 3);
        QVERIFY(error.contains(QStringLiteral("rifiutato")));
        // BETA existed before this run and is kept.
        QVERIFY(rnOf(QStringLiteral("BET")) > 0);
        // The update to 555 was undone with the rest of BETA's writes.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Valori WHERE Chiusura = 555")), 0);
        // Still 15: the sixth day was not added.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Valori")), 15);
    }

    void fullMasterOf255Entries() {
        TestHome home;
        QVERIFY(home.openDatabases());
        Folder f;
        QList<msw::Entry> entries;
        // File numbers run from 1 to 255, the full range of the one-byte field.
        for (int i = 1; i <= 255; ++i)
            entries.append(
                {quint8(i), 7, "TITOLO " + QByteArray::number(i), "T" + QByteArray::number(i), 'D'});
        QVERIFY(msw::writeMaster(f.path, entries));
        // Files 1 to 254 hold one quote each and F255 holds three. A read that stops before the
        // last entry, or inside its file, therefore shows in the final count.
        for (int i = 1; i < 255; ++i)
            QVERIFY(msw::writeDataFile(f.file(QStringLiteral("F%1.DAT").arg(i)), 7, msw::series(QDate(2000, 1, 1), 1)));
        QVERIFY(msw::writeDataFile(f.file(QStringLiteral("F255.DAT")), 7, msw::series(QDate(2000, 1, 1), 3)));
        QCOMPARE(importFolder(f.path, 1, 1, true, false), 255);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Titoli")), 255);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Valori WHERE RNTitolo = ?"),
                       {rnOf(QStringLiteral("T255"))}),
                 3);
    }

    // Inside a caller's transaction the folder's commit only nests: another connection sees nothing
    // until the caller commits, and the caller's rollback takes every quote with it.
    void importInsideAnOuterTransaction() {
        TestHome home;
        QVERIFY(home.openDatabases());
        Folder f;
        QVERIFY(msw::writeMaster(f.path, {{1, 7, "ALFA", "ALF", 'D'}, {2, 7, "BETA", "BET", 'D'}}));
        QVERIFY(msw::writeDataFile(f.file(QStringLiteral("F1.DAT")), 7, msw::series(QDate(2000, 1, 1), 5)));
        QVERIFY(msw::writeDataFile(f.file(QStringLiteral("F2.DAT")), 7, msw::series(QDate(2000, 1, 1), 3)));
        // Opens a second connection by file path and counts the rows it sees as committed; -1
        // means it could not open or query. The inner block destroys the QSqlDatabase and
        // QSqlQuery before removeDatabase, so no handle to the connection remains.
        const auto committedQuotes = [] {
            int n = -1;
            {
                QSqlDatabase other =
                    QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("observer"));
                other.setDatabaseName(MManager::DataDatabasePath);
                QSqlQuery q(other);
                if (other.open() && q.exec(QStringLiteral("SELECT COUNT(*) FROM Valori")) && q.next())
                    n = q.value(0).toInt();
            }
            QSqlDatabase::removeDatabase(QStringLiteral("observer"));
            return n;
        };
        {
            Transaction outer(DataDatabase());
            QString error;
            QCOMPARE(importFolder(f.path, 1, 1, true, false, &error), 2);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            // On its own connection the import sees its 5 + 3 rows, while the observer sees none.
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Valori")), 8);
            QCOMPARE(committedQuotes(), 0);
        } // rolled back
        // The rollback also removed the securities the import created.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Titoli")), 0);
        QCOMPARE(committedQuotes(), 0);

        Transaction outer(DataDatabase());
        QCOMPARE(importFolder(f.path, 1, 1, true, false), 2);
        QCOMPARE(committedQuotes(), 0);
        // Only the caller's commit makes the 8 rows visible to the observer.
        QVERIFY(outer.commit().ok());
        QCOMPARE(committedQuotes(), 8);
    }

    // The import reads its options from its arguments only and tells its caller each security.
    void statusAndOptionsComeFromTheCaller() {
        TestHome home;
        QVERIFY(home.openDatabases());
        // This global period count cannot be parsed, like the one in badPeriodCountEndsTheFolder.
        // If the import read it, the recentOnly run below would report an error.
        MManager::MetaStock.NumPeriodiAgg = QStringLiteral("dieci"); // not the import's business
        Folder f;
        QVERIFY(msw::writeMaster(f.path, {{1, 7, "ALFA SPA", "ALF", 'D'}, {2, 7, "BETA", "BET", 'D'}}));
        QVERIFY(msw::writeDataFile(f.file(QStringLiteral("F1.DAT")), 7, msw::series(QDate(2000, 1, 1), 5)));
        QVERIFY(msw::writeDataFile(f.file(QStringLiteral("F2.DAT")), 7, msw::series(QDate(2000, 1, 1), 5)));
        // This first import stores the rows the recentOnly run then works from.
        QCOMPARE(importFolder(f.path, 1, 1, true, false), 2);
        MetaStockImportOptions o;
        o.createNew = true;
        o.recentOnly = true;
        o.NumPeriodiAgg = QStringLiteral("2");
        QStringList statuses;
        const MetaStockFolderImport done =
            ImportMetaStockFolder(f.path, o, [&](const QString& s) { statuses.append(s); });
        QVERIFY2(done.result.ok(), qPrintable(done.result.error()));
        // The name keeps its stored blank padding inside the message.
        QCOMPARE(statuses, (QStringList{QStringLiteral("Importazione Base Dati Metastock in corso.  Titolo: "
                                                       "ALFA SPA        "),
                                        QStringLiteral("Importazione Base Dati Metastock in corso.  Titolo: "
                                                       "BETA            ")}));
    }

    // Entries that damage made (control characters in the symbol, a first or last date that is no
    // date) create nothing and are named; the good entries around them import as ever.
    void damagedMasterEntriesAreSkipped() {
        TestHome home;
        QVERIFY(home.openDatabases());
        Folder f;
        // Entries 2 and 6 have a control character in the symbol, and entries 4 and 5 get bad
        // dates below.
        QVERIFY(msw::writeMaster(f.path, {{1, 7, "ALFA", "ALF", 'D'},
                                          {2, 7, "BETA", "B\x01T", 'D'},
                                          {3, 7, "GAMMA", "GAM", 'D'},
                                          {4, 7, "DELTA", "DEL", 'D'},
                                          {5, 7, "EPSILON", "EPS", 'D'},
                                          {6, 7, "ZETA", "ZET\x7F", 'D'},
                                          {7, 7, "ETA", "ETA", 'D'}}));
        // The Master is patched in place after writing: opened read-write and rewritten from byte
        // 0 at the same size.
        QFile master(f.file(QStringLiteral("MASTER")));
        QVERIFY(master.open(QIODevice::ReadWrite));
        QByteArray bytes = master.readAll();
        // Entry i starts at 53 * i, with the first 53 bytes holding the header. 1000230 splits as
        // 100 / 02 / 30, and 30 February 2000 does not exist.
        bytes.replace(53 * 4 + 25, 4, msw::singleToMbf(1000230.0f)); // DELTA: first date 30/02/2000
        // 12.5 has too few digits to be a date.
        bytes.replace(53 * 5 + 29, 4, msw::singleToMbf(12.5f));      // EPSILON: last date no date at all
        QVERIFY(master.seek(0) && master.write(bytes) == bytes.size());
        master.close();
        // Every entry has a valid data file, so only the Master damage can exclude an entry.
        for (int i = 1; i <= 7; ++i)
            QVERIFY(msw::writeDataFile(f.file(QStringLiteral("F%1.DAT").arg(i)), 7,
                                       msw::series(QDate(2000, 1, 1), 3)));

        MetaStockImportOptions o;
        o.createNew = true;
        const MetaStockFolderImport done = ImportMetaStockFolder(f.path, o);
        QVERIFY2(done.result.ok(), qPrintable(done.result.error()));
        // Only ALFA, GAMMA and ETA become securities.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Titoli")), 3);
        for (const char* ticker : {"ALF", "GAM", "ETA"})
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Valori WHERE RNTitolo = ?"),
                           {rnOf(QLatin1String(ticker))}),
                     3);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Valori")), 9);
        const QString m = f.file(QStringLiteral("MASTER"));
        // Skipped entries are named by the Master's path and their position counted from 1, in
        // Master order.
        QCOMPARE(done.skippedEntries,
                 (QStringList{m + QStringLiteral(", voce 2"), m + QStringLiteral(", voce 4"),
                              m + QStringLiteral(", voce 5"), m + QStringLiteral(", voce 6")}));
        // The data files themselves are sound, so no file is named as damaged.
        QVERIFY(done.damagedFiles.isEmpty());
    }

    // Entries naming a data file an earlier entry of the Master already read are damage: each is
    // named and skipped, and the file is read once, however many entries name it.
    void entriesSharingADataFileAreSkipped() {
        TestHome home;
        QVERIFY(home.openDatabases());
        Folder f;
        // ALFA uses file 1 and BETA file 2. Then 200 entries reuse file 1, and BIS reuses file 2.
        QList<msw::Entry> entries{{1, 7, "ALFA", "ALF", 'D'}, {2, 7, "BETA", "BET", 'D'}};
        for (int i = 0; i < 200; ++i)
            entries.append({1, 7, "COPIA", QByteArray("C") + QByteArray::number(i), 'D'});
        entries.append({2, 7, "BIS", "BIS", 'D'});
        QVERIFY(msw::writeMaster(f.path, entries));
        // F1 is large, so reading it again for each copy would show in the elapsed time checked
        // below.
        QVERIFY(msw::writeDataFile(f.file(QStringLiteral("F1.DAT")), 7, msw::series(QDate(2000, 1, 1), 2000)));
        QVERIFY(msw::writeDataFile(f.file(QStringLiteral("F2.DAT")), 7, msw::series(QDate(2000, 1, 1), 3)));

        MetaStockImportOptions o;
        o.createNew = true;
        QElapsedTimer elapsed;
        elapsed.start();
        const MetaStockFolderImport done = ImportMetaStockFolder(f.path, o);
        QVERIFY2(done.result.ok(), qPrintable(done.result.error()));
        QVERIFY(elapsed.elapsed() < 5000);
        // Only the first entry to name each data file becomes a security.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Titoli")), 2);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Valori WHERE RNTitolo = ?"), {rnOf(QStringLiteral("ALF"))}),
                 2000);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Valori WHERE RNTitolo = ?"), {rnOf(QStringLiteral("BET"))}),
                 3);
        const QString m = f.file(QStringLiteral("MASTER"));
        // 200 copies plus BIS make 201 skipped entries.
        QCOMPARE(done.skippedEntries.size(), 201);
        // Positions count from 1: ALFA is 1, BETA 2, the copies 3 to 202 and BIS 203.
        QCOMPARE(done.skippedEntries.first(), m + QStringLiteral(", voce 3"));
        QCOMPARE(done.skippedEntries.last(), m + QStringLiteral(", voce 203"));
    }

    // A Master of random bytes behind a plausible header creates no security at all.
    void randomMasterCreatesNothing() {
        TestHome home;
        QVERIFY(home.openDatabases());
        Folder f;
        // The fixed seed makes the random bytes the same on every run.
        QRandomGenerator random(11);
        // 216 records of 53 bytes: the header and 215 entries.
        QByteArray bytes(53 * 216, '\0');
        for (char& c : bytes)
            c = char(random.bounded(256));
        // Writing 215 into the header makes the count match the entries that follow, so the count
        // alone does not reject the file.
        msw::putInt16(bytes, 0, 215);
        QVERIFY(msw::writeFile(f.file(QStringLiteral("MASTER")), bytes));
        MetaStockImportOptions o;
        o.createNew = true;
        const MetaStockFolderImport done = ImportMetaStockFolder(f.path, o);
        // Random entries count as damage, not as an error: the result is ok and every entry is
        // skipped.
        QVERIFY(done.result.ok());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Titoli")), 0);
        QCOMPARE(done.skippedEntries.size(), 215);
    }

    void noMaster() {
        TestHome home;
        QVERIFY(home.openDatabases());
        Folder f;
        // Without a Master no entry is listed and nothing is created.
        QCOMPARE(importFolder(f.path, 1, 1, true, false), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Titoli")), 0);
    }

    void realBbfinanceFolder() {
        if (SharedDir().isEmpty())
            QSKIP("the shared fixtures are not here");
        TestHome home;
        QVERIFY(home.openDatabases());
        const QString folder = SharedDir() + QStringLiteral("/fixtures/metastock/bbfinance");
        QString error;
        QStringList damaged;
        QCOMPARE(importFolder(folder, 1, 1, true, false, &error, &damaged), 40);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY2(damaged.isEmpty(), qPrintable(damaged.join(QLatin1Char(' '))));
        // At depth 1 the basket is the folder's own name.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Titoli WHERE Paniere = 'bbfinance'")), 40);
        QCOMPARE(
            count(QStringLiteral("SELECT COUNT(*) FROM Titoli WHERE Nome = ?"), {QStringLiteral("TOD'S")}),
            1);
        // Every quote of every data file the Master names, nothing more: 28-byte records after a header.
        const MetaStockMasterCheck check = masterCheck(folder);
        // The archive holds exactly the quotes counted from the file sizes.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Valori")), check.quotes);
        QVERIFY(check.quotes > 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Valori WHERE Chiusura <= 0")), 0);
        // A2A (ticker AEMI, F20.DAT), second record: 1998-07-23, its change from the first close.
        QSqlQuery a2a = quote(rnOf(QStringLiteral("AEMI")), QDate(1998, 7, 23));
        // isValid confirms the query stands on a row, since a missing row would otherwise read as
        // zeros.
        QVERIFY(a2a.isValid());
        QCOMPARE(a2a.value(0).toFloat(), 1.0437363386154175f);
        QCOMPARE(a2a.value(1).toFloat(), 1.0243085622787476f);
        QCOMPARE(a2a.value(2).toFloat(), 1.1438415050506592f);
        QCOMPARE(a2a.value(3).toFloat(), 1.0999139547348022f);
        QCOMPARE(a2a.value(4).toDouble(), 113003320.0);
        // The change is the second close divided by the first close (1.0555...), times 100, minus
        // 100, computed in double and then rounded to float.
        QCOMPARE(a2a.value(5).toFloat(),
                 float(double(1.0999139547348022f) / double(1.055507779121399f) * 100 - 100));

        // Again: nothing duplicated.
        QCOMPARE(importFolder(folder, 1, 1, true, true, &error), 40);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Titoli")), 40);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Valori")), check.quotes);
    }

    // An intraday file gives no daily quote: it creates no security and is named, with the reason.
    void realStooqFolderBringsNoQuotes() {
        if (SharedDir().isEmpty())
            QSKIP("the shared fixtures are not here");
        TestHome home;
        QVERIFY(home.openDatabases());
        const QString folder = SharedDir() + QStringLiteral("/fixtures/metastock/stooq");
        MetaStockImportOptions o;
        o.createNew = true;
        const MetaStockFolderImport done = ImportMetaStockFolder(folder, o);
        QVERIFY(done.result.ok());
        // The one entry is listed, though nothing is imported.
        QCOMPARE(done.listed, 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Titoli")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Valori")), 0);
        // The refusal is reported per data file, with its symbol and the Master's time frame, and
        // is not an error.
        QCOMPARE(done.refusedFiles.size(), 1);
        QVERIFY2(done.refusedFiles.first().endsWith(
                     QStringLiteral(" (2HR.DE): quotazioni non giornaliere (periodo \"I\" nel MASTER)")),
                 qPrintable(done.refusedFiles.first()));
    }

private:
    struct MetaStockMasterCheck {
        int quotes = 0;
    };
    // Counts the records of the data files from their sizes, independently of the reader.
    static MetaStockMasterCheck masterCheck(const QString& folder) {
        MetaStockMasterCheck c;
        // The Master is opened under the exact upper-case name MASTER that this fixture uses.
        QFile master(folder + QStringLiteral("/MASTER"));
        master.open(QIODevice::ReadOnly);
        const QByteArray m = master.readAll();
        // The entry count is taken from the first byte of the header.
        const int n = quint8(m[0]);
        for (int i = 1; i <= n; ++i) {
            // The file number is the first byte of entry i, which starts at 53 * i.
            const int number = quint8(m[53 * i]);
            const QFileInfo data(folder + QStringLiteral("/F%1.DAT").arg(number));
            // A missing file adds nothing. A present file counts its size in 28-byte records, less
            // one for the header, and integer division drops any partial record at the end.
            if (data.exists())
                c.quotes += int(data.size() / 28) - 1;
        }
        return c;
    }
};

QTEST_MAIN(TestMetaStockFolder)
#include "tst_import_folder.moc"
