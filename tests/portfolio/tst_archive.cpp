// The portfolio archive window: its order and position, the percentage boxes and the type word,
// saving and its refusals, the delete with its rows, making a portfolio active, and what it does
// while another copy of the program holds the data file.

#include "portfolio/allocation.h"
#include "portfolio/f_port.h"
#include "portfolio/f_fondip.h"
#include "portfolio/f_oper.h"
#include "portfolio/percentbox.h"
#include "portfoliofixture.h"
#include "archive/recordnavigator.h"
#include "core/helpers.h"
#include "core/lockwait.h"
#include "support/gridcheck.h"
#include "support/lockholder.h"
#include "support/othercopy.h"
#include "support/recordingmainform.h"
#include "support/typing.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>
#include <QWindow>

namespace {
f_port* openArchive() {
    ExecRegisteredWindow(QStringLiteral("f_port"));
    return qobject_cast<f_port*>(OpenRegisteredWindow(QStringLiteral("f_port")));
}

// The archive opened in the frame, which is active, for input through its window.
f_port* openArchiveInFrame(FrameMainForm& frame) {
    f_port* w = openArchive();
    if (!w)
        return nullptr;
    frame.frame.activateWindow();
    if (!QTest::qWaitForWindowActive(&frame.frame) || !QTest::qWaitFor([w] { return w->isVisible(); }))
        return nullptr;
    return w;
}

// Two portfolios with a member and an operation each; 2 is listed first by name.
void addTwoPortfolios() {
    addShare(1, QStringLiteral("Alfa"));
    addPortfolio(1, QStringLiteral("Zeta"));
    addPortfolio(2, QStringLiteral("Alfa"));
    for (int p : {1, 2}) {
        addMember(p, 1, 1);
        addOperation(10 + p, p, 1, QStringLiteral("2020-01-02"), 100, 10, 10);
    }
}

QList<QVariantList> portfolioRows() {
    return rows(QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM Portafogli), (SELECT COUNT(*) FROM TitoliPortafoglio), "
        "(SELECT COUNT(*) FROM Operazioni), (SELECT group_concat(RNPortafoglio) FROM TitoliPortafoglio), "
        "(SELECT group_concat(RNPortafoglio) FROM Operazioni)"));
}
} // namespace

class TestPortfolioArchive : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void emptyArchive() {
        PortfolioFixture f;
        f_port* w = openArchive();
        QVERIFY(w);
        QCOMPARE(w->datPrimaryRS->text(), QStringLiteral("Record: 0 di 0"));
        QVERIFY(!w->scegli->isEnabled());
        QVERIFY(!w->lista->isEnabled());
        // What is typed into the empty archive becomes its first record.
        w->txtFields[0]->setText(QStringLiteral("Primo"));
        w->mask[0]->setEditText(QStringLiteral("100"));
        w->cmdUpdate_Click();
        QCOMPARE(rows(QStringLiteral("SELECT Nome, Gestore, Tipologia, Commento, PercAzionari, PercSicav IS NULL, "
                                     "Analisi FROM Portafogli")),
                 (QList<QVariantList>{{"Primo", " ", " ", " ", 100.0, 1, "SPECULATIVO"}}));
        QCOMPARE(w->datPrimaryRS->text(), QStringLiteral("Record: 1 di 1"));
        QVERIFY(w->scegli->isEnabled());
    }

    void orderAndBoxes() {
        PortfolioFixture f;
        addTwoPortfolios();
        sql(QStringLiteral("UPDATE Portafogli SET PercAzionari = -5, Analisi = 'DINAMICO' WHERE RN = 1"));
        f_port* w = openArchive();
        QCOMPARE(w->txtFields[0]->text(), QStringLiteral("Alfa"));
        QCOMPARE(w->datPrimaryRS->text(), QStringLiteral("Record: 1 di 2"));
        QVERIFY(w->moveTo(1));
        QCOMPARE(w->txtFields[0]->text(), QStringLiteral("Zeta"));
        // The edit text of a negative is the number; the bracketed form is only its display.
        QCOMPARE(w->mask[0]->editText(), QStringLiteral("-5"));
        QCOMPARE(w->mask[0]->text(), QStringLiteral("(5.00)"));
        // A negative score leaves the stored word.
        QCOMPARE(w->l_tipop->text(), QStringLiteral("DINAMICO"));
        w->mask[0]->setEditText(QStringLiteral("100"));
        QCOMPARE(w->l_tipop->text(), QStringLiteral("SPECULATIVO"));
        w->mask[0]->setEditText(QStringLiteral("-200"));
        QCOMPARE(w->l_tipop->text(), QStringLiteral("SPECULATIVO"));
        w->mask[1]->setEditText(QStringLiteral("12,5"));
        w->mask[0]->setEditText(QString());
        QCOMPARE(w->l_tipop->text(), QStringLiteral("STATICO")); // 12.5 x 2.44
        // Moving stores the record as it stands, the negative as a number.
        w->mask[0]->setEditText(QStringLiteral("-5"));
        w->mask[1]->setEditText(QStringLiteral("40,5"));
        QVERIFY(w->moveTo(0));
        QCOMPARE(rows(QStringLiteral("SELECT PercAzionari, PercBilanciati, Analisi FROM Portafogli WHERE RN = 1")),
                 (QList<QVariantList>{{-5.0, 40.5, "STATICO"}}));
    }

    void refusedSaveKeepsEdits() {
        PortfolioFixture f;
        addTwoPortfolios();
        f_port* w = openArchive();
        w->mask[2]->setEditText(QStringLiteral("abc"));
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        w->cmdUpdate_Click();
        // The box is named by the label beside it.
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Data error event hit err:13 Tipo non corrispondente: \"abc\" non è un valore di "
                                "Fondi Flessibili (%)."));
        QCOMPARE(f.home.dialogs().shown.last().title, QStringLiteral("Velantis"));
        QCOMPARE(w->mask[2]->editText(), QStringLiteral("abc"));
        // Nor does a move leave the refused record.
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        QVERIFY(!w->moveTo(1));
        QCOMPARE(w->currentRow(), 0);

        // The database's own refusal.
        w->mask[2]->setEditText(QStringLiteral("3"));
        w->txtFields[0]->setText(QStringLiteral("Nuovo nome"));
        sql(QStringLiteral("CREATE TRIGGER no_update BEFORE UPDATE ON Portafogli BEGIN SELECT RAISE(ABORT, "
                           "'rifiutato'); END"));
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        w->cmdUpdate_Click();
        QVERIFY(f.home.dialogs().shown.last().text.startsWith(QStringLiteral("Data error event hit err:rifiutato")));
        QCOMPARE(w->txtFields[0]->text(), QStringLiteral("Nuovo nome"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Portafogli WHERE Nome = 'Alfa'")), 1);
        sql(QStringLiteral("DROP TRIGGER no_update"));
        w->cmdUpdate_Click();
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Portafogli WHERE Nome = 'Nuovo nome'")), 1);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // Another copy deletes the portfolio on screen while a change is typed: "&Aggiorna" stores nothing,
    // says that the portfolio is gone, and the window shows the portfolio that followed it.
    void portfolioDeletedMeanwhile() {
        PortfolioFixture f;
        addTwoPortfolios();
        f_port* w = openArchive(); // on "Alfa", RN 2
        QVERIFY(w);
        w->txtFields[1]->setText(QStringLiteral("Altro gestore"));
        QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath, QStringLiteral("DELETE FROM Portafogli WHERE RN = 2")));
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        w->cmdUpdate->click();
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Data error event hit err:il Portafoglio \"Alfa\" non è più nell'archivio: le "
                                "modifiche della scheda non sono state memorizzate."));
        QCOMPARE(w->datPrimaryRS->text(), QStringLiteral("Record: 1 di 1"));
        QCOMPARE(w->currentRN(), 1);
        QCOMPARE(w->txtFields[0]->text(), QStringLiteral("Zeta"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Portafogli")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Portafogli WHERE Gestore = 'Altro gestore'")), 0);
        VERIFY_DIALOGS_DONE(f.home);
    }

    void deletePortfolio_data() {
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<bool>("forcedFailure");
        QTest::addColumn<QList<QVariantList>>("expected");
        QTest::newRow("No deletes nothing") << QMessageBox::No << false
                                            << QList<QVariantList>{{2, 2, 2, "1,2", "1,2"}};
        QTest::newRow("Yes removes that portfolio's rows") << QMessageBox::Yes << false
                                                           << QList<QVariantList>{{1, 1, 1, "1", "1"}};
        QTest::newRow("a failure leaves all") << QMessageBox::Yes << true
                                              << QList<QVariantList>{{2, 2, 2, "1,2", "1,2"}};
    }
    void deletePortfolio() {
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(bool, forcedFailure);
        QFETCH(QList<QVariantList>, expected);
        PortfolioFixture f;
        addTwoPortfolios();
        if (forcedFailure)
            sql(QStringLiteral("CREATE TRIGGER no_delete BEFORE DELETE ON Portafogli BEGIN SELECT RAISE(ABORT, "
                               "'rifiutato'); END"));
        f_port* w = openArchive(); // on "Alfa", RN 2
        f.home.dialogs().expectMessage(answer);
        if (forcedFailure)
            f.home.dialogs().expectMessage(QMessageBox::Ok);
        w->cmdDelete_Click();
        QCOMPARE(f.home.dialogs().shown.first().defaultButton, QMessageBox::No);
        QCOMPARE(portfolioRows(), expected);
        QCOMPARE(w->txtFields[0]->text(), QLatin1String(answer == QMessageBox::Yes && !forcedFailure ? "Zeta" : "Alfa"));
        VERIFY_DIALOGS_DONE(f.home);
    }

    void makeActiveAndDeleteIt() {
        PortfolioFixture f;
        RecordingMainForm frame;
        MManager::MainForm = &frame;
        addTwoPortfolios();
        f_port* w = openArchive();
        // The names on screen, unsaved edits included.
        w->txtFields[1]->setText(QStringLiteral("Gestore nuovo"));
        OpenKeptChooserStandIn();
        w->scegli_Click();
        QCOMPARE(MManager::ActivePortfolioRN, 2);
        QCOMPARE(MManager::ActivePortfolioName, QStringLiteral("Alfa"));
        QCOMPARE(MManager::ActivePortfolioManager, QStringLiteral("Gestore nuovo"));
        QCOMPARE(frame.text, QStringLiteral("Portafoglio Attivo:   Alfa   [Gestore nuovo]"));
        QVERIFY(!MManager::ChooserLoaded);
        QVERIFY(!OpenRegisteredWindow(QLatin1String(Names::SecurityChooser)));

        // A new record names no portfolio yet.
        f.home.dialogs().expectMessage(QMessageBox::Yes);
        w->cmdAdd_Click(); // stores the changed manager first
        QVERIFY(!w->scegli->isEnabled());
        QVERIFY(!w->lista->isEnabled());
        QCOMPARE(w->datPrimaryRS->text(), QStringLiteral("Record: 3 di 2"));
        w->cmdDelete_Click(); // not stored: dropped after the question
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Portafogli")), 2);

        // Deleting the active portfolio leaves none active.
        w->moveTo(0);
        OpenKeptChooserStandIn();
        f.home.dialogs().expectMessage(QMessageBox::Yes);
        w->cmdDelete_Click();
        QCOMPARE(MManager::ActivePortfolioRN, 0);
        QVERIFY(MManager::ActivePortfolioName.isEmpty());
        QCOMPARE(frame.text, NoPortfolioStatusText());
        QVERIFY(!OpenRegisteredWindow(QLatin1String(Names::SecurityChooser)));
        w->close();
        MManager::MainForm = nullptr;
        VERIFY_DIALOGS_DONE(f.home);
    }

    // Another copy holds the file. The archive does not open as an empty one; a move whose read is
    // refused leaves the card, its key and the bar on the record shown, after one wait; a store refused
    // while the other copy writes names the portfolio and keeps what was typed for another try.
    void anotherCopyHoldsTheFile() {
        PortfolioFixture f;
        FrameMainForm frame;
        MManager::MainForm = &frame;
        addTwoPortfolios();
        SetLockWaitTime(DataDatabase(), 1000);
        {
            LockHolder other(MManager::DataDatabasePath, 3000, "BEGIN EXCLUSIVE");
            QVERIFY(other.tookTheLock());
            f.home.dialogs().expectMessage(QMessageBox::Ok);
            QCOMPARE(ExecRegisteredWindow(QStringLiteral("f_port")), int(QDialog::Rejected));
        }
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Errore: ") + LoadRefusedText(QStringLiteral("l'archivio dei portafogli")));
        QVERIFY(!OpenRegisteredWindow(QStringLiteral("f_port")));
        QVERIFY(frame.area->subWindowList().isEmpty());

        f_port* w = openArchiveInFrame(frame); // on "Alfa", RN 2
        QVERIFY(w);
        QWindow* window = frame.frame.windowHandle();
        const auto click = [&](QWidget* button) {
            // The pointer comes over the button first, as a person's does.
            const QPoint at = button->mapTo(&frame.frame, button->rect().center());
            QTest::mouseMove(window, at);
            QTest::mouseClick(window, Qt::LeftButton, {}, at);
        };
        const auto onAlfa = [w] {
            return w->txtFields[0]->text() == QLatin1String("Alfa") && w->currentRN() == 2 &&
                   w->t_rn->text() == QLatin1String("2") &&
                   w->datPrimaryRS->text() == QLatin1String("Record: 1 di 2");
        };
        QVERIFY(onAlfa());
        {
            LockHolder other(MManager::DataDatabasePath, 3000, "BEGIN EXCLUSIVE");
            f.home.dialogs().expectMessage(QMessageBox::Ok);
            const LockWaits waits;
            click(w->datPrimaryRS->moveNext);
            QCOMPARE(waits.count(), 1);
        }
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Errore: ") + MoveRefusedText(QStringLiteral("il record 2 di 2")));
        QVERIFY(onAlfa());
        // Once the other copy is done the same click moves.
        click(w->datPrimaryRS->moveNext);
        QCOMPARE(w->txtFields[0]->text(), QStringLiteral("Zeta"));
        QCOMPARE(w->datPrimaryRS->text(), QStringLiteral("Record: 2 di 2"));

        w->txtFields[1]->setFocus();
        QTRY_VERIFY(w->txtFields[1]->hasFocus());
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        TypeInWindow(window, u"Banca Nuova");
        QCOMPARE(w->txtFields[1]->text(), QStringLiteral("Banca Nuova"));
        {
            LockHolder other(MManager::DataDatabasePath, 3000, "BEGIN IMMEDIATE");
            f.home.dialogs().expectMessage(QMessageBox::Ok);
            click(w->cmdUpdate);
        }
        QCOMPARE(
            f.home.dialogs().shown.last().text,
            QStringLiteral("Data error event hit err:") + LockRefusalText() +
                QStringLiteral(": il Portafoglio \"Zeta\" non è stato memorizzato; i valori digitati restano "
                               "nella scheda, per riprovare"));
        QCOMPARE(w->txtFields[1]->text(), QStringLiteral("Banca Nuova"));
        QCOMPARE(w->datPrimaryRS->text(), QStringLiteral("Record: 2 di 2"));
        QCOMPARE(rows(QStringLiteral("SELECT Gestore FROM Portafogli WHERE RN = 1")),
                 (QList<QVariantList>{{"Banca"}}));
        click(w->cmdUpdate);
        QCOMPARE(rows(QStringLiteral("SELECT Gestore FROM Portafogli WHERE RN = 1")),
                 (QList<QVariantList>{{"Banca Nuova"}}));
        VERIFY_DIALOGS_DONE(f.home);
        w->close();
        MManager::MainForm = nullptr;
    }

    // Another copy changes "Alfa" after the card read it. A field it changed that the user did not
    // touch survives the user's "&Aggiorna" and shows as stored; a field both changed is told, shown as
    // stored and not written, and written by the next "&Aggiorna" once typed again.
    void aSaveKeepsAnotherCopysChanges_data() {
        QTest::addColumn<int>("box");       // txtFields index, or -1 for "Fondi Azionari (%)"
        QTest::addColumn<QString>("field"); // typed by the user
        QTest::addColumn<QString>("label"); // as the card shows it
        QTest::addColumn<QString>("other"); // changed by another copy only
        QTest::newRow("manager") << 1 << "Gestore" << "Gestore" << "Commento";
        QTest::newRow("equity funds") << -1 << "PercAzionari" << "Fondi Azionari (%)" << "Gestore";
    }
    void aSaveKeepsAnotherCopysChanges() {
        QFETCH(int, box);
        QFETCH(QString, field);
        QFETCH(QString, label);
        QFETCH(QString, other);
        PortfolioFixture f;
        FrameMainForm frame;
        MManager::MainForm = &frame;
        addTwoPortfolios();
        f_port* w = openArchiveInFrame(frame); // on "Alfa", RN 2
        QVERIFY(w);
        QWindow* window = frame.frame.windowHandle();
        QLineEdit* typedBox = box >= 0 ? w->txtFields[box] : static_cast<QLineEdit*>(w->mask[0]);
        const auto shown = [&](QLineEdit* b) {
            auto* percent = qobject_cast<PercentBox*>(b);
            return percent ? percent->editText() : b->text();
        };
        const auto retype = [&](QStringView text) {
            typedBox->setFocus();
            QTRY_VERIFY(typedBox->hasFocus());
            QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
            TypeInWindow(window, text);
        };
        const auto update = [&] {
            const QPoint at = w->cmdUpdate->mapTo(&frame.frame, w->cmdUpdate->rect().center());
            QTest::mouseClick(window, Qt::LeftButton, {}, at);
        };
        const auto stored = [](const QString& column) {
            return rows(QStringLiteral("SELECT %1 FROM Portafogli WHERE RN = 2").arg(column)).value(0).value(0).toString();
        };
        const auto byAnotherCopy = [](const QString& column, const QString& value) {
            QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath,
                                     QStringLiteral("UPDATE Portafogli SET %1 = '%2' WHERE RN = 2").arg(column, value)));
        };
        QLineEdit* otherBox = other == QLatin1String("Gestore") ? w->txtFields[1] : w->txtFields[2];

        // Another copy's change of a field the user leaves is kept, and the card shows it.
        byAnotherCopy(other, QStringLiteral("di B"));
        retype(u"25");
        update();
        QCOMPARE(stored(other), QStringLiteral("di B"));
        QCOMPARE(stored(field), QStringLiteral("25"));
        QCOMPARE(otherBox->text(), QStringLiteral("di B"));

        // Both change the field: told, shown as stored, not written.
        byAnotherCopy(field, QStringLiteral("30"));
        retype(u"35");
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        update();
        QCOMPARE(f.home.dialogs().shown.last().text,
                 QStringLiteral("Data error event hit err:il Portafoglio \"Alfa\" è stato modificato da un'altra finestra o da un'altra copia "
                                "del programma dopo che la finestra lo aveva letto: %1, qui digitato \"35\". Nulla è "
                                "stato memorizzato: la finestra mostra quel campo come è memorizzato ora, con le altre "
                                "modifiche digitate; salvando di nuovo, quanto mostra sarà memorizzato.")
                     .arg(label));
        QCOMPARE(stored(field), QStringLiteral("30"));
        QCOMPARE(shown(typedBox), QStringLiteral("30"));
        QCOMPARE(stored(other), QStringLiteral("di B"));

        // Typed again, the next "&Aggiorna" stores it.
        retype(u"40");
        update();
        QCOMPARE(stored(field), QStringLiteral("40"));
        QCOMPARE(shown(typedBox), QStringLiteral("40"));
        VERIFY_DIALOGS_DONE(f.home);
        w->close();
        MManager::MainForm = nullptr;
    }

    // The type word is worked out, never typed: a save after another copy changed one percentage and
    // the user another stores the word of both, and the card shows it.
    void theTypeWordFollowsThePercentagesStored() {
        PortfolioFixture f;
        FrameMainForm frame;
        MManager::MainForm = &frame;
        const auto noFrame = qScopeGuard([] { MManager::MainForm = nullptr; });
        addTwoPortfolios();
        sql(QStringLiteral("UPDATE Portafogli SET PercAzionari = 0, PercBilanciati = 0, PercFlessibili = 0, "
                           "PercObbligazionari = 0, PercLiquidita = 0, PercSicav = 0, Analisi = 'STATICO'"));
        f_port* w = openArchiveInFrame(frame); // on "Alfa", RN 2
        QVERIFY(w);
        QWindow* window = frame.frame.windowHandle();
        QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath,
                                 QStringLiteral("UPDATE Portafogli SET PercObbligazionari = 100 WHERE RN = 2")));
        QLineEdit* equity = w->mask[0];
        equity->setFocus();
        QTRY_VERIFY(equity->hasFocus());
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        TypeInWindow(window, u"10");
        QCOMPARE(w->l_tipop->text(), QStringLiteral("STATICO")); // the card's own percentages alone
        QTest::mouseClick(window, Qt::LeftButton, {}, w->cmdUpdate->mapTo(&frame.frame, w->cmdUpdate->rect().center()));
        const QString both = PortfolioTypeBands(AllocationScore({10, 0, 0, 100, 0, 0}));
        QVERIFY(both != QLatin1String("STATICO"));
        QCOMPARE(rows(QStringLiteral("SELECT PercAzionari, PercObbligazionari, Analisi FROM Portafogli WHERE RN = 2")),
                 (QList<QVariantList>{{10.0, 100.0, both}}));
        QCOMPARE(w->l_tipop->text(), both);
        VERIFY_DIALOGS_DONE(f.home);
        w->close();
    }

    void listOpensTheSecuritiesOfThePortfolioOnScreen() {
        PortfolioFixture f;
        addTwoPortfolios();
        f_port* w = openArchive();
        QVERIFY(w->moveTo(1));
        w->lista_Click();
        QCOMPARE(MManager::ActivePortfolioRN, 1);
        auto* list = qobject_cast<f_fondip*>(OpenRegisteredWindow(QStringLiteral("f_fondip")));
        QVERIFY(list);
        QCOMPARE(list->listedPortfolio(), 1);
        // Asked again, the open list only comes forward.
        w->moveTo(0);
        w->lista_Click();
        QCOMPARE(OpenRegisteredWindow(QStringLiteral("f_fondip")), list);
        QCOMPARE(list->listedPortfolio(), 1);
    }

    void deletingAPortfolioClosesItsLists() {
        PortfolioFixture f;
        addTwoPortfolios();
        f_port* w = openArchive();
        w->lista_Click(); // lists "Alfa", portfolio 2
        MManager::ActivePortfolioRN = 1;
        ExecRegisteredWindow(QStringLiteral("f_oper"));
        QPointer<QWidget> members = OpenRegisteredWindow(QStringLiteral("f_fondip"));
        QPointer<f_oper> purchases = qobject_cast<f_oper*>(OpenRegisteredWindow(QStringLiteral("f_oper")));
        QVERIFY(members && purchases);
        f.home.dialogs().expectMessage(QMessageBox::Yes);
        w->cmdDelete_Click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Its own list goes, so nothing more is added to its number; the other portfolio's stays.
        QVERIFY(!members);
        QVERIFY(!OpenRegisteredWindow(QStringLiteral("f_fondip")));
        QVERIFY(purchases);
        QCOMPARE(purchases->listedPortfolio(), 1);
        purchases->close();
        w->close();
        VERIFY_DIALOGS_DONE(f.home);
    }
};

QTEST_MAIN(TestPortfolioArchive)
#include "tst_archive.moc"
