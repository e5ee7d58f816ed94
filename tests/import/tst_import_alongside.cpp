// What arrives while the MetaStock update holds the data file: the quote editor's typed close, a
// queued write, a queued message. The update's transactions and its waits for another copy's lock
// are one piece of work; nothing that arrives meanwhile runs inside them.

#include "archive/datagridview.h"
#include "archive/f_grid.h"
#include "archive/quoterules.h"
#include "core/database.h"
#include "core/lockwait.h"
#include "core/mmanager.h"
#include "core/quotechanges.h"
#include "core/windowregistry.h"
#include "import/metastockupdate.h"
#include "import/registerimport.h"
#include "metastockwriter.h"
#include "support/gridcheck.h"
#include "support/lockholder.h"
#include "support/testsupport.h"
#include "support/typing.h"

#include <QApplication>
#include <QMessageBox>
#include <QSqlQuery>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>
#include <optional>
#include <thread>

namespace {
constexpr double kTyped = 77;

void writeFolder(const QString& folder, const QByteArray& symbol, float firstClose = 100) {
    QDir().mkpath(folder);
    QVERIFY(msw::writeMaster(folder, {{1, 7, "NOME " + symbol, symbol, 'D'}}));
    QVERIFY(msw::writeDataFile(folder + QStringLiteral("/F1.DAT"), 7, msw::series(QDate(2020, 1, 1), 3, firstClose)));
}

QVariant one(const QString& sql, const QVariantList& values = {}) {
    QSqlQuery q(DataDatabase());
    q.prepare(sql);
    for (const QVariant& v : values)
        q.addBindValue(v);
    return q.exec() && q.next() ? q.value(0) : QVariant();
}

// Two folders imported once, the quote editor open on the first folder's security with a close
// typed and confirmed in its last row (the row not left, so not yet stored).
struct Fixture {
    TestHome home;
    FrameMainForm frame;
    QTemporaryDir tree;
    QString main;
    f_grid* editor = nullptr;
    qint32 rn = 0;
    QString lastDay;
    explicit Fixture(float firstClose = 100) {
        if (!home.openDatabases())
            qFatal("databases");
        WindowRegistry::clear();
        RegisterImport();
        MManager::MainForm = &frame;
        main = tree.path() + QStringLiteral("/MS");
        MetaStockOptions& o = MManager::MetaStock;
        o.DirMs = main;
        o.FlagWindowMS = false;
        o.FlagImportAll = true;
        o.FlagCreaNuovi = true;
        o.NumPeriodiAgg = QStringLiteral("10");
        MManager::ChosenFolder = main;
        writeFolder(main + QStringLiteral("/A"), "AA", firstClose);
        writeFolder(main + QStringLiteral("/B"), "BB");
        UpdateFromMetaStockTree();
        rn = one(QStringLiteral("SELECT RN FROM Titoli WHERE Ticker1 = 'AA'")).toInt();
        lastDay = one(QStringLiteral("SELECT MAX(Data) FROM Valori WHERE RNTitolo = ?"), {rn}).toString();
    }
    ~Fixture() {
        MManager::MainForm = nullptr;
        WindowRegistry::clear();
    }
    void typeClose(const QString& typed = QString::number(kTyped), bool confirm = true) {
        editor = new f_grid;
        QVERIFY(editor->moveToSecurity(rn));
        frame.addChildWindow(editor);
        frame.frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame.frame));
        DataGridModel* m = editor->grid->model();
        QTableView* view = editor->grid->grdDataGrid;
        const int last = m->rowCount() - (m->newRecordRow() >= 0 ? 2 : 1);
        QCOMPARE(m->value(last, QStringLiteral("Data")).toString(), lastDay);
        view->setFocus();
        view->setCurrentIndex(m->index(last, 3));
        QTRY_VERIFY(view->hasFocus());
        TypeInWindow(frame.frame.windowHandle(), typed);
        if (confirm)
            QTest::keyClick(frame.frame.windowHandle(), Qt::Key_Return);
    }
    double storedClose() const {
        return one(QStringLiteral("SELECT Chiusura FROM Valori WHERE RNTitolo = ? AND Data = ?"), {rn, lastDay}).toDouble();
    }
    double storedChange() const {
        return one(QStringLiteral("SELECT Differenza FROM Valori WHERE RNTitolo = ? AND Data = ?"), {rn, lastDay}).toDouble();
    }
    int rowsOfDay() const {
        return one(QStringLiteral("SELECT COUNT(*) FROM Valori WHERE RNTitolo = ? AND Data = ?"), {rn, lastDay}).toInt();
    }
};

// Posts `work` to the window's thread from a thread of its own `afterMs` after its making, as a
// reply or a queued call of another part of the program would arrive.
class LaterFromOutside {
public:
    LaterFromOutside(int afterMs, std::function<void()> work)
        : thread_([afterMs, work = std::move(work)] {
              std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
              QMetaObject::invokeMethod(qApp, work, Qt::QueuedConnection);
          }) {}
    ~LaterFromOutside() { thread_.join(); }

private:
    std::thread thread_;
};
} // namespace

class TestAlongsideUpdate : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Another copy takes the file right after the first folder, holding it for writing or reading
    // over the second folder's commit: the second folder is not imported, and the typed close is
    // stored after the update, once and as typed. The window answers all along.
    void typedCloseOutlivesAnUpdateThatWaits_data() {
        QTest::addColumn<QString>("hold");
        QTest::newRow("write lock after the first folder") << QStringLiteral("BEGIN IMMEDIATE");
        QTest::newRow("read over the second folder's commit") << QStringLiteral("SELECT * FROM Valori");
    }
    void typedCloseOutlivesAnUpdateThatWaits() {
        QFETCH(QString, hold);
        Fixture f;
        f.typeClose();
        const QByteArray begin = hold.toLatin1();
        SetLockWaitTime(DataDatabase(), 1000);
        std::optional<LockHolder> other;
        QObject::connect(&QuoteChanges::instance(), &QuoteChanges::changed, &f.frame.frame, [&] {
            if (!other)
                other.emplace(MManager::DataDatabasePath, 60000, begin.constData());
        });
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        EventLoopWatch watch;
        QVERIFY(WindowRegistry::runCommand(QStringLiteral("m_allinea")));
        watch.stop();
        QVERIFY(other && other->tookTheLock());
        other.reset();
        QCOMPARE(f.home.dialogs().shown.first().text,
                 QStringLiteral("Errore: ") + NotImportedWhileLockedText({f.main + QStringLiteral("/B")}));
        QTRY_COMPARE(f.storedClose(), kTyped);
        QCOMPARE(f.rowsOfDay(), 1);
        QVERIFY2(watch.longestWaitMs() <= 200, qPrintable(QString::number(watch.longestWaitMs())));
        VERIFY_DIALOGS_DONE(f.home);
    }

    // A write that arrives through the event loop while the update waits for the lock (a queued
    // call of another window) does not join the update's work: it is refused at once and the user
    // told to try again, no second wait stands the window still, and the typed close stays in its
    // cell, stored once the update has ended.
    void queuedWriteDuringAWaitIsToldWhatTheFileHolds() {
        Fixture f;
        f.typeClose();
        SetLockWaitTime(DataDatabase(), 1500);
        std::optional<LockHolder> other;
        std::optional<LaterFromOutside> write;
        bool told = false;
        QObject::connect(&QuoteChanges::instance(), &QuoteChanges::changed, &f.frame.frame, [&] {
            if (other)
                return;
            other.emplace(MManager::DataDatabasePath, 60000);
            write.emplace(300, [&] { told = !f.editor->grid->commitPending(); });
        });
        f.home.dialogs().expectMessage(QMessageBox::Ok); // the grid's
        f.home.dialogs().expectMessage(QMessageBox::Ok); // the update's
        EventLoopWatch watch;
        QVERIFY(WindowRegistry::runCommand(QStringLiteral("m_allinea")));
        watch.stop();
        write.reset();
        other.reset();
        QVERIFY(told);
        QVERIFY2(f.home.dialogs().shown.first().text.contains(QStringLiteral("riprovare")),
                 qPrintable(f.home.dialogs().shown.first().text));
        QTRY_COMPARE(f.storedClose(), kTyped);
        QCOMPARE(f.rowsOfDay(), 1);
        QCOMPARE(f.editor->grid->model()->data(f.editor->grid->grdDataGrid->currentIndex(), Qt::EditRole).toDouble(),
                 kTyped);
        QVERIFY2(watch.longestWaitMs() <= 200, qPrintable(QString::number(watch.longestWaitMs())));
        VERIFY_DIALOGS_DONE(f.home);
    }

    // Another copy takes the file once the update has ended: the editor's own write, made after the
    // update, is refused after the busy time and says so; the typed close stays in its cell and is
    // stored at the next try once the file is free.
    void typedCloseRefusedAfterTheUpdateStaysToTryAgain() {
        Fixture f;
        f.typeClose();
        SetLockWaitTime(DataDatabase(), 300);
        std::optional<LockHolder> other;
        int announced = 0;
        QObject::connect(&QuoteChanges::instance(), &QuoteChanges::changed, &f.frame.frame, [&] {
            if (++announced == 2)
                other.emplace(MManager::DataDatabasePath, 60000);
        });
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        QVERIFY(WindowRegistry::runCommand(QStringLiteral("m_allinea")));
        QVERIFY(other && other->tookTheLock());
        QTRY_COMPARE(f.home.dialogs().shown.size(), 1);
        const QString told = f.home.dialogs().shown.first().text;
        QVERIFY2(told.contains(LockRefusalText()) && told.contains(QStringLiteral("restano")), qPrintable(told));
        QTableView* view = f.editor->grid->grdDataGrid;
        QCOMPARE(view->model()->data(view->currentIndex(), Qt::EditRole).toDouble(), kTyped);
        QVERIFY(f.storedClose() != kTyped);
        other.reset();
        QVERIFY(f.editor->grid->commitPending()); // as leaving the row or Rileggi does
        QCOMPARE(f.storedClose(), kTyped);
        QCOMPARE(f.rowsOfDay(), 1);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // The quote editor's window loses the focus while the update waits for the lock, a close typed
    // and not yet confirmed: the editor hands it to the grid there, where the data is the update's.
    // The close is checked and its daily change worked out once the update has ended: stored with
    // that change, or refused with its message and the stored close kept.
    void closeLeftDuringAWaitIsCheckedAfterIt_data() {
        QTest::addColumn<float>("firstClose"); // of the security's three quotes, each 1 more
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("refusal"); // empty: stored
        QTest::newRow("a close") << 100.0f << QStringLiteral("77") << QString();
        QTest::newRow("a close whose change the archive cannot hold")
            << -0.9999999f << QStringLiteral("1e38") << QStringLiteral("Diff. % 8.388608e+46");
    }
    void closeLeftDuringAWaitIsCheckedAfterIt() {
        QFETCH(float, firstClose);
        QFETCH(QString, typed);
        QFETCH(QString, refusal);
        Fixture f(firstClose);
        const double storedBefore = f.storedClose();
        f.typeClose(typed, false);
        SetLockWaitTime(DataDatabase(), 1500);
        QWidget elsewhere;
        std::optional<LockHolder> other;
        std::optional<LaterFromOutside> away;
        QObject::connect(&QuoteChanges::instance(), &QuoteChanges::changed, &f.frame.frame, [&] {
            if (other)
                return;
            other.emplace(MManager::DataDatabasePath, 800);
            away.emplace(200, [&] {
                elsewhere.show();
                elsewhere.windowHandle()->requestActivate();
            });
        });
        if (!refusal.isEmpty())
            f.home.dialogs().expectMessage(QMessageBox::Ok);
        QVERIFY(WindowRegistry::runCommand(QStringLiteral("m_allinea")));
        away.reset();
        QVERIFY(other && other->tookTheLock());
        other.reset();
        if (refusal.isEmpty()) {
            QTRY_COMPARE(f.storedClose(), typed.toDouble());
            const CloseChange change = ChangeOfClose(DataDatabase(), f.rn, DateFromDb(f.lastDay), typed.toFloat());
            QVERIFY(change.read && change.change && *change.change != 0);
            QCOMPARE(f.storedChange(), StoredDifference(*change.change));
        } else {
            QTRY_COMPARE(f.home.dialogs().shown.size(), 1);
            QCOMPARE(f.home.dialogs().shown.first().text,
                     refusal + QStringLiteral(": valore che l'archivio non può contenere"));
            QCOMPARE(f.storedClose(), storedBefore);
            const QModelIndex cell = f.editor->grid->grdDataGrid->currentIndex();
            QCOMPARE(f.editor->grid->model()->value(cell.row(), cell.column()).toDouble(), storedBefore);
            QVERIFY(!f.editor->grid->model()->hasEdits());
        }
        QCOMPARE(f.rowsOfDay(), 1);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // A message that queued work shows during the wait takes its keys: Return answers it, and the
    // update goes on.
    void aMessageShownDuringAWaitCanBeAnswered() {
        Fixture f;
        SetLockWaitTime(DataDatabase(), 1500);
        std::optional<LockHolder> other;
        std::optional<LaterFromOutside> box, answer;
        int answered = -1;
        QObject::connect(&QuoteChanges::instance(), &QuoteChanges::changed, &f.frame.frame, [&] {
            if (other)
                return;
            other.emplace(MManager::DataDatabasePath, 800);
            box.emplace(100, [&] {
                QMessageBox m(QMessageBox::Information, QStringLiteral("Velantis"), QStringLiteral("Avviso"),
                              QMessageBox::Ok | QMessageBox::Cancel, &f.frame.frame);
                m.setDefaultButton(QMessageBox::Ok);
                answered = m.exec();
            });
            answer.emplace(400, [] {
                if (QWidget* modal = QApplication::activeModalWidget())
                    QTest::keyClick(modal->windowHandle(), Qt::Key_Return);
            });
        });
        QVERIFY(WindowRegistry::runCommand(QStringLiteral("m_allinea")));
        box.reset();
        answer.reset();
        QVERIFY(other && other->tookTheLock());
        other.reset();
        QCOMPARE(answered, int(QMessageBox::Ok));
        QVERIFY(!QApplication::activeModalWidget());
        // The lock was let go within the wait: no folder is named as not imported.
        VERIFY_DIALOGS_DONE(f.home);
    }
};

QTEST_MAIN(TestAlongsideUpdate)
#include "tst_import_alongside.moc"
