// Imports and alarm tests that stop because another copy of the program holds the data file, run
// from the main window's menu with the real alarm tests: what was refused stays unstored, no test
// runs on top of it, and the user is told once.

#include "alarms/alarmsfixture.h"
#include "alarms/registeralarms.h"
#include "core/lockwait.h"
#include "core/mmanager.h"
#include "import/registerimport.h"
#include "import/textimport.h"
#include "mainwindow/frmmain.h"
#include "support/lockholder.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

namespace {
// The program's busy time shortened, and another copy's hold that outlasts it by a margin: the
// work refused for the lock ends first, and whatever ran after it on top would find the file free.
constexpr int kBusyMs = 400;
constexpr int kHoldMs = 800;

struct LockStopFixture : AlarmsFixture {
    QTemporaryDir files;
    std::unique_ptr<frmMain> main;
    LockStopFixture() {
        RegisterImport();
        RegisterAlarms();
        // RegisterAlarms points the tests at the alarm window; the fixture records them instead.
        SetAlarmSink([this](const QString& text, const QString& caption, qint16 kind) {
            raised.append({text, caption, kind});
        });
        MManager::ChosenFolder = home.path();
        MManager::Download.TestAllarmi = true;
        main = std::make_unique<frmMain>();
        MManager::MainForm = main.get();
        SetLockWaitTime(DataDatabase(), kBusyMs);
    }
    ~LockStopFixture() {
        MManager::MainForm = nullptr;
        main.reset();
    }
    QString write(const QString& name, const QByteArray& bytes) const {
        const QString path = files.path() + QLatin1Char('/') + name;
        QFile f(path);
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            qFatal("fixture");
        return path;
    }
    // Runs a menu entry while another connection holds the file as `hold` begins (none: no hold).
    void runHeld(const char* entry, const QByteArray& hold) {
        std::optional<LockHolder> other;
        if (!hold.isEmpty())
            other.emplace(MManager::DataDatabasePath, kHoldMs, hold.constData());
        main->menuAction(QLatin1String(entry))->trigger();
        QVERIFY(!other || other->tookTheLock());
    }
    QList<QVariantList> fired() const {
        return rows(QStringLiteral("SELECT Tipo FROM Allarmi ORDER BY ID"));
    }
};

const QDate kToday(2026, 12, 11); // the scripted clock's day

// Security 1, ALFA, whose stored quotes end yesterday at 599 after days at 9: its take profit
// (above 500) and its flat trendline at 10 (crossed upward) both fire on these old quotes. Today's
// close 15.2 fires neither.
void armOnOldQuotes() {
    addSecurity(1, QStringLiteral("Alfa"), {-1, -1, -1, 0});
    sql(QStringLiteral("UPDATE Titoli SET Ticker4 = 'ALFA' WHERE RN = 1"));
    QList<double> closes(19, 9.0);
    closes << 599;
    addCloses(1, kToday.addDays(-20), closes);
    addLevel(1, QStringLiteral(">"), 500, QStringLiteral("vecchio dato"));
    addTrendline(1, kToday.addDays(-20), 10, kToday.addDays(-15), 10);
}

int quotesOf(qint32 rn) {
    return rows(QStringLiteral("SELECT COUNT(*) FROM Valori WHERE RNTitolo = %1").arg(rn)).value(0).value(0).toInt();
}
} // namespace

class TestImportLockStop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { IsolateUserSettings(); }

    // A text import refused by another copy (its begin under a write hold, its commit under a read
    // hold) stores nothing, runs no alarm test on the old quotes and says so once.
    void textImportStoppedForTheLock_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QByteArray>("hold");
        for (const char* entry : {"m_omegats", "m_import5"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, no other copy").arg(QLatin1String(entry))))
                << QString::fromLatin1(entry) << QByteArray();
            QTest::newRow(qPrintable(QStringLiteral("%1, write hold").arg(QLatin1String(entry))))
                << QString::fromLatin1(entry) << QByteArray("BEGIN IMMEDIATE");
            QTest::newRow(qPrintable(QStringLiteral("%1, read hold").arg(QLatin1String(entry))))
                << QString::fromLatin1(entry) << QByteArray("BEGIN");
        }
    }
    void textImportStoppedForTheLock() {
        QFETCH(QString, entry);
        QFETCH(QByteArray, hold);
        LockStopFixture f;
        armOnOldQuotes();
        const bool omega = entry == QLatin1String("m_omegats");
        if (!omega)
            sql(QStringLiteral("UPDATE Titoli SET Ticker4 = 'alfa'")); // the funds list reads codes in lower case
        const QString name = omega ? QStringLiteral("QUOTES.ALFA.TXT") : QStringLiteral("_funds.txt");
        const QByteArray line = omega ? QByteArray("12/11/2026\t0000\t15.2\t15.2\t15.2\t15.2\t100\r\n")
                                      : QByteArray("alfa").leftJustified(18, ' ') + " 11/12/2026 15.2\r\n";
        f.home.dialogs().expectFiles(
            {f.write(name, omega ? "Symbol: ALFA\r\nDate\tTime\tOpen\tHigh\tLow\tClose\tVol\r\n" + line : line)});
        if (!hold.isEmpty())
            f.home.dialogs().expectMessage(QMessageBox::Ok);
        f.runHeld(entry.toLatin1().constData(), hold);

        QVERIFY(f.raised.isEmpty());
        QVERIFY(f.fired().isEmpty());
        QCOMPARE(testoOf(1), QStringLiteral("TRENDLINE"));
        QCOMPARE(rows(QStringLiteral("SELECT Scattato FROM SLeTP")).value(0).value(0).toInt(), 0);
        if (hold.isEmpty()) {
            QCOMPARE(quotesOf(1), 21);
            QVERIFY(f.home.dialogs().shown.isEmpty());
        } else {
            QCOMPARE(quotesOf(1), 20);
            QCOMPARE(f.home.dialogs().shown.size(), 1);
            const QString message = f.home.dialogs().shown[0].text;
            QCOMPARE(message, QStringLiteral("Errore: ") +
                                  StoppedForLockText(QStringLiteral("l'importazione si è fermata e nulla è stato importato"),
                                                 QStringLiteral("File non importati"), {name}) +
                                  QStringLiteral("\n\n") + AlarmTestsNotRunText());
        }
        QVERIFY(!MManager::Busy);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // The stop-loss test stopped by another copy's hold (its begin under a write hold, its commit
    // under a read hold) ends the alarm tests of the run: the trendline test, which would find the
    // file free, does not run after it. Run by the funds-list import, cancelled, which tests the
    // alarms all the same.
    void stopLossStoppedEndsTheTests_data() {
        QTest::addColumn<QByteArray>("hold");
        QTest::newRow("no other copy") << QByteArray();
        QTest::newRow("write hold") << QByteArray("BEGIN IMMEDIATE");
        QTest::newRow("read hold") << QByteArray("BEGIN");
    }
    void stopLossStoppedEndsTheTests() {
        QFETCH(QByteArray, hold);
        LockStopFixture f;
        armOnOldQuotes();
        f.home.dialogs().expectFiles({});
        if (!hold.isEmpty())
            f.home.dialogs().expectMessage(QMessageBox::Ok);
        f.runHeld("m_import5", hold);

        if (hold.isEmpty()) {
            QCOMPARE(f.raised.size(), 2);
            QCOMPARE(f.fired(), (QList<QVariantList>{{"Take Profit"}, {"Cross-Up"}}));
            QVERIFY(f.home.dialogs().shown.isEmpty());
        } else {
            QVERIFY(f.raised.isEmpty());
            QVERIFY(f.fired().isEmpty());
            QCOMPARE(testoOf(1), QStringLiteral("TRENDLINE"));
            QCOMPARE(rows(QStringLiteral("SELECT Scattato FROM SLeTP")).value(0).value(0).toInt(), 0);
            QCOMPARE(f.home.dialogs().shown.size(), 1);
            const QString message = f.home.dialogs().shown[0].text;
            QCOMPARE(message,
                     QStringLiteral("Errore: ") + LockRefusalText() +
                         QStringLiteral(": il test degli Stop Loss e Take Profit si è fermato.\n"
                                        "Allarme non registrato, che scatterà di nuovo al prossimo test:\n"
                                        "Allarme Take Profit  vecchio dato  scattato sul Titolo:  Alfa  al Valore:  599 !!!"
                                        "\n\nIl test delle perforazioni Trendline non è stato eseguito."));
        }
        QVERIFY(!MManager::Busy);
        VERIFY_DIALOGS_DONE(f.home);
    }
};

QTEST_MAIN(TestImportLockStop)
#include "tst_import_lockstop.moc"
