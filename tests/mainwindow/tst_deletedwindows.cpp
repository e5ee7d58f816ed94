// The windows open on the archive when the basket deletion of the maintenance menu ends: the archive
// card on a security of the basket moves to the one that followed it and says so in one message, or
// says that none is left; a card on another security stays there and walks only the securities left,
// a comment typed on it stored first; and the securities grid lists those alone.

#include "archive/datagrid.h"
#include "archive/datagridview.h"
#include "archive/f_gridtit.h"
#include "archive/frmtitoli.h"
#include "archive/recordnavigator.h"
#include "archive/registerarchive.h"
#include "maintenancefixture.h"
#include "support/chooserstandin.h"

#include "core/database.h"
#include "core/quotechanges.h"
#include "core/seams.h"

#include <QLineEdit>
#include <QToolButton>
#include <QWindow>

class TestDeletedWindows : public MaintenanceTest {
    Q_OBJECT

private Q_SLOTS:
    // The fixture in the archive's order: 2 Beta (the index), 4 Delta, 5 Epsilon, 1 Alfa, 3 Gamma; the
    // deletion picks Alfa, whose basket is "Dell'Orto".
    void archiveWindowsAfterTheBasketDeletion_data() {
        QTest::addColumn<int>("stepsBack");  // from the last record, with the bar's arrow
        QTest::addColumn<bool>("othersGone"); // every security but Alfa deleted first
        QTest::addColumn<bool>("typed");      // a comment typed on the card, not yet stored
        QTest::addColumn<QString>("shown");   // the name on the card afterwards
        QTest::addColumn<QString>("told");    // the one message, or none
        // The deletion the user asked for: its one message, information, names the card and where it is.
        const QString gone = QStringLiteral("Eliminazione completata. Le finestre che mostravano un titolo eliminato:\n\n"
                                            "- Archivio Titoli: il titolo Alfa non è più nell'archivio: ");
        QTest::newRow("on the deleted one") << 1 << false << false << "Gamma" << gone + "ora mostra Gamma.";
        QTest::newRow("on one left") << 0 << false << false << "Gamma" << QString();
        QTest::newRow("none left") << 0 << true << false << "" << gone + "non ci sono altri titoli da mostrare.";
        QTest::newRow("typed, on the deleted one")
            << 1 << false << true << "Gamma" << gone + "le modifiche della scheda non sono state memorizzate; ora mostra Gamma.";
        QTest::newRow("typed, on one left") << 0 << false << true << "Gamma" << QString();
    }
    void archiveWindowsAfterTheBasketDeletion() {
        QFETCH(int, stepsBack);
        QFETCH(bool, othersGone);
        QFETCH(bool, typed);
        QFETCH(QString, shown);
        QFETCH(QString, told);
        if (othersGone)
            sql(QStringLiteral("DELETE FROM Titoli WHERE RN <> 1"));
        RegisterArchive();
        RegisterAnsweringChooser(1);
        main_->resize(1600, 1000); // room for the card whole in the frame
        main_->show();
        QVERIFY(QTest::qWaitForWindowExposed(main_));
        QWindow* window = main_->windowHandle();
        QVERIFY(ExecRegisteredWindow(QLatin1String(Names::SecuritiesGrid)) == QDialog::Accepted);
        auto* grid = qobject_cast<f_gridtit*>(OpenRegisteredWindow(QLatin1String(Names::SecuritiesGrid)));
        QVERIFY(grid);
        QVERIFY(ExecRegisteredWindow(QLatin1String(Names::SecuritiesArchive)) == QDialog::Accepted);
        auto* card = qobject_cast<frmTitoli*>(OpenRegisteredWindow(QLatin1String(Names::SecuritiesArchive)));
        QVERIFY(card);
        QVERIFY(QTest::qWaitForWindowActive(main_));
        const auto click = [&](QWidget* button) {
            QTest::mouseClick(window, Qt::LeftButton, {}, button->mapTo(main_, button->rect().center()));
        };
        click(card->navigator->moveLast);
        for (int i = 0; i < stepsBack; ++i)
            click(card->navigator->movePrevious);
        QCOMPARE(card->txtFields[0]->text(), QLatin1String(othersGone || stepsBack ? "Alfa" : "Gamma"));
        if (typed) {
            card->txtFields[3]->setFocus();
            QTRY_VERIFY(card->txtFields[3]->hasFocus());
            for (const char c : {'n', 'u', 'o', 'v', 'o'})
                QTest::keyClick(window, c);
        }

        home_->dialogs().expectMessage(QMessageBox::Yes);
        if (!told.isEmpty())
            home_->dialogs().expectMessage(QMessageBox::Ok);
        main_->Click(QStringLiteral("m_elimp"));
        QCOMPARE(count(QStringLiteral("Titoli"), QStringLiteral("RN = 1")), 0);
        const int left = count(QStringLiteral("Titoli"));
        QTRY_COMPARE(card->recordCount(), left);
        QTRY_COMPARE(grid->grid->model()->rowCount() - (grid->grid->model()->newRecordRow() >= 0 ? 1 : 0), left);
        VERIFY_DIALOGS_DONE(*home_);
        QCOMPARE(home_->dialogs().shown.size(), told.isEmpty() ? 1 : 2);
        if (!told.isEmpty()) {
            QCOMPARE(home_->dialogs().shown.last().text, told);
            QCOMPARE(home_->dialogs().shown.last().icon, Dialogs::Icon::Information);
        }
        QCOMPARE(card->txtFields[0]->text(), shown);
        QCOMPARE(card->navigator->text(),
                 left == 0 ? QStringLiteral("Record: 0 di 0") : QStringLiteral("Record: %1 di %2").arg(left).arg(left));
        QCOMPARE(MManager::CurrentSecurityRN, left == 0 ? 0 : 3);
        // A comment typed on a security left is stored before the archive is read again.
        QCOMPARE(count(QStringLiteral("Titoli"), QStringLiteral("Commento = 'nuovo'")), typed && !stepsBack ? 1 : 0);
        // The bar walks the securities left: the first is no longer Beta of the deleted basket.
        if (left != 0) {
            click(card->navigator->moveFirst);
            QVERIFY(count(QStringLiteral("Titoli"), QStringLiteral("RN = %1").arg(card->currentRN())) == 1);
        }
    }

    // A window's follow work that asks the user something (typed values it cannot store yet) runs
    // the events while its box is open, and with them the other windows' work: the deletion's one
    // message still comes once, after the question, with the line of every window.
    void theOneMessageWaitsForAWindowThatAsks() {
        QWidget asking, other;
        FollowSecurityDeletions(&asking, [this] {
            { const Transaction refused(DataDatabase()); } // a write tried and given back
            home_->dialogs().expectMessage(QMessageBox::Yes);
            Dialogs::Message question;
            question.text = QStringLiteral("Perdere i valori digitati e continuare?");
            question.buttons = QMessageBox::Yes | QMessageBox::No;
            (void)Seams::dialogs().messageBox(question);
            QTest::qWait(100); // the box's own event loop, while the user reads it
            (void)TellInDeletionAccount(QStringLiteral("Prima"), QStringLiteral("A non è più nell'archivio: la finestra mostra ora C."));
        });
        FollowSecurityDeletions(&other, [] {
            (void)TellInDeletionAccount(QStringLiteral("Seconda"), QStringLiteral("B non è più nell'archivio: la finestra mostra ora C."));
        });
        home_->dialogs().expectMessage(QMessageBox::Ok);
        AnnounceSecuritiesDeleted();
        QTRY_COMPARE(home_->dialogs().shown.size(), 2);
        QTest::qWait(100);
        QCOMPARE(home_->dialogs().shown.size(), 2);
        QCOMPARE(home_->dialogs().shown[1].text,
                 QStringLiteral("Eliminazione completata. Le finestre che mostravano un titolo eliminato:\n\n"
                                "- Seconda: B non è più nell'archivio: ora mostra C.\n"
                                "- Prima: A non è più nell'archivio: ora mostra C."));
        VERIFY_DIALOGS_DONE(*home_);
    }
};

QTEST_MAIN(TestDeletedWindows)
#include "tst_deletedwindows.moc"
