// Values typed into the quote editor while another copy holds the data file, or changes it: what is
// finally stored is true (a change worked out from the file as it is when the row is written, never
// from a read that failed), and what is not stored is told.

#include "quoteeditorlock.h"

#include <QPointer>

// Rows typed while another copy holds the write lock: each refused, told, and kept in the grid.
template <typename Typing>
bool twoRowsKept(ArchiveFixture& f, Editor& e, Typing typing) {
    if (!QTest::qWaitForWindowActive(&e.frame.frame))
        return false;
    SetLockWaitTime(DataDatabase(), 200);
    f.home.dialogs().expectMessage(QMessageBox::Ok);
    f.home.dialogs().expectMessage(QMessageBox::Ok);
    LockHolder other(MManager::DataDatabasePath, 5000);
    return other.tookTheLock() && typing() && f.home.dialogs().shown.size() == 2 && e.w->grid->model()->hasEdits();
}

class TestKeptValues : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A close typed and left by one key while another copy holds the whole file: its previous close
    // cannot be read, so no change is worked out; the close is kept and told after one wait (the row
    // left by that same key does not wait again), and the sort after the hold stores it with its true
    // change.
    void closeWhosePreviousCloseCannotBeReadIsKept() {
        ArchiveFixture f;
        Editor e;
        QVERIFY(QTest::qWaitForWindowActive(&e.frame.frame));
        SetLockWaitTime(DataDatabase(), 500);
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        {
            LockHolder other(MManager::DataDatabasePath, 1400, "BEGIN EXCLUSIVE");
            QVERIFY(other.tookTheLock());
            const LockWaits waits;
            QVERIFY(e.typeClose(u"11", 1, false));
            QCOMPARE(waits.count(), 1);
        }
        QCOMPARE(f.home.dialogs().shown.size(), 1);
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Errore: un'altra copia del programma sta usando il DataBase: la riga non è stata "
                                "memorizzata; i valori digitati restano nella griglia, per riprovare"));
        QCOMPARE(storedClose(4, "2002-01-03"), 10.0);
        QCOMPARE(storedChange(4, "2002-01-03"), 0.0);
        QCOMPARE(e.shownClose().toDouble(), 11.0);
        e.clickHeader(3);
        QCOMPARE(storedClose(4, "2002-01-03"), 11.0);
        QCOMPARE(storedChange(4, "2002-01-03"), StoredDifference(10.0));
        VERIFY_DIALOGS_DONE(f.home);
    }

    // A close kept at its Return while the whole file is held is written by a later leave of its
    // row: one more wait while the hold lasts (told again), and once the file is free a click on
    // another row stores it with its true change, shown whole, nothing more said.
    void closeKeptAtItsReturnIsWrittenWhenItsRowIsLeftLater() {
        ArchiveFixture f;
        Editor e;
        QVERIFY(QTest::qWaitForWindowActive(&e.frame.frame));
        SetLockWaitTime(DataDatabase(), 400);
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        {
            LockHolder other(MManager::DataDatabasePath, 5000, "BEGIN EXCLUSIVE");
            QVERIFY(other.tookTheLock());
            QVERIFY(e.typeCell(1, 3, u"110"));
            QCOMPARE(f.home.dialogs().shown.size(), 1);
            const LockWaits waits;
            QTest::keyClick(e.window, Qt::Key_Up); // a later action: it tries, once
            QCOMPARE(waits.count(), 1);
            QCOMPARE(f.home.dialogs().shown.size(), 2);
            QVERIFY(f.home.dialogs().shown.last().text.endsWith(KeptForNowText()));
        }
        QCOMPARE(storedClose(4, "2002-01-03"), 10.0);
        QTest::qWait(50); // the user reads the box, the file comes free
        e.clickRow(1);
        e.clickRow(2);
        QCOMPARE(storedClose(4, "2002-01-03"), 110.0);
        QCOMPARE(storedChange(4, "2002-01-03"), StoredDifference(1000.0));
        QVERIFY(!e.w->grid->model()->hasEdits());
        // The change written is shown whole, wider than any the grid was read with.
        QVERIFY2(CutColumns(e.w->grid->grdDataGrid).isEmpty(), qPrintable(CutColumns(e.w->grid->grdDataGrid)));
        QCOMPARE(f.home.dialogs().shown.size(), 2);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // A quote moved to a later day with a new close: its change is from the close before its new
    // day, never from its own close at the old day, whichever cell is typed first; the grid shows
    // that change before the write too.
    void movedQuoteGetsItsChangeFromTheCloseBeforeItsNewDay_data() {
        QTest::addColumn<bool>("closeFirst");
        QTest::newRow("close, then day") << true;
        QTest::newRow("day, then close") << false;
    }
    void movedQuoteGetsItsChangeFromTheCloseBeforeItsNewDay() {
        QFETCH(bool, closeFirst);
        ArchiveFixture f;
        Editor e({10, 11, 12, 13, 14}); // 02/01 to 06/01
        QVERIFY(QTest::qWaitForWindowActive(&e.frame.frame));
        for (int i = 0; i < 2; ++i) {
            if ((i == 0) == closeFirst)
                QVERIFY(e.typeCell(4, 3, u"20"));
            else
                QVERIFY(e.typeCell(4, 1, u"09/01/2002"));
        }
        const double due = StoredDifference(20.0 / 13.0 * 100.0 - 100.0);
        QCOMPARE(e.w->grid->model()->value(4, 4).toDouble(), due);
        e.clickRow(0);
        QCOMPARE(storedClose(4, "2002-01-09"), 20.0);
        QCOMPARE(storedChange(4, "2002-01-09"), due);
        QCOMPARE(storedClose(4, "2002-01-06"), -1.0);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // The editor's window closed with a close still being typed while another copy holds the whole
    // file: the cell's check and the rows' write are one step, one wait, then the question.
    void closeWithACloseBeingTypedWaitsOnce() {
        ArchiveFixture f;
        Editor e;
        QVERIFY(QTest::qWaitForWindowActive(&e.frame.frame));
        SetLockWaitTime(DataDatabase(), 500);
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        f.home.dialogs().expectMessage(QMessageBox::No);
        QTableView* view = e.w->grid->grdDataGrid;
        view->setFocus();
        view->setCurrentIndex(view->model()->index(1, 3));
        QVERIFY(QTest::qWaitFor([view] { return view->hasFocus(); }));
        TypeInWindow(e.window, u"11");
        QVERIFY(view->viewport()->findChild<QLineEdit*>());
        {
            LockHolder other(MManager::DataDatabasePath, 4000, "BEGIN EXCLUSIVE");
            QVERIFY(other.tookTheLock());
            const LockWaits waits;
            QTest::keyClick(e.window, Qt::Key_F4, Qt::ControlModifier); // the editor's window closed
            QCOMPARE(waits.count(), 2); // the busy time once, then the short try again before the question
        }
        QCOMPARE(f.home.dialogs().shown.size(), 2);
        QVERIFY(f.home.dialogs().shown.last().text.contains(QStringLiteral("Chiudere la finestra li farebbe perdere")));
        QVERIFY(e.w->isVisible());
        QCOMPARE(e.shownClose().toDouble(), 11.0);
        QCOMPARE(storedClose(4, "2002-01-03"), 10.0);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // Two kept rows, one moved past the other with a new close, a close typed on the other: the
    // settle stores each change from the closes as the file holds them once both rows are in place.
    void keptRowsMovedPastEachOtherGetChangesFromTheirNewPlaces() {
        ArchiveFixture f;
        Editor e({10, 11, 12, 13, 14}); // 02/01 to 06/01
        // 03/01 (close 11) moved to 09/01 with close 20, then 30 typed on 04/01 (close 12).
        QVERIFY(twoRowsKept(f, e, [&] {
            return e.typeCell(1, 1, u"09/01/2002") && e.typeCell(1, 3, u"20") && e.clickRow(2) &&
                   e.typeCell(2, 3, u"30") && e.clickRow(3);
        }));
        e.clickHeader(3);
        QCOMPARE(storedClose(4, "2002-01-09"), 20.0);
        QCOMPARE(storedChange(4, "2002-01-09"), StoredDifference(20.0 / 14.0 * 100.0 - 100.0));
        QCOMPARE(storedClose(4, "2002-01-04"), 30.0);
        QCOMPARE(storedChange(4, "2002-01-04"), StoredDifference(200.0));
        QCOMPARE(storedClose(4, "2002-01-03"), -1.0);
        QVERIFY(!e.w->grid->model()->hasEdits());
        VERIFY_DIALOGS_DONE(f.home);
    }

    // A move onto another quote's day kept during a hold, then a close typed on another row after
    // it: the row left is stored, and the kept move, refused by the file's key, is told naming the
    // quote it was typed in and that its day was not stored.
    void keptMoveOntoAnotherQuotesDayIsToldByItsDay() {
        ArchiveFixture f;
        Editor e({10, 11, 12, 13, 14}); // 02/01 to 06/01
        QVERIFY(QTest::qWaitForWindowActive(&e.frame.frame));
        SetLockWaitTime(DataDatabase(), 200);
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        {
            LockHolder other(MManager::DataDatabasePath, 5000);
            QVERIFY(other.tookTheLock());
            QVERIFY(e.typeCell(1, 1, u"05/01/2002") && e.clickRow(0)); // 03/01 onto 05/01, kept
            QCOMPARE(f.home.dialogs().shown.size(), 1);
        }
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        QVERIFY(e.typeCell(2, 3, u"99") && e.clickRow(4)); // 04/01
        QCOMPARE(f.home.dialogs().shown.size(), 2);
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Errore: il titolo ha già una quotazione in quel giorno: il valore digitato per la "
                                "quotazione del 03/01/2002 non è stato memorizzato"));
        QCOMPARE(storedClose(4, "2002-01-03"), 11.0);
        QCOMPARE(storedClose(4, "2002-01-04"), 99.0);
        QCOMPARE(storedChange(4, "2002-01-04"), StoredDifference(99.0 / 11.0 * 100.0 - 100.0));
        QCOMPARE(storedClose(4, "2002-01-05"), 13.0);
        QVERIFY(!e.w->grid->model()->hasEdits());
        VERIFY_DIALOGS_DONE(f.home);
    }

    // Two kept moves, one onto the day the other leaves: the settle stores both, whichever row
    // the grid holds first.
    void keptMoveOntoADayAnotherKeptMoveLeaves() {
        ArchiveFixture f;
        Editor e({10, 11, 12, 13, 14}); // 02/01 to 06/01
        // 05/01 moved to 08/01, then 03/01 onto 05/01.
        QVERIFY(twoRowsKept(f, e, [&] {
            return e.typeCell(3, 1, u"08/01/2002") && e.clickRow(0) && e.typeCell(1, 1, u"05/01/2002") && e.clickRow(0);
        }));
        e.clickHeader(3);
        QCOMPARE(storedClose(4, "2002-01-05"), 11.0);
        QCOMPARE(storedClose(4, "2002-01-08"), 13.0);
        QCOMPARE(storedClose(4, "2002-01-03"), -1.0);
        QVERIFY(!e.w->grid->model()->hasEdits());
        VERIFY_DIALOGS_DONE(f.home);
    }

    // After a kept close whose quote another copy deleted, the next arrow says so and still moves:
    // the security shown is there, so nothing stops the move asked for.
    void nextArrowMovesAfterAGoneQuote() {
        ArchiveFixture f;
        Editor e;
        QVERIFY(keptCloseOfAGoneQuote(f, e));
        e.clickNext();
        QCOMPARE(f.home.dialogs().shown.last().text, goneQuoteText("03/01/2002"));
        QCOMPARE(e.w->fields[0]->text(), QStringLiteral("Beta"));
        QCOMPARE(e.w->navigator->text(), QStringLiteral("Record: 2 di 2"));
        VERIFY_DIALOGS_DONE(f.home);
    }

    // This copy deletes Beta while a close stays kept in Alfa's quotes, and the editor's reading after
    // the deletion cannot store it: the user keeps the value. The reading waits for it and happens
    // once the close is stored by a later leave of its row, or given up at a sort: the editor then
    // walks only the securities left, nothing more said.
    void readingAfterADeletionWaitsForTheKeptValues_data() {
        QTest::addColumn<bool>("givenUp");
        QTest::newRow("stored as its row is left") << false;
        QTest::newRow("given up at a sort") << true;
    }
    void readingAfterADeletionWaitsForTheKeptValues() {
        QFETCH(bool, givenUp);
        ArchiveFixture f;
        Editor e;
        QVERIFY(QTest::qWaitForWindowActive(&e.frame.frame));
        QVERIFY(keptClose(f, e, u"11,5"));
        QVERIFY(DeleteSecurityCascade(DataDatabase(), 8).ok());
        AnnounceSecuritiesDeleted();
        setReadOnly(true);
        f.home.dialogs().expectMessage(QMessageBox::No);
        QTRY_COMPARE(f.home.dialogs().shown.size(), 2);
        QVERIFY(f.home.dialogs().shown.last().text.contains(
            QStringLiteral("Rileggere l'archivio, da cui un comando ha eliminato dei titoli, li farebbe perdere")));
        QCOMPARE(e.shownClose().toDouble(), 11.5);
        if (givenUp) {
            f.home.dialogs().expectMessage(QMessageBox::Yes);
            e.clickHeader(3);
            QCOMPARE(f.home.dialogs().shown.size(), 3);
            setReadOnly(false);
        } else {
            setReadOnly(false);
            e.clickRow(1);
            e.clickRow(2);
        }
        QCOMPARE(storedClose(4, "2002-01-03"), givenUp ? 10.0 : 11.5);
        QTRY_COMPARE(e.w->navigator->text(), QStringLiteral("Record: 1 di 1"));
        e.clickNext();
        QCOMPARE(e.w->fields[0]->text(), QStringLiteral("Alfa"));
        QCOMPARE(e.w->currentRN(), 4);
        QCOMPARE(e.w->navigator->text(), QStringLiteral("Record: 1 di 1"));
        QCOMPARE(f.home.dialogs().shown.size(), givenUp ? 3 : 2);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // Two closes of consecutive days kept during a write hold, in a grid sorted newest first: the
    // sort after the hold stores the earlier one first, and the later one's change is worked out
    // from it as stored, not from the close the file held when its cell was left.
    void keptClosesAreStoredWithChangesFromTheStoredCloses() {
        ArchiveFixture f;
        Editor e;
        QVERIFY(QTest::qWaitForWindowActive(&e.frame.frame));
        e.clickHeader(1, Qt::ShiftModifier); // 04/01, 03/01, 02/01
        QCOMPARE(e.w->grid->model()->value(0, 1).toString(), QStringLiteral("2002-01-04"));
        SetLockWaitTime(DataDatabase(), 200);
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        {
            LockHolder other(MManager::DataDatabasePath, 5000);
            QVERIFY(other.tookTheLock());
            QVERIFY(e.typeClose(u"21", 0)); // 04/01, left upwards: stays on the top row
            QTest::keyClick(e.window, Qt::Key_Down);
            QVERIFY(e.typeClose(u"20", 1)); // 03/01
            QCOMPARE(f.home.dialogs().shown.size(), 2);
        }
        QCOMPARE(storedClose(4, "2002-01-04"), 10.0);
        e.clickHeader(3);
        QCOMPARE(storedClose(4, "2002-01-03"), 20.0);
        QCOMPARE(storedChange(4, "2002-01-03"), StoredDifference(100.0));
        QCOMPARE(storedClose(4, "2002-01-04"), 21.0);
        QCOMPARE(storedChange(4, "2002-01-04"), StoredDifference(5.0));
        QVERIFY(!e.w->grid->model()->hasEdits());
        VERIFY_DIALOGS_DONE(f.home);
    }

    // A quote another copy deleted has its number given to the next quote stored, here another
    // security's: a close typed into the deleted quote's row is told not stored, and the other
    // security's quote keeps its own.
    void aQuoteWhoseNumberWasHandedOutAgainIsNotTouched() {
        ArchiveFixture f;
        Editor e({10, 10, 10, 10}); // Alfa's quote of 05/01 has the highest number
        // The close is being typed as the other copy works: the editor, in front all along, has no
        // look that would read the rows again before the cell ends.
        QVERIFY(QTest::qWaitForWindowActive(&e.frame.frame));
        QVERIFY(e.typeClose(u"15", 3, false, false));
        otherCopyRuns({QStringLiteral("DELETE FROM Valori WHERE RNTitolo = 4 AND Data = '2002-01-05'"),
                       QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Apertura, Minimo, Massimo, Chiusura, Volume) "
                                      "VALUES (8, '2002-01-07', 20, 20, 20, 20, 100)")});
        QCOMPARE(rows(QStringLiteral("SELECT RNTitolo FROM Valori WHERE ID = 7")), (QList<QVariantList>{{8}}));
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        QTest::keyClick(e.window, Qt::Key_Return);
        QTest::keyClick(e.window, Qt::Key_Up);
        QCOMPARE(f.home.dialogs().shown.size(), 1);
        QCOMPARE(f.home.dialogs().shown.last().text, goneQuoteText("05/01/2002"));
        QCOMPARE(storedClose(8, "2002-01-07"), 20.0);
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM Valori WHERE Chiusura = 15")), (QList<QVariantList>{{0}}));
        VERIFY_DIALOGS_DONE(f.home);
    }

    // A kept close whose quote another copy deleted is told as not stored when the sort writes it,
    // and nothing is written elsewhere; the grid reads the file again. With the whole security
    // deleted, the editor moves to a security still in the archive and says so, with the close not
    // stored, in one message.
    void keptCloseOfADeletedQuoteIsTold() {
        ArchiveFixture f;
        Editor e;
        QVERIFY(keptCloseOfAGoneQuote(f, e));
        e.clickHeader(3);
        QCOMPARE(f.home.dialogs().shown.size(), 2);
        QCOMPARE(f.home.dialogs().shown.last().text, goneQuoteText("03/01/2002"));
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM Valori WHERE Chiusura = 11.5")).value(0).value(0).toInt(), 0);
        QCOMPARE(quotesOf(4), 2);
        QCOMPARE(e.w->grid->model()->rowCount() - 1, 2);
        QVERIFY(!e.w->grid->model()->hasEdits());

        // The whole security.
        QVERIFY(keptClose(f, e, u"12,5"));
        otherCopyRuns({QStringLiteral("DELETE FROM Valori WHERE RNTitolo = 4"), QStringLiteral("DELETE FROM Titoli WHERE RN = 4")});
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        e.clickHeader(3);
        QCOMPARE(f.home.dialogs().shown.size(), 4);
        QCOMPARE(f.home.dialogs().shown[3].text,
                 QStringLiteral("Errore: Alfa non è più nell'archivio: il valore digitato non è stato memorizzato; "
                                "la finestra mostra ora Beta."));
        QCOMPARE(e.w->fields[0]->text(), QStringLiteral("Beta"));
        QCOMPARE(e.w->currentRN(), 8);
        QCOMPARE(e.w->navigator->text(), QStringLiteral("Record: 1 di 1"));
        QCOMPARE(e.w->grid->model()->rowCount() - 1, 3);
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM Valori WHERE Chiusura = 12.5")).value(0).value(0).toInt(), 0);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // A close kept from a refused write, then a close typed on the row below it after the hold: the
    // row left takes the kept one along in one write, so its change is from the close the user typed
    // above it, never from the close it replaced; one box in all.
    void rowWrittenWithAKeptRowAboveGetsItsChangeFromTheKeptClose() {
        ArchiveFixture f;
        Editor e({10, 11, 12, 13, 14}); // 02/01 to 06/01
        QVERIFY(QTest::qWaitForWindowActive(&e.frame.frame));
        SetLockWaitTime(DataDatabase(), 200);
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        {
            LockHolder other(MManager::DataDatabasePath, 5000);
            QVERIFY(other.tookTheLock());
            QVERIFY(e.typeClose(u"40", 2)); // 04/01, kept
            QCOMPARE(f.home.dialogs().shown.size(), 1);
            QVERIFY(f.home.dialogs().shown.last().text.endsWith(KeptForNowText()));
        }
        QVERIFY(e.typeCell(3, 3, u"50")); // 05/01
        QTest::keyClick(e.window, Qt::Key_Down);
        QCOMPARE(storedClose(4, "2002-01-04"), 40.0);
        QCOMPARE(storedChange(4, "2002-01-04"), StoredDifference(40.0 / 11.0 * 100.0 - 100.0));
        QCOMPARE(storedClose(4, "2002-01-05"), 50.0);
        QCOMPARE(storedChange(4, "2002-01-05"), StoredDifference(25.0));
        QVERIFY(!e.w->grid->model()->hasEdits());
        QCOMPARE(f.home.dialogs().shown.size(), 1);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // A whole new quote typed for a security another copy deleted meanwhile: the file refuses it in
    // the write itself, nothing is stored, and one message says so and where the window went, the
    // security's name whole (one holding ": ", one starting with a digit).
    void newQuoteOfADeletedSecurityIsNotStored_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("Alfa") << QStringLiteral("Alfa");
        QTest::newRow("a colon in the name") << QStringLiteral("ALTRO: ORD");
        QTest::newRow("a digit first") << QStringLiteral("3D Resources Ltd");
    }
    void newQuoteOfADeletedSecurityIsNotStored() {
        QFETCH(QString, name);
        ArchiveFixture f;
        Editor e({10, 10, 10}, name);
        QVERIFY(QTest::qWaitForWindowActive(&e.frame.frame));
        otherCopyRuns({QStringLiteral("DELETE FROM Valori WHERE RNTitolo = 4"), QStringLiteral("DELETE FROM Titoli WHERE RN = 4")});
        const int added = e.w->grid->model()->newRecordRow();
        QVERIFY(e.typeCell(added, 1, u"16/03/2012"));
        for (const int column : {3, 5, 6, 7})
            QVERIFY(e.typeCell(added, column, u"0,043"));
        QVERIFY(e.typeCell(added, 8, u"1000"));
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        e.clickRow(0);
        QCOMPARE(f.home.dialogs().shown.size(), 1);
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Errore: %1 non è più nell'archivio: i valori digitati non sono stati memorizzati; "
                                "la finestra mostra ora Beta.")
                     .arg(name));
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM Valori WHERE RNTitolo NOT IN (SELECT RN FROM Titoli)")).value(0).value(0).toInt(), 0);
        QCOMPARE(e.w->currentRN(), 8);
        QCOMPARE(e.w->navigator->text(), QStringLiteral("Record: 1 di 1"));
        QCOMPARE(e.w->grid->model()->rowCount() - 1, 3);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // Settling two kept rows is one step: while another copy holds the file the question comes after
    // one busy time, and says why; a hold that ends meanwhile has the rows tried again, and stored,
    // without a question. A sort refused for the lock says the grid was not sorted.
    void settlingKeptRowsWaitsOnce() {
        ArchiveFixture f;
        Editor e;
        QVERIFY(QTest::qWaitForWindowActive(&e.frame.frame));
        QVERIFY(keptClose(f, e, u"11", 1));
        QVERIFY(keptClose(f, e, u"12", 2));
        SetLockWaitTime(DataDatabase(), 600);
        f.home.dialogs().expectMessage(QMessageBox::No);
        {
            LockHolder other(MManager::DataDatabasePath, 4000);
            QVERIFY(other.tookTheLock());
            const LockWaits waits;
            e.clickHeader(3);
            QCOMPARE(waits.count(), 2); // the busy time once, then the short try again before the question
        }
        QCOMPARE(f.home.dialogs().shown.size(), 3);
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Errore: un'altra copia del programma sta usando il DataBase. Ci sono valori non "
                                "memorizzati: quelli digitati nelle righe 2, 3 restano nella griglia.\n\nOrdinare la "
                                "griglia li farebbe perdere. Perdere i valori digitati e continuare?"));
        QCOMPARE(storedClose(4, "2002-01-03"), 10.0);

        // The hold ends after the first refusal: the rows are tried again and stored, nothing asked.
        SetLockWaitTime(DataDatabase(), 1000);
        {
            LockHolder other(MManager::DataDatabasePath, 1100);
            QVERIFY(other.tookTheLock());
            e.clickHeader(3);
        }
        QCOMPARE(f.home.dialogs().shown.size(), 3);
        QCOMPARE(storedClose(4, "2002-01-03"), 11.0);
        QCOMPARE(storedClose(4, "2002-01-04"), 12.0);
        QCOMPARE(storedChange(4, "2002-01-04"), StoredDifference(12.0 / 11.0 * 100.0 - 100.0));
        QVERIFY(!e.w->grid->model()->hasEdits());

        // Nothing kept, a sort refused.
        SetLockWaitTime(DataDatabase(), 300);
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        {
            LockHolder other(MManager::DataDatabasePath, 1500, "BEGIN EXCLUSIVE");
            QVERIFY(other.tookTheLock());
            e.clickHeader(1);
        }
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Errore: un'altra copia del programma sta usando il DataBase: la griglia non è stata "
                                "ordinata. Riprovare al termine del suo lavoro."));
        VERIFY_DIALOGS_DONE(f.home);
    }

    // A day kept as typed (its close alone) below 02/01 (10) and 04/01 (40) stored after it, its change
    // from the kept close; the window closed, the kept day given up, while another copy holds the
    // file: the change after it cannot be worked out again, which is told, and the window stays open.
    // The next write once the file is free, or the next close, stores it.
    void aRedoRefusedByAnotherCopyKeepsTheWindowOpen_data() {
        QTest::addColumn<bool>("closeAgain"); // else a volume typed is the next write
        QTest::newRow("closed again") << true;
        QTest::newRow("the next write") << false;
    }
    void aRedoRefusedByAnotherCopyKeepsTheWindowOpen() {
        QFETCH(bool, closeAgain);
        ArchiveFixture f;
        Editor e({10});
        QVERIFY(QTest::qWaitForWindowActive(&e.frame.frame));
        QPointer<f_grid> editor = e.w;
        DataGridModel* m = e.w->grid->model();
        QTableView* view = e.w->grid->grdDataGrid;
        view->setFocus();
        view->setCurrentIndex(m->index(m->newRecordRow(), 1));
        QVERIFY(QTest::qWaitFor([view] { return view->hasFocus(); }));
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        TypeInWindow(e.window, u"03/01/2002");
        QTest::keyClick(e.window, Qt::Key_Tab);
        TypeInWindow(e.window, u"20");
        QTest::keyClick(e.window, Qt::Key_Down); // told incomplete, kept
        QTest::keyClick(e.window, Qt::Key_Home);
        TypeInWindow(e.window, u"04/01/2002");
        for (const QStringView typed : {u"40", u"40", u"40", u"40", u"100"}) {
            QTest::keyClick(e.window, Qt::Key_Tab);
            TypeInWindow(e.window, typed);
        }
        QTest::keyClick(e.window, Qt::Key_Down);
        QCOMPARE(storedChange(4, "2002-01-04"), StoredDifference(100.0));

        SetLockWaitTime(DataDatabase(), 300);
        f.home.dialogs().expectMessage(QMessageBox::Yes); // the kept day given up
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        {
            LockHolder other(MManager::DataDatabasePath, 3000);
            QVERIFY(other.tookTheLock());
            QTest::keyClick(e.window, Qt::Key_F4, Qt::ControlModifier);
        }
        QTest::qWait(50);
        QVERIFY(editor && editor->isVisible());
        QCOMPARE(f.home.dialogs().shown.size(), 3);
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Errore: un'altra copia del programma sta usando il DataBase: la variazione dei giorni "
                                "memorizzati dopo un giorno non ancora memorizzato non è stata calcolata di nuovo; lo sarà "
                                "alla prossima scrittura o alla chiusura della finestra."));
        QCOMPARE(m->pendingNewRow(), -1);
        QCOMPARE(storedChange(4, "2002-01-04"), StoredDifference(100.0));

        const double due = StoredDifference(300.0);
        if (closeAgain) {
            QTest::keyClick(e.window, Qt::Key_F4, Qt::ControlModifier);
            QTRY_VERIFY(!editor);
        } else {
            QVERIFY(e.typeCell(0, 8, u"2000"));
            e.clickRow(1);
            QTRY_COMPARE(storedChange(4, "2002-01-04"), due);
            QCOMPARE(m->data(m->index(1, 4)).toString(), QStringLiteral("300.000"));
        }
        QCOMPARE(storedChange(4, "2002-01-04"), due);
        VERIFY_DIALOGS_DONE(f.home);
    }
};

QTEST_MAIN(TestKeptValues)
#include "tst_keptvalues.moc"
