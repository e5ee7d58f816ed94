// The advanced chart's periods and its previous/next-security arrows: every entry of the period
// list, the neighbour in the active portfolio and in the chooser's tree, the security in a deleted
// one's place in the archive's order, and the window's step.

#include "archive/choosertree.h"
#include "archive/datagridview.h"
#include "archive/f_grid.h"
#include "archive/f_gridtit.h"
#include "archive/frmtitoli.h"
#include "archive/recordnavigator.h"
#include "archive/registerarchive.h"
#include "chartwindowfixture.h"
#include "core/chooser.h"
#include "core/mmanager.h"
#include "core/securityparams.h"
#include "support/gridcheck.h"
#include "support/othercopy.h"
#include "support/typing.h"
#include "techchart/window/chartneighbours.h"
#include "techchart/window/chartperiods.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <optional>

namespace {

// Portfolio 7 lists Gamma, Alfa, Beta twice in a row, then Delta, by position; the rows are
// written out of that order.
void AddPortfolio() {
    AddChartSecurity(3, QStringLiteral("Gamma"), QDate(2026, 1, 2), QDate(2026, 12, 11), 80,
                     QStringLiteral("Nessuno"));
    AddChartSecurity(4, QStringLiteral("Delta"), QDate(2026, 1, 2), QDate(2026, 12, 11), 30,
                     QStringLiteral("OBV"));
    sql(QStringLiteral("INSERT INTO Portafogli (RN, Nome) VALUES (7, 'Prova'), (8, 'Vuoto')"));
    for (const auto& [np, rn] :
         std::initializer_list<std::pair<int, int>>{{5, 4}, {2, 1}, {4, 2}, {1, 3}, {3, 2}})
        sql(QStringLiteral("INSERT INTO TitoliPortafoglio (RNPortafoglio, RNTitolo, NP) VALUES (7, ?, ?)"),
            {rn, np});
}

QString Caption(const QString& nome) {
    return QStringLiteral("Analisi Tecnica Avanzata del Titolo  ") + nome + QStringLiteral("  [Prova]");
}

// The baskets Minerari (Alfa, Beta, Gamma) and Tessili (Delta, Epsilon); Beta and Epsilon flagged for
// trading; the portfolio Prova (7) lists Gamma, Beta, Delta.
void AddBasketsAndPortfolio() {
    AddPortfolio();
    AddChartSecurity(5, QStringLiteral("Epsilon"), QDate(2026, 1, 2), QDate(2026, 3, 31));
    sql(QStringLiteral("UPDATE Titoli SET Paniere = CASE WHEN RN <= 3 THEN 'Minerari' ELSE 'Tessili' END"));
    sql(QStringLiteral("UPDATE Titoli SET FlagTrading = CASE WHEN RN IN (2, 5) THEN 1 ELSE 0 END"));
    sql(QStringLiteral("DELETE FROM TitoliPortafoglio"));
    for (const auto& [np, rn] : {std::pair{1, 3}, {2, 2}, {3, 4}})
        sql(QStringLiteral("INSERT INTO TitoliPortafoglio (RNPortafoglio, RNTitolo, NP) VALUES (7, ?, ?)"), {rn, np});
}

// Prova's members, in this order.
void SetMembers(const QList<qint32>& rns) {
    sql(QStringLiteral("DELETE FROM TitoliPortafoglio"));
    int np = 0;
    for (const qint32 rn : rns)
        sql(QStringLiteral("INSERT INTO TitoliPortafoglio (RNPortafoglio, RNTitolo, NP) VALUES (7, ?, ?)"), {rn, ++np});
}
QList<qint32> Numbers(const QString& list) {
    QList<qint32> rns;
    for (const QString& rn : list.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        rns << rn.toInt();
    return rns;
}

// The chart open on Alfa over the baskets and the portfolio above, its chooser button working.
f_grafse* ChartOverBaskets(TestHome& home) {
    RegisterArchive(); // the chart's chooser button needs the chooser as the chart opens
    f_grafse* w = ChartOnAlfa(home);
    if (w)
        AddBasketsAndPortfolio();
    MManager::HelpLevels.FlagLivello3 = false;
    return w;
}

// The caption of the group a node is listed in; the node of `rn` in the group of that caption.
QString GroupOf(qint32 index, const QList<ChooserNode>& nodes = ChooserNodes()) {
    if (index < 1 || index > nodes.size())
        return {};
    for (const ChooserNode& n : nodes)
        if (n.tag == 0 && n.key == nodes[index - 1].parent)
            return n.text;
    return {};
}
qint32 NodeIn(qint32 rn, const QString& group, const QList<ChooserNode>& nodes = ChooserNodes()) {
    for (qsizetype i = 0; i < nodes.size(); ++i)
        if (nodes[i].tag == rn && GroupOf(static_cast<qint32>(i + 1), nodes) == group)
            return static_cast<qint32>(i + 1);
    return 0;
}

// A click on a widget of the chart, through its window.
void ClickInWindow(QWidget* button) {
    QWidget* top = button->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, button->mapTo(top, button->rect().center()));
}

// Titolo 1 to 5 (RN 11 to 15) in the basket P, Altro (16) in the basket Q; only `flagged` (their
// numbers) flagged for trading.
void AddTitoli(const QString& flagged) {
    for (int i = 1; i <= 6; ++i)
        AddChartSecurity(10 + i, i == 6 ? QStringLiteral("Altro") : QStringLiteral("Titolo %1").arg(i),
                         QDate(2026, 1, 2), QDate(2026, 3, 31));
    sql(QStringLiteral("UPDATE Titoli SET Paniere = CASE WHEN RN = 16 THEN 'Q' ELSE 'P' END WHERE RN > 10"));
    sql(QStringLiteral("UPDATE Titoli SET FlagTrading = 0"));
    for (const qint32 rn : Numbers(flagged))
        sql(QStringLiteral("UPDATE Titoli SET FlagTrading = 1 WHERE RN = ?"), {rn});
}

// The chart on Alfa over AddBasketsAndPortfolio's securities, with no active portfolio and no tips,
// beside a frame that holds the archive's windows; the frame is let go at the end.
struct ChartBesideFrame {
    TestHome home;
    f_grafse* chart = nullptr;
    std::optional<FrameMainForm> frame;
    ChartBesideFrame() {
        RegisterArchive();
        chart = ChartOnAlfa(home);
        if (!chart)
            return;
        AddBasketsAndPortfolio();
        MManager::HelpLevels.FlagLivello3 = false;
        MManager::ActivePortfolioRN = 0;
        frame.emplace();
        MManager::MainForm = &*frame;
    }
    ~ChartBesideFrame() {
        WindowRegistry::clear();
        MManager::MainForm = nullptr;
    }
};

// The chart brought forward on security `rn` as picked in Minerari; whether it shows it.
bool ShowPickedInMinerari(f_grafse* w, qint32 rn) {
    DiscardSecurityChooser();
    if (!LoadSecurityChooser())
        return false;
    PickedAt(rn, NodeIn(rn, QStringLiteral("Minerari")));
    return BringForward(w) && w->DrawnSecurityRN == rn;
}

// The archive card opened in the frame and moved to the security named `name`; none when it could
// not be.
QPointer<frmTitoli> CardOn(const QString& name) {
    if (ExecRegisteredWindow(QLatin1String(Names::SecuritiesArchive)) != int(QDialog::Accepted))
        return nullptr;
    QPointer<frmTitoli> card = qobject_cast<frmTitoli*>(OpenRegisteredWindow(QLatin1String(Names::SecuritiesArchive)));
    if (!card)
        return nullptr;
    card->navigator->moveFirst->click();
    while (card->txtFields[0]->text() != name && card->navigator->moveNext->isEnabled())
        card->navigator->moveNext->click();
    return card->txtFields[0]->text() == name ? card : nullptr;
}

} // namespace

class TestChartNavigation : public QObject {
    Q_OBJECT

private slots:
    void everyPeriodReachesBackAndShifts_data() {
        QTest::addColumn<QString>("period");
        QTest::addColumn<QString>("start");   // from the end 31/08/2004
        QTest::addColumn<QString>("back");    // the end moved back
        QTest::addColumn<QString>("forward"); // the end moved forward
        const char* const rows[][4] = {
            {"1 Mese", "31/07/2004", "17/08/2004", "14/09/2004"},
            {"2 Mesi", "30/06/2004", "31/07/2004", "30/09/2004"},
            {"3 Mesi", "31/05/2004", "31/07/2004", "30/09/2004"},
            {"4 Mesi", "30/04/2004", "30/06/2004", "31/10/2004"},
            {"5 Mesi", "31/03/2004", "30/06/2004", "31/10/2004"},
            {"6 Mesi", "29/02/2004", "31/05/2004", "30/11/2004"},
            {"7 Mesi", "31/01/2004", "31/05/2004", "30/11/2004"},
            {"8 Mesi", "31/12/2003", "30/04/2004", "31/12/2004"},
            {"9 Mesi", "30/11/2003", "30/04/2004", "31/12/2004"},
            {"10 Mesi", "31/10/2003", "31/03/2004", "31/01/2005"},
            {"1 Anno", "31/08/2003", "29/02/2004", "28/02/2005"},
            {"2 Anni", "31/08/2002", "31/08/2003", "31/08/2005"},
            {"3 Anni", "31/08/2001", "31/08/2003", "31/08/2005"},
            {"4 Anni", "31/08/2000", "31/08/2002", "31/08/2006"},
            {"5 Anni", "31/08/1999", "31/08/2002", "31/08/2006"},
            {"6 Anni", "31/08/1998", "31/08/2001", "31/08/2007"},
            {"8 Anni", "31/08/1996", "31/08/2000", "31/08/2008"},
            {"10 Anni", "31/08/1994", "31/08/1999", "31/08/2009"},
        };
        for (const auto& r : rows)
            QTest::newRow(r[0]) << QString::fromLatin1(r[0]) << QString::fromLatin1(r[1])
                                << QString::fromLatin1(r[2]) << QString::fromLatin1(r[3]);
    }
    void everyPeriodReachesBackAndShifts() {
        QFETCH(QString, period);
        QFETCH(QString, start);
        QFETCH(QString, back);
        QFETCH(QString, forward);
        QVERIFY(TechChart::PeriodNames().contains(period));
        const QDate end(2004, 8, 31);
        const auto text = [](const std::optional<QDate>& d) {
            return d ? d->toString(QStringLiteral("dd/MM/yyyy")) : QString();
        };
        QCOMPARE(text(TechChart::PeriodStart(period, end)), start);
        QCOMPARE(text(TechChart::ShiftedEnd(period, end, false)), back);
        QCOMPARE(text(TechChart::ShiftedEnd(period, end, true)), forward);
        QVERIFY(!TechChart::PeriodStart(period, QDate()));
        QVERIFY(!TechChart::ShiftedEnd(period, QDate(), true));
    }

    void thePortfolioNeighbourFollowsThePositions() {
        TestHome home;
        QVERIFY(home.openDatabases());
        AddSecurities();
        AddPortfolio();
        struct Case {
            qint32 portfolio, current;
            bool forward;
            qint32 expected;
        };
        const Case cases[] = {
            {7, 3, false, 0}, // the first has none before it
            {7, 3, true, 1},  {7, 1, false, 3}, {7, 1, true, 2},
            {7, 2, true, 2},                                     // listed twice in a row: the next is itself
            {7, 2, false, 1}, {7, 4, false, 2}, {7, 4, true, 0}, // the last has none after it
            {7, 99, true, 0},                                    // not a member
            {8, 1, true, 0},                                     // an empty list
        };
        for (const Case& c : cases)
            QVERIFY2(
                TechChart::PortfolioNeighbour(DataDatabase(), c.portfolio, c.current, c.forward).rn ==
                    c.expected,
                qPrintable(QStringLiteral("%1 from %2").arg(c.forward ? "next" : "previous").arg(c.current)));

        // A list that cannot be read is no list, not the end of one.
        sql(QStringLiteral("ALTER TABLE TitoliPortafoglio RENAME TO Altrove"));
        const TechChart::PortfolioStep unread = TechChart::PortfolioNeighbour(DataDatabase(), 7, 1, true);
        QVERIFY(!unread.result);
        QVERIFY(!unread.result.error().isEmpty());
    }

    // The security in a deleted one's place is the first after its listing in the archive's order
    // (kind, basket, name, number, with the columns' case-blind comparison; a Null basket first), else
    // the last before it; none in an empty archive; without a listing, the archive's first.
    void theSecurityInPlaceFollowsTheArchivesOrder() {
        TestHome home;
        QVERIFY(home.openDatabases());
        // The archive's order: 5 beta (no basket); 2 Alfa, 4 delta of "Prova"; 3 Gamma of "zeta".
        sql(QStringLiteral("INSERT INTO Titoli (RN, Nome, Tipo, Paniere) VALUES (2, 'Alfa', 'TITOLO', 'Prova'), "
                           "(3, 'Gamma', 'TITOLO', 'zeta'), (4, 'delta', 'TITOLO', 'Prova'), (5, 'beta', 'TITOLO', NULL)"));
        struct Case {
            const char* what;
            ArchiveSecurity gone;
            qint32 expected;
        };
        const QString titolo = QStringLiteral("TITOLO");
        const Case cases[] = {
            {"between two of its basket", {9, QStringLiteral("Beta"), QStringLiteral("prova"), titolo}, 4},
            {"same name, higher number", {9, QStringLiteral("ALFA"), QStringLiteral("Prova"), titolo}, 4},
            {"same name, lower number", {1, QStringLiteral("Alfa"), QStringLiteral("Prova"), titolo}, 2},
            {"a whole basket gone", {9, QStringLiteral("Omega"), QStringLiteral("Prova"), titolo}, 3},
            {"a Null basket", {9, QStringLiteral("Aaron"), QString(), titolo}, 5},
            {"after the last", {9, QStringLiteral("Zulu"), QStringLiteral("zeta"), titolo}, 3},
            {"another kind, after", {9, QStringLiteral("Alfa"), QStringLiteral("Prova"), QStringLiteral("VALUTA")}, 3},
        };
        for (const Case& c : cases) {
            const ArchiveStep found = ArchiveSecurityInPlace(DataDatabase(), c.gone);
            QVERIFY2(found.result && found.rn == c.expected,
                     qPrintable(QStringLiteral("%1: %2 %3").arg(QLatin1String(c.what)).arg(found.rn).arg(found.result.error())));
        }
        QCOMPARE(ArchiveSecurityInPlace(DataDatabase(), std::nullopt).rn, 5);
        sql(QStringLiteral("DELETE FROM Titoli"));
        const ArchiveStep none = ArchiveSecurityInPlace(DataDatabase(), cases[0].gone);
        QVERIFY(none.result);
        QCOMPARE(none.rn, 0);
    }

    void theTreeNeighbourStopsAtItsGroup() {
        const QList<ChooserNode> nodes{{{}, QStringLiteral("a"), QStringLiteral("A"), 0, 0},
                                       {QStringLiteral("a"), {}, QStringLiteral("x"), 0, 5},
                                       {QStringLiteral("a"), {}, QStringLiteral("y"), 0, 6},
                                       {{}, QStringLiteral("b"), QStringLiteral("B"), 0, 0},
                                       {QStringLiteral("b"), {}, QStringLiteral("z"), 0, 7}};
        const auto step = [&nodes](qint32 index, bool forward) {
            const auto s = TechChart::TreeNeighbour(nodes, index, forward);
            return s ? QStringLiteral("%1@%2").arg(s->rn).arg(s->index) : QStringLiteral("none");
        };
        QCOMPARE(step(2, true), QStringLiteral("6@3"));
        QCOMPARE(step(3, false), QStringLiteral("5@2"));
        QCOMPARE(step(2, false), QStringLiteral("none")); // its own header
        QCOMPARE(step(3, true), QStringLiteral("none"));  // the next group's header
        QCOMPARE(step(5, true), QStringLiteral("none"));  // past the end
        QCOMPARE(step(1, false), QStringLiteral("none")); // before the first
        QCOMPARE(step(9, true), QStringLiteral("none"));
        QCOMPARE(TechChart::TreeNeighbour({}, 1, true).has_value(), false);
    }

    void theArrowsStepThroughTheActivePortfolio() {
        TestHome home;
        f_grafse* w = ChartOnAlfa(home);
        QVERIFY(w);
        AddPortfolio();
        MManager::HelpLevels.FlagLivello3 = false;
        MManager::ActivePortfolioRN = 7;
        MManager::ChosenNodeIndex = 0;
        QCOMPARE(w->cmbtskip[0]->toolTip(), QStringLiteral("Vai al Titolo precedente del Raggruppamento"));
        QCOMPARE(w->cmbtskip[1]->toolTip(), QStringLiteral("Vai al Titolo successivo del Raggruppamento"));
        int draws = w->drawCount();
        const auto step = [w](int index, Qt::MouseButton button = Qt::LeftButton) {
            w->combo2->setFocus();
            QTest::mouseClick(w->cmbtskip[index], button);
            return w->focusWidget() == w->t_data1;
        };

        // Next: Beta, its caption, its preferred indicator and one draw.
        QVERIFY(step(1));
        QCOMPARE(MManager::CurrentSecurityRN, 2);
        QCOMPARE(w->windowTitle(), Caption(QStringLiteral("Beta")));
        QCOMPARE(w->combo1->currentText(), QStringLiteral("MACD"));
        QCOMPARE(w->drawCount(), ++draws);
        QCOMPARE(w->DrawnSecurityRN, 2);
        // Beta is listed twice in a row: the step finds itself and nothing is drawn.
        QVERIFY(step(1, Qt::RightButton));
        QCOMPARE(MManager::CurrentSecurityRN, 2);
        QCOMPARE(w->drawCount(), draws);
        // Back to Alfa, then Gamma, whose preferred indicator is none of the list's.
        QVERIFY(step(0));
        QVERIFY(step(0));
        QCOMPARE(MManager::CurrentSecurityRN, 3);
        QCOMPARE(w->windowTitle(), Caption(QStringLiteral("Gamma")));
        QCOMPARE(w->combo1->currentText(), QStringLiteral("RSI"));
        draws += 2;
        QCOMPARE(w->drawCount(), draws);
        // The first stays, yet the focus moves; the chooser's index is never touched.
        QVERIFY(step(0));
        QCOMPARE(MManager::CurrentSecurityRN, 3);
        QCOMPARE(w->drawCount(), draws);
        QCOMPARE(MManager::ChosenNodeIndex, 0);

        // A security not listed, or no active portfolio: nothing changes.
        MManager::CurrentSecurityRN = 99;
        QVERIFY(step(1));
        QCOMPARE(MManager::CurrentSecurityRN, 99);
        MManager::CurrentSecurityRN = 3;
        MManager::ActivePortfolioRN = 0;
        QVERIFY(step(1));
        QCOMPARE(MManager::CurrentSecurityRN, 3);
        QCOMPARE(w->drawCount(), draws);

        // A cancelled tip: nothing at all, the focus stays.
        MManager::ActivePortfolioRN = 7;
        CancelOnlyTip("06.03.11.00");
        QVERIFY(!step(1));
        QCOMPARE(MManager::CurrentSecurityRN, 3);
        QCOMPARE(w->drawCount(), draws);
        VERIFY_DIALOGS_DONE(home);
        MManager::HelpLevels.FlagLivello3 = false;
    }

    void theArrowsStepThroughTheChoosersTree() {
        TestHome home;
        f_grafse* w = ChartOnAlfa(home);
        QVERIFY(w);
        AddPortfolio();
        RegisterArchive();
        MManager::HelpLevels.FlagLivello3 = false;
        MManager::ActivePortfolioRN = 7;
        // Alfa where a group starts with it: its header before it, a security after it.
        const QList<ChooserNode> tree = BuildChooserTree(DataDatabase(), 7);
        qint32 alfa = 0;
        for (qsizetype i = 1; i + 1 < tree.size() && alfa == 0; ++i)
            if (tree[i].tag == 1 && tree[i - 1].tag == 0 && tree[i + 1].tag != 0)
                alfa = static_cast<qint32>(i + 1);
        QVERIFY(alfa > 0);
        DiscardSecurityChooser();
        QVERIFY(!MManager::ChooserLoaded);
        MManager::ChosenNodeIndex = alfa;
        const int draws = w->drawCount();

        // The tree is built for the step, hidden; the index follows the security.
        w->cmbtskip_MouseUp(1, 1, 0, 0, 0);
        QVERIFY(MManager::ChooserLoaded);
        QVERIFY(ChooserNodes() == tree);
        QCOMPARE(MManager::ChosenNodeIndex, alfa + 1);
        QCOMPARE(MManager::CurrentSecurityRN, tree[alfa].tag);
        QCOMPARE(w->drawCount(), draws + 1);
        QWidget* chooser = OpenRegisteredWindow(QLatin1String(Names::SecurityChooser));
        QVERIFY(chooser && !chooser->isVisible());

        // Back to Alfa, then its group's header stops the step.
        w->cmbtskip_MouseUp(0, 1, 0, 0, 0);
        QCOMPARE(MManager::ChosenNodeIndex, alfa);
        QCOMPARE(MManager::CurrentSecurityRN, 1);
        w->cmbtskip_MouseUp(0, 2, 0, 0, 0);
        QCOMPARE(MManager::ChosenNodeIndex, alfa);
        QCOMPARE(MManager::CurrentSecurityRN, 1);
        QCOMPARE(w->drawCount(), draws + 2);
        QCOMPARE(w->focusWidget(), w->t_data1);
        DiscardSecurityChooser();
    }

    // The chart walked in the chooser's tree on Zeta2; another copy deletes Zeta1, listed just before
    // it, and this copy learns it, so the tree is read again at the next step: the step goes from
    // Zeta2's node in the new tree, to Zeta3, not from its old place.
    void aStepAfterTheTreeLostASecurityGoesFromTheChartsNode() {
        TestHome home;
        f_grafse* w = ChartOnAlfa(home);
        QVERIFY(w);
        RegisterArchive();
        MManager::HelpLevels.FlagLivello3 = false;
        for (const auto& [rn, nome] : {std::pair{11, "Zeta1"}, {12, "Zeta2"}, {13, "Zeta3"}})
            AddChartSecurity(rn, QLatin1String(nome), QDate(2026, 1, 2), QDate(2026, 3, 31));
        DiscardSecurityChooser();
        QVERIFY(LoadSecurityChooser());
        const auto nodeOf = [](qint32 rn) {
            const QList<ChooserNode>& nodes = ChooserNodes();
            for (qsizetype i = 0; i < nodes.size(); ++i)
                if (nodes[i].tag == rn)
                    return static_cast<qint32>(i + 1);
            return 0;
        };
        QVERIFY(nodeOf(12) == nodeOf(11) + 1 && nodeOf(13) == nodeOf(12) + 1);
        PickedAt(12, nodeOf(12));
        w->Form_Activate();
        QCOMPARE(w->DrawnSecurityRN, 12);

        QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath, QStringLiteral("DELETE FROM Titoli WHERE RN = 11")));
        ChooserSecurityGone(); // a window told it, or the file refused a row for it
        w->cmbtskip_MouseUp(1, 1, 0, 0, 0);
        QCOMPARE(MManager::CurrentSecurityRN, 13);
        QCOMPARE(w->DrawnSecurityRN, 13);
        QCOMPARE(MManager::ChosenNodeIndex, nodeOf(13));
        VERIFY_DIALOGS_DONE(home);
        DiscardSecurityChooser();
    }

    // The tree read again for whatever reason, the arrows step from the chart's security's node in
    // the group it was picked in, found by the group's name, not by the place the node had; a group
    // that no longer lists it leaves the place it had, as after a deletion. The baskets: Minerari
    // (Alfa, Beta, Gamma) and Tessili (Delta, Epsilon); Beta and Epsilon flagged for trading; the
    // portfolio Prova lists Gamma, Beta, Delta.
    void theStepsStayInTheGroupOfThePick_data() {
        QTest::addColumn<QString>("change"); // SQL run by this copy, or "another copy: SQL"
        QTest::addColumn<qint32>("portfolio"); // made active with the change
        QTest::addColumn<bool>("readElsewhere"); // the chooser read again before the click
        QTest::addColumn<qint32>("shownMeanwhile"); // made current by another window, then the pick again
        QTest::addColumn<bool>("stepMeanwhile"); // a step from the one shown meanwhile first
        QTest::addColumn<qint32>("picked");
        QTest::addColumn<QString>("pickedIn");
        QTest::addColumn<qint32>("next");
        QTest::addColumn<QString>("nextIn");
        const QString trading = QStringLiteral("Tutti i Titoli con Flag per il Trading");
        const QString minerari = QStringLiteral("Minerari");
        QTest::newRow("a new security in an earlier basket")
            << QStringLiteral("INSERT INTO Titoli (RN, Nome, Tipo, Paniere) VALUES (9, 'AAA NUOVO', 'TITOLO', 'AAA')")
            << 0 << false << 0 << false << 2 << trading << 5 << trading;
        // The archive card saves it, current, then goes back to the pick: the chooser's index stays.
        QTest::newRow("a new security shown from the card")
            << QStringLiteral("INSERT INTO Titoli (RN, Nome, Tipo, Paniere) VALUES (9, 'AAA NUOVO', 'TITOLO', 'AAA')")
            << 0 << false << 9 << false << 2 << trading << 5 << trading;
        // A step from the new security, alone in its basket, leaves the chooser's index on its node: the
        // pick shown again is not listed there, and is looked for in the group it was picked in.
        QTest::newRow("a new security shown from the card, a step from it")
            << QStringLiteral("INSERT INTO Titoli (RN, Nome, Tipo, Paniere) VALUES (9, 'AAA NUOVO', 'TITOLO', 'AAA')")
            << 0 << false << 9 << true << 2 << trading << 5 << trading;
        QTest::newRow("a trading flag") << QStringLiteral("UPDATE Titoli SET FlagTrading = 1 WHERE RN = 1") << 0
                                        << false << 0 << false << 2 << trading << 5 << trading;
        QTest::newRow("a portfolio made active, the chooser opened since")
            << QString() << 7 << true << 0 << false << 2 << minerari << 3 << minerari;
        QTest::newRow("a deletion by another copy")
            << QStringLiteral("another copy: DELETE FROM Titoli WHERE RN = 1") << 0 << false << 0 << false << 2 << minerari
            << 3 << minerari;
        QTest::newRow("read again, nothing changed") << QString() << 0 << false << 0 << false << 2 << trading << 5
                                                     << trading;
        // Its group no longer lists it: from the place it had, its node in its basket.
        QTest::newRow("its flag taken off") << QStringLiteral("UPDATE Titoli SET FlagTrading = 0 WHERE RN = 2") << 0
                                            << false << 0 << false << 2 << trading << 3 << minerari;
    }
    void theStepsStayInTheGroupOfThePick() {
        QFETCH(QString, change);
        QFETCH(qint32, portfolio);
        QFETCH(bool, readElsewhere);
        QFETCH(qint32, shownMeanwhile);
        QFETCH(bool, stepMeanwhile);
        QFETCH(qint32, picked);
        QFETCH(QString, pickedIn);
        QFETCH(qint32, next);
        QFETCH(QString, nextIn);
        TestHome home;
        f_grafse* w = ChartOnAlfa(home);
        QVERIFY(w);
        AddBasketsAndPortfolio();
        RegisterArchive();
        MManager::HelpLevels.FlagLivello3 = false;
        MManager::ActivePortfolioRN = portfolio == 0 ? 0 : 8; // another portfolio, with no members
        DiscardSecurityChooser();
        QVERIFY(LoadSecurityChooser());
        // The pick made in the chooser, which the chart takes as it becomes active.
        PickedAt(picked, NodeIn(picked, pickedIn));
        QVERIFY(MManager::ChosenNodeIndex != 0);
        w->Form_Activate();
        QCOMPARE(w->DrawnSecurityRN, picked);

        // The change, and the tree discarded as the window that made it does.
        if (change.startsWith(QLatin1String("another copy: "))) {
            QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath, change.mid(14)));
            QVERIFY(SecurityIsDeleted(1)); // this copy learns it
        } else if (!change.isEmpty()) {
            sql(change);
        }
        if (portfolio != 0)
            MManager::ActivePortfolioRN = portfolio;
        DiscardSecurityChooser();
        if (readElsewhere)
            QVERIFY(LoadSecurityChooser()); // the user opened the chooser and left it
        if (shownMeanwhile != 0) {
            for (const qint32 current : {shownMeanwhile, picked}) {
                MManager::CurrentSecurityRN = current;
                w->Form_Activate();
                QCOMPARE(w->DrawnSecurityRN, current);
                if (stepMeanwhile && current == shownMeanwhile) {
                    ClickInWindow(w->cmbtskip[1]);
                    QCOMPARE(w->DrawnSecurityRN, current);
                }
            }
        }
        ClickInWindow(w->cmbtskip[1]);
        QCOMPARE(MManager::CurrentSecurityRN, next);
        QCOMPARE(w->DrawnSecurityRN, next);
        QCOMPARE(GroupOf(MManager::ChosenNodeIndex), nextIn);
        // And back, in the same group.
        ClickInWindow(w->cmbtskip[0]);
        QCOMPARE(MManager::CurrentSecurityRN, picked);
        QCOMPARE(GroupOf(MManager::ChosenNodeIndex), nextIn);
        VERIFY_DIALOGS_DONE(home);
        DiscardSecurityChooser();
    }

    // A node number is the chart's own only in the reading of the tree it was taken from: the same
    // number picked in the tree read again with the portfolio Prova active (its members listed first),
    // by F5 and seen as the chart comes forward or by the chart's own chooser button, is a node of that
    // tree, and the steps go through its group. A neighbour another copy deleted is said once, by name;
    // the tree read again, the step goes on to the next security its group lists, or stays at its end.
    void theStepsGoFromThePickAndPastAGoneSecurity_data() {
        QTest::addColumn<QString>("pickBy"); // "F5" or "button": the same number, in the tree read again
        QTest::addColumn<QString>("members"); // Prova's, in their order
        QTest::addColumn<qint32>("picked");
        QTest::addColumn<QString>("pickedIn");
        QTest::addColumn<qint32>("gone"); // deleted by another copy before the click
        QTest::addColumn<int>("arrow");
        QTest::addColumn<qint32>("next");
        QTest::addColumn<QString>("nextIn");
        QTest::addColumn<QString>("told");
        QTest::addColumn<qint32>("then"); // after the same arrow again, with nothing told
        const QString portfolio = QStringLiteral("Titoli del Portafoglio Corrente");
        const QString trading = QStringLiteral("Tutti i Titoli con Flag per il Trading");
        const QString minerari = QStringLiteral("Minerari");
        // Prova's members in the tree read again: Delta, Epsilon, Gamma, Alfa, Beta at nodes 2 to 6, where
        // the first tree has the group Minerari's header, Alfa, Beta, Gamma.
        const QString members = QStringLiteral("4 5 3 1 2");
        QTest::newRow("another security at the same number, by F5")
            << "F5" << members << 3 << portfolio << 0 << 1 << 1 << portfolio << QString() << 2;
        QTest::newRow("another security at the same number, by the chart's chooser")
            << "button" << members << 3 << portfolio << 0 << 1 << 1 << portfolio << QString() << 2;
        // Delta, Epsilon, Alfa, Beta, Gamma: Beta at its own number in both trees.
        QTest::newRow("the same security at the same number, by F5")
            << "F5" << QStringLiteral("4 5 1 2 3") << 2 << portfolio << 0 << 1 << 3 << portfolio << QString() << 3;
        QTest::newRow("a gone neighbour in the middle of the group")
            << QString() << QString() << 1 << minerari << 2 << 1 << 3 << minerari
            << "Errore: il titolo Beta non è più nell'archivio: la finestra mostra ora Gamma." << 3;
        QTest::newRow("a gone neighbour at the end of the group")
            << QString() << QString() << 2 << minerari << 3 << 1 << 2 << minerari
            << "Errore: il titolo Gamma non è più nell'archivio: la finestra resta su Beta." << 2;
        QTest::newRow("a gone neighbour at the start of the trading list")
            << QString() << QString() << 5 << trading << 2 << 0 << 5 << trading
            << "Errore: il titolo Beta non è più nell'archivio: la finestra resta su Epsilon." << 5;
    }
    void theStepsGoFromThePickAndPastAGoneSecurity() {
        QFETCH(QString, pickBy);
        QFETCH(QString, members);
        QFETCH(qint32, picked);
        QFETCH(QString, pickedIn);
        QFETCH(qint32, gone);
        QFETCH(int, arrow);
        QFETCH(qint32, next);
        QFETCH(QString, nextIn);
        QFETCH(QString, told);
        QFETCH(qint32, then);
        TestHome home;
        f_grafse* w = ChartOverBaskets(home);
        QVERIFY(w);
        if (!members.isEmpty())
            SetMembers(Numbers(members));
        MManager::ActivePortfolioRN = 8; // no members
        DiscardSecurityChooser();
        QVERIFY(LoadSecurityChooser());
        // The chart walked in the tree: on `picked`, or, for a pick in the tree read again, on the
        // security the first tree lists at that number.
        qint32 node = NodeIn(picked, pickedIn);
        if (!pickBy.isEmpty())
            node = NodeIn(picked, pickedIn, BuildChooserTree(DataDatabase(), 7));
        QVERIFY(node > 0 && node <= ChooserNodes().size() && ChooserNodes()[node - 1].tag != 0);
        PickedAt(ChooserNodes()[node - 1].tag, node);
        QVERIFY(BringForward(w));
        QCOMPARE(w->DrawnSecurityRN, ChooserNodes()[node - 1].tag);

        if (!pickBy.isEmpty()) {
            QCOMPARE(GroupOf(node), QStringLiteral("Minerari"));
            // The portfolio made active drops the tree; the pick reads it again.
            MManager::ActivePortfolioRN = 7;
            DiscardSecurityChooser();
            PickInChooser(node);
            if (pickBy == QLatin1String("F5")) {
                MManager::ChooserCallerCode = 0;
                QCOMPARE(ShowSecurityChooser(nullptr), picked);
                QVERIFY(BringForward(w));
            } else {
                ClickInWindow(w->butbar[8]);
            }
            QCOMPARE(MManager::ChosenNodeIndex, node);
            QCOMPARE(GroupOf(node), pickedIn);
            QCOMPARE(w->DrawnSecurityRN, picked);
        }
        if (gone != 0)
            QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath,
                                     QStringLiteral("DELETE FROM Titoli WHERE RN = %1").arg(gone)));
        if (!told.isEmpty())
            home.dialogs().expectMessage(QMessageBox::Ok);
        ClickInWindow(w->cmbtskip[arrow]);
        VERIFY_DIALOGS_DONE(home);
        QCOMPARE(home.dialogs().shown.size(), told.isEmpty() ? 0 : 1);
        if (!told.isEmpty())
            QCOMPARE(home.dialogs().shown.first().text, told);
        QCOMPARE(MManager::CurrentSecurityRN, next);
        QCOMPARE(w->DrawnSecurityRN, next);
        QCOMPARE(GroupOf(MManager::ChosenNodeIndex), nextIn);
        // Said once: the tree read again lists it no more.
        if (gone != 0)
            QVERIFY(NodeIn(gone, nextIn) == 0);
        ClickInWindow(w->cmbtskip[arrow]);
        QCOMPARE(home.dialogs().shown.size(), told.isEmpty() ? 0 : 1);
        QCOMPARE(w->DrawnSecurityRN, then);
        QCOMPARE(GroupOf(MManager::ChosenNodeIndex), nextIn);
        DiscardSecurityChooser();
    }

    // The quote editor and the chart on Beta; another copy deletes it; the securities grid renames
    // Epsilon. The editor, following the rename, meets the deletion and says so; the chart learns it
    // once that follow has ended, and moves on, told in one message after the editor's.
    void aDeletionMetWhileFollowingANoticeReachesTheChart() {
        ChartBesideFrame f;
        f_grafse* w = f.chart;
        QVERIFY(w);
        TestHome& home = f.home;
        FrameMainForm& frame = *f.frame;
        QWindow* window = frame.frame.windowHandle();
        QCOMPARE(ExecRegisteredWindow(QStringLiteral("f_grid")), int(QDialog::Accepted));
        QPointer<f_grid> editor = qobject_cast<f_grid*>(OpenRegisteredWindow(QStringLiteral("f_grid")));
        QVERIFY(editor);
        QCOMPARE(ExecRegisteredWindow(QLatin1String(Names::SecuritiesGrid)), int(QDialog::Accepted));
        QPointer<f_gridtit> g = qobject_cast<f_gridtit*>(OpenRegisteredWindow(QLatin1String(Names::SecuritiesGrid)));
        QVERIFY(g);
        // The frame brought forward over the chart, with one of its windows in front.
        const auto bringForward = [&frame](QWidget* shown) {
            frame.frame.activateWindow();
            frame.area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(shown->parentWidget()));
            return QTest::qWaitForWindowActive(&frame.frame);
        };
        QVERIFY(bringForward(editor));
        ClickInWindow(editor->navigator->moveNext);
        QCOMPARE(editor->fields[0]->text(), QStringLiteral("Beta"));

        QVERIFY(ShowPickedInMinerari(w, 2));

        QVERIFY(bringForward(g));
        DataGridModel* m = g->grid->model();
        QTableView* view = g->grid->grdDataGrid;
        view->setFocus();
        view->setCurrentIndex(m->index(4, m->columnOf(QStringLiteral("Nome"))));
        QTRY_VERIFY(view->hasFocus());
        QCOMPARE(m->value(4, QStringLiteral("Nome")).toString(), QStringLiteral("Epsilon"));
        // Once the grid is in front: brought forward after it, the grid itself would meet it.
        QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath, QStringLiteral("DELETE FROM Titoli WHERE RN = 2")));
        home.dialogs().expectMessage(QMessageBox::Ok);
        home.dialogs().expectMessage(QMessageBox::Ok);
        RetypeCurrentCell(window, u"Epsilon Spa");
        QTest::keyClick(window, Qt::Key_Up); // leaving the row writes it
        QTRY_VERIFY(home.dialogs().allAnswered());
        QTest::qWait(50); // whatever the other windows' follow would still tell
        QCOMPARE(home.dialogs().shown.size(), 2);
        QCOMPARE(home.dialogs().shown[0].text,
                 QStringLiteral("Errore: Beta non è più nell'archivio: la finestra mostra ora Gamma."));
        QCOMPARE(home.dialogs().shown[1].text,
                 QStringLiteral("Un'altra copia del programma ha eliminato dei titoli. Le altre finestre che ne mostravano "
                                "uno:\n\n- Analisi Tecnica Avanzata: Beta non è più nell'archivio: ora mostra Gamma."));
        QCOMPARE(editor->fields[0]->text(), QStringLiteral("Gamma"));
        QCOMPARE(w->DrawnSecurityRN, 3);
        QTRY_COMPARE(m->rowCount(), 4);
        QCOMPARE(rows(QStringLiteral("SELECT Nome FROM Titoli WHERE RN = 5")), (QList<QVariantList>{{"Epsilon Spa"}}));
        DiscardSecurityChooser();
    }

    // What the chart meets of another copy's deletion, at a step or at a button on its own security,
    // the archive card of this copy learns too: on that security, it moves on, told in one message
    // after the chart's; on another, it stays there, and its record read again is no pick: the chart,
    // brought forward, still says its own security is gone.
    void theOtherWindowsLearnWhatTheChartMeets_data() {
        QTest::addColumn<bool>("ownGone"); // the chart's own security deleted, else its neighbour
        QTest::addColumn<QString>("cardOn");
        QTest::addColumn<QString>("chartTold");
        QTest::addColumn<QString>("cardAfter");
        const QString gone = QStringLiteral("Errore: il titolo Beta non è più nell'archivio: ");
        QTest::newRow("a neighbour met at a step")
            << false << "Beta" << gone + "la finestra mostra ora Gamma." << "Gamma";
        QTest::newRow("its own security, at a button")
            << true << "Beta" << gone + "il comando non è stato eseguito." << "Gamma";
        QTest::newRow("its own security, the card on another")
            << true << "Alfa" << gone + "il comando non è stato eseguito." << "Alfa";
    }
    void theOtherWindowsLearnWhatTheChartMeets() {
        QFETCH(bool, ownGone);
        QFETCH(QString, cardOn);
        QFETCH(QString, chartTold);
        QFETCH(QString, cardAfter);
        ChartBesideFrame f;
        f_grafse* w = f.chart;
        QVERIFY(w);
        TestHome& home = f.home;
        QPointer<frmTitoli> card = CardOn(cardOn);
        QVERIFY(card);
        const QString cardBefore = card->navigator->text();

        // The chart on Alfa, or on Beta, picked in Minerari.
        QVERIFY(ShowPickedInMinerari(w, ownGone ? 2 : 1));

        QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath, QStringLiteral("DELETE FROM Titoli WHERE RN = 2")));
        const bool cardOnGone = cardOn == QLatin1String("Beta");
        home.dialogs().expectMessage(QMessageBox::Ok);
        if (cardOnGone)
            home.dialogs().expectMessage(QMessageBox::Ok);
        ClickInWindow(ownGone ? static_cast<QWidget*>(w->butbar[24]) : static_cast<QWidget*>(w->cmbtskip[1]));
        QTRY_VERIFY(home.dialogs().allAnswered());
        QTest::qWait(50); // whatever the other windows' follow would still tell
        QCOMPARE(home.dialogs().shown.size(), cardOnGone ? 2 : 1);
        QCOMPARE(home.dialogs().shown[0].text, chartTold);
        if (cardOnGone)
            QCOMPARE(home.dialogs().shown[1].text,
                     QStringLiteral("Un'altra copia del programma ha eliminato dei titoli. Le altre finestre che ne "
                                    "mostravano uno:\n\n- Archivio Titoli: il titolo Beta non è più nell'archivio: ora "
                                    "mostra Gamma."));
        QVERIFY(card);
        QCOMPARE(card->txtFields[0]->text(), cardAfter);
        QVERIFY(card->navigator->text() != cardBefore); // one security fewer
        QCOMPARE(w->DrawnSecurityRN, ownGone ? 0 : 3);
        if (ownGone && !cardOnGone) {
            QVERIFY(BringForward(w));
            QCOMPARE(w->DrawnSecurityRN, 0);
            QVERIFY2(w->windowTitle().endsWith(QLatin1String("(Titolo eliminato)")), qPrintable(w->windowTitle()));
        }
        DiscardSecurityChooser();
    }

    // The chart whose own security another copy deleted stays in the group it was picked in: met
    // through the archive card's arrow onto it (the card tells, the chart follows), it shows the
    // security the group lists next, the previous at the group's end, and none when the group lists
    // no other; a step from it goes from its place in the group as read, past gone neighbours, its
    // way, and names it, not a neighbour gone with it. Only a pick changes the group: the same security at the same number of a tree read again
    // is not one. Titolo 1 to 5 are the basket P, Altro the basket Q.
    void theChartWhoseSecurityIsGoneStaysInItsGroup_data() {
        QTest::addColumn<QString>("flagged");  // for trading, of the Titoli
        QTest::addColumn<QString>("members");  // Prova's, in their order; made active when any
        QTest::addColumn<qint32>("picked");
        QTest::addColumn<QString>("pickedIn");
        QTest::addColumn<QString>("gone");     // deleted by another copy
        QTest::addColumn<QString>("by");       // "card" (its arrow from cardOn), "next", "previous", "read again",
                                               // "notes, then next" (the chart's notes button first)
        QTest::addColumn<QString>("cardOn");
        QTest::addColumn<qint32>("next");      // 0: none shown
        QTest::addColumn<QString>("nextIn");
        QTest::addColumn<QString>("caption");  // the chart's, after "Analisi Tecnica Avanzata del Titolo  "
        QTest::addColumn<QString>("told");     // the chart's message, or its line of the card's
        const QString trading = QStringLiteral("Tutti i Titoli con Flag per il Trading");
        const QString portfolio = QStringLiteral("Titoli del Portafoglio Corrente");
        const QString p = QStringLiteral("P");
        const QString account = QStringLiteral("Un'altra copia del programma ha eliminato dei titoli. Le altre "
                                               "finestre che ne mostravano uno:\n\n- Analisi Tecnica Avanzata: ");
        QTest::newRow("the trading list, through the card")
            << "11 13 15" << QString() << 13 << trading << "13" << "card" << "Titolo 2" << 15 << trading
            << "Titolo 5  [P]" << account + "Titolo 3 non è più nell'archivio: ora mostra Titolo 5.";
        QTest::newRow("the end of a basket, through the card")
            << QString() << QString() << 15 << p << "15" << "card" << "Titolo 4" << 14 << p << "Titolo 4  [P]"
            << account + "Titolo 5 non è più nell'archivio: ora mostra Titolo 4.";
        QTest::newRow("a portfolio group, through the card")
            << QString() << "15 13 11 12" << 13 << portfolio << "13" << "card" << "Titolo 2" << 11 << portfolio
            << "Titolo 1  [P]" << account + "Titolo 3 non è più nell'archivio: ora mostra Titolo 1.";
        QTest::newRow("the whole group, through the card")
            << "13" << QString() << 13 << trading << "13" << "card" << "Titolo 2" << 0 << QString()
            << "Titolo 3  [P]  (Titolo eliminato)"
            << account + "Titolo 3 non è più nell'archivio: il suo raggruppamento non ha altri titoli "
                         "da mostrare.";
        QTest::newRow("its own alone, next")
            << QString() << QString() << 12 << p << "12" << "next" << QString() << 13 << p << "Titolo 3  [P]"
            << "Errore: il titolo Titolo 2 non è più nell'archivio: la finestra mostra ora Titolo 3.";
        QTest::newRow("its own met at a button, then next")
            << QString() << QString() << 12 << p << "12" << "notes, then next" << QString() << 13 << p
            << "Titolo 3  [P]" << "Errore: il titolo Titolo 2 non è più nell'archivio: il comando non è stato eseguito.";
        QTest::newRow("its own and the next, next")
            << QString() << QString() << 12 << p << "12 13" << "next" << QString() << 14 << p << "Titolo 4  [P]"
            << "Errore: il titolo Titolo 2 non è più nell'archivio: la finestra mostra ora Titolo 4.";
        QTest::newRow("its own and the previous, previous")
            << QString() << QString() << 14 << p << "13 14" << "previous" << QString() << 12 << p
            << "Titolo 2  [P]" << "Errore: il titolo Titolo 4 non è più nell'archivio: la finestra mostra ora Titolo 2.";
        QTest::newRow("all but the first of a basket, previous")
            << QString() << QString() << 14 << p << "12 13 14 15" << "previous" << QString() << 11 << p
            << "Titolo 1  [P]" << "Errore: il titolo Titolo 4 non è più nell'archivio: la finestra mostra ora Titolo 1.";
        QTest::newRow("the rest of the trading list, next")
            << "11 13 15" << QString() << 13 << trading << "13 15" << "next" << QString() << 11 << trading
            << "Titolo 1  [P]" << "Errore: il titolo Titolo 3 non è più nell'archivio: la finestra mostra ora Titolo 1.";
        QTest::newRow("the same number and security in a tree read again, no pick")
            << QString() << "same number" << 12 << p << QString() << "read again" << QString() << 13 << p
            << "Titolo 3  [P]" << QString();
    }
    void theChartWhoseSecurityIsGoneStaysInItsGroup() {
        QFETCH(QString, flagged);
        QFETCH(QString, members);
        QFETCH(qint32, picked);
        QFETCH(QString, pickedIn);
        QFETCH(QString, gone);
        QFETCH(QString, by);
        QFETCH(QString, cardOn);
        QFETCH(qint32, next);
        QFETCH(QString, nextIn);
        QFETCH(QString, caption);
        QFETCH(QString, told);
        TestHome home;
        f_grafse* w = ChartOverBaskets(home);
        QVERIFY(w);
        AddTitoli(flagged);
        const bool sameNumber = members == QLatin1String("same number");
        if (!members.isEmpty() && !sameNumber)
            SetMembers(Numbers(members));
        MManager::ActivePortfolioRN = members.isEmpty() || sameNumber ? 8 : 7;
        FrameMainForm frame;
        MManager::MainForm = &frame;
        const auto noFrame = qScopeGuard([] {
            DiscardSecurityChooser();
            WindowRegistry::clear();
            MManager::MainForm = nullptr;
        });
        QPointer<frmTitoli> card;
        if (by == QLatin1String("card")) {
            card = CardOn(cardOn);
            QVERIFY(card);
        }

        // The pick, by the chart's own chooser button.
        DiscardSecurityChooser();
        QVERIFY(LoadSecurityChooser());
        const qint32 node = NodeIn(picked, pickedIn);
        QVERIFY(node != 0);
        PickInChooser(node);
        ClickInWindow(w->butbar[8]);
        QCOMPARE(w->DrawnSecurityRN, picked);

        if (sameNumber) {
            // Prova made active lists Titolo 2 at the number it had in P, Titolo 1 after it; the tree is
            // read again (the chooser opened and left), and the chart comes forward with no pick.
            const QList<qint32> fillers{1, 3, 4, 5, 14, 15, 16};
            QList<qint32> rns;
            for (qint32 k = 2; k < node; ++k)
                rns << fillers[(k - 2) % fillers.size()];
            SetMembers(rns << picked << 11);
            MManager::ActivePortfolioRN = 7;
            DiscardSecurityChooser();
            QVERIFY(LoadSecurityChooser());
            QCOMPARE(ChooserNodes()[node - 1].tag, picked);
            QCOMPARE(GroupOf(node), QStringLiteral("Titoli del Portafoglio Corrente"));
            QVERIFY(BringForward(w));
        }
        if (!gone.isEmpty())
            QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath,
                                     QStringLiteral("DELETE FROM Titoli WHERE RN IN (%1)")
                                         .arg(gone.split(QLatin1Char(' ')).join(QLatin1Char(',')))));
        const int messages = by == QLatin1String("card") ? 2 : told.isEmpty() ? 0 : 1;
        for (int i = 0; i < messages; ++i)
            home.dialogs().expectMessage(QMessageBox::Ok);
        if (by == QLatin1String("card")) {
            ClickInWindow(card->navigator->moveNext);
        } else {
            if (by.startsWith(QLatin1String("notes")))
                ClickInWindow(w->butbar[24]);
            ClickInWindow(w->cmbtskip[by == QLatin1String("previous") ? 0 : 1]);
        }
        QTRY_VERIFY(home.dialogs().allAnswered());
        QTest::qWait(50); // whatever the windows' follow would still tell
        QCOMPARE(home.dialogs().shown.size(), messages);
        if (messages != 0)
            QCOMPARE(home.dialogs().shown.last().text, told);
        QCOMPARE(w->DrawnSecurityRN, next);
        QCOMPARE(w->windowTitle(), QStringLiteral("Analisi Tecnica Avanzata del Titolo  ") + caption);
        // The chooser's node, which the steps go from, is that security's in the group.
        if (next != 0) {
            QCOMPARE(MManager::CurrentSecurityRN, next);
            QVERIFY(ChooserNodes()[MManager::ChosenNodeIndex - 1].tag == next);
            QCOMPARE(GroupOf(MManager::ChosenNodeIndex), nextIn);
        }
    }

    // Titolo 1 picked in the trading list by F5 while the chart shows it from its basket; another copy
    // makes a security in that basket, which the chooser, shown again and cancelled, reads: the number
    // of the pick is now the trading list's header. The chart brought forward steps through the
    // trading list, where the pick was made.
    void aPickIsWalkedInTheTreeItWasMadeIn() {
        ChartBesideFrame f;
        f_grafse* w = f.chart;
        QVERIFY(w);
        AddTitoli(QStringLiteral("11 13 16"));
        const QString trading = QStringLiteral("Tutti i Titoli con Flag per il Trading");
        DiscardSecurityChooser();
        QVERIFY(LoadSecurityChooser());
        PickInChooser(NodeIn(11, QStringLiteral("P")));
        ClickInWindow(w->butbar[8]);
        QCOMPARE(w->DrawnSecurityRN, 11);

        // F5 from the frame, the chart left behind it.
        const auto fromFrame = [&f](const std::function<void(f_scegli2*)>& answer) {
            f.frame->frame.activateWindow();
            if (!QTest::qWaitForWindowActive(&f.frame->frame))
                return qint32(-1);
            WhenModalShows([answer](QWidget* chooser) {
                auto* c = qobject_cast<f_scegli2*>(chooser);
                QVERIFY(c);
                answer(c);
            });
            MManager::ChooserCallerCode = 0;
            return ShowSecurityChooser(&f.frame->frame);
        };
        const qint32 node = NodeIn(11, trading);
        QCOMPARE(fromFrame([node](f_scegli2* c) {
                     c->tree->setCurrentItem(c->node(node));
                     c->ok->click();
                 }),
                 11);
        QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath,
                                 QStringLiteral("INSERT INTO Titoli (RN, Nome, Tipo, Paniere) VALUES (20, 'Nuovo', "
                                                "'TITOLO', 'P')")));
        QCOMPARE(fromFrame([](f_scegli2* c) { c->abbandona->click(); }), 0);
        QCOMPARE(GroupOf(node + 1), trading);
        QCOMPARE(ChooserNodes()[node - 1].tag, 0);

        QVERIFY(BringForward(w));
        QCOMPARE(w->DrawnSecurityRN, 11);
        for (const qint32 next : {13, 16}) {
            ClickInWindow(w->cmbtskip[1]);
            QCOMPARE(w->DrawnSecurityRN, next);
            QCOMPARE(GroupOf(MManager::ChosenNodeIndex), trading);
        }
        VERIFY_DIALOGS_DONE(f.home);
    }

    // The chart's own security deleted by another copy, met at the chart's own arrow: said once, naming
    // it and where the chart went, and the other windows learn it. Picked in its basket by F5, the
    // basket's next; shown with no pick (made current by another window), the one in its place in the
    // archive's order, where the other windows go.
    void theArrowNamesTheChartsOwnGoneSecurity_data() {
        QTest::addColumn<bool>("picked");
        QTest::addColumn<qint32>("next");
        QTest::addColumn<qint32>("then"); // after the same arrow again, nothing told
        QTest::newRow("picked in its basket") << true << 13 << 14;
        QTest::newRow("shown with no pick") << false << 13 << 13;
    }
    void theArrowNamesTheChartsOwnGoneSecurity() {
        QFETCH(bool, picked);
        QFETCH(qint32, next);
        QFETCH(qint32, then);
        ChartBesideFrame f;
        f_grafse* w = f.chart;
        QVERIFY(w);
        AddTitoli(QString());
        QPointer<frmTitoli> card = CardOn(QStringLiteral("Titolo 2"));
        QVERIFY(card);
        DiscardSecurityChooser();
        QVERIFY(LoadSecurityChooser());
        if (picked) {
            PickInChooser(NodeIn(12, QStringLiteral("P")));
            MManager::ChooserCallerCode = 0;
            QCOMPARE(ShowSecurityChooser(nullptr), 12);
        } else {
            MManager::CurrentSecurityRN = 12;
            MManager::ChosenNodeIndex = 0;
        }
        QVERIFY(BringForward(w));
        QCOMPARE(w->DrawnSecurityRN, 12);

        QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath, QStringLiteral("DELETE FROM Titoli WHERE RN = 12")));
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        ClickInWindow(w->cmbtskip[1]);
        QTRY_VERIFY(f.home.dialogs().allAnswered());
        QTest::qWait(50); // whatever the other windows' follow would still tell
        QCOMPARE(f.home.dialogs().shown.size(), 2);
        QCOMPARE(f.home.dialogs().shown[0].text,
                 QStringLiteral("Errore: il titolo Titolo 2 non è più nell'archivio: la finestra mostra ora Titolo 3."));
        QCOMPARE(f.home.dialogs().shown[1].text,
                 QStringLiteral("Un'altra copia del programma ha eliminato dei titoli. Le altre finestre che ne "
                                "mostravano uno:\n\n- Archivio Titoli: il titolo Titolo 2 non è più nell'archivio: ora "
                                "mostra Titolo 3."));
        QCOMPARE(w->DrawnSecurityRN, next);
        QCOMPARE(MManager::CurrentSecurityRN, next);
        QVERIFY(card);
        QCOMPARE(card->txtFields[0]->text(), QStringLiteral("Titolo 3"));
        ClickInWindow(w->cmbtskip[1]);
        QCOMPARE(f.home.dialogs().shown.size(), 2);
        QCOMPARE(w->DrawnSecurityRN, then);
        DiscardSecurityChooser();
    }
};

QTEST_MAIN(TestChartNavigation)
#include "tst_chartnavigation.moc"
