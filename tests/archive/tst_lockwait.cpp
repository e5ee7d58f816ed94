// Statements outside any transaction wait for another copy's lock as transactions do: the quote
// editor's deletion of a row (one statement) and its step to the next security (reads) keep the
// window alive while another connection holds the file, then complete; what is pressed meanwhile
// is refused and runs nothing afterwards.

#include "archive/datagridview.h"
#include "archive/f_grid.h"
#include "archive/recordnavigator.h"
#include "archivefixture.h"
#include "core/database.h"
#include "core/lockwait.h"
#include "core/mmanager.h"
#include "support/gridcheck.h"
#include "support/lockholder.h"

#include <QSqlQuery>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QWindow>
#include <thread>

namespace {
void addQuote(qint32 rn, const char* day, double close) {
    sql(QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Apertura, Minimo, Massimo, Chiusura, Volume, Differenza) "
                       "VALUES (?, ?, ?, ?, ?, ?, 1000, 0)"),
        {rn, QLatin1String(day), close, close, close, close});
}

int quotesOf(qint32 rn) {
    QSqlQuery q(DataDatabase());
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM Valori WHERE RNTitolo = %1").arg(rn)) && q.next() ? q.value(0).toInt() : -1;
}

// Input sent to the window `afterMs` into the wait, from outside it, as the window system delivers
// what the user presses meanwhile.
class DuringWait {
public:
    DuringWait(QWindow* window, int afterMs, std::function<void()> input)
        : thread_([window, afterMs, input = std::move(input)] {
              std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
              QMetaObject::invokeMethod(window, input, Qt::QueuedConnection);
          }) {}
    ~DuringWait() { thread_.join(); }

private:
    std::thread thread_;
};

struct Editor {
    FrameMainForm frame;
    f_grid* w = nullptr;
    QWindow* window = nullptr;
    Editor() {
        addSecurity(4, QStringLiteral("Alfa"), QStringLiteral("INDICE"), QStringLiteral("Indici"));
        addSecurity(8, QStringLiteral("Beta"), QStringLiteral("TITOLO"), QStringLiteral("Mib 30"));
        for (const char* day : {"2002-01-02", "2002-01-03", "2002-01-04"}) {
            addQuote(4, day, 10);
            addQuote(8, day, 20);
        }
        w = new f_grid;
        w->moveToSecurity(4);
        frame.addChildWindow(w);
        frame.frame.activateWindow();
        window = frame.frame.windowHandle();
    }
};
} // namespace

class TestLockWait : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void aDeletionWaitsWithTheWindowAlive() {
        ArchiveFixture f;
        Editor e;
        QVERIFY(QTest::qWaitForWindowActive(&e.frame.frame));
        QTableView* view = e.w->grid->grdDataGrid;
        view->setFocus();
        QTRY_VERIFY(view->hasFocus());
        view->selectRow(0);
        QElapsedTimer took;
        EventLoopWatch watch;
        {
            LockHolder other(MManager::DataDatabasePath, 2000);
            QVERIFY(other.tookTheLock());
            took.start();
            // A second Delete during the wait would take the next row with it afterwards.
            DuringWait again(e.window, 400, [&e] { QTest::keyClick(e.window, Qt::Key_Delete); });
            QTest::keyClick(e.window, Qt::Key_Delete);
        }
        QTest::qWait(100);
        watch.stop();
        QVERIFY2(took.elapsed() >= 1500, qPrintable(QString::number(took.elapsed())));
        QCOMPARE(quotesOf(4), 2);
        QCOMPARE(quotesOf(8), 3);
        QVERIFY2(watch.longestWaitMs() <= 200, qPrintable(QString::number(watch.longestWaitMs())));
        VERIFY_DIALOGS_DONE(f.home);
    }

    void aReadWaitsWithTheWindowAlive() {
        ArchiveFixture f;
        Editor e;
        QVERIFY(QTest::qWaitForWindowActive(&e.frame.frame));
        RecordNavigator* navigator = e.w->findChild<RecordNavigator*>();
        QVERIFY(navigator);
        QToolButton* next = navigator->moveNext;
        const QPoint at = next->mapTo(&e.frame.frame, next->rect().center());
        EventLoopWatch watch;
        QElapsedTimer took;
        {
            LockHolder other(MManager::DataDatabasePath, 2000, "BEGIN EXCLUSIVE");
            QVERIFY(other.tookTheLock());
            took.start();
            // Another step during the wait would move on to a third record afterwards.
            DuringWait again(e.window, 400, [&e, at] { QTest::mouseClick(e.window, Qt::LeftButton, {}, at); });
            QTest::mouseClick(e.window, Qt::LeftButton, {}, at);
        }
        QTest::qWait(100);
        watch.stop();
        QVERIFY2(took.elapsed() >= 1500, qPrintable(QString::number(took.elapsed())));
        QCOMPARE(e.w->currentRN(), 8);
        QCOMPARE(e.w->grid->model()->rowCount() - 1, 3);
        QVERIFY2(watch.longestWaitMs() <= 200, qPrintable(QString::number(watch.longestWaitMs())));
        VERIFY_DIALOGS_DONE(f.home);
    }
};

QTEST_MAIN(TestLockWait)
#include "tst_lockwait.moc"
