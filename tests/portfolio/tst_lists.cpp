// The portfolio's lists on the data-grid window family: the operations list over its three-table
// join (filters, sorting, edits reaching each table, deletes, the recalculation, new purchases) and
// the securities list (positions of new members); a new row another copy's lock refuses.

#include "portfolio/f_fondip.h"
#include "portfolio/f_oper.h"
#include "portfolio/f_port.h"
#include "portfolio/percentbox.h"
#include "portfoliofixture.h"
#include "archive/datagridview.h"
#include "core/cascades.h"
#include "core/lockwait.h"
#include "support/filterstandin.h"
#include "support/lockholder.h"
#include "support/othercopy.h"
#include "support/gridcheck.h"
#include "support/gridinput.h"
#include "support/typing.h"
#include "support/windowclick.h"

#include <QApplication>
#include <QHeaderView>
#include <QLocale>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTableView>
#include <QWindow>

namespace {
// Portfolio 1 with five purchases of securities 1 to 5 (amounts 100 to 500, dated in reverse), one
// purchase that belongs to an operation and one of portfolio 2.
void addOperations() {
    addPortfolio(1, QStringLiteral("Uno"));
    addPortfolio(2, QStringLiteral("Due"));
    for (int i = 1; i <= 5; ++i) {
        addShare(i, QStringLiteral("Titolo %1").arg(i));
        addOperation(i, 1, i, QStringLiteral("2020-01-%1").arg(10 - i, 2, 10, QLatin1Char('0')), i * 100.0, i, 100);
    }
    addOperation(6, 1, 1, QStringLiteral("2020-02-01"), 1, 1, 1, 3);
    addOperation(7, 2, 1, QStringLiteral("2020-02-01"), 1, 1, 1);
}

// Portfolio 1 holding ALFA, BETA and GAMMA in that order, each bought once (19, 20 and 21/10/2026).
void addAlfaBetaGamma() {
    addPortfolio(1, QStringLiteral("Uno"));
    const char* names[] = {"ALFA", "BETA", "GAMMA"};
    for (int i = 1; i <= 3; ++i) {
        addShare(i, QLatin1String(names[i - 1]));
        addOperation(i, 1, i, QStringLiteral("2026-10-%1").arg(18 + i), i * 100.0, i, 100);
        addMember(1, i, i);
    }
}

f_oper* openOperations(qint32 portfolio = 1) {
    MManager::ActivePortfolioRN = portfolio;
    ExecRegisteredWindow(QStringLiteral("f_oper"));
    return qobject_cast<f_oper*>(OpenRegisteredWindow(QStringLiteral("f_oper")));
}
f_fondip* openSecurities(qint32 portfolio = 1) {
    MManager::ActivePortfolioRN = portfolio;
    ExecRegisteredWindow(QStringLiteral("f_fondip"));
    return qobject_cast<f_fondip*>(OpenRegisteredWindow(QStringLiteral("f_fondip")));
}

QList<int> shown(const DataGridModel* m, const QString& field) {
    QList<int> out;
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->value(r, field).toInt();
    return out;
}
QString cell(const DataGridModel* m, int row, int column) {
    return m->data(m->index(row, column)).toString();
}
// Types into a cell as the grid's editor would, then leaves the row.
void edit(DataGridWindow* w, int row, int column, const QString& text, int leaveTo) {
    w->grdDataGrid->setCurrentIndex(w->model()->index(row, column));
    QVERIFY(w->model()->setData(w->model()->index(row, column), text));
    w->grdDataGrid->setCurrentIndex(w->model()->index(leaveTo, column));
}

// The list open in the frame, which is active: clicks and keys go through the frame's window.
bool openInFrame(FrameMainForm& frame, DataGridWindow* list) {
    frame.addChildWindow(list);
    frame.frame.activateWindow();
    return QTest::qWaitForWindowActive(&frame.frame);
}

// How the list meets a member whose position was typed, once another copy took it away.
enum class MemberMet {
    RowLeft,              // the value ended with Enter, the row left with Down, the list in front
    EndedThenForwardDown, // the value ended with Enter, the list brought forward, Down
    OpenThenForwardDown,  // the text open in its cell, the list brought forward, Down
    OpenThenCellClicked,  // the text open in its cell, the cell clicked with the list behind
};

struct ListsFixture : PortfolioFixture {
    ListsFixture() {
        RegisterFilterStandIn();
    }
};

// ALFA, BETA and GAMMA in portfolio 1, active, and DELTA outside it; both of its lists open in the frame.
struct BothListsInFrame {
    ListsFixture f;
    FrameMainForm frame;
    f_oper* purchaseList = nullptr;
    f_fondip* securityList = nullptr;
    BothListsInFrame() {
        addAlfaBetaGamma();
        addShare(4, QStringLiteral("DELTA"));
        MManager::ActivePortfolioRN = 1;
        purchaseList = new f_oper;
        securityList = new f_fondip;
        frame.addChildWindow(purchaseList);
        frame.addChildWindow(securityList);
    }
};
} // namespace
Q_DECLARE_METATYPE(MemberMet)

class TestPortfolioLists : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Both lists open in the frame with every column's caption and values whole, "Importo" and
    // "N. Quote" of large amounts included.
    void listsOpenWithEveryColumnWhole() {
        ListsFixture f;
        addOperations();
        sql(QStringLiteral("UPDATE Operazioni SET Importo = 1234567.891, Quote = 98765.4321 WHERE RN = 1"));
        MManager::ActivePortfolioRN = 1;
        FrameMainForm frame;
        for (DataGridWindow* w : {static_cast<DataGridWindow*>(new f_oper), static_cast<DataGridWindow*>(new f_fondip)}) {
            frame.addChildWindow(w);
            QVERIFY(QTest::qWaitForWindowExposed(w));
            QVERIFY2(CutColumns(w->grdDataGrid).isEmpty(), qPrintable(w->objectName() + QStringLiteral(": ") +
                                                                      CutColumns(w->grdDataGrid)));
            QVERIFY(frame.area->viewport()->rect().contains(w->parentWidget()->geometry()));
        }
    }

    void operationsShown() {
        ListsFixture f;
        addOperations();
        sql(QStringLiteral("UPDATE Operazioni SET Importo = 1234.5 WHERE RN = 1"));
        f_oper* w = openOperations();
        QVERIFY(w);
        // Only the portfolio's own purchases, by the date of their unit price.
        QCOMPARE(shown(w->model(), QStringLiteral("Operazioni.RN")), (QList<int>{5, 4, 3, 2, 1}));
        QCOMPARE(w->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Nome Portafoglio"));
        QCOMPARE(w->model()->headerData(14, Qt::Horizontal).toString(), QStringLiteral("N. Quote"));
        for (int hidden : {4, 7, 9, 10, 11, 16, 17, 18, 19})
            QVERIFY(w->grdDataGrid->isColumnHidden(hidden));
        QVERIFY(!w->grdDataGrid->isColumnHidden(13));
        QCOMPARE(cell(w->model(), 4, 13), QStringLiteral("1,234.500"));
        QCOMPARE(cell(w->model(), 4, 8), QStringLiteral("09/01/2020"));
        QCOMPARE(w->newrec->text(), QStringLiteral("Nuova &Operazione"));
        // Another portfolio shows its own purchases only.
        delete w;
        QCOMPARE(shown(openOperations(2)->model(), QStringLiteral("Operazioni.RN")), QList<int>{7});
    }

    void sortAndFilters() {
        ListsFixture f;
        addOperations();
        f_oper* w = openOperations();
        DataGridModel* m = w->model();
        FilterStandIn::answers = {{FilterCond("Importo", ">", "150")}, {FilterCond("Importo", "<", "450")}};
        w->cmdFilter_Click();
        QCOMPARE(shown(m, QStringLiteral("RNTitolo")), (QList<int>{5, 4, 3, 2}));
        // A second filter narrows the first.
        w->cmdFilter_Click();
        QCOMPARE(shown(m, QStringLiteral("RNTitolo")), (QList<int>{4, 3, 2}));
        // A header click sorts the filtered rows, descending with a modifier.
        w->grid->grdDataGrid_HeadClick(13, Qt::NoModifier);
        QCOMPARE(shown(m, QStringLiteral("RNTitolo")), (QList<int>{2, 3, 4}));
        w->grid->grdDataGrid_HeadClick(13, Qt::ShiftModifier);
        QCOMPARE(shown(m, QStringLiteral("RNTitolo")), (QList<int>{4, 3, 2}));
        w->grid->grdDataGrid_HeadClick(6, Qt::ControlModifier);
        QCOMPARE(shown(m, QStringLiteral("RNTitolo")), (QList<int>{4, 3, 2}));
        w->grid->grdDataGrid_HeadClick(13, Qt::NoModifier);
        QCOMPARE(shown(m, QStringLiteral("RNTitolo")), (QList<int>{2, 3, 4}));
        // A cancelled filter dialog changes nothing; "&Rileggi" keeps filter and sort.
        w->cmdFilter_Click();
        sql(QStringLiteral("UPDATE Operazioni SET Importo = 160 WHERE RN = 1"));
        w->cmdRefresh_Click();
        QCOMPARE(shown(m, QStringLiteral("RNTitolo")), (QList<int>{1, 2, 3, 4}));
        // "&Annulla Filtro": every row in the order of the load.
        w->CmdCFilt_Click();
        QCOMPARE(shown(m, QStringLiteral("RNTitolo")), (QList<int>{5, 4, 3, 2, 1}));
        // The columns are laid out again after every query.
        QVERIFY(w->grdDataGrid->isColumnHidden(4));
        QCOMPARE(w->grdDataGrid->columnWidth(12), 2700 / 15);
    }

    void editsReachTheirTables() {
        ListsFixture f;
        addOperations();
        f_oper* w = openOperations();
        edit(w, 0, 1, QStringLiteral("Uno rinominato"), 1);
        QCOMPARE(rows(QStringLiteral("SELECT Nome FROM Portafogli ORDER BY RN")),
                 (QList<QVariantList>{{"Uno rinominato"}, {"Due"}}));
        edit(w, 1, 6, QStringLiteral("Quarto"), 2);
        QCOMPARE(rows(QStringLiteral("SELECT Nome FROM Titoli WHERE RN = 4")), (QList<QVariantList>{{"Quarto"}}));
        edit(w, 2, 12, QStringLiteral("Acquisto a rate"), 3);
        QCOMPARE(rows(QStringLiteral("SELECT RN FROM Operazioni WHERE Descrizione = 'Acquisto a rate'")),
                 (QList<QVariantList>{{3}}));
        // A refused write is the data error, and the rows stay.
        sql(QStringLiteral("CREATE TRIGGER no_update BEFORE UPDATE ON Operazioni BEGIN SELECT RAISE(ABORT, "
                           "'rifiutato'); END"));
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        edit(w, 3, 12, QStringLiteral("No"), 4);
        QVERIFY(f.home.dialogs().shown.last().text.startsWith(QStringLiteral("Data error event hit err:")));
        QVERIFY(f.home.dialogs().shown.last().text.contains(QStringLiteral("rifiutato")));
        QCOMPARE(f.home.dialogs().shown.last().title, QStringLiteral("Velantis"));
        QCOMPARE(w->model()->rowCount(), 5);
        VERIFY_DIALOGS_DONE(f.home);
    }

    void tabLeavesTheGrid() {
        ListsFixture f;
        addOperations();
        f_oper* w = openOperations();
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        w->grdDataGrid->setFocus();
        w->grdDataGrid->setCurrentIndex(w->model()->index(0, 12));
        QTest::keyClick(w->grdDataGrid, Qt::Key_Tab);
        QVERIFY(!w->grdDataGrid->hasFocus());
        QCOMPARE(w->grdDataGrid->currentIndex().column(), 12);
    }

    void deleteRemovesOnlyItsRow() {
        ListsFixture f;
        addOperations();
        f_oper* w = openOperations();
        w->grdDataGrid->setFocus();
        w->grdDataGrid->setCurrentIndex(w->model()->index(1, 12));
        w->grdDataGrid->selectRow(1);
        QTest::keyClick(w->grdDataGrid, Qt::Key_Delete);
        QCOMPARE(shown(w->model(), QStringLiteral("Operazioni.RN")), (QList<int>{5, 3, 2, 1}));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Operazioni")), 6);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Operazioni WHERE RN = 4")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Titoli")), 5);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Portafogli")), 2);
    }

    // The row under the cursor leaves the list of purchases or of the portfolio's securities without
    // the user moving the cursor: deleted here, deleted by another copy and met at "&Rileggi" or at its
    // own Del, or left out by a filter. Neither list has a row for a new record, so no cell is current:
    // letters that start a cell's text (the portfolio's manager "Banca", a position), Return, F2 and
    // Space change nothing stored. The Del of a purchase another copy deleted first names it by its
    // security and its day, that of a member by its security, not by a row number that the list read
    // again gives to another.
    void aRowGoneLeavesNoCellToType_data() {
        QTest::addColumn<bool>("purchases"); // else the portfolio's securities
        QTest::addColumn<RowGoes>("how");
        QTest::addColumn<QString>("told");
        for (const bool purchases : {true, false}) {
            const char* list = purchases ? "purchases" : "securities";
            QTest::addRow("%s, deleted here", list) << purchases << RowGoes::DeletedHere << QString();
            QTest::addRow("%s, deleted by another copy, read again", list) << purchases << RowGoes::DeletedElsewhere
                                                                          << QString();
            QTest::addRow("%s, left out by a filter", list) << purchases << RowGoes::FilteredOut << QString();
        }
        QTest::newRow("purchases, deleted by another copy, then here")
            << true << RowGoes::DeletedElsewhereFirst
            << QStringLiteral("Data error event hit err:l'acquisto di BETA del 20/10/2026 non è più nell'archivio: "
                              "nulla è stato eliminato.");
        QTest::newRow("securities, deleted by another copy, then here")
            << false << RowGoes::DeletedElsewhereFirst
            << QStringLiteral("Data error event hit err:il titolo BETA non è più nel portafoglio: "
                              "nulla è stato eliminato.");
        // Its security deleted with it: no longer in the archive.
        QTest::newRow("securities, its security deleted by another copy, then here")
            << false << RowGoes::DeletedElsewhereFirst
            << QStringLiteral("Data error event hit err:il titolo BETA non è più nell'archivio: "
                              "nulla è stato eliminato.");
    }
    void aRowGoneLeavesNoCellToType() {
        QFETCH(bool, purchases);
        QFETCH(RowGoes, how);
        QFETCH(QString, told);
        ListsFixture f;
        addAlfaBetaGamma();
        MManager::ActivePortfolioRN = 1;
        FrameMainForm frame;
        DataGridWindow* w = purchases ? static_cast<DataGridWindow*>(new f_oper) : static_cast<DataGridWindow*>(new f_fondip);
        QVERIFY(openInFrame(frame, w));
        QWindow* window = frame.frame.windowHandle();
        DataGridModel* m = w->model();
        const QString key = purchases ? QStringLiteral("Operazioni.RN") : QStringLiteral("RNTitolo");
        QCOMPARE(shown(m, key), (QList<int>{1, 2, 3}));
        ClickCell(w->grdDataGrid, m->index(1, purchases ? 13 : 0)); // BETA's amount, or its position
        QCOMPARE(w->grdDataGrid->currentIndex().row(), 1);
        if (!told.isEmpty())
            f.home.dialogs().expectMessage(QMessageBox::Ok);
        if (!purchases && told.contains(QLatin1String("nell'archivio"))) {
            bool deleted = false;
            AsAnotherCopy(MManager::DataDatabasePath,
                          [&](QSqlDatabase& db, bool open) { deleted = open && DeleteSecurityCascade(db, 2).ok(); });
            QVERIFY(deleted);
        }
        QVERIFY(TakeCurrentRowAway(w->grdDataGrid, how,
                                   purchases ? QStringLiteral("DELETE FROM Operazioni WHERE RN = 2")
                                             : QStringLiteral("DELETE FROM TitoliPortafoglio WHERE RNTitolo = 2"),
                                   {FilterCond("Nome", "<>", "BETA")}));
        if (!told.isEmpty())
            QCOMPARE(f.home.dialogs().shown.last().text, told);
        QCOMPARE(shown(m, key), (QList<int>{1, 3}));
        // The rows, and the portfolio and securities the lists write to as well.
        const auto stored = [] {
            QList<QVariantList> held;
            for (const char* table : {"Operazioni", "TitoliPortafoglio", "Portafogli", "Titoli"})
                held += ReadAsAnotherCopy(MManager::DataDatabasePath,
                                          QStringLiteral("SELECT * FROM %1 ORDER BY RN").arg(QLatin1String(table)));
            return held;
        };
        const QList<QVariantList> before = stored();
        QVERIFY(TypedWithNoCell(w->grdDataGrid, u"bx"));
        QVERIFY(TypedWithNoCell(w->grdDataGrid, u"175"));
        QTest::keyClick(window, Qt::Key_Down);
        QVERIFY(w->grid->commitPending());
        QVERIFY(!m->hasEdits());
        QCOMPARE(stored(), before);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // Another copy deletes or adds a purchase, or takes a security out of the portfolio or puts one in,
    // while the other list is in front in the frame. The list brought forward (a click on its title bar,
    // or made the active child window) shows the file's rows at once, without "&Rileggi", and the
    // screen holds a fresh drawing of them.
    void aListBroughtForwardShowsAnotherCopysChanges_data() {
        QTest::addColumn<bool>("purchases"); // else the portfolio's securities
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QList<int>>("listed"); // the purchases, or the securities, listed
        QTest::addColumn<bool>("click");       // else made the active child window
        QTest::newRow("purchases, a purchase deleted, clicked")
            << true << QStringLiteral("DELETE FROM Operazioni WHERE RN = 2") << QList<int>{1, 3} << true;
        QTest::newRow("purchases, a purchase added, made active")
            << true
            << QStringLiteral("INSERT INTO Operazioni (RN, Data, RNPortafoglio, RNTitolo, Tipo, Descrizione, Importo, Quote, "
                              "ValQuota, DtQuota, RNOperazione, DtAcquisto, TipoAcquisto) VALUES (4, '2026-10-22', 1, 4, 'A', "
                              "'ACQUISTO QUOTE', 400, 4, 100, '2026-10-22', 0, '2026-10-22', 'NO LOAD')")
            << QList<int>{1, 2, 3, 4} << false;
        QTest::newRow("securities, a member taken out, clicked")
            << false << QStringLiteral("DELETE FROM TitoliPortafoglio WHERE RNTitolo = 2") << QList<int>{1, 3} << true;
        QTest::newRow("securities, a member put in, made active")
            << false << QStringLiteral("INSERT INTO TitoliPortafoglio (RNPortafoglio, NP, RNTitolo) VALUES (1, 4, 4)")
            << QList<int>{1, 2, 3, 4} << false;
    }
    void aListBroughtForwardShowsAnotherCopysChanges() {
        QFETCH(bool, purchases);
        QFETCH(QString, statement);
        QFETCH(QList<int>, listed);
        QFETCH(bool, click);
        BothListsInFrame l;
        FrameMainForm& frame = l.frame;
        f_oper* purchaseList = l.purchaseList;
        f_fondip* securityList = l.securityList;
        DataGridWindow* list = purchases ? static_cast<DataGridWindow*>(purchaseList) : securityList;
        const QString key = purchases ? QStringLiteral("Operazioni.RN") : QStringLiteral("RNTitolo");
        QCOMPARE(shown(list->model(), key), (QList<int>{1, 2, 3}));
        QVERIFY(frame.bringForwardFrom(purchases ? static_cast<DataGridWindow*>(securityList) : purchaseList, list,
                                       [&] { return RunAsAnotherCopy(MManager::DataDatabasePath, statement); }, click));
        QTRY_COMPARE(shown(list->model(), key), listed);
        QCOMPARE(ScreenDiffersFromDrawing(list->grdDataGrid), QString());
        VERIFY_DIALOGS_DONE(l.f.home);
    }

    // Both lists in sight in the frame, another program in front; another copy commits; the frame comes
    // forward without a click (Alt+Tab). A list reads its rows again only when the commit wrote a table
    // it shows: its own, the joined securities and portfolio, not the quotes nor the levels. A file whose
    // counts of writes cannot be trusted (one of their triggers gone) reads both.
    void aListReadsAgainOnlyWhenATableItShowsChanged_data() {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<bool>("purchasesRead");
        QTest::addColumn<bool>("membersRead");
        QTest::newRow("a quote stored") << "INSERT INTO Valori (RNTitolo, Data, Chiusura) VALUES (1, '2026-10-30', 10)"
                                        << false << false;
        QTest::newRow("a level stored") << "INSERT INTO SLeTP (RNTitolo, Tipo, Valore) VALUES (1, '>', 5)" << false << false;
        QTest::newRow("a purchase's amount") << "UPDATE Operazioni SET Importo = 150 WHERE RN = 1" << true << false;
        QTest::newRow("the portfolio's manager") << "UPDATE Portafogli SET Gestore = 'Altra' WHERE RN = 1" << true << false;
        QTest::newRow("a member taken out") << "DELETE FROM TitoliPortafoglio WHERE RNTitolo = 3" << false << true;
        QTest::newRow("a security renamed") << "UPDATE Titoli SET Nome = 'ALFA SPA' WHERE RN = 1" << true << true;
        QTest::newRow("counts that cannot tell") << "DROP TRIGGER Modifiche_Allarmi_INSERT" << true << true;
    }
    void aListReadsAgainOnlyWhenATableItShowsChanged() {
        QFETCH(QString, statement);
        QFETCH(bool, purchasesRead);
        QFETCH(bool, membersRead);
        BothListsInFrame l;
        FrameMainForm& frame = l.frame;
        l.securityList->parentWidget()->move(0, l.purchaseList->parentWidget()->height());
        QVERIFY(QTest::qWaitForWindowExposed(&frame.frame));
        WindowInFront other(&frame.frame);
        QVERIFY(BringForwardWithoutClick(&other.window));
        QSignalSpy purchasesReads(l.purchaseList->model(), &DataGridModel::queried);
        QSignalSpy membersReads(l.securityList->model(), &DataGridModel::queried);
        QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath, statement));
        QVERIFY(BringForwardWithoutClick(&frame.frame));
        QTRY_COMPARE(purchasesReads.size() > 0, purchasesRead);
        QTRY_COMPARE(membersReads.size() > 0, membersRead);
        // A second look after the same commit reads nothing more.
        QVERIFY(BringForwardWithoutClick(&other.window));
        QVERIFY(BringForwardWithoutClick(&frame.frame));
        QCoreApplication::processEvents();
        QCOMPARE(purchasesReads.size(), purchasesRead ? 1 : 0);
        QCOMPARE(membersReads.size(), membersRead ? 1 : 0);
        VERIFY_DIALOGS_DONE(l.f.home);
    }

    // This copy's changes made elsewhere, both lists open in the frame: a purchase from the main window's
    // entry shows in the purchases list, a security renamed in the purchases list shows in the
    // securities list behind it, each without "&Rileggi".
    void thisCopysChangesElsewhereShowInTheOpenLists() {
        BothListsInFrame l;
        ListsFixture& f = l.f;
        FrameMainForm& frame = l.frame;
        f_oper* purchaseList = l.purchaseList;
        f_fondip* securityList = l.securityList;
        frame.frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame.frame));
        const QString key = QStringLiteral("Operazioni.RN");
        QCOMPARE(shown(purchaseList->model(), key), (QList<int>{1, 2, 3}));

        // "&Nuova Operazione di Acquisto Quote di un Titolo ...": 4 units of DELTA.
        ChooserStandIn::pick = 4;
        DatePickerStandIn::answer = QDate(2026, 10, 25);
        f.home.dialogs().expectInput(QStringLiteral("4"));
        MManager::ChooserCallerCode = 22;
        ShowSecurityChooser(&frame.frame);
        QTRY_COMPARE(shown(purchaseList->model(), key), (QList<int>{1, 2, 3, 4}));

        QVERIFY(frame.clickTitleBar(purchaseList));
        purchaseList->grdDataGrid->setFocus();
        purchaseList->grdDataGrid->setCurrentIndex(purchaseList->model()->index(0, 6));
        QVERIFY(QTest::qWaitFor([&] { return purchaseList->grdDataGrid->hasFocus(); }));
        QWindow* window = frame.frame.windowHandle();
        RetypeCurrentCell(window, u"ALFA SPA");
        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(rows(QStringLiteral("SELECT Nome FROM Titoli WHERE RN = 1")), (QList<QVariantList>{{"ALFA SPA"}}));
        const DataGridModel* m = securityList->model();
        QTRY_COMPARE(cell(m, 0, m->columnOf(QStringLiteral("Nome"))), QStringLiteral("ALFA SPA"));
        VERIFY_DIALOGS_DONE(f.home);
    }

    // The portfolio archive of this copy beside both lists of its portfolio, in the frame: a new manager
    // and percentages stored with "&Aggiorna" show in the purchases list at once, with the analysis the
    // percentages give, the archive staying in front.
    void theArchivesWritesShowInTheOpenLists() {
        ListsFixture f;
        FrameMainForm frame;
        MManager::MainForm = &frame;
        const auto noFrame = qScopeGuard([] { MManager::MainForm = nullptr; });
        addAlfaBetaGamma();
        QPointer<f_oper> purchases = openOperations(1);
        QPointer<f_fondip> members = openSecurities(1);
        ExecRegisteredWindow(QStringLiteral("f_port"));
        auto* archive = qobject_cast<f_port*>(OpenRegisteredWindow(QStringLiteral("f_port")));
        QVERIFY(purchases && members && archive);
        frame.frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame.frame));
        QWindow* window = frame.frame.windowHandle();
        const auto click = [&](QWidget* at) {
            const QPoint point = at->mapTo(&frame.frame, at->rect().center());
            QTest::mouseMove(window, point);
            QTest::mouseClick(window, Qt::LeftButton, {}, point);
        };
        const DataGridModel* m = purchases->model();
        const auto shownOf = [m](const char* field) {
            QStringList out;
            for (int r = 0; r < m->rowCount(); ++r)
                out << m->data(m->index(r, m->columnOf(QLatin1String(field)))).toString();
            return out;
        };
        QCOMPARE(shownOf("GestorePortafoglio"), QStringList(3, QStringLiteral("Banca")));
        QCOMPARE(shownOf("Analisi"), QStringList(3, QString()));

        QVERIFY(frame.clickTitleBar(archive));
        for (auto [box, typed] : {std::pair<QLineEdit*, const char16_t*>{archive->txtFields[1], u"BancaX"},
                                  {archive->mask[0], u"100"}}) {
            click(box);
            QTRY_VERIFY(box->hasFocus());
            QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
            TypeInWindow(window, typed);
        }
        click(archive->cmdUpdate);
        const QList<QVariantList> stored = rows(QStringLiteral("SELECT Gestore, Analisi FROM Portafogli WHERE RN = 1"));
        QCOMPARE(stored.value(0).value(0).toString(), QStringLiteral("BancaX"));
        const QString analysis = stored.value(0).value(1).toString();
        QVERIFY(!analysis.isEmpty());
        QTRY_COMPARE(shownOf("GestorePortafoglio"), QStringList(3, QStringLiteral("BancaX")));
        QCOMPARE(shownOf("Analisi"), QStringList(3, analysis));
        QCOMPARE(frame.area->activeSubWindow(), archive->parentWidget());
        VERIFY_DIALOGS_DONE(f.home);
    }

    // Purchases deleted from the keyboard, row after row, in the middle of a list of 40 reached with the
    // keys: Shift+Space, Canc at one place deletes the purchases that stood there one after another, the
    // cursor staying in the column of the amounts (not the portfolio's manager's, the first) and the view
    // where it stood; right after a delete an arrow moves from that place.
    // At the end (Ctrl+End, then the column of the amounts) they go from the end one after another, and
    // Up then moves to the purchase before the last, in that column.
    void purchasesDeletedFromTheKeyboardOneAfterAnother_data() {
        QTest::addColumn<bool>("atTheEnd");
        QTest::newRow("middle") << false;
        QTest::newRow("end") << true;
    }
    void purchasesDeletedFromTheKeyboardOneAfterAnother() {
        QFETCH(bool, atTheEnd);
        ListsFixture f;
        addPortfolio(1, QStringLiteral("Uno"));
        for (int i = 1; i <= 40; ++i) {
            addShare(i, QStringLiteral("Titolo %1").arg(i));
            addOperation(i, 1, i, QDate(2020, 1, 1).addDays(i).toString(Qt::ISODate), i * 100.0, i, 100);
        }
        MManager::ActivePortfolioRN = 1;
        FrameMainForm frame;
        auto* w = new f_oper;
        QVERIFY(openInFrame(frame, w));
        QWindow* window = frame.frame.windowHandle();
        QTableView* view = w->grdDataGrid;
        ClickCell(view, w->model()->index(0, 13));
        if (atTheEnd) {
            QTest::keyClick(window, Qt::Key_End, Qt::ControlModifier);
            ClickCell(view, w->model()->index(w->model()->rowCount() - 1, 13));
        } else {
            for (const Qt::Key key : {Qt::Key_PageDown, Qt::Key_PageDown, Qt::Key_Up, Qt::Key_Up, Qt::Key_Up})
                QTest::keyClick(window, key);
        }
        QVERIFY(view->verticalScrollBar()->value() > 0);
        QCOMPARE(view->currentIndex().column(), 13);
        QCOMPARE(RowsDeletedFromTheKeyboard(view, [] { return count(QStringLiteral("SELECT COUNT(*) FROM Operazioni")); },
                                            atTheEnd),
                 QString());
        QCOMPARE(ScreenDiffersFromDrawing(view), QString());
        VERIFY_DIALOGS_DONE(f.home);
    }

    void recalculation() {
        ListsFixture f;
        addOperations();
        f_oper* w = openOperations();
        DataGridModel* m = w->model();
        // Row 0 is purchase 5: 5 units at 100.
        m->setData(m->index(0, 15), QStringLiteral("8"));
        QCOMPARE(cell(m, 0, 13), QStringLiteral("40.000"));
        m->setData(m->index(0, 13), QStringLiteral("1.000,00")); // a lone comma would be the decimal one
        QCOMPARE(cell(m, 0, 14), QStringLiteral("125.000"));
        m->setData(m->index(0, 14), QStringLiteral("10"));
        m->setData(m->index(0, 15), QStringLiteral("12.5"));
        QCOMPARE(cell(m, 0, 13), QStringLiteral("125.000"));
        m->setData(m->index(0, 15), QStringLiteral("0"));
        QCOMPARE(cell(m, 0, 13), QStringLiteral("0.000"));
        m->setData(m->index(0, 13), QStringLiteral("300"));
        QCOMPARE(cell(m, 0, 14), QStringLiteral("10.000"));
        // Other columns recompute nothing.
        m->setData(m->index(1, 12), QStringLiteral("x"));
        QCOMPARE(cell(m, 1, 13), QStringLiteral("400.000"));
        w->grdDataGrid->setCurrentIndex(m->index(0, 13));
        w->grdDataGrid->setCurrentIndex(m->index(1, 13));
        QCOMPARE(rows(QStringLiteral("SELECT Importo, Quote, ValQuota FROM Operazioni WHERE RN = 5")),
                 (QList<QVariantList>{{300.0, 10.0, 0.0}}));
    }

    void newPurchase() {
        ListsFixture f;
        addOperations();
        f_oper* w = openOperations();
        // The active portfolio changed since the list opened: the purchase joins the listed one.
        MManager::ActivePortfolioRN = 2;
        ChooserStandIn::pick = 3;
        DatePickerStandIn::answer = QDate(2021, 5, 4);
        f.home.dialogs().expectInput(QStringLiteral("4"));
        w->newrec_Click();
        QCOMPARE(ChooserStandIn::codeSeen, qint16(20));
        QCOMPARE(rows(QStringLiteral("SELECT RNPortafoglio, RNTitolo, Quote, Data FROM Operazioni WHERE RN > 7")),
                 (QList<QVariantList>{{1, 3, 4.0, "2021-05-04"}}));
        QCOMPARE(w->model()->rowCount(), 6);
        // A cancelled chooser adds nothing.
        ChooserStandIn::pick = 0;
        w->newrec_Click();
        QCOMPARE(w->model()->rowCount(), 6);
        QCOMPARE(MManager::ChooserListedPortfolioRN, 0);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // A purchase or a member that another copy's write lock refuses is named in the message with what
    // was chosen and typed, so it can be made again; the list is not read again for nothing, so the
    // user waits once.
    void newRowUnderAnotherCopysLock_data() {
        QTest::addColumn<bool>("purchase");
        QTest::addColumn<QString>("named");
        QTest::newRow("purchase") << true << "l'acquisto di 12.5 quote di Titolo 3 del 04/05/2021";
        QTest::newRow("member") << false << "l'aggiunta di Titolo 3 ai titoli del portafoglio";
    }
    void newRowUnderAnotherCopysLock() {
        QFETCH(bool, purchase);
        QFETCH(QString, named);
        ListsFixture f;
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        addOperations();
        for (int i = 1; i <= 2; ++i)
            addMember(1, i, i);
        FrameMainForm frame;
        MManager::MainForm = &frame;
        DataGridWindow* w = purchase ? static_cast<DataGridWindow*>(openOperations()) : openSecurities();
        QVERIFY(w);
        frame.frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&frame.frame));
        QWindow* window = frame.frame.windowHandle();
        const QPoint at = w->newrec->mapTo(&frame.frame, w->newrec->rect().center());
        const int shownRows = w->model()->rowCount();
        const QString table = purchase ? QStringLiteral("Operazioni") : QStringLiteral("TitoliPortafoglio");
        const qint64 stored = count(QStringLiteral("SELECT COUNT(*) FROM ") + table);
        ChooserStandIn::pick = 3;
        DatePickerStandIn::answer = QDate(2021, 5, 4);
        if (purchase)
            f.home.dialogs().expectInput(QStringLiteral("12,5"));
        else
            f.home.dialogs().expectMessage(QMessageBox::Yes);
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        SetLockWaitTime(DataDatabase(), 1000);
        {
            LockHolder other(MManager::DataDatabasePath, 3000, "BEGIN IMMEDIATE");
            const LockWaits waits;
            QTest::mouseMove(window, at);
            QTest::mouseClick(window, Qt::LeftButton, {}, at);
            QCOMPARE(waits.count(), 1);
        }
        QLocale::setDefault(before);
        QCOMPARE(ChooserStandIn::shown, 1);
        QCOMPARE(f.home.dialogs().shown.last().text, QStringLiteral("Errore: ") + StoreRefusedText(named));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM ") + table), stored);
        QCOMPARE(w->model()->rowCount(), shownRows);
        VERIFY_DIALOGS_DONE(f.home);
        w->close();
        MManager::MainForm = nullptr;
    }

    void newMemberPosition_data() {
        QTest::addColumn<int>("members");
        QTest::addColumn<int>("removeAt");           // -1: none
        QTest::addColumn<FilterConditions>("filter");
        QTest::addColumn<int>("np");
        QTest::addColumn<int>("rowsAfter");
        QTest::newRow("empty portfolio") << 0 << -1 << FilterConditions() << 1 << 1;
        QTest::newRow("second of three removed") << 3 << 1 << FilterConditions() << 3 << 3;
        QTest::newRow("filter showing two of five")
            << 5 << -1 << FilterConditions{FilterCond("NP", ">=", "4")} << 3 << 6;
    }
    void newMemberPosition() {
        QFETCH(int, members);
        QFETCH(int, removeAt);
        QFETCH(FilterConditions, filter);
        QFETCH(int, np);
        QFETCH(int, rowsAfter);
        ListsFixture f;
        addPortfolio(1, QStringLiteral("Uno"));
        for (int i = 1; i <= 6; ++i)
            addShare(i, QStringLiteral("Titolo %1").arg(i));
        for (int i = 1; i <= members; ++i)
            addMember(1, i, i);
        f_fondip* w = openSecurities();
        if (removeAt >= 0) {
            w->grdDataGrid->setCurrentIndex(w->model()->index(removeAt, 0));
            w->grid->deleteCurrent();
        }
        if (!filter.isEmpty()) {
            FilterStandIn::answers = {filter};
            w->cmdFilter_Click();
            QCOMPARE(w->model()->rowCount(), 2);
        }
        ChooserStandIn::pick = 6;
        f.home.dialogs().expectMessage(QMessageBox::Yes);
        w->newrec_Click();
        QCOMPARE(ChooserStandIn::codeSeen, qint16(19));
        QCOMPARE(rows(QStringLiteral("SELECT RNPortafoglio, NP FROM TitoliPortafoglio WHERE RNTitolo = 6")),
                 (QList<QVariantList>{{1, np}}));
        // The list shows every row of the portfolio again, the new one included.
        QCOMPARE(w->model()->rowCount(), rowsAfter);
        QVERIFY(shown(w->model(), QStringLiteral("RNTitolo")).contains(6));
        VERIFY_DIALOGS_DONE(f.home);
    }

    void noMemberOnNoOrCancel() {
        ListsFixture f;
        addPortfolio(1, QStringLiteral("Uno"));
        addShare(1, QStringLiteral("Alfa"));
        f_fondip* w = openSecurities();
        ChooserStandIn::pick = 1;
        f.home.dialogs().expectMessage(QMessageBox::No);
        w->newrec_Click();
        QCOMPARE(ChooserStandIn::shown, 0);
        QCOMPARE(f.home.dialogs().shown.last().defaultButton, QMessageBox::Yes);
        ChooserStandIn::pick = 0;
        f.home.dialogs().expectMessage(QMessageBox::Yes);
        w->newrec_Click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TitoliPortafoglio")), 0);
        QCOMPARE(MManager::ChooserListedRows, 0);
        VERIFY_DIALOGS_DONE(f.home);
    }

    void positionEditedAndMemberRemoved() {
        ListsFixture f;
        addPortfolio(1, QStringLiteral("Uno"));
        for (int i = 1; i <= 3; ++i) {
            addShare(i, QStringLiteral("Titolo %1").arg(i));
            addMember(1, i, i);
            addOperation(i, 1, i, QStringLiteral("2020-01-01"), 1, 1, 1);
        }
        f_fondip* w = openSecurities();
        QVERIFY(!(w->model()->flags(w->model()->index(0, 2)) & Qt::ItemIsEditable));
        edit(w, 0, 0, QStringLiteral("9"), 1);
        QCOMPARE(rows(QStringLiteral("SELECT NP FROM TitoliPortafoglio WHERE RNTitolo = 1")),
                 (QList<QVariantList>{{9}}));
        w->grdDataGrid->setCurrentIndex(w->model()->index(2, 0));
        // A column widened by the user goes back to the column table before the delete.
        w->grdDataGrid->setColumnWidth(2, 700);
        w->grid->deleteCurrent();
        QCOMPARE(w->grdDataGrid->columnWidth(2), 4000 / 15);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TitoliPortafoglio")), 2);
        // The security and its purchases stay.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Titoli")), 3);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Operazioni")), 3);
    }

    // A position typed on a member that another copy then takes out of the portfolio, or whose
    // security it deletes, with the list in front or behind another program's window: leaving the row,
    // or bringing the list forward (which reads its rows again) and then pressing Down or clicking the
    // cell, tells which went, naming the security by the name the list read, in one message as the
    // list's other refused writes; the rows are read again, nothing of it stored. A text still open in
    // its cell as the list comes forward is told so as well as one ended with Enter.
    void typedOnAMemberGoneNamesItsSecurity_data() {
        QTest::addColumn<bool>("securityDeleted"); // else only taken out of the portfolio
        QTest::addColumn<MemberMet>("met");
        QTest::addColumn<QString>("told");
        const QList<std::pair<MemberMet, const char*>> ways{
            {MemberMet::RowLeft, "row left"},
            {MemberMet::EndedThenForwardDown, "ended, brought forward, Down"},
            {MemberMet::OpenThenForwardDown, "open, brought forward, Down"},
            {MemberMet::OpenThenCellClicked, "open, its cell clicked from behind"}};
        for (const auto& [met, name] : ways) {
            QTest::addRow("taken out of the portfolio, %s", name)
                << false << met
                << QStringLiteral("Data error event hit err:il titolo BETA non è più nel portafoglio: "
                                  "il valore digitato non è stato memorizzato.");
            QTest::addRow("security deleted, %s", name)
                << true << met
                << QStringLiteral("Data error event hit err:il titolo BETA non è più nell'archivio: "
                                  "il valore digitato non è stato memorizzato.");
        }
    }
    void typedOnAMemberGoneNamesItsSecurity() {
        QFETCH(bool, securityDeleted);
        QFETCH(MemberMet, met);
        QFETCH(QString, told);
        ListsFixture f;
        addAlfaBetaGamma();
        MManager::ActivePortfolioRN = 1;
        FrameMainForm frame;
        auto* w = new f_fondip;
        QVERIFY(openInFrame(frame, w));
        QWindow* window = frame.frame.windowHandle();
        DataGridModel* m = w->model();
        const QModelIndex position = m->index(1, 0); // BETA's
        ClickCell(w->grdDataGrid, position);
        const bool cellOpen = met == MemberMet::OpenThenForwardDown || met == MemberMet::OpenThenCellClicked;
        if (cellOpen) { // the editor stays open with the text typed
            QTest::keyClick(window, Qt::Key_F2);
            QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(window, Qt::Key_Backspace);
            TypeInWindow(window, u"22");
            QVERIFY(w->grdDataGrid->indexWidget(position));
        } else {
            RetypeCurrentCell(window, u"22");
        }
        // Another program's window in front (the other copy's): no window of this one is active.
        QWindow other;
        if (met != MemberMet::RowLeft) {
            other.setGeometry(0, 0, 200, 100);
            other.show();
            other.requestActivate();
            QTRY_VERIFY(!QApplication::activeWindow());
            QCOMPARE(w->grdDataGrid->indexWidget(position) != nullptr, cellOpen);
        }
        bool done = false;
        AsAnotherCopy(MManager::DataDatabasePath, [&](QSqlDatabase& db, bool open) {
            done = open && (securityDeleted ? DeleteSecurityCascade(db, 2).ok()
                                            : QSqlQuery(db).exec(QStringLiteral("DELETE FROM TitoliPortafoglio "
                                                                                "WHERE RNTitolo = 2")));
        });
        QVERIFY(done);
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        const qsizetype messages = f.home.dialogs().shown.size();
        if (met == MemberMet::OpenThenCellClicked) {
            const QPoint at = w->grdDataGrid->viewport()->mapTo(&frame.frame,
                                                                w->grdDataGrid->visualRect(position).center());
            QVERIFY(ClickThroughWindowSystem(&frame.frame, at));
        } else {
            if (met != MemberMet::RowLeft) {
                window->requestActivate();
                QVERIFY(QTest::qWaitForWindowActive(window));
            }
            QTest::keyClick(window, Qt::Key_Down);
        }
        QTRY_COMPARE(shown(m, QStringLiteral("RNTitolo")), (QList<int>{1, 3}));
        QVERIFY(w->grid->commitPending());
        QTRY_COMPARE(f.home.dialogs().shown.size(), messages + 1);
        QCOMPARE(f.home.dialogs().shown.last().text, told);
        QCOMPARE(f.home.dialogs().shown.last().title, QStringLiteral("Velantis"));
        QCOMPARE(rows(QStringLiteral("SELECT RNTitolo, NP FROM TitoliPortafoglio ORDER BY RN")),
                 (QList<QVariantList>{{1, 1}, {3, 3}}));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Titoli WHERE RN = 2")), securityDeleted ? 0 : 1);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // A position typed on BETA and left open, another program in front; another copy deletes BETA's
    // security, and a click that comes with the list's activation falls on BETA's position, or on
    // GAMMA's, drawn below it. What was typed is told as not stored, also when it is the position BETA
    // held; the message waits for the click, so that as it shows the position clicked is current, or
    // none where BETA's was clicked; a value typed once it is closed goes there, or nowhere. The same
    // with the value ended (Return) and the purchases list, beside it, the child in front: the click
    // leaves BETA's row, whose write is refused, and the message waits for the click's release, the
    // position clicked current and shown selected.
    void aValueTypedOnAGoneMemberIsToldAfterTheClick_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("clicked"); // the row clicked, as drawn before: 1 BETA, 2 GAMMA
        QTest::addColumn<bool>("pressedFirst"); // the press reaches the list before its activation
        QTest::addColumn<bool>("ended");        // the value ended, another child in front
        QTest::newRow("the position BETA held, its cell clicked") << QStringLiteral("2") << 1 << false << false;
        QTest::newRow("another position, its cell clicked") << QStringLiteral("22") << 1 << false << false;
        QTest::newRow("the position BETA held, GAMMA's clicked") << QStringLiteral("2") << 2 << false << false;
        QTest::newRow("another position, GAMMA's clicked") << QStringLiteral("22") << 2 << false << false;
        QTest::newRow("another position, GAMMA's pressed before the activation") << QStringLiteral("22") << 2 << true << false;
        QTest::newRow("another position ended, GAMMA's clicked") << QStringLiteral("22") << 2 << false << true;
        QTest::newRow("another position ended, GAMMA's pressed before the activation") << QStringLiteral("22") << 2 << true << true;
    }
    void aValueTypedOnAGoneMemberIsToldAfterTheClick() {
        QFETCH(QString, typed);
        QFETCH(int, clicked);
        QFETCH(bool, pressedFirst);
        QFETCH(bool, ended);
        ListsFixture f;
        addAlfaBetaGamma();
        MManager::ActivePortfolioRN = 1;
        FrameMainForm frame;
        auto* w = new f_fondip;
        QVERIFY(openInFrame(frame, w));
        QWidget* top = &frame.frame;
        QWindow* window = top->windowHandle();
        QTableView* view = w->grdDataGrid;
        DataGridModel* m = w->model();
        QVERIFY(ClickThroughWindowSystem(top, view->viewport()->mapTo(top, view->visualRect(m->index(1, 0)).center())));
        QTest::keyClick(window, Qt::Key_F2);
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        TypeInWindow(window, typed);
        QVERIFY(view->indexWidget(m->index(1, 0)));
        if (ended) {
            QTest::keyClick(window, Qt::Key_Return);
            auto* purchases = new f_oper;
            QVERIFY(openInFrame(frame, purchases));
            frame.area->tileSubWindows();
            QTRY_VERIFY(frame.area->activeSubWindow() == purchases->parentWidget());
            QVERIFY(m->hasEdits());
        }
        const QPoint point = view->viewport()->mapTo(top, view->visualRect(m->index(clicked, 0)).center());
        // Another program's window in front (the other copy's): no window of this one is active.
        QWindow other;
        other.setGeometry(top->frameGeometry().right() - 100, top->y() + 40, 200, 100);
        other.show();
        other.requestActivate();
        QTRY_VERIFY_WITH_TIMEOUT(!QApplication::activeWindow(), 30000);
        bool done = false;
        AsAnotherCopy(MManager::DataDatabasePath,
                      [&](QSqlDatabase& db, bool open) { done = open && DeleteSecurityCascade(db, 2).ok(); });
        QVERIFY(done);
        f.home.dialogs().showProgramDialogs();
        QString currentAtMessage;
        bool clickUnderWayAtMessage = false;
        WhenModalShows(
            [&](QWidget* box) {
                clickUnderWayAtMessage = QGuiApplication::mouseButtons() & Qt::LeftButton;
                const QModelIndex at = view->currentIndex();
                currentAtMessage = at.isValid() ? m->value(at.row(), QStringLiteral("RNTitolo")).toString() + QLatin1Char('/') +
                                                      QString::number(at.column())
                                                : QStringLiteral("none");
                QVERIFY(QTest::qWaitForWindowExposed(box, 30000));
                QTest::keyClick(box->windowHandle(), Qt::Key_Return);
            },
            30000);
        // Brought forward, and clicked at once: the click that comes with the activation. Or pressed while
        // behind, as a press can reach a window before the window manager activates it, and let go then.
        WaitOutDoubleClickTime();
        if (pressedFirst) {
            QTest::mousePress(window, Qt::LeftButton, {}, point);
            QVERIFY(BringForwardWithoutClick(top));
            QTest::mouseRelease(window, Qt::LeftButton, {}, point);
        } else {
            QVERIFY(BringForwardWithoutClick(top));
            QVERIFY(ClickThroughWindowSystem(top, point));
        }
        QTRY_COMPARE_WITH_TIMEOUT(f.home.dialogs().shown.size(), 1, 30000);
        QCOMPARE(f.home.dialogs().shown[0].text, QStringLiteral("Data error event hit err:il titolo BETA non è più nell'archivio: "
                                                               "il valore digitato non è stato memorizzato."));
        QVERIFY(!clickUnderWayAtMessage); // the click handled whole before the message
        QCOMPARE(currentAtMessage, clicked == 2 ? QStringLiteral("3/0") : QStringLiteral("none"));
        QTRY_VERIFY_WITH_TIMEOUT(QGuiApplication::focusWindow() == window, 30000);
        QTRY_COMPARE(shown(m, QStringLiteral("RNTitolo")), (QList<int>{1, 3}));
        // What shows selected is the position current: the rows read again did not move it.
        if (clicked == 2) {
            QCOMPARE(view->currentIndex(), m->index(1, 0));
            const QModelIndexList selected = view->selectionModel()->selectedIndexes();
            QVERIFY(selected.isEmpty() || selected == QModelIndexList{m->index(1, 0)});
        }
        TypeInWindow(window, u"7");
        QTest::keyClick(window, Qt::Key_Return);
        QTest::keyClick(window, Qt::Key_Up);
        QCOMPARE(rows(QStringLiteral("SELECT RNTitolo, NP FROM TitoliPortafoglio ORDER BY RN")),
                 (QList<QVariantList>{{1, 1}, {3, clicked == 2 ? 7 : 3}}));
        QCOMPARE(f.home.dialogs().shown.size(), 1);
    }

    // A cell of the two lists typed through the window system: an emptied cell the row needs (the
    // purchase's date, amount, units, unit price and quote date; the member's position, portfolio and
    // security) or a number its column cannot hold is refused with its message, the cell keeping its
    // value and the stored row unchanged; a value it holds is stored, with the purchase recalculated.
    void typedCells_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QVariantList>("stored"); // purchase 5's amount, units, price, dates; member 1's
                                                  // position, its type, portfolio, security
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("shown"); // the cell afterwards; empty: not compared
        const QString missing = QStringLiteral("Valore mancante per %1: la cella non può restare vuota");
        const QString notHeld = QStringLiteral(": valore che l'archivio non può contenere");
        const auto purchase = [](double amount, double units, double price, const char* day = "2020-01-05") {
            return QVariantList{amount, units, price, QLatin1String(day), QStringLiteral("2020-01-05")};
        };
        const QVariantList stored = purchase(500, 5, 100);
        const auto member = [](int np) { return QVariantList{np, QStringLiteral("integer"), 1, 1}; };
        QTest::newRow("date emptied") << "f_oper" << 8 << "" << stored << missing.arg(QLatin1String("Data"))
                                      << "05/01/2020";
        QTest::newRow("date 31/12/2020") << "f_oper" << 8 << "31/12/2020" << purchase(500, 5, 100, "2020-12-31")
                                         << QString() << "31/12/2020";
        QTest::newRow("amount emptied") << "f_oper" << 13 << "" << stored << missing.arg(QLatin1String("Importo"))
                                        << "500.000";
        QTest::newRow("units emptied") << "f_oper" << 14 << "" << stored << missing.arg(QLatin1String("N. Quote"))
                                       << "5.000";
        QTest::newRow("price emptied") << "f_oper" << 15 << "" << stored << missing.arg(QLatin1String("Valore Quota"))
                                       << "100.000";
        QTest::newRow("quote date emptied") << "f_oper" << 16 << "" << stored << missing.arg(QLatin1String("Data Quota"))
                                            << "05/01/2020";
        QTest::newRow("price 1e39") << "f_oper" << 15 << "1e39" << stored << QStringLiteral("Valore Quota 1e+39") + notHeld
                                    << "100.000";
        QTest::newRow("price 1e-50") << "f_oper" << 15 << "1e-50" << stored
                                     << QStringLiteral("Valore Quota 1e-50") + notHeld << "100.000";
        QTest::newRow("amount 1000") << "f_oper" << 13 << "1000" << purchase(1000, 10, 100) << QString()
                                     << "1,000.000";
        QTest::newRow("price 12,5") << "f_oper" << 15 << "12,5" << purchase(62.5, 5, 12.5) << QString()
                                    << "12.500";
        // A penny unit price is shown, and the amount computed, with the digits it holds.
        QTest::newRow("price 0,0435") << "f_oper" << 15 << "0,0435" << purchase(5 * 0.0435, 5, double(0.0435f))
                                      << QString() << "0.0435";
        // A double holds these units; the amount follows.
        QTest::newRow("units 1e39") << "f_oper" << 14 << "1e39" << purchase(1e41, 1e39, 100) << QString()
                                    << QString();
        QTest::newRow("position emptied") << "f_fondip" << 0 << "" << member(1) << missing.arg(QLatin1String("NP"))
                                          << "1";
        QTest::newRow("portfolio emptied") << "f_fondip" << 4 << "" << member(1)
                                           << missing.arg(QLatin1String("RNPortafoglio")) << "1";
        QTest::newRow("security emptied") << "f_fondip" << 5 << "" << member(1)
                                          << missing.arg(QLatin1String("RNTitolo")) << "1";
        QTest::newRow("position 1e39") << "f_fondip" << 0 << "1e39" << member(1) << QStringLiteral("NP 1e+39") + notHeld
                                       << "1";
        QTest::newRow("position 2,5") << "f_fondip" << 0 << "2,5" << member(1)
                                      << QStringLiteral("Data error event hit err:13 Tipo non corrispondente: "
                                                        "\"2,5\" non è un valore di NP.")
                                      << "1";
        QTest::newRow("position 7") << "f_fondip" << 0 << "7" << member(7) << QString() << "7";
    }
    void typedCells() {
        QFETCH(QString, list);
        QFETCH(int, column);
        QFETCH(QString, typed);
        QFETCH(QVariantList, stored);
        QFETCH(QString, refusal);
        QFETCH(QString, shown);
        ListsFixture f;
        addOperations();
        for (int i = 1; i <= 3; ++i)
            addMember(1, i, i);
        const QString storedRow = list == QLatin1String("f_oper")
                                      ? QStringLiteral("SELECT Importo, Quote, ValQuota, Data, DtQuota FROM Operazioni "
                                                       "WHERE RN = 5")
                                      : QStringLiteral("SELECT NP, typeof(NP), RNPortafoglio, RNTitolo FROM "
                                                       "TitoliPortafoglio WHERE RN = 1");
        MManager::ActivePortfolioRN = 1;
        FrameMainForm frame;
        DataGridWindow* w = list == QLatin1String("f_oper") ? static_cast<DataGridWindow*>(new f_oper)
                                                             : static_cast<DataGridWindow*>(new f_fondip);
        QVERIFY(openInFrame(frame, w));
        QWindow* window = frame.frame.windowHandle();
        DataGridModel* m = w->model();
        const QModelIndex at = m->index(0, column); // purchase 5, member 1
        // The quote date and the member's portfolio and security ride along hidden: shown here, so
        // that typing reaches them as it reaches any cell.
        w->grdDataGrid->setColumnHidden(column, false);
        w->grdDataGrid->setFocus();
        w->grdDataGrid->setCurrentIndex(at);
        QTRY_VERIFY(w->grdDataGrid->hasFocus());
        if (!refusal.isEmpty())
            f.home.dialogs().expectMessage(QMessageBox::Ok);
        const qsizetype messages = f.home.dialogs().shown.size();
        RetypeCurrentCell(window, typed);
        if (!refusal.isEmpty()) // a refused text stays in its cell until given up
            QTest::keyClick(window, Qt::Key_Escape);
        QTest::keyClick(window, Qt::Key_Down); // leaving the row writes it
        w->grid->commitPending();
        QCOMPARE(rows(storedRow), QList<QVariantList>{stored});
        if (!shown.isEmpty())
            QCOMPARE(cell(m, 0, column), shown);
        QCOMPARE(f.home.dialogs().shown.size(), messages + (refusal.isEmpty() ? 0 : 1));
        if (!refusal.isEmpty())
            QCOMPARE(f.home.dialogs().shown.last().text, refusal);
        VERIFY_DIALOGS_DONE(f.home);
    }
};

QTEST_MAIN(TestPortfolioLists)
#include "tst_lists.moc"
