// The main window while a database maintenance command runs: commands asked meanwhile refused,
// input during a long statement refused with the bar busy, the wait for another copy's lock with
// the event loop running, the status shown whole; and the idle window after a wait.

#include "archive/registerarchive.h"
#include "core/database.h"
#include "core/helpers.h"
#include "core/lockwait.h"
#include "core/names.h"
#include "core/mmanager.h"
#include "core/sqlitestore.h"
#include "core/windowregistry.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/maintenance.h"
#include "maintenancefixture.h"
#include "support/chooserstandin.h"
#include "support/datarows.h"
#include "support/lockholder.h"
#include "support/testsupport.h"

#include <QAbstractAnimation>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QLabel>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>
#include <atomic>
#include <chrono>
#include <functional>
#include <sqlite3.h>
#include <thread>

class TestMaintenanceRun : public MaintenanceTest {
    Q_OBJECT

private Q_SLOTS:
    // A command asked while a maintenance command runs, by its key, its menu entry or its toolbar
    // button, is refused then and there: nothing opens during the run or after it, and the running
    // command ends as it would have. A close of the main window asked meanwhile is carried out
    // once the command has ended.
    void commandsAskedMidRunAreRefused_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<qint32>("chosen");
        QTest::addColumn<QString>("check"); // a count that tells the command's work was done
        QTest::addColumn<int>("expected");
        QTest::newRow("m_copress") << "m_copress" << 0 << "SELECT COUNT(*) FROM Valori" << 10;
        QTest::newRow("m_delgrat") << "m_delgrat" << 0 << "SELECT COUNT(*) FROM ElementiGrafici" << 0;
        QTest::newRow("m_delvalgg") << "m_delvalgg" << 0 << "SELECT COUNT(*) FROM Valori" << 5;
        QTest::newRow("m_delvalt") << "m_delvalt" << 3 << "SELECT COUNT(*) FROM Valori" << 8;
        QTest::newRow("m_delval") << "m_delval" << 0 << "SELECT COUNT(*) FROM Valori" << 0;
        QTest::newRow("m_elimp") << "m_elimp" << 2 << "SELECT COUNT(*) FROM Titoli" << 3;
        QTest::newRow("m_svuota") << "m_svuota" << 0 << "SELECT COUNT(*) FROM Titoli" << 0;
        QTest::newRow("m_diff") << "m_diff" << 0 << "SELECT COUNT(*) FROM Valori WHERE abs(Differenza - 10) < 0.0001" << 5;
    }
    void commandsAskedMidRunAreRefused() {
        QFETCH(QString, entry);
        QFETCH(qint32, chosen);
        QFETCH(QString, check);
        QFETCH(int, expected);
        qint16 calendarCode = 0;
        RegisterAnsweringChooser(chosen);
        registerDatePicker(kDay2, &calendarCode);
        QStringList started;
        WindowRegistry::registerWindow(QStringLiteral("f_grid"), [&started](QWidget* parent) {
            started << QStringLiteral("f_grid");
            return new QDialog(parent);
        });
        WindowRegistry::registerCommand(QStringLiteral("m_allinea"), [&started] { started << QStringLiteral("m_allinea"); });
        main_->RefreshCommands();
        sql(QStringLiteral("UPDATE Valori SET Chiusura = 11 WHERE Data = ?"), {DbDate(kDay2)}); // m_diff has work
        leaveFreePages();
        const qint64 size = fileSize();
        main_->show();
        main_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main_));
        QPointer<frmMain> window(main_);

        // Asked at the first moment the command lets the events run inside its busy state.
        bool asked = false;
        QTimer midRun;
        midRun.setInterval(0);
        connect(&midRun, &QTimer::timeout, this, [&] {
            if (!MManager::Busy || asked)
                return;
            asked = true;
            QTest::keyClick(main_, Qt::Key_E, Qt::ControlModifier); // the quote editor's key
            main_->menuAction(QStringLiteral("m_grid"))->trigger();
            main_->menuAction(QStringLiteral("m_allinea"))->trigger();
            main_->toolbarButton(QStringLiteral("allinea"))->trigger();
            QMenuBar* bar = main_->menuBar();
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(main_->menuBar()->actions().first()).center());
            main_->close();
        });
        midRun.start();
        if (entry != QLatin1String("m_copress"))
            home_->dialogs().expectMessage(QMessageBox::Yes);
        main_->Click(entry);
        midRun.stop();
        QVERIFY(asked);
        QVERIFY2(window, "closed under the running command");
        VERIFY_DIALOGS_DONE(*home_); // no command tip either
        QSqlQuery q(DataDatabase());
        QVERIFY(q.exec(check) && q.next());
        QCOMPARE(q.value(0).toInt(), expected);
        if (entry == QLatin1String("m_copress") || entry == QLatin1String("m_delval") || entry == QLatin1String("m_svuota"))
            QVERIFY(fileSize() < size);
        QVERIFY(!QApplication::activePopupWidget());

        // The close is carried out now; nothing else runs after the command.
        QTRY_VERIFY(!window);
        main_ = nullptr;
        QCOMPARE(started, QStringList());
        QVERIFY(!DataDatabase().isOpen());
    }

    // A command's long statements (its last commit, a write of the recompute's pass, a basket's
    // deletion of one security's rows, each made to last half a second here) run off the window's thread: a key and a click that reach the
    // window meanwhile are refused then, not held to run once the command is over, so nothing
    // reaches a widget during the command and nothing opens after it; and the bar is busy, since
    // the statement cannot tell how far it is. One pair comes as the statement begins, one as it
    // ends (for the commit, just before the command's busy state does).
    void inputDuringALongStatementIsRefused_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<qint32>("chosen");
        QTest::addColumn<QString>("trigger"); // the statement held; none for the commit
        QTest::newRow("recompute's commit") << "m_diff" << 0 << QString();
        QTest::newRow("recompute's pass") << "m_diff" << 0 << "BEFORE UPDATE ON Valori WHEN old.RNTitolo = 1";
        QTest::newRow("basket deletion's commit") << "m_elimp" << 2 << QString();
        QTest::newRow("basket deletion's statement")
            << "m_elimp" << 2
            << QStringLiteral("BEFORE DELETE ON Valori WHEN old.RNTitolo = 1 AND old.Data = '%1'").arg(DbDate(kDay1));
    }
    void inputDuringALongStatementIsRefused() {
        QFETCH(QString, entry);
        QFETCH(qint32, chosen);
        QFETCH(QString, trigger);
        const bool commit = trigger.isEmpty();
        RegisterAnsweringChooser(chosen);
        QStringList started;
        WindowRegistry::registerCommand(QStringLiteral("m_allinea"), [&started] { started << QStringLiteral("m_allinea"); });
        main_->RefreshCommands();
        sql(QStringLiteral("UPDATE Valori SET Chiusura = 11 WHERE Data = ?"), {DbDate(kDay2)}); // m_diff has work
        main_->show();
        main_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main_));
        QWidget* button = nullptr;
        for (QToolButton* b : main_->toolBar()->findChildren<QToolButton*>())
            if (b->defaultAction() == main_->toolbarButton(QStringLiteral("allinea")))
                button = b;
        QVERIFY(button);

        // Input as the window system gives it to the main window: Ctrl+M (the MetaStock update) and
        // a click on the toolbar's button for it.
        QWindow* window = main_->windowHandle();
        const QPoint onButton = button->mapTo(main_, button->rect().center());
        std::atomic<int> sent{0};
        const auto press = [&] {
            QVERIFY(MManager::Busy);
            QTest::keyClick(window, Qt::Key_M, Qt::ControlModifier);
            QTest::mouseClick(window, Qt::LeftButton, {}, onButton);
            ++sent;
        };
        // What reaches a widget while the command runs: this filter, installed before the
        // command's guard, hears only what the guard lets through.
        struct Delivered : QObject {
            QStringList seen;
            bool eventFilter(QObject* o, QEvent* e) override {
                if (MManager::Busy && (e->type() == QEvent::KeyPress || e->type() == QEvent::MouseButtonPress ||
                                       e->type() == QEvent::Shortcut))
                    seen << QString::fromLatin1(o->metaObject()->className());
                return false;
            }
        } delivered;
        qApp->installEventFilter(&delivered);
        // The bar as it is painted while the statement runs: busy, or a value.
        auto* bar = main_->findChild<QProgressBar*>(QStringLiteral("pbar1"));
        struct Painted : QObject {
            std::atomic<bool> holding{false};
            QList<bool> busy;
            bool eventFilter(QObject* o, QEvent* e) override {
                if (holding && e->type() == QEvent::Paint)
                    busy << (static_cast<QProgressBar*>(o)->maximum() == 0);
                return false;
            }
        } painted;
        bar->installEventFilter(&painted);
        // The hook runs on the thread of the statement: it asks the window's thread for the input,
        // then holds the statement for half a second, as a slow disk would; by then the window has
        // answered the input. The commit is held by the engine's commit hook, a statement by a
        // trigger on its first row.
        struct Hook {
            std::function<void()> post;
            const std::atomic<int>* sent;
            Painted* painted;
            std::thread::id thread;
            int answeredMeanwhile = -1;
            void hold() {
                thread = std::this_thread::get_id();
                painted->holding = true;
                post();
                std::this_thread::sleep_for(std::chrono::milliseconds(500));
                answeredMeanwhile = *sent;
                painted->holding = false;
                post();
            }
        } hook{[&] { QMetaObject::invokeMethod(main_, press, Qt::QueuedConnection); }, &sent, &painted, {}};
        sqlite3* db = SqliteHandle(DataDatabase());
        if (commit) {
            sqlite3_commit_hook(
                db,
                [](void* h) {
                    static_cast<Hook*>(h)->hold();
                    return 0;
                },
                &hook);
        } else {
            sqlite3_create_function(
                db, "attesa", 0, SQLITE_UTF8, &hook,
                [](sqlite3_context* c, int, sqlite3_value**) { static_cast<Hook*>(sqlite3_user_data(c))->hold(); },
                nullptr, nullptr);
            sql(QStringLiteral("CREATE TEMP TRIGGER lento ") + trigger + QStringLiteral(" BEGIN SELECT attesa(); END"));
        }
        home_->dialogs().expectMessage(QMessageBox::Yes);
        main_->Click(entry);
        sqlite3_commit_hook(db, nullptr, nullptr);
        bar->removeEventFilter(&painted);
        qApp->removeEventFilter(&delivered);
        if (!commit)
            sql(QStringLiteral("DROP TRIGGER lento"));
        VERIFY_DIALOGS_DONE(*home_);
        QCOMPARE(sent.load(), 2);
        QVERIFY(hook.thread != std::this_thread::get_id());
        QCOMPARE(hook.answeredMeanwhile, 1);
        QCOMPARE(delivered.seen, QStringList());
        QVERIFY(!painted.busy.isEmpty());
        QVERIFY2(painted.busy.last(), "the bar stood at a value while the statement ran");
        QTest::qWait(100); // anything held would run now
        QCOMPARE(started, QStringList());
        QVERIFY(!QApplication::activePopupWidget());
        if (entry == QLatin1String("m_diff"))
            QCOMPARE(count(QStringLiteral("Valori"), QStringLiteral("abs(Differenza - 10) < 0.0001")), 5);
        else
            QCOMPARE(count(QStringLiteral("Titoli")), 3);
    }

    // Another connection holds the write lock for a second: the recompute waits for it, as the
    // other maintenance commands do, with the window's event loop running, and completes.
    void recomputeWaitsForALock() {
        sql(QStringLiteral("UPDATE Valori SET Chiusura = 11 WHERE Data = ?"), {DbDate(kDay2)});
        main_->show();
        QVERIFY(QTest::qWaitForWindowExposed(main_));
        LockHolder other(MManager::DataDatabasePath, 1000);
        QVERIFY(other.tookTheLock());
        home_->dialogs().expectMessage(QMessageBox::Yes);
        QElapsedTimer took;
        took.start();
        EventLoopWatch watch;
        run("m_diff");
        watch.stop();
        VERIFY_DIALOGS_DONE(*home_); // no error
        QVERIFY2(took.elapsed() >= 700, qPrintable(QString::number(took.elapsed())));
        QVERIFY2(watch.longestWaitMs() <= 200, qPrintable(QString::number(watch.longestWaitMs())));
        QCOMPARE(count(QStringLiteral("Valori"), QStringLiteral("abs(Differenza - 10) < 0.0001")), 5);
        QCOMPARE(main_->statusText(), QStringLiteral("Nessun Portafoglio Attivo."));
    }

    // After a wait for another copy's lock the idle program is idle again: the bar, busy during the
    // wait (the style animating it), is out of its busy state, and no animation of the style is left
    // to repaint it. Through the securities archive's read refused after the busy time (Ctrl+G, as
    // the user met it), a recompute refused after its worker's wait (the bar busy in a long
    // operation, then put back as the operation ends), and a read the wait let through whose work
    // then tells a new status of its own (the bar is the wait's alone, whatever the status says).
    // The bar's paints, its animation's frames and its timers are counted over 400 ms of idle (a busy
    // bar's animation gives some 24 frames there), before and after.
    void idleAgainAfterALockWait_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("read refused (Ctrl+G)") << "archive";
        QTest::newRow("recompute refused") << "m_diff";
        QTest::newRow("read waited, new status told") << "status";
    }
    void idleAgainAfterALockWait() {
        QFETCH(QString, how);
        RegisterArchive();
        main_->RefreshCommands(); // its entries come on with the archive's windows
        sql(QStringLiteral("UPDATE Valori SET Chiusura = 11 WHERE Data = ?"), {DbDate(kDay2)}); // m_diff has work
        main_->resize(1300, 900);
        main_->show();
        main_->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(main_));
        auto* bar = main_->findChild<QProgressBar*>(QStringLiteral("pbar1"));
        QVERIFY(bar && bar->isVisible());
        // What reaches the bar: paints (busy or not), frames of a style animation, timers.
        struct Heard : QObject {
            int paints = 0, busyPaints = 0, frames = 0, timers = 0;
            bool eventFilter(QObject* o, QEvent* e) override {
                if (e->type() == QEvent::Paint)
                    ++(static_cast<QProgressBar*>(o)->maximum() == 0 ? busyPaints : paints);
                else if (e->type() == QEvent::StyleAnimationUpdate)
                    ++frames;
                else if (e->type() == QEvent::Timer)
                    ++timers;
                return false;
            }
            void clear() { paints = busyPaints = frames = timers = 0; }
        } heard;
        bar->installEventFilter(&heard);
        const auto animations = [bar] { return bar->findChildren<QAbstractAnimation*>().size(); };
        const auto idleSpell = [&heard] {
            heard.clear();
            QTest::qWait(400);
            return QStringLiteral("paints %1, frames %2, timers %3").arg(heard.paints).arg(heard.frames).arg(heard.timers);
        };
        const QString idle = QStringLiteral("paints 0, frames 0, timers 0");
        QCOMPARE(idleSpell(), idle);
        QCOMPARE(animations(), 0);
        const QString status = main_->statusText();
        const QString told = QStringLiteral("Portafoglio Attivo:   Pensione   [Banca]");
        heard.clear();
        if (how == QLatin1String("archive")) {
            SetLockWaitTime(DataDatabase(), 500);
            home_->dialogs().expectMessage(QMessageBox::Ok); // the archive was not read
            LockHolder other(MManager::DataDatabasePath, 2000, "BEGIN EXCLUSIVE");
            QVERIFY(other.tookTheLock());
            QTest::keyClick(main_->windowHandle(), Qt::Key_G, Qt::ControlModifier);
            QVERIFY(!OpenRegisteredWindow(QLatin1String(Names::SecuritiesArchive)));
        } else if (how == QLatin1String("m_diff")) {
            SetLockWaitTime(DataDatabase(), 500);
            home_->dialogs().expectMessage(QMessageBox::Yes); // go on
            home_->dialogs().expectMessage(QMessageBox::Ok);  // refused
            LockHolder other(MManager::DataDatabasePath, 2000, "BEGIN EXCLUSIVE");
            QVERIFY(other.tookTheLock());
            run("m_diff");
            QCOMPARE(MManager::Busy, false);
        } else {
            SetLockWaitTime(DataDatabase(), 5000);
            LockHolder other(MManager::DataDatabasePath, 500, "BEGIN EXCLUSIVE");
            QVERIFY(other.tookTheLock());
            QSqlQuery q(DataDatabase());
            QVERIFY(q.exec(QStringLiteral("SELECT COUNT(*) FROM Titoli")) && q.next());
            ShowStatus(told);
        }
        VERIFY_DIALOGS_DONE(*home_);
        // Busy, the bar was animated meanwhile.
        QVERIFY2(heard.busyPaints > 3 && heard.frames > 3,
                 qPrintable(QStringLiteral("busy paints %1, frames %2").arg(heard.busyPaints).arg(heard.frames)));
        QTRY_VERIFY(bar->maximum() != 0);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(main_->statusText(), how == QLatin1String("status") ? told : status);
        // The style's animation ends at its next frame, which the bar no longer takes; then nothing.
        QTRY_COMPARE_WITH_TIMEOUT(animations(), 0, 200);
        QCOMPARE(idleSpell(), idle);
        if (how != QLatin1String("archive"))
            return;
        // The next busy state animates again, and ends as well.
        SetProgressBusy();
        QTRY_COMPARE(animations(), 1);
        QTRY_VERIFY(heard.frames > 3);
        SetProgress(0);
        QTRY_COMPARE_WITH_TIMEOUT(animations(), 0, 200);
        QCOMPARE(idleSpell(), idle);
    }

    // The first status panel shows a long step whole in the frame as it first opens: the empty
    // second panel gives way, and comes back for a short text.
    void statusTextShowsWhole_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("recompute") << "Ricalcolo di tutte le Differenze Percentuali ...";
        QTest::newRow("compaction") << "Compattazione del DataBase di Velantis in corso ...";
        QTest::newRow("basket") << "Eliminazione in corso.  Titolo: AZIONI ITALIA SPA";
    }
    void statusTextShowsWhole() {
        QFETCH(QString, text);
        main_->show();
        QVERIFY(QTest::qWaitForWindowExposed(main_));
        auto* first = main_->findChild<QLabel*>(QStringLiteral("sbPanel1"));
        auto* spare = main_->findChild<QLabel*>(QStringLiteral("sbPanel2"));
        const int idleWidth = spare->width();
        ShowStatus(text);
        QVERIFY2(first->width() >= first->sizeHint().width(),
                 qPrintable(QStringLiteral("%1 < %2").arg(first->width()).arg(first->sizeHint().width())));
        QVERIFY(first->geometry().right() < main_->findChild<QLabel*>(QStringLiteral("sbPanel3"))->geometry().left());
        ShowStatus(QStringLiteral("Nessun Portafoglio Attivo."));
        QTRY_COMPARE(spare->width(), idleWidth);
        QVERIFY(spare->isVisible());
    }
};

QTEST_MAIN(TestMaintenanceRun)
#include "tst_maintenancerun.moc"
