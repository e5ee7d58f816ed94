// The MetaStock tree update, its options window and the folder chooser.

#include "core/database.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/lockwait.h"
#include "core/quotechanges.h"
#include "core/quotestore.h"
#include "core/windowregistry.h"
#include "import/f_dir.h"
#include "import/f_setms.h"
#include "import/metastockupdate.h"
#include "import/registerimport.h"
#include "import/textimport.h"
#include "metastockwriter.h"
#include "support/lockholder.h"
#include "support/recordingmainform.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileSystemModel>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <optional>

namespace {
// Returns the first column of the first row, or -1 when the query fails or yields no row, so a
// broken query never passes for an empty table.
int count(QSqlDatabase db, const QString& sql) {
    QSqlQuery q(db);
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}
// Reads the basket stored for a ticker. An empty string means there is no such security, which the
// tests use to mean "not imported".
QString basketOf(const QString& ticker) {
    QSqlQuery q(DataDatabase());
    q.prepare(QStringLiteral("SELECT Paniere FROM Titoli WHERE Ticker1 = ?"));
    q.addBindValue(ticker);
    return q.exec() && q.next() ? q.value(0).toString() : QString();
}

// One security with two quotes in `folder`.
void writeFolder(const QString& folder, const QByteArray& symbol) {
    QDir().mkpath(folder);
    // Entry 1 points to F1.DAT, which is written next with the same 7 fields and two quotes. A
    // QVERIFY failing here only returns from this helper, so the calling test goes on.
    QVERIFY(msw::writeMaster(folder, {{1, 7, "NOME " + symbol, symbol, 'D'}}));
    QVERIFY(msw::writeDataFile(folder + QStringLiteral("/F1.DAT"), 7, msw::series(QDate(2020, 1, 1), 2)));
}

// Each test builds its own Fixture: databases opened under a test home, a recording main form, and
// a temporary tree whose root is `main`. The options are set in memory so the update runs at once,
// without its options window.
struct Fixture {
    TestHome home;
    RecordingMainForm form;
    QTemporaryDir tree;
    QString main;
    Fixture() {
        // Without databases no test can run, so this stops the whole run rather than failing one
        // test.
        if (!home.openDatabases())
            qFatal("databases");
        // Clearing first and then registering the import commands gives each test a command table
        // free of commands a previous test registered.
        WindowRegistry::clear();
        RegisterImport();
        // Pointing MManager::MainForm at the recording form lets the tests read the texts, current
        // text and progress history that the update reports.
        MManager::MainForm = &form;
        main = tree.path() + QStringLiteral("/MS");
        QDir().mkpath(main);
        MetaStockOptions& o = MManager::MetaStock;
        o.DirMs = main;
        o.FlagWindowMS = false;
        o.FlagImportAll = true;
        o.FlagCreaNuovi = true;
        o.NumPeriodiAgg = QStringLiteral("10");
        // A non-empty ChosenFolder counts as a folder chosen; stopsOrRefuses clears it to check
        // the refusal.
        MManager::ChosenFolder = main;
    }
    // The destructor body runs before `form` is destroyed, so the global pointer never outlives
    // the form it points at.
    ~Fixture() {
        MManager::MainForm = nullptr;
        WindowRegistry::clear();
    }
    // Writes the options into every row of Preferenze, since the statement has no WHERE. The
    // options window reads its fields from this row, not from MManager::MetaStock.
    void storeOptionsRow(bool windowFirst) {
        QSqlQuery q(ConfigDatabase());
        q.prepare(QStringLiteral("UPDATE Preferenze SET DirMs = ?, FlagWindowMS = ?, FlagImportAll = 1, "
                                 "FlagCreaNuovi = 1, NumPeriodiAgg = '10'"));
        q.addBindValue(main);
        q.addBindValue(windowFirst ? 1 : 0);
        q.exec();
    }
};
} // namespace

class TestMetaStockUpdate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Four Masters are written, but MAIN sits in the root itself and THIRD three levels down, so
    // only AZ and IT are imported, two quotes each, hence 4 rows in Valori.
    void firstAndSecondLevelFolders() {
        Fixture f;
        writeFolder(f.main, "MAIN");
        writeFolder(f.main + QStringLiteral("/Azioni"), "AZ");
        writeFolder(f.main + QStringLiteral("/Indici/Italia"), "IT");
        writeFolder(f.main + QStringLiteral("/Indici/Italia/Terzo"), "THIRD");
        // A chooser window kept before the update must be gone afterwards; the QPointer turns null
        // once it is deleted.
        QPointer<QWidget> chooser = OpenKeptChooserStandIn();
        QVERIFY(chooser);

        QVERIFY(WindowRegistry::runCommand(QStringLiteral("m_allinea")));
        QCOMPARE(basketOf(QStringLiteral("AZ")), QStringLiteral("Azioni"));
        // A second-level folder's basket joins the parent's name and its own with a space.
        QCOMPARE(basketOf(QStringLiteral("IT")), QStringLiteral("Indici Italia"));
        QCOMPARE(count(DataDatabase(), QStringLiteral("SELECT COUNT(*) FROM Titoli")),
                 2); // not MS, not level 3
        QCOMPARE(count(DataDatabase(), QStringLiteral("SELECT COUNT(*) FROM Valori")), 4);
        // The progress text names the folder being read. The spacing (two spaces after each comma,
        // two before the dots) must match exactly.
        QVERIFY(f.form.texts.contains(
            QStringLiteral("Aggiornamento con la Base Dati Metastock in corso,  Directory:  ") + f.main +
            QStringLiteral("/Indici/Italia  ...")));
        QVERIFY(f.form.texts.contains(QStringLiteral("Fine Aggiornamento con la Base Dati Metastock ...")));
        QCOMPARE(f.form.text, QStringLiteral("Nessun Portafoglio Attivo."));
        QVERIFY(!MManager::Busy);
        QVERIFY(!MManager::ChooserLoaded);
        // Deferred deletes only run when posted events are sent, so the chooser can be seen as
        // deleted only after this call.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(chooser.isNull());
        VERIFY_DIALOGS_DONE(f.home);
    }

    // Masters only in the main folder itself, or nowhere: nothing is imported, and the message names
    // the folder and says where the data is read from. A Master in a sub-folder gives no message.
    void nothingToImportIsTold_data() {
        QTest::addColumn<bool>("masterAtTop");
        QTest::addColumn<QString>("subFolderWithMaster");
        QTest::newRow("Master at the top, empty sub-folders") << true << QString();
        QTest::newRow("no Master anywhere") << false << QString();
        QTest::newRow("Master in a second-level folder") << true << QStringLiteral("/Vuota/Azioni");
    }
    void nothingToImportIsTold() {
        QFETCH(bool, masterAtTop);
        QFETCH(QString, subFolderWithMaster);
        Fixture f;
        if (masterAtTop)
            writeFolder(f.main, "TOP");
        QDir().mkpath(f.main + QStringLiteral("/Vuota"));
        if (!subFolderWithMaster.isEmpty())
            writeFolder(f.main + subFolderWithMaster, "SUB");
        // The message is expected only when no sub-folder holds a Master. With one in
        // /Vuota/Azioni, that security is imported and nothing is shown.
        const bool told = subFolderWithMaster.isEmpty();
        if (told)
            f.home.dialogs().expectMessage(QMessageBox::Ok);
        QVERIFY(WindowRegistry::runCommand(QStringLiteral("m_allinea")));
        // Worked: the told rows import nothing, and the third row imports its single SUB security.
        QCOMPARE(count(DataDatabase(), QStringLiteral("SELECT COUNT(*) FROM Titoli")), told ? 0 : 1);
        if (told) {
            const QString text = f.home.dialogs().shown.first().text;
            QVERIFY2(text.contains(f.main) && text.contains(QStringLiteral("sottocartelle")), qPrintable(text));
        }
        VERIFY_DIALOGS_DONE(f.home);
    }

    void progressAdvancesByFolder() {
        Fixture f;
        // Creates 49 empty first-level folders, D00 to D48, each one a step of the bar.
        for (int i = 0; i < 49; ++i)
            QDir().mkpath(f.main + QStringLiteral("/D%1").arg(i, 2, 10, QLatin1Char('0')));
        f.home.dialogs().expectMessage(QMessageBox::Ok); // none of them holds a Master
        UpdateFromMetaStockTree();
        // Worked: the bar starts at 0 and moves to 1 on starting. Each of the 49 folders then adds
        // 2 (1+2*1=3 up to 1+2*49=99), and the end sets 100. mid() ignores anything recorded after
        // those 52 values.
        QList<int> expected{0, 1};
        for (int i = 1; i <= 49; ++i)
            expected.append(1 + 2 * i);
        expected.append(100);
        QCOMPARE(f.form.history.mid(0, expected.size()), expected);
    }

    // One folder of many securities: the bar moves on by its securities, not only at its end.
    void progressAdvancesInsideAFolder() {
        Fixture f;
        const QString folder = f.main + QStringLiteral("/Azioni");
        QDir().mkpath(folder);
        QList<msw::Entry> entries;
        for (int i = 1; i <= 10; ++i) {
            // Entry i points to Fi.DAT, for i from 1 to 10, all with 7 fields.
            const QByteArray symbol = "S" + QByteArray::number(i);
            entries.append({quint8(i), 7, "NOME " + symbol, symbol, 'D'});
            QVERIFY(msw::writeDataFile(folder + QStringLiteral("/F%1.DAT").arg(i), 7,
                                       msw::series(QDate(2020, 1, 1), 2)));
        }
        QVERIFY(msw::writeMaster(folder, entries));
        UpdateFromMetaStockTree();
        QList<int> inside;
        // Values between 1 and 99, counted once each, are steps taken while the single folder is
        // read. At least 9 distinct ones in rising order show the bar moved per security.
        for (const int v : f.form.history)
            if (v > 1 && v < 99 && !inside.contains(v))
                inside.append(v);
        QVERIFY2(inside.size() >= 9, qPrintable(QString::number(inside.size())));
        QVERIFY(std::is_sorted(inside.begin(), inside.end()));
    }

    // No fixed number of folders limits the update: 502 first-level and 2001 second-level folders.
    void everyFolderIsImportedHoweverMany() {
        Fixture f;
        // Worked: D000 to D500 plus zz make 502 first-level folders; S0000 to S1999 under D000
        // plus zz/last make 2001 second-level ones.
        for (int i = 0; i < 501; ++i)
            QDir().mkpath(f.main + QStringLiteral("/D%1").arg(i, 3, 10, QLatin1Char('0')));
        for (int i = 0; i < 2000; ++i)
            QDir().mkpath(f.main + QStringLiteral("/D000/S%1").arg(i, 4, 10, QLatin1Char('0')));
        writeFolder(f.main + QStringLiteral("/zz"), "LEVEL1");      // the 502nd first-level folder
        writeFolder(f.main + QStringLiteral("/zz/last"), "LEVEL2"); // the 2001st second-level folder
        const MetaStockFolders folders = CollectMetaStockFolders(f.main);
        QCOMPARE(folders.level1.size(), 502);
        QCOMPARE(folders.level2.size(), 2001);
        // zz sorts after every Dnnn folder, so it is the last first-level folder walked.
        QCOMPARE(folders.level1.last(), f.main + QStringLiteral("/zz"));
        UpdateFromMetaStockTree();
        QCOMPARE(basketOf(QStringLiteral("LEVEL1")), QStringLiteral("zz"));
        QCOMPARE(basketOf(QStringLiteral("LEVEL2")), QStringLiteral("zz last"));
    }

    void foldersSortedWithoutRegardToCase() {
        Fixture f;
        // Mixed case, where a case-sensitive order would put Alfa and Delta before beta and gamma.
        for (const char* name : {"beta", "Alfa", "gamma", "Delta"})
            QDir().mkpath(f.main + QLatin1Char('/') + QLatin1String(name));
        // The root is given with a trailing slash; only folder names are compared, so the check is
        // on order alone.
        const QStringList level1 = CollectMetaStockFolders(f.main + QLatin1Char('/')).level1;
        QStringList names;
        for (const QString& p : level1)
            names.append(QFileInfo(p).fileName());
        QCOMPARE(names, (QStringList{"Alfa", "beta", "Delta", "gamma"}));
    }

    void stopsOrRefuses_data() {
        QTest::addColumn<QString>("dirMs"); // "<main>" for the fixture's main folder
        QTest::addColumn<bool>("chosen");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("message");
        // One row per refusal. The first two stop silently; only the empty and missing main
        // folders raise a critical message.
        QTest::newRow("no folder chosen") << QStringLiteral("<main>") << false << false << false;
        QTest::newRow("another long operation") << QStringLiteral("<main>") << true << true << false;
        QTest::newRow("empty main folder") << QString() << true << false << true;
        QTest::newRow("missing main folder") << QStringLiteral("/nonexistent/MS") << true << false << true;
    }
    void stopsOrRefuses() {
        QFETCH(QString, dirMs);
        QFETCH(bool, chosen);
        QFETCH(bool, busy);
        QFETCH(bool, message);
        Fixture f;
        writeFolder(f.main + QStringLiteral("/Azioni"), "AZ");
        // The "<main>" marker is swapped for the fixture's path, which is only known at run time.
        MManager::MetaStock.DirMs = dirMs == QLatin1String("<main>") ? f.main : dirMs;
        if (!chosen)
            MManager::ChosenFolder.clear();
        MManager::Busy = busy;
        if (message)
            f.home.dialogs().expectMessage(QMessageBox::Ok);
        QVERIFY(WindowRegistry::runCommand(QStringLiteral("m_allinea")));
        QCOMPARE(count(DataDatabase(), QStringLiteral("SELECT COUNT(*) FROM Titoli")), 0);
        // The update leaves Busy as it found it: still true when another operation held it, false
        // otherwise.
        QCOMPARE(MManager::Busy, busy);
        if (message)
            QCOMPARE(f.home.dialogs().shown.first().icon, Dialogs::Icon::Critical);
        VERIFY_DIALOGS_DONE(f.home);
    }

    void folderErrorIsReportedAndOthersGoOn() {
        Fixture f;
        writeFolder(f.main + QStringLiteral("/A"), "AA");
        writeFolder(f.main + QStringLiteral("/B"), "BB");
        writeFolder(f.main + QStringLiteral("/C"), "CC");
        // A temporary trigger aborts only the insert of BB, so folder B fails while A and C are
        // imported.
        QSqlQuery(DataDatabase())
            .exec(QStringLiteral(
                "CREATE TEMP TRIGGER refuse BEFORE INSERT ON main.Titoli WHEN NEW.Ticker1 = 'BB' "
                "BEGIN SELECT RAISE(ABORT, 'rifiutato'); END"));
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        UpdateFromMetaStockTree();
        QVERIFY(!basketOf(QStringLiteral("AA")).isEmpty());
        QVERIFY(basketOf(QStringLiteral("BB")).isEmpty());
        QVERIFY(!basketOf(QStringLiteral("CC")).isEmpty());
        // The one error message names the failed folder's path.
        QVERIFY(f.home.dialogs().shown.first().text.contains(f.main + QStringLiteral("/B")));
        VERIFY_DIALOGS_DONE(f.home);
    }

    // Another copy holds the data file's write lock. Held two seconds as the update starts, the
    // update waits for it with the window's event loop running and imports every folder; held
    // beyond the busy time once the first folder is in, the update keeps that folder, stops, and
    // names the folders it did not import (a folder with no Master is not named). The alarm tests,
    // which would wait for the same lock, are not run.
    void waitsForAnotherCopysLockWithTheWindowAlive_data() {
        QTest::addColumn<int>("holdMs");
        QTest::addColumn<bool>("afterFirstFolder");
        QTest::newRow("2 s from the start") << 2000 << false;
        QTest::newRow("8 s after the first folder") << 8000 << true;
    }
    void waitsForAnotherCopysLockWithTheWindowAlive() {
        QFETCH(int, holdMs);
        QFETCH(bool, afterFirstFolder);
        Fixture f;
        // Alarm tests are asked for and a handler is registered, so alarmTestsRan shows whether
        // the update started them.
        MManager::Download.TestAllarmi = true;
        bool alarmTestsRan = false;
        WindowRegistry::registerCommand(QLatin1String(Names::TestStopLossTakeProfit), [&] { alarmTestsRan = true; });
        writeFolder(f.main + QStringLiteral("/A"), "AA");
        writeFolder(f.main + QStringLiteral("/B"), "BB");
        // C has no Master of its own, only its sub-folder D, so the message may name C/D but never
        // C.
        QDir().mkpath(f.main + QStringLiteral("/C")); // no Master of its own
        writeFolder(f.main + QStringLiteral("/C/D"), "DD");
        // Kept optional so the lock can be taken either before the update or from inside it.
        std::optional<LockHolder> other;
        if (afterFirstFolder) {
            f.home.dialogs().expectMessage(QMessageBox::Ok);
            // Quotes first change once folder A is in. The lock is taken then, only on the first
            // signal, for holdMs.
            QObject::connect(&QuoteChanges::instance(), &QuoteChanges::changed, &f.form.window, [&] {
                if (!other)
                    other.emplace(MManager::DataDatabasePath, holdMs);
            });
        } else {
            other.emplace(MManager::DataDatabasePath, holdMs);
        }
        QElapsedTimer took;
        took.start();
        // Measures the longest gap between event-loop turns while the command runs.
        EventLoopWatch watch;
        QVERIFY(WindowRegistry::runCommand(QStringLiteral("m_allinea")));
        watch.stop();
        const qint64 elapsed = took.elapsed();
        // tookTheLock proves the other holder really held the lock; reset releases it before the
        // checks.
        QVERIFY(other && other->tookTheLock());
        other.reset();

        // No gap over 200 ms means the window's event loop kept turning while the update waited.
        QVERIFY2(watch.longestWaitMs() <= 200, qPrintable(QString::number(watch.longestWaitMs())));
        QVERIFY(f.form.texts.contains(WaitingForLockText()));
        QVERIFY(!MManager::Busy);
        QVERIFY(!basketOf(QStringLiteral("AA")).isEmpty());
        if (afterFirstFolder) {
            QVERIFY2(elapsed >= 4500, qPrintable(QString::number(elapsed))); // the busy time, once
            QVERIFY(basketOf(QStringLiteral("BB")).isEmpty());
            QVERIFY(basketOf(QStringLiteral("DD")).isEmpty());
            // Expected text: the folders not imported, in walk order, then a blank line and the
            // note that the alarm tests did not run.
            QCOMPARE(f.home.dialogs().shown.first().text,
                     QStringLiteral("Errore: ") +
                         NotImportedWhileLockedText({f.main + QStringLiteral("/B"), f.main + QStringLiteral("/C/D")}) +
                         QStringLiteral("\n\n") + AlarmTestsNotRunText());
            QVERIFY(!alarmTestsRan);
        } else {
            // With 2 s held from the start, the update ends no sooner than 1.5 s in, and B and C/D
            // are still imported after the wait.
            QVERIFY2(elapsed >= 1500, qPrintable(QString::number(elapsed)));
            QCOMPARE(basketOf(QStringLiteral("BB")), QStringLiteral("B"));
            QCOMPARE(basketOf(QStringLiteral("DD")), QStringLiteral("C D"));
            QVERIFY(alarmTestsRan);
        }
        VERIFY_DIALOGS_DONE(f.home);
    }

    // A short data file and a Master that lists more than it holds are imported as far as they
    // go, and the update names them.
    void damagedFilesAreNamed() {
        Fixture f;
        const QString a = f.main + QStringLiteral("/A");
        QDir().mkpath(a);
        QVERIFY(msw::writeMaster(a, {{1, 7, "ALFA", "AA", 'D'}}));
        // Four quotes are written and 14 bytes cut from the end, leaving the last quote short; the
        // expected Valori count shows 3 are read.
        QByteArray bytes = msw::dataFileBytes(7, msw::series(QDate(2020, 1, 1), 4), qint16(11));
        bytes.chop(14);
        QVERIFY(msw::writeFile(a + QStringLiteral("/F1.DAT"), bytes));
        const QString b = f.main + QStringLiteral("/B");
        QDir().mkpath(b);
        // The qint16(3) is what makes B's Master list more entries than the one it holds.
        QVERIFY(msw::writeMaster(b, {{1, 7, "BETA", "BB", 'D'}}, qint16(3)));
        QVERIFY(msw::writeDataFile(b + QStringLiteral("/F1.DAT"), 7, msw::series(QDate(2020, 1, 1), 2)));
        writeFolder(f.main + QStringLiteral("/C"), "CC");
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        UpdateFromMetaStockTree();
        // Worked: 3 quotes from A's cut file, 2 from B's one real entry, 2 from C.
        QCOMPARE(count(DataDatabase(), QStringLiteral("SELECT COUNT(*) FROM Valori")), 3 + 2 + 2);
        QCOMPARE(f.home.dialogs().shown.size(), 1);
        const QString text = f.home.dialogs().shown.first().text;
        QVERIFY2(text.contains(a + QStringLiteral("/F1.DAT")), qPrintable(text));
        QVERIFY2(text.contains(b + QStringLiteral("/MASTER")), qPrintable(text));
        // C is sound, so the single message does not name it.
        QVERIFY(!text.contains(f.main + QStringLiteral("/C")));
        VERIFY_DIALOGS_DONE(f.home);
    }

    // A data file that gives no quote creates no security (nor touches a found one); the closing
    // message names it and says why. The folder's other entries are imported.
    void dataFilesWithoutQuotesAreRefused_data() {
        QTest::addColumn<int>("fields");
        QTest::addColumn<char>("timeFrame");
        QTest::addColumn<int>("records"); // -1: no data file
        QTest::addColumn<bool>("known");  // the security is already in the archive
        QTest::addColumn<QString>("reason");
        QTest::newRow("intraday") << 7 << 'I' << 2 << false << "quotazioni non giornaliere (periodo \"I\" nel MASTER)";
        QTest::newRow("intraday, known") << 7 << 'I' << 2 << true << "quotazioni non giornaliere (periodo \"I\" nel MASTER)";
        QTest::newRow("eight fields") << 8 << 'D' << 2 << false << "8 campi per quotazione nel MASTER, se ne leggono da 5 a 7";
        QTest::newRow("no data file") << 7 << 'D' << -1 << false << "file mancante";
        QTest::newRow("header only") << 7 << 'D' << 0 << false << "nessuna quotazione leggibile";
    }
    void dataFilesWithoutQuotesAreRefused() {
        QFETCH(int, fields);
        QFETCH(char, timeFrame);
        QFETCH(int, records);
        QFETCH(bool, known);
        QFETCH(QString, reason);
        Fixture f;
        const QString a = f.main + QStringLiteral("/A");
        QDir().mkpath(a);
        // Entry 2 varies by row, while entry 1 (AA) is sound in every row and always gives 2
        // quotes.
        QVERIFY(msw::writeMaster(a, {{1, 7, "ALFA", "AA", 'D'}, {2, fields, "H&R", "2HR.DE", timeFrame}}));
        QVERIFY(msw::writeDataFile(a + QStringLiteral("/F1.DAT"), 7, msw::series(QDate(2020, 1, 1), 2)));
        if (records >= 0)
            QVERIFY(msw::writeDataFile(a + QStringLiteral("/F2.DAT"), qMin(fields, 7),
                                       msw::series(QDate(2020, 1, 1), records)));
        // H&R is already stored under 2HR.DE; the refusal must leave it without quotes.
        if (known)
            QVERIFY(AddImportedSecurity(DataDatabase(), QStringLiteral("H&R"), QStringLiteral("TITOLO"),
                                        QStringLiteral("A"), 1, QStringLiteral("2HR.DE")) > 0);
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        QVERIFY(WindowRegistry::runCommand(QStringLiteral("m_allinea")));
        // Worked: AA, plus H&R only when it was already there. Valori stays at AA's 2 quotes in
        // every row.
        QCOMPARE(count(DataDatabase(), QStringLiteral("SELECT COUNT(*) FROM Titoli")), known ? 2 : 1);
        QCOMPARE(count(DataDatabase(), QStringLiteral("SELECT COUNT(*) FROM Valori")), 2);
        QCOMPARE(f.home.dialogs().shown.first().text,
                 QStringLiteral("Errore: file non importati:\n") + a +
                     (records >= 0 ? QStringLiteral("/F2.DAT") : QStringLiteral("/F2.dat")) +
                     QStringLiteral(" (2HR.DE): ") + reason);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // Damaged Master entries are named in the same closing message, after the damaged files.
    void damagedMasterEntriesAreNamed() {
        Fixture f;
        const QString a = f.main + QStringLiteral("/A");
        QDir().mkpath(a);
        // This Master lists 3 entries while holding 2, and entry 2 is expected to be refused as
        // damaged, so only AA becomes a security.
        QVERIFY(msw::writeMaster(a, {{1, 7, "ALFA", "AA", 'D'}, {2, 7, "BETA", "B\x1B", 'D'}}, qint16(3)));
        QVERIFY(msw::writeDataFile(a + QStringLiteral("/F1.DAT"), 7, msw::series(QDate(2020, 1, 1), 2)));
        QVERIFY(msw::writeDataFile(a + QStringLiteral("/F2.DAT"), 7, msw::series(QDate(2020, 1, 1), 2)));
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        UpdateFromMetaStockTree();
        QCOMPARE(count(DataDatabase(), QStringLiteral("SELECT COUNT(*) FROM Titoli")), 1);
        QCOMPARE(f.home.dialogs().shown.size(), 1);
        // Damaged files come first, then a blank line, then the damaged entries given as path and
        // entry number.
        QCOMPARE(f.home.dialogs().shown.first().text,
                 QStringLiteral(
                     "Errore: file danneggiati o incompleti, importati fino all'ultimo dato leggibile:\n") +
                     a + QStringLiteral("/MASTER\n\nvoci del MASTER danneggiate, non importate:\n") + a +
                     QStringLiteral("/MASTER, voce 2"));
        VERIFY_DIALOGS_DONE(f.home);
    }

    // Only real folders are walked: a link to a folder, inside the tree or out of it, is not.
    void linkedFoldersAreNotWalked() {
        Fixture f;
        writeFolder(f.main + QStringLiteral("/A"), "AA");
        QTemporaryDir outside;
        // XX lies outside the tree, so it could only be reached through the link made below.
        writeFolder(outside.path() + QStringLiteral("/X"), "XX");
        // Three links: to a folder outside the tree, to sibling A, and from A back to the root,
        // which would loop if followed.
        QVERIFY(QFile::link(outside.path(), f.main + QStringLiteral("/Fuori")));
        QVERIFY(QFile::link(f.main + QStringLiteral("/A"), f.main + QStringLiteral("/B")));
        QVERIFY(QFile::link(f.main, f.main + QStringLiteral("/A/Su")));
        const MetaStockFolders folders = CollectMetaStockFolders(f.main);
        // A is the only real folder, and A/Su is a link, so no second-level folder is found.
        QCOMPARE(folders.level1, QStringList{f.main + QStringLiteral("/A")});
        QVERIFY(folders.level2.isEmpty());
        UpdateFromMetaStockTree();
        QCOMPARE(basketOf(QStringLiteral("AA")), QStringLiteral("A"));
        QVERIFY(basketOf(QStringLiteral("XX")).isEmpty());
        VERIFY_DIALOGS_DONE(f.home);
    }

    void alarmTests_data() {
        QTest::addColumn<bool>("testAllarmi");
        QTest::addColumn<bool>("registered");
        QTest::newRow("asked and registered") << true << true;
        QTest::newRow("not asked") << false << true;
        QTest::newRow("asked, nothing registered") << true << false;
    }
    void alarmTests() {
        QFETCH(bool, testAllarmi);
        QFETCH(bool, registered);
        Fixture f;
        writeFolder(f.main + QStringLiteral("/Azioni"), "AZ");
        MManager::Download.TestAllarmi = testAllarmi;
        QStringList ran;
        if (registered) {
            // The handler reads AZ's basket when it runs, so "after Azioni" shows the alarm tests
            // start only after AZ has been stored.
            WindowRegistry::registerCommand(QLatin1String(Names::TestStopLossTakeProfit), [&] {
                ran.append(QStringLiteral("SL/TP after ") + basketOf(QStringLiteral("AZ")));
            });
            WindowRegistry::registerCommand(QLatin1String(Names::TestTrendlineBreaks),
                                            [&] { ran.append(QStringLiteral("trendline")); });
        }
        QVERIFY(WindowRegistry::runCommand(QStringLiteral("m_allinea")));
        if (testAllarmi && registered) {
            // The list's order also shows Stop Loss and Take Profit run before the trendline test.
            QCOMPARE(ran, (QStringList{"SL/TP after Azioni", "trendline"}));
            QVERIFY(f.form.texts.contains(QStringLiteral("Test degli Stop Loss e Take Profit ...")));
            QVERIFY(f.form.texts.contains(QStringLiteral("Test delle perforazioni Trendline ...")));
        } else {
            QVERIFY(ran.isEmpty());
            QVERIFY(!f.form.texts.contains(QStringLiteral("Test degli Stop Loss e Take Profit ...")));
        }
        // In every row the last text shown is the no-portfolio text.
        QCOMPARE(f.form.texts.at(f.form.texts.size() - 1), QStringLiteral("Nessun Portafoglio Attivo."));
    }

    void optionsWindowFirst_data() {
        QTest::addColumn<bool>("pressOk");
        QTest::newRow("Ok imports") << true;
        QTest::newRow("Annulla imports nothing") << false;
    }
    void optionsWindowFirst() {
        QFETCH(bool, pressOk);
        Fixture f;
        writeFolder(f.main + QStringLiteral("/Azioni"), "AZ");
        // The stored row and the in-memory flag both ask for the options window before the update.
        f.storeOptionsRow(true);
        MManager::MetaStock.FlagWindowMS = true;
        bool shown = false, childOpen = false;
        QString shownFolder;
        // Any modal other than the options window is closed, so a stray dialog cannot block the
        // test.
        WhenModalShows([&](QWidget* w) {
            auto* window = qobject_cast<f_setms*>(w);
            if (!window) {
                w->close();
                return;
            }
            shown = true;
            shownFolder = window->t_dirms->text();
            // ChildWindowOpen is read while the window is up; it must be false again once the
            // command returns.
            childOpen = MManager::ChildWindowOpen;
            (pressOk ? window->ok : window->annulla)->click();
        });
        QVERIFY(WindowRegistry::runCommand(QStringLiteral("m_allinea")));
        QVERIFY(shown);
        QCOMPARE(shownFolder, f.main);
        QVERIFY(childOpen);
        QVERIFY(!MManager::ChildWindowOpen);
        QCOMPARE(count(DataDatabase(), QStringLiteral("SELECT COUNT(*) FROM Titoli")), pressOk ? 1 : 0);
        // Annulla leaves no chosen folder, so nothing is imported afterwards.
        QCOMPARE(MManager::ChosenFolder, pressOk ? f.main : QString());
        // The window-first choice stays stored whichever button is pressed.
        QCOMPARE(count(ConfigDatabase(),
                       QStringLiteral("SELECT COUNT(*) FROM Preferenze WHERE FlagWindowMS <> 0")),
                 1);
    }

    void optionsWindowLoadsAndSaves() {
        Fixture f;
        f.storeOptionsRow(false);
        QSqlQuery(ConfigDatabase())
            .exec(QStringLiteral(
                "UPDATE Preferenze SET FlagImportAll = 0, NumPeriodiAgg = '20', FlagVerSplit = 1, "
                "FlagCreaNuovi = 0"));
        // Clearing the in-memory options means everything the window shows comes from Preferenze.
        MManager::MetaStock = {};
        f_setms w;
        QCOMPARE(w.t_dirms->text(), f.main);
        QVERIFY(!w.ch_window->isChecked());
        // FlagImportAll = 0 selects option1_1, the recent-data option, which enables recentFrame.
        QVERIFY(w.option1_1->isChecked());
        QVERIFY(w.recentFrame->isEnabled());
        QCOMPARE(w.combo1->currentText(), QStringLiteral("20"));
        QCOMPARE(w.combo1->count(), 9);
        QVERIFY(w.ch_split->isChecked());
        QVERIFY(!w.ch_new->isChecked());
        // Loading also copies the stored period count into MManager::MetaStock.
        QCOMPARE(MManager::MetaStock.NumPeriodiAgg, QStringLiteral("20"));

        // The option click changes MManager::MetaStock at once, before any Ok.
        w.option1_0->click();
        QVERIFY(!w.recentFrame->isEnabled());
        QVERIFY(MManager::MetaStock.FlagImportAll);
        w.option1_1->click();
        QVERIFY(w.recentFrame->isEnabled());

        w.t_dirms->setText(QStringLiteral("/altrove/MS"));
        w.ch_new->setChecked(true);
        w.combo1->setEditText(QStringLiteral("50"));
        // ok_Click stores the fields and sets ChosenFolder to the folder in the box.
        w.ok_Click();
        QCOMPARE(MManager::ChosenFolder, QStringLiteral("/altrove/MS"));
        // Cleared again, so `again` can only show what ok_Click stored.
        MManager::MetaStock = {};
        f_setms again;
        QCOMPARE(again.t_dirms->text(), QStringLiteral("/altrove/MS"));
        QVERIFY(again.ch_new->isChecked());
        QVERIFY(!again.option1_0->isChecked());
        QCOMPARE(again.combo1->currentText(), QStringLiteral("50"));
        again.t_dirms->setText(QStringLiteral("/non/salvato"));
        // annulla_Click clears ChosenFolder and stores nothing; the count below finds the Ok
        // folder still stored.
        again.annulla_Click();
        QVERIFY(MManager::ChosenFolder.isEmpty());
        QCOMPARE(count(ConfigDatabase(),
                       QStringLiteral("SELECT COUNT(*) FROM Preferenze WHERE DirMs = '/altrove/MS'")),
                 1);
        VERIFY_DIALOGS_DONE(f.home);
    }

    void periodCountChecked_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("refused");
        // Refused: counts below 2, decimals and text. Seven is accepted.
        QTest::newRow("0") << QStringLiteral("0") << true;
        QTest::newRow("1") << QStringLiteral("1") << true;
        QTest::newRow("1.5") << QStringLiteral("1.5") << true;
        QTest::newRow("no digits") << QStringLiteral("tanti") << true;
        QTest::newRow("7") << QStringLiteral("7") << false;
    }
    void periodCountChecked() {
        QFETCH(QString, typed);
        QFETCH(bool, refused);
        Fixture f;
        f_setms w;
        w.show();
        w.option1_1->click(); // the box is enabled with the recent-data option
        // Typed key by key: the box keeps exactly the keys, "1" is not completed to "10".
        QApplication::setActiveWindow(&w);
        // Key clicks only reach the box once the window is active and the box has focus.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.combo1->setFocus();
        w.combo1->clearEditText();
        QTest::keyClicks(w.combo1->lineEdit(), typed);
        QCOMPARE(w.combo1->currentText(), typed);
        if (refused)
            f.home.dialogs().expectMessage(QMessageBox::Ok);
        // combo1_LostFocus returns whether the typed count was kept; a refused one is replaced
        // with 2 after the message.
        QCOMPARE(w.combo1_LostFocus(), !refused);
        QCOMPARE(w.combo1->currentText(), refused ? QStringLiteral("2") : typed);
        if (refused) {
            const Dialogs::Message& m = f.home.dialogs().shown.first();
            QCOMPARE(m.text,
                     QStringLiteral("E' necessario digitare un numero intero di periodi maggiore di 1, "
                                    "reinserire ..."));
            QCOMPARE(m.icon, Dialogs::Icon::Critical);
            QCOMPARE(m.title, MManager::MainCaption);
        }
        VERIFY_DIALOGS_DONE(f.home);
    }

    void browseWithTheFolderChooser_data() {
        QTest::addColumn<bool>("pressOk");
        QTest::newRow("Ok") << true;
        QTest::newRow("Annulla") << false;
    }
    void browseWithTheFolderChooser() {
        QFETCH(bool, pressOk);
        Fixture f;
        const QString chosen = f.tree.path() + QStringLiteral("/Altra");
        QDir().mkpath(chosen);
        // Recorded to check that browsing leaves the process working folder as it was.
        const QString workingFolder = QDir::currentPath();
        // The options window reads `main` from this row and shows it in t_dirms.
        f.storeOptionsRow(false);
        f_setms w;
        QString title, start;
        bool moved = false;
        WhenModalShows([&](QWidget* window) {
            auto* chooser = qobject_cast<f_dir*>(window);
            if (!chooser) {
                window->close();
                return;
            }
            title = chooser->windowTitle();
            start = chooser->currentPath();
            // setCurrentPath returns whether it moved; `chosen` exists, so it must.
            moved = chooser->setCurrentPath(chosen);
            (pressOk ? chooser->ok : chooser->annulla)->click();
        });
        w.setdir->click();
        QCOMPARE(title, QStringLiteral("Selezione della Cartella Principale Dati Metastock ..."));
        QCOMPARE(start, f.main); // starts from the shown folder
        QVERIFY(moved);
        // Ok copies the chooser's folder into the box, while Annulla keeps the folder shown
        // before.
        QCOMPARE(w.t_dirms->text(), pressOk ? chosen : f.main);
        QCOMPARE(QDir::currentPath(), workingFolder);
    }

    // The chooser opens on the chosen folder: expanded down to it, current and in view.
    void chooserOpensOnTheChosenFolder() {
        Fixture f;
        QTemporaryDir root;
        // Enough sibling folders at each level to push the chosen one out of a first view.
        for (const QString& level : {QStringLiteral("/"), QStringLiteral("/uno/"), QStringLiteral("/uno/due/")})
            for (int i = 0; i < 40; ++i)
                QVERIFY(QDir().mkpath(root.path() + level + QStringLiteral("a%1").arg(i, 2, 10, QLatin1Char('0'))));
        const QString chosen = root.path() + QStringLiteral("/uno/due/tre");
        QVERIFY(QDir().mkpath(chosen));
        // Set before the chooser is built, so it opens on `chosen`.
        MManager::FolderChooserMode = 1;
        MManager::ChosenFolder = chosen;
        f_dir chooser;
        chooser.show();
        QVERIFY(QTest::qWaitForWindowExposed(&chooser));
        auto* model = qobject_cast<QFileSystemModel*>(chooser.Dir1->model());
        const QModelIndex index = model->index(chosen);
        // The chosen folder is current, and each of its ancestors is expanded.
        QCOMPARE(chooser.Dir1->currentIndex(), index);
        for (QModelIndex up = index.parent(); up.isValid(); up = up.parent())
            QVERIFY2(chooser.Dir1->isExpanded(up), qPrintable(model->filePath(up)));
        // Folders are read and sorted in the background, which moves the rows; once all are in,
        // the chosen one is in view and stays there.
        auto inView = [&chooser, model](const QString& folder) {
            return chooser.Dir1->viewport()->rect().contains(chooser.Dir1->visualRect(model->index(folder)));
        };
        // Worked: a00 to a39 plus tre make 41 rows under uno/due once loading ends.
        QTRY_COMPARE(model->rowCount(index.parent()), 41);
        QTRY_VERIFY(inView(chosen));
        // Checking again after 300 ms shows later background sorts do not scroll the chosen folder
        // away.
        QTest::qWait(300);
        QVERIFY(inView(chosen));
        QCOMPARE(chooser.pathBox->text(), chosen);
        // Once the user has moved the tree, a change of the rows leaves it where the user put it.
        chooser.Dir1->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum);
        // Reversing the sort moves the rows, yet the scroll position the user set must stay at 0.
        model->sort(0, Qt::DescendingOrder);
        QTest::qWait(50);
        QCOMPARE(chooser.Dir1->verticalScrollBar()->value(), 0);
        model->sort(0, Qt::AscendingOrder);

        // A typed folder moves the tree there; Enter in the box does not close the window.
        const QString other = root.path() + QStringLiteral("/uno/a07");
        chooser.pathBox->setText(other);
        QTest::keyClick(chooser.pathBox, Qt::Key_Return);
        QVERIFY(chooser.isVisible());
        QCOMPARE(chooser.currentPath(), other);
        QCOMPARE(chooser.Dir1->currentIndex(), model->index(other));
        QTRY_VERIFY(inView(other));

        // A typed folder that does not exist is reported; the tree stays where it was.
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        chooser.pathBox->setText(root.path() + QStringLiteral("/nessuna"));
        QTest::keyClick(chooser.pathBox, Qt::Key_Return);
        // Enter on a missing folder gives one message naming the path and leaves the tree on
        // `other`.
        QCOMPARE(f.home.dialogs().shown.size(), 1);
        QVERIFY(f.home.dialogs().shown.first().text.contains(root.path() + QStringLiteral("/nessuna")));
        QCOMPARE(chooser.currentPath(), other);

        // Ok answers with the typed folder, Enter pressed or not; a typed folder that does not
        // exist, or none at all, is reported and the chooser stays open without an answer.
        for (const QString& typed : {root.path() + QStringLiteral("/nessuna"), QStringLiteral("  ")}) {
            f.home.dialogs().expectMessage(QMessageBox::Ok);
            chooser.pathBox->setText(typed);
            chooser.ok->click();
            QVERIFY(chooser.isVisible());
            // ChosenFolder keeps the value set before the chooser opened, since no answer was
            // given.
            QCOMPARE(MManager::ChosenFolder, chosen);
        }
        // Worked: one message from Enter plus one for each of the two Ok clicks makes 3. The last,
        // for a blank box, has fixed text.
        QCOMPARE(f.home.dialogs().shown.size(), 3);
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Nessuna Cartella indicata: scriverne il percorso o sceglierla nell'elenco."));
        const QString typed = root.path() + QStringLiteral("/uno/due");
        chooser.pathBox->setText(typed + QLatin1Char('/'));
        chooser.ok->click();
        QVERIFY(!chooser.isVisible());
        QCOMPARE(chooser.result(), int(QDialog::Accepted));
        // The trailing slash typed in the box is dropped from the answer.
        QCOMPARE(MManager::ChosenFolder, typed);
        VERIFY_DIALOGS_DONE(f.home);
    }

    void chooserStartsFromTheWorkingFolderWhenTheFolderIsMissing() {
        Fixture f;
        MManager::FolderChooserMode = 1;
        MManager::ChosenFolder = QStringLiteral("/nonexistent/folder");
        f_dir chooser;
        // The chosen folder is missing, so the chooser starts from the process working folder.
        QCOMPARE(chooser.currentPath(), QDir::currentPath());
        QVERIFY(!chooser.setCurrentPath(QStringLiteral("/nonexistent/other")));
        QCOMPARE(chooser.currentPath(), QDir::currentPath());
        // Annulla empties ChosenFolder even though it was set before the chooser opened.
        chooser.annulla_Click();
        QVERIFY(MManager::ChosenFolder.isEmpty());
    }

    void optionsCommandShowsTheWindow() {
        Fixture f;
        bool shown = false;
        WhenModalShows([&](QWidget* w) {
            shown = qobject_cast<f_setms*>(w) != nullptr;
            // Queued, so reject runs once the modal loop is up, as pressing Esc would.
            QMetaObject::invokeMethod(w, "reject", Qt::QueuedConnection); // Esc
        });
        QVERIFY(WindowRegistry::runCommand(QStringLiteral("m_optims")));
        QVERIFY(shown);
        // Leaving with Esc chooses no folder.
        QVERIFY(MManager::ChosenFolder.isEmpty());
        // After the command, both the options window and the folder chooser are known to the
        // registry.
        QVERIFY(WindowRegistry::hasWindow(QStringLiteral("f_setms")));
        QVERIFY(WindowRegistry::hasWindow(QStringLiteral("f_dir")));
    }
};

QTEST_MAIN(TestMetaStockUpdate)
#include "tst_import_update.moc"
