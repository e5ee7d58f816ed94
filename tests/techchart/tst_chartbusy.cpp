// The advanced chart while a long command runs, with input as the window system delivers it (to
// the chart's QWindow first): a press begun before the command ends in it without acting, an
// activation during a deletion changes nothing until the deletion has ended, a deletion of the
// chart's own security leaves the chart saying so and storing nothing for it (the basket deletion
// moves it to the security in its place in the archive's order, where the archive card goes, when
// one is left; a deleted security another window left current is not shown), and a close asked
// meanwhile is refused with a beep.

#include "archive/frmtitoli.h"
#include "archive/registerarchive.h"
#include "chartbusyfixture.h"
#include "support/othercopy.h"

#include <algorithm>

namespace {

// The first node of security `rn` in the loaded chooser's tree; 0 when it has none.
qint32 NodeOf(qint32 rn) {
    for (qsizetype i = 0; i < ChooserNodes().size(); ++i)
        if (ChooserNodes()[i].tag == rn)
            return static_cast<qint32>(i + 1);
    return 0;
}

// Its node in the trading list, the tree's last group.
qint32 TradingNodeOf(qint32 rn) {
    for (qsizetype i = ChooserNodes().size() - 1; i >= 0; --i)
        if (ChooserNodes()[i].tag == rn)
            return static_cast<qint32>(i + 1);
    return 0;
}

// The one message that ends a deletion this copy made, with the lines of the windows that moved.
QString AccountOfTheDeletion(const QString& lines) {
    return QStringLiteral("Eliminazione completata. Le finestre che mostravano un titolo eliminato:\n\n") + lines;
}
} // namespace

class TestChartBusy : public QObject {
    Q_OBJECT

private slots:
    // A press on the chart held when a command starts, released inside it: no tool click, no step to another security and no tip; a left drag's cross-hair goes with it.
    // The next click after the command is the tool's first point, and the arrow steps again.
    void aPressBegunBeforeACommandEndsWithoutActing_data() {
        QTest::addColumn<QString>("where");
        QTest::newRow("line tool armed") << "line";
        QTest::newRow("left drag with its cross-hair") << "drag";
        QTest::newRow("next-security arrow, its tip on") << "arrow";
    }
    void aPressBegunBeforeACommandEndsWithoutActing() {
        QFETCH(QString, where);
        TestHome home;
        f_grafse* w = ChartOnAlfa(home);
        QVERIFY(w);
        MManager::HelpLevels.FlagLivello2 = false;
        MManager::HelpLevels.FlagLivello3 = false;
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QWindow* window = w->windowHandle();
        const auto onArea = [w](double xShare, double yShare) {
            return inWindow(w->area, QPoint(int(w->area->width() * xShare), int(w->area->height() * yShare)));
        };
        const QPoint at = where == QLatin1String("arrow") ? centreInWindow(w->cmbtskip[1]) : onArea(0.5, 0.5);
        if (where == QLatin1String("line")) {
            QTest::mouseClick(window, Qt::LeftButton, {}, centreInWindow(w->butbar[1]));
            QCOMPARE(w->DrawingToolMode, 1);
        }
        if (where == QLatin1String("arrow")) {
            // Beta follows Alfa in the active portfolio; the arrow's tip would open on its release.
            sql(QStringLiteral("INSERT INTO Portafogli (RN, Nome) VALUES (7, 'Prova')"));
            sql(QStringLiteral("INSERT INTO TitoliPortafoglio (RNPortafoglio, RNTitolo, NP) VALUES (7, 1, 1), (7, 2, 2)"));
            MManager::ActivePortfolioRN = 7;
            MManager::ChosenNodeIndex = 0;
            QSqlQuery tips(ConfigDatabase());
            QVERIFY(tips.exec(QStringLiteral("UPDATE ToolTip SET Flag = -1 WHERE IDComando = '06.03.11.00'")));
            QVERIFY(tips.numRowsAffected() == 1);
            MManager::HelpLevels.FlagLivello3 = true;
        }
        const QString tip = w->area->toolTip();
        const QImage picture = w->area->image();
        const int draws = w->drawCount();

        QTest::mousePress(window, Qt::LeftButton, {}, at);
        const QString caption = w->windowTitle(); // the read-out at the pointer
        if (where == QLatin1String("drag")) {
            QTest::mouseMove(window, onArea(0.6, 0.4));
            QVERIFY(w->CrossHairShown != 0);
        }
        ModalCatcher modals;
        {
            BusyScope busy(QStringLiteral("Elaborazione ..."));
            QTest::mouseRelease(window, Qt::LeftButton, {}, where == QLatin1String("drag") ? onArea(0.6, 0.4) : at);
            QVERIFY(!w->cmbtskip[1]->isDown());
            QTest::qWait(50);
        }
        QTest::qWait(100); // a tip or a step held back would come now
        QCOMPARE(modals.opened, QStringList());
        QCOMPARE(w->area->toolTip(), tip);
        QCOMPARE(w->DrawingToolMode, where == QLatin1String("line") ? 1 : 0);
        QCOMPARE(w->PointX1, 0.f);
        QCOMPARE(w->PointY1, 0.f);
        QCOMPARE(MManager::CurrentSecurityRN, 1);
        QCOMPARE(w->DrawnSecurityRN, 1);
        QCOMPARE(w->drawCount(), draws);
        QCOMPARE(w->CrossHairShown, qint16(0));
        if (where != QLatin1String("drag"))
            QCOMPARE(w->windowTitle(), caption);
        QVERIFY(w->area->image() == picture);

        // After the command the input acts as ever.
        MManager::HelpLevels.FlagLivello3 = false;
        if (where == QLatin1String("line")) {
            const QPoint first = onArea(0.3, 0.5);
            QTest::mouseClick(window, Qt::LeftButton, {}, first);
            QCOMPARE(w->area->toolTip(), QStringLiteral("Cliccare il secondo punto della Linea"));
            QCOMPARE(qRound(w->PointX1), w->area->mapFrom(w, first).x());
        } else if (where == QLatin1String("arrow")) {
            QTest::mouseClick(window, Qt::LeftButton, {}, at);
            QCOMPARE(MManager::CurrentSecurityRN, 2);
            QCOMPARE(w->windowTitle(), Caption(QStringLiteral("Beta")));
        }
        QCOMPARE(modals.opened, QStringList());
    }

    // The chart made active while the basket of another security is being deleted: the deletion's
    // pick is current then, yet the chart stays as it is; its activation work runs once the
    // deletion has ended, and the chart keeps its own security and its picture.
    void anActivationDuringADeletionKeepsTheChart() {
        TestHome home;
        f_grafse* w = ChartOnAlfa(home);
        QVERIFY(w);
        sql(QStringLiteral("UPDATE Titoli SET Paniere = 'Altro' WHERE RN = 2"));
        RegisterMaintenanceCommands();
        RegisterAnsweringChooser(2);
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other));
        w->setWindowTitle(QStringLiteral("prima"));
        const QImage picture = w->area->image();
        const int draws = w->drawCount();

        bool activated = false;
        QString titleInside;
        QTimer midRun;
        midRun.setInterval(0);
        connect(&midRun, &QTimer::timeout, this, [&] {
            if (!MManager::Busy || activated)
                return;
            activated = true;
            QCOMPARE(MManager::CurrentSecurityRN, 2);
            w->windowHandle()->requestActivate();
            QVERIFY(QTest::qWaitFor([w] { return w->isActiveWindow(); }, 5000));
            QVERIFY(MManager::Busy);
            titleInside = w->windowTitle();
        });
        midRun.start();
        home.dialogs().expectMessage(QMessageBox::Yes);
        QVERIFY(WindowRegistry::runCommand(QStringLiteral("m_elimp")));
        midRun.stop();
        VERIFY_DIALOGS_DONE(home);
        QVERIFY(activated);
        QCOMPARE(titleInside, QStringLiteral("prima"));
        QCOMPARE(rows(QStringLiteral("SELECT RN FROM Titoli")), (QList<QVariantList>{{1}}));
        QCOMPARE(MManager::Busy, false);

        QTRY_COMPARE(w->windowTitle(), Caption(QStringLiteral("Alfa")));
        QCOMPARE(w->DrawnSecurityRN, 1);
        QCOMPARE(MManager::CurrentSecurityRN, 1);
        QCOMPARE(w->drawCount(), draws);
        QVERIFY(w->area->image() == picture);
    }

    // The chart's own security deleted while the chart is open by a deletion the chart is not told
    // of: the chart says so in its caption and picture, and neither a tool armed before nor the
    // chart's activation stores a row for the deleted security; a tool asked for after is not armed
    // and says the security is gone. Another security shown, the tools work again.
    void aDeletedOwnSecurityLeavesTheChartEmpty() {
        TestHome home;
        f_grafse* w = ChartOnAlfa(home);
        QVERIFY(w);
        sql(QStringLiteral("UPDATE Titoli SET Paniere = 'Altro' WHERE RN = 2"));
        MManager::HelpLevels.FlagLivello2 = false;
        MManager::HelpLevels.FlagLivello3 = false;
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QWindow* window = w->windowHandle();
        // The one-click tool of the horizontal line, clicked in the middle of the price pane.
        const auto arm = [&] { QTest::mouseClick(window, Qt::LeftButton, {}, centreInWindow(w->butbar[4])); };
        const auto click = [&] { QTest::mouseClick(window, Qt::LeftButton, {}, midPriceInWindow(w)); };
        arm();
        QVERIFY(w->DrawingToolMode != 0);

        QVERIFY(DeleteSecurityCascade(DataDatabase(), 1));
        ModalCatcher modals;
        click(); // the tool armed before
        home.dialogs().expectMessage(QMessageBox::Ok);
        home.dialogs().expectMessage(QMessageBox::Ok);
        arm();
        QCOMPARE(w->DrawingToolMode, 0);
        click();
        window->requestActivate();
        QVERIFY(QTest::qWaitFor([w] { return w->isActiveWindow(); }, 5000));
        arm();
        click();
        VERIFY_DIALOGS_DONE(home);
        for (const Dialogs::Message& told : home.dialogs().shown)
            QCOMPARE(told.text, QStringLiteral("Errore: il titolo Alfa non è più nell'archivio: il comando non è stato eseguito."));
        QCOMPARE(modals.opened, QStringList());
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM ElementiGrafici")), (QList<QVariantList>{{0}}));
        QCOMPARE(w->windowTitle(), Caption(QStringLiteral("Alfa")) + QStringLiteral("  (Titolo eliminato)"));
        QCOMPARE(w->EmptyPeriodLine,
                 QStringLiteral("Il Titolo Alfa [Prova] è stato eliminato: scegliere un altro Titolo."));
        QCOMPARE(MManager::CurrentSecurityRN, 0);
        QCOMPARE(w->DrawnSecurityRN, 0);
        // A redraw, as the automatic one or a resize makes, keeps saying so.
        w->Redraw();
        QCOMPARE(w->windowTitle(), Caption(QStringLiteral("Alfa")) + QStringLiteral("  (Titolo eliminato)"));

        // Beta picked elsewhere: the chart's activation shows it, and the tool stores for it.
        MManager::CurrentSecurityRN = 2;
        w->Form_Activate();
        QCOMPARE(w->windowTitle(), Caption(QStringLiteral("Beta"), QStringLiteral("Altro")));
        QCOMPARE(w->DrawnSecurityRN, 2);
        QVERIFY(w->EmptyPeriodLine.isEmpty());
        arm();
        click();
        QCOMPARE(rows(QStringLiteral("SELECT RNTitolo FROM ElementiGrafici")), (QList<QVariantList>{{2}}));
    }

    // The basket deletion of the chart's own security, which tells the open windows: the chart shows
    // the security now in its place in the archive's order (the first after the deleted basket), or,
    // walked in the trading list (Alfa and Gamma flagged), the one that list shows next, and says so
    // in one message; with none left, it says that too (also after the whole database was emptied)
    // and shows that its own is gone, storing nothing for it.
    void aBasketDeletionMovesTheChartOn_data() {
        QTest::addColumn<bool>("othersLeft"); // Beta of basket "Altro", Gamma of "Zeta"
        QTest::addColumn<bool>("fromTree");   // Alfa shown at its node of the chooser's tree
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("basket");
        QTest::addColumn<QString>("command");
        const QString basketDeletion = QStringLiteral("m_elimp");
        QTest::newRow("shown from elsewhere") << true << false << "Gamma" << "Zeta" << basketDeletion;
        QTest::newRow("walked in the tree") << true << true << "Gamma" << "Zeta" << basketDeletion;
        QTest::newRow("none left") << false << false << "" << "" << basketDeletion;
        QTest::newRow("database emptied") << false << false << "" << "" << "m_svuota";
    }
    void aBasketDeletionMovesTheChartOn() {
        QFETCH(bool, othersLeft);
        QFETCH(bool, fromTree);
        QFETCH(QString, shown);
        QFETCH(QString, basket);
        QFETCH(QString, command);
        TestHome home;
        f_grafse* w = ChartOnAlfa(home);
        QVERIFY(w);
        if (othersLeft) {
            AddChartSecurity(3, QStringLiteral("Gamma"), QDate(2025, 1, 2), QDate(2026, 12, 11));
            sql(QStringLiteral("UPDATE Titoli SET Paniere = 'Altro' WHERE RN = 2"));
            sql(QStringLiteral("UPDATE Titoli SET Paniere = 'Zeta' WHERE RN = 3"));
            sql(QStringLiteral("UPDATE Titoli SET FlagTrading = 1 WHERE RN IN (1, 3)"));
        }
        MManager::HelpLevels.FlagLivello2 = false;
        MManager::HelpLevels.FlagLivello3 = false;
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QWindow* window = w->windowHandle();
        RegisterMaintenanceCommands();
        qint32 alfaNode = 0;
        if (fromTree) {
            RegisterArchive();
            QVERIFY(LoadSecurityChooser());
            alfaNode = TradingNodeOf(1);
            QVERIFY(alfaNode > 0);
            PickedAt(MManager::CurrentSecurityRN, alfaNode);
            w->Form_Activate(); // Alfa picked again in the tree: the chart walks it from there
            PickInChooser(alfaNode); // the deletion's pick: Alfa, in the chooser
        } else {
            RegisterAnsweringChooser(1);
        }
        home.dialogs().expectMessage(QMessageBox::Yes);
        home.dialogs().expectMessage(QMessageBox::Ok);
        QVERIFY(WindowRegistry::runCommand(command));
        QTRY_COMPARE(home.dialogs().shown.size(), 2);
        VERIFY_DIALOGS_DONE(home);
        QCOMPARE(rows(QStringLiteral("SELECT RN FROM Titoli")),
                 othersLeft ? (QList<QVariantList>{{2}, {3}}) : QList<QVariantList>{});
        QCOMPARE(home.dialogs().shown.last().text,
                 AccountOfTheDeletion(QStringLiteral("- Analisi Tecnica Avanzata: Alfa non è più nell'archivio: ") +
                                      (othersLeft ? QStringLiteral("ora mostra %1.").arg(shown)
                                                  : QStringLiteral("non ci sono altri titoli da mostrare."))));
        QCOMPARE(home.dialogs().shown.last().icon, Dialogs::Icon::Information);
        QCOMPARE(w->windowTitle(), othersLeft ? Caption(shown, basket)
                                              : Caption(QStringLiteral("Alfa")) + QStringLiteral("  (Titolo eliminato)"));
        const qint32 rn = shown == QLatin1String("Beta") ? 2 : shown == QLatin1String("Gamma") ? 3 : 0;
        QCOMPARE(w->DrawnSecurityRN, rn);
        QCOMPARE(MManager::CurrentSecurityRN, rn);
        QCOMPARE(w->EmptyPeriodLine.isEmpty(), othersLeft);
        if (fromTree) {
            // The arrows go on from its node in the tree built again.
            QVERIFY(MManager::ChosenNodeIndex > 0 && MManager::ChosenNodeIndex <= ChooserNodes().size());
            QCOMPARE(ChooserNodes()[MManager::ChosenNodeIndex - 1].tag, rn);
        }

        // The one-click tool of the horizontal line stores for the security shown; for one that is gone
        // it is not armed, and says why.
        const int told = static_cast<int>(home.dialogs().shown.size());
        if (!othersLeft)
            home.dialogs().expectMessage(QMessageBox::Ok);
        QTest::mouseClick(window, Qt::LeftButton, {}, centreInWindow(w->butbar[4]));
        QTest::mouseClick(window, Qt::LeftButton, {}, midPriceInWindow(w));
        QCOMPARE(rows(QStringLiteral("SELECT RNTitolo FROM ElementiGrafici")),
                 othersLeft ? (QList<QVariantList>{{rn}}) : QList<QVariantList>{});
        QCOMPARE(home.dialogs().shown.size(), told + (othersLeft ? 0 : 1));
        if (!othersLeft)
            QCOMPARE(home.dialogs().shown.last().text,
                     QStringLiteral("Errore: il titolo Alfa non è più nell'archivio: il comando non è stato eseguito."));
        DiscardSecurityChooser();
    }

    // The basket deletion with the chart on the second security of the basket and the archive card on
    // its first, or on the second too: both move to the first security after the deleted basket in the
    // archive's order (the chart walked in the trading list, Delta and Epsilon flagged, to the one it
    // shows next, the same), and the one message of the deletion names each window and that security;
    // made active again, the chart stays there without a word.
    void theChartMovesWhereTheCardMoves_data() {
        QTest::addColumn<bool>("fromTree");  // Delta shown at its node of the chooser's tree
        QTest::addColumn<bool>("portfolio"); // a portfolio of Alfa and Beta active, its group in the tree
        QTest::addColumn<int>("cardOn");     // the security on the card
        QTest::newRow("walked in the tree") << true << false << 1;
        QTest::newRow("walked in the tree, a portfolio") << true << true << 1;
        QTest::newRow("shown from elsewhere") << false << false << 1;
        QTest::newRow("the card on the second too") << false << false << 4;
    }
    void theChartMovesWhereTheCardMoves() {
        QFETCH(bool, fromTree);
        QFETCH(bool, portfolio);
        QFETCH(int, cardOn);
        TestHome home;
        f_grafse* w = ChartOnAlfa(home);
        QVERIFY(w);
        // The archive's order: Beta of "Altro"; Alfa, Delta of "Prova"; Epsilon, Gamma of "Zeta".
        AddChartSecurity(3, QStringLiteral("Gamma"), QDate(2026, 1, 2), QDate(2026, 12, 11));
        AddChartSecurity(4, QStringLiteral("Delta"), QDate(2026, 1, 2), QDate(2026, 12, 11));
        AddChartSecurity(5, QStringLiteral("Epsilon"), QDate(2026, 1, 2), QDate(2026, 12, 11));
        sql(QStringLiteral("UPDATE Titoli SET Paniere = 'Altro' WHERE RN = 2"));
        sql(QStringLiteral("UPDATE Titoli SET Paniere = 'Zeta' WHERE RN IN (3, 5)"));
        sql(QStringLiteral("UPDATE Titoli SET FlagTrading = 1 WHERE RN IN (4, 5)"));
        if (portfolio) {
            sql(QStringLiteral("INSERT INTO Portafogli (RN, Nome) VALUES (7, 'Pensione')"));
            sql(QStringLiteral("INSERT INTO TitoliPortafoglio (RNPortafoglio, RNTitolo, NP) VALUES (7, 1, 1), (7, 2, 2)"));
            MManager::ActivePortfolioRN = 7;
        }
        MManager::HelpLevels.FlagLivello2 = false;
        MManager::HelpLevels.FlagLivello3 = false;
        RegisterMaintenanceCommands();
        RegisterArchive();
        QVERIFY(ExecRegisteredWindow(QLatin1String(Names::SecuritiesArchive)) == QDialog::Accepted);
        auto* card = qobject_cast<frmTitoli*>(OpenRegisteredWindow(QLatin1String(Names::SecuritiesArchive)));
        QVERIFY(card && card->moveToSecurity(cardOn));
        qint32 alfaNode = 0, deltaNode = 0;
        if (fromTree) {
            QVERIFY(LoadSecurityChooser());
            alfaNode = NodeOf(1);
            deltaNode = TradingNodeOf(4);
            QVERIFY(alfaNode > 0 && deltaNode > 0);
            PickInChooser(alfaNode); // the deletion's pick: Alfa, in the chooser
        } else {
            RegisterAnsweringChooser(1);
        }
        PickedAt(4, deltaNode);
        w->Form_Activate(); // Delta picked elsewhere, or in the tree
        QCOMPARE(w->DrawnSecurityRN, 4);

        home.dialogs().expectMessage(QMessageBox::Yes);
        home.dialogs().expectMessage(QMessageBox::Ok);
        QVERIFY(WindowRegistry::runCommand(QStringLiteral("m_elimp")));
        QTRY_COMPARE(home.dialogs().shown.size(), 2);
        VERIFY_DIALOGS_DONE(home);
        QCOMPARE(rows(QStringLiteral("SELECT RN FROM Titoli ORDER BY RN")), (QList<QVariantList>{{2}, {3}, {5}}));
        QCOMPARE(home.dialogs().shown[1].text,
                 AccountOfTheDeletion(QStringLiteral("- Analisi Tecnica Avanzata: Delta non è più nell'archivio: ora mostra Epsilon.\n"
                                                     "- Archivio Titoli: il titolo %1 non è più nell'archivio: ora mostra Epsilon.")
                                          .arg(cardOn == 1 ? QStringLiteral("Alfa") : QStringLiteral("Delta"))));
        QCOMPARE(home.dialogs().shown[1].icon, Dialogs::Icon::Information);
        QCOMPARE(card->currentRN(), 5);
        QCOMPARE(w->windowTitle(), Caption(QStringLiteral("Epsilon"), QStringLiteral("Zeta")));

        // Brought forward, it shows what it said.
        QVERIFY(BringForward(w));
        QCOMPARE(home.dialogs().shown.size(), 2);
        QCOMPARE(w->windowTitle(), Caption(QStringLiteral("Epsilon"), QStringLiteral("Zeta")));
        QCOMPARE(w->DrawnSecurityRN, 5);
        QCOMPARE(MManager::CurrentSecurityRN, 5);
        if (fromTree) {
            // The arrows go on from its node in the tree built again.
            QVERIFY(MManager::ChosenNodeIndex > 0 && MManager::ChosenNodeIndex <= ChooserNodes().size());
            QCOMPARE(ChooserNodes()[MManager::ChosenNodeIndex - 1].tag, 5);
        }
        DiscardSecurityChooser();
    }

    // A deletion that also takes the security another window made current (a window since closed):
    // the chart of a deleted security, made active, goes on saying its own is gone, shows nothing of
    // that one and leaves none current. The database emptied by this copy, or both deleted by another.
    void aGoneSecurityLeftCurrentIsNotShown_data() {
        QTest::addColumn<bool>("anotherCopy");
        QTest::newRow("database emptied") << false;
        QTest::newRow("deleted by another copy") << true;
    }
    void aGoneSecurityLeftCurrentIsNotShown() {
        QFETCH(bool, anotherCopy);
        TestHome home;
        f_grafse* w = ChartOnAlfa(home);
        QVERIFY(w);
        MManager::HelpLevels.FlagLivello2 = false;
        MManager::HelpLevels.FlagLivello3 = false;
        RegisterMaintenanceCommands();
        MManager::CurrentSecurityRN = 2;
        if (anotherCopy) {
            QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath, QStringLiteral("DELETE FROM Titoli")));
        } else {
            home.dialogs().expectMessage(QMessageBox::Yes);
            home.dialogs().expectMessage(QMessageBox::Ok);
            QVERIFY(WindowRegistry::runCommand(QStringLiteral("m_svuota")));
            QCOMPARE(MManager::CurrentSecurityRN, 0); // as the command ends, whichever window made it current
            QTRY_COMPARE(home.dialogs().shown.size(), 2);
            QCOMPARE(home.dialogs().shown.last().text,
                     AccountOfTheDeletion(QStringLiteral("- Analisi Tecnica Avanzata: Alfa non è più nell'archivio: "
                                                         "non ci sono altri titoli da mostrare.")));
        }
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM Titoli")), (QList<QVariantList>{{0}}));
        QVERIFY(BringForward(w));
        VERIFY_DIALOGS_DONE(home);
        QCOMPARE(home.dialogs().shown.size(), anotherCopy ? 0 : 2);
        QCOMPARE(w->windowTitle(), Caption(QStringLiteral("Alfa")) + QStringLiteral("  (Titolo eliminato)"));
        QCOMPARE(w->EmptyPeriodLine,
                 QStringLiteral("Il Titolo Alfa [Prova] è stato eliminato: scegliere un altro Titolo."));
        QCOMPARE(MManager::CurrentSecurityRN, 0);
        QCOMPARE(w->DrawnSecurityRN, 0);
    }

    // A chart walked in the chooser's tree on a security the basket deletion leaves: it stays on it,
    // saying nothing, and its node is the security's own in the tree built again, where the deleted
    // basket's nodes no longer stand before it.
    void aChartOnASecurityLeftKeepsItsNodeInTheTree() {
        TestHome home;
        f_grafse* w = ChartOnAlfa(home);
        QVERIFY(w);
        AddChartSecurity(3, QStringLiteral("Gamma"), QDate(2025, 1, 2), QDate(2026, 12, 11));
        sql(QStringLiteral("UPDATE Titoli SET Paniere = 'Altro' WHERE RN = 2"));
        sql(QStringLiteral("UPDATE Titoli SET Paniere = 'Zeta' WHERE RN = 3"));
        MManager::HelpLevels.FlagLivello2 = false;
        MManager::HelpLevels.FlagLivello3 = false;
        RegisterMaintenanceCommands();
        RegisterArchive();
        QVERIFY(LoadSecurityChooser());
        const qint32 alfaNode = NodeOf(1), gammaNode = NodeOf(3);
        QVERIFY(alfaNode > 0 && gammaNode > alfaNode);
        PickedAt(3, gammaNode);
        w->Form_Activate(); // Gamma picked in the tree
        QCOMPARE(w->DrawnSecurityRN, 3);
        PickInChooser(alfaNode);
        home.dialogs().expectMessage(QMessageBox::Yes);
        QVERIFY(WindowRegistry::runCommand(QStringLiteral("m_elimp")));
        QCOMPARE(rows(QStringLiteral("SELECT RN FROM Titoli")), (QList<QVariantList>{{2}, {3}}));
        const auto tagOfChosenNode = [] {
            const qint32 k = MManager::ChosenNodeIndex;
            return MManager::ChooserLoaded && k >= 1 && k <= ChooserNodes().size() ? ChooserNodes()[k - 1].tag : -1;
        };
        QTRY_COMPARE(tagOfChosenNode(), 3);
        QVERIFY(MManager::ChosenNodeIndex < gammaNode);
        VERIFY_DIALOGS_DONE(home);
        QCOMPARE(home.dialogs().shown.size(), 1); // the question alone
        QCOMPARE(w->windowTitle(), Caption(QStringLiteral("Gamma"), QStringLiteral("Zeta")));
        QCOMPARE(MManager::CurrentSecurityRN, 3);
        DiscardSecurityChooser();
    }

    // Closing the chart (its title bar, Alt+F4) during a command is refused with a beep, like any
    // other refused input; afterwards it closes.
    void aCloseDuringACommandBeeps() {
        TestHome home;
        f_grafse* w = ChartOnAlfa(home);
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        // The close the window manager asks for, as the chart's platform window hands it on.
        const auto closeAsked = [w] {
            QCloseEvent close;
            QSpontaneKeyEvent::setSpontaneous(&close);
            qApp->notify(w, &close);
            return close.isAccepted();
        };
        {
            BusyScope busy(QStringLiteral("Elaborazione ..."));
            QVERIFY(!closeAsked());
            QVERIFY(w->isVisible());
            QCOMPARE(home.sound().beeps, 1);
            QTest::keyClick(w->windowHandle(), Qt::Key_A);
            QCOMPARE(home.sound().beeps, 2);
        }
        QVERIFY(closeAsked());
        QCOMPARE(home.sound().beeps, 2);
    }
};

QTEST_MAIN(TestChartBusy)
#include "tst_chartbusy.moc"
