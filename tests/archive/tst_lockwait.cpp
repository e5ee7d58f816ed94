// Statements outside any transaction wait for another copy's lock as transactions do: the quote
// editor's deletion of a row (one statement) and its step to the next security (reads) keep the
// window alive while another connection holds the file, then complete; what is pressed meanwhile
// is refused and runs nothing afterwards.

#include "quoteeditorlock.h"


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

    // A step to the next security whose quotes another copy keeps from being read leaves the editor
    // on its security: card, bar, current security and rows agree, and a Delete afterwards takes a
    // quote of the security named only.
    void refusedMoveStaysOnTheSecurity() {
        ArchiveFixture f;
        Editor e;
        QVERIFY(QTest::qWaitForWindowActive(&e.frame.frame));
        SetLockWaitTime(DataDatabase(), 1000);
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        {
            LockHolder other(MManager::DataDatabasePath, 3000, "BEGIN EXCLUSIVE");
            QVERIFY(other.tookTheLock());
            e.clickNext();
        }
        QCOMPARE(f.home.dialogs().shown.size(), 1);
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Errore: un'altra copia del programma sta usando il DataBase: non è stato possibile "
                                "leggere le quotazioni di Beta; la finestra resta sul record che mostrava."));
        QCOMPARE(e.w->fields[0]->text(), QStringLiteral("Alfa"));
        QCOMPARE(e.w->navigator->text(), QStringLiteral("Record: 1 di 2"));
        QCOMPARE(e.w->currentRN(), 4);
        QCOMPARE(MManager::CurrentSecurityRN, 4);
        QCOMPARE(e.w->grid->model()->rowCount() - 1, 3);
        QTableView* view = e.w->grid->grdDataGrid;
        view->setFocus();
        QTRY_VERIFY(view->hasFocus());
        view->selectRow(0);
        QTest::keyClick(e.window, Qt::Key_Delete);
        QCOMPARE(quotesOf(4), 2);
        QCOMPARE(quotesOf(8), 3);
        // Once the file is free the same click moves.
        e.clickNext();
        QCOMPARE(e.w->fields[0]->text(), QStringLiteral("Beta"));
        QCOMPARE(MManager::CurrentSecurityRN, 8);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // Values that a refused write keeps in the grid are not dropped by the next step that reads the
    // rows again or leaves them (a sort, the next security, a command's re-read, the close): each
    // asks first, and kept, they are stored by the first write the file takes.
    void keptValuesOutliveTheSteps() {
        ArchiveFixture f;
        Editor e;
        QVERIFY(QTest::qWaitForWindowActive(&e.frame.frame));
        setReadOnly(true);
        f.home.dialogs().expectMessage(QMessageBox::Ok); // the row is not stored: the values stay
        QVERIFY(e.typeClose(u"11,5"));
        QCOMPARE(e.shownClose().toDouble(), 11.5);
        for (int i = 0; i < 4; ++i)
            f.home.dialogs().expectMessage(QMessageBox::No);
        e.clickHeader(3);
        e.clickNext();
        AnnounceQuotesChanged(4);
        QTRY_COMPARE(f.home.dialogs().shown.size(), 4);
        QTest::keyClick(e.window, Qt::Key_F4, Qt::ControlModifier);
        QCOMPARE(f.home.dialogs().shown.size(), 5);
        const QStringList steps = {QStringLiteral("Ordinare la griglia"), QStringLiteral("Passare a un altro titolo"),
                                   QStringLiteral("Rileggere le quotazioni, che un comando ha cambiato nell'archivio,"),
                                   QStringLiteral("Chiudere la finestra")};
        for (int i = 0; i < steps.size(); ++i)
            QCOMPARE(f.home.dialogs().shown[i + 1].text, keptQuestion(steps[i]));
        QVERIFY(e.w->isVisible());
        QCOMPARE(e.w->fields[0]->text(), QStringLiteral("Alfa"));
        QCOMPARE(e.shownClose().toDouble(), 11.5);
        QCOMPARE(storedClose(4, "2002-01-03"), 10.0);
        // The file writable again, the sort stores the values first and asks nothing.
        setReadOnly(false);
        e.clickHeader(3);
        QCOMPARE(storedClose(4, "2002-01-03"), 11.5);
        QCOMPARE(f.home.dialogs().shown.size(), 5);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // A close typed and left while another copy holds the file is kept; the sort after the hold
    // stores it before it reads the rows again, where it used to drop it.
    void closeLeftDuringAHoldIsStoredByTheSort() {
        ArchiveFixture f;
        Editor e;
        QVERIFY(QTest::qWaitForWindowActive(&e.frame.frame));
        SetLockWaitTime(DataDatabase(), 1000);
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        {
            LockHolder other(MManager::DataDatabasePath, 3000);
            QVERIFY(other.tookTheLock());
            QVERIFY(e.typeClose(u"11,5"));
        }
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Errore: un'altra copia del programma sta usando il DataBase: la riga non è stata "
                                "memorizzata; i valori digitati restano nella griglia, per riprovare"));
        QCOMPARE(storedClose(4, "2002-01-03"), 10.0);
        e.clickHeader(3);
        QCOMPARE(storedClose(4, "2002-01-03"), 11.5);
        QCOMPARE(e.w->grid->model()->value(0, 3).toDouble(), 10.0); // sorted by the close
        QVERIFY(!e.w->grid->model()->hasEdits());
        VERIFY_DIALOGS_DONE(f.home);
    }

    // An editor that cannot read the archive does not open as an empty one: one wait, one message.
    void editorWhoseLoadIsRefusedDoesNotOpen() {
        ArchiveFixture f;
        addSecurity(4, QStringLiteral("Alfa"), QStringLiteral("INDICE"), QStringLiteral("Indici"));
        addQuote(4, "2002-01-02", 10);
        FrameMainForm frame;
        SetLockWaitTime(DataDatabase(), 800);
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        LockWaits waits;
        int result = 0;
        {
            LockHolder other(MManager::DataDatabasePath, 3000, "BEGIN EXCLUSIVE");
            QVERIFY(other.tookTheLock());
            waits.restart();
            result = ExecRegisteredWindow(QStringLiteral("f_grid"));
        }
        QCOMPARE(result, int(QDialog::Rejected));
        QCOMPARE(waits.count(), 1);
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Errore: un'altra copia del programma sta usando il DataBase: non è stato possibile "
                                "leggere l'archivio dei titoli, e la finestra non è stata aperta. Riprovare al "
                                "termine del suo lavoro."));
        QVERIFY(frame.area->subWindowList().isEmpty());
        QVERIFY(!OpenRegisteredWindow(QStringLiteral("f_grid")));
        // Free again, it opens.
        QCOMPARE(ExecRegisteredWindow(QStringLiteral("f_grid")), int(QDialog::Accepted));
        QWidget* opened = OpenRegisteredWindow(QStringLiteral("f_grid"));
        QVERIFY(opened);
        opened->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // Inside a step another copy refused, the rest of the step is refused at once; a message box shown
    // meanwhile runs a loop of its own, where a statement (a timer's work) waits as any other does.
    void aRefusedStepEndsAtOnceButNotInsideItsBox() {
        ArchiveFixture f;
        SetLockWaitTime(DataDatabase(), 400);
        const auto countSecurities = [] { return QSqlQuery(DataDatabase()).exec(QStringLiteral("SELECT COUNT(*) FROM Titoli")); };
        const LockRefusalScope step;
        {
            LockHolder other(MManager::DataDatabasePath, 2000, "BEGIN EXCLUSIVE");
            LockWaits waits;
            QVERIFY(!countSecurities());
            QVERIFY(step.refused());
            QCOMPARE(waits.count(), 1);
            waits.restart();
            QVERIFY(!countSecurities());
            QCOMPARE(waits.count(), 0);
        }
        QEventLoop box;
        bool read = false;
        const LockWaits waits;
        QTimer::singleShot(0, &box, [&] {
            LockHolder other(MManager::DataDatabasePath, 150, "BEGIN EXCLUSIVE");
            read = countSecurities();
            box.quit();
        });
        box.exec();
        QVERIFY(read);
        QCOMPARE(waits.count(), 1);
    }

    // Given up when asked, the typed values go and the cell shows what the file holds.
    void givenUpValuesShowTheFile() {
        ArchiveFixture f;
        Editor e;
        QVERIFY(QTest::qWaitForWindowActive(&e.frame.frame));
        setReadOnly(true);
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        QVERIFY(e.typeClose(u"11,5"));
        f.home.dialogs().expectMessage(QMessageBox::Yes);
        e.clickNext();
        QCOMPARE(f.home.dialogs().shown.last().text, keptQuestion(QStringLiteral("Passare a un altro titolo")));
        QCOMPARE(e.w->fields[0]->text(), QStringLiteral("Beta"));
        setReadOnly(false);
        QVERIFY(!e.w->grid->model()->hasEdits());
        QCOMPARE(storedClose(4, "2002-01-03"), 10.0);
        VERIFY_DIALOGS_DONE(f.home);
    }
};

QTEST_MAIN(TestLockWait)
#include "tst_lockwait.moc"
