// The active portfolio that another copy of the program deleted: whichever way this copy learns it,
// the portfolio is active no more, the status bar says so, and the commands that need one ask for it
// as when none is active. And the active portfolio as this copy stores it, shown at once.

#include "portfoliofixture.h"
#include "portfolio/f_fondip.h"
#include "portfolio/f_port.h"
#include "portfolio/portfolionames.h"
#include "archive/datagridwindow.h"
#include "core/helpers.h"
#include "mainwindow/f_open.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/pickers.h"
#include "support/othercopy.h"
#include "support/typing.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QWindow>
#include <memory>

namespace {
const QString kNone = QStringLiteral("Nessun Portafoglio Attivo.");
const QString kGone = QStringLiteral("Il portafoglio PF2 non è più nell'archivio: nessun portafoglio è attivo.");

// Another copy deletes the portfolio as its card's "Elimina" does: its members and operations with it.
void DeletePortfolioInAnotherCopy(qint32 rn) {
    for (const char* table : {"TitoliPortafoglio", "Operazioni"})
        QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath,
                                 QStringLiteral("DELETE FROM %1 WHERE RNPortafoglio = %2").arg(QLatin1String(table)).arg(rn)));
    QVERIFY(RunAsAnotherCopy(MManager::DataDatabasePath, QStringLiteral("DELETE FROM Portafogli WHERE RN = %1").arg(rn)));
}

// The program's frame shown and asked to come forward, portfolio `rn` active as the opener leaves it,
// the status bar saying so.
std::unique_ptr<frmMain> FrameOnActivePortfolio(qint32 rn, const QString& name, const QString& manager) {
    auto frame = std::make_unique<frmMain>();
    MManager::MainForm = frame.get();
    frame->show();
    frame->activateWindow();
    MManager::ActivePortfolioRN = rn;
    MManager::ActivePortfolioName = name;
    MManager::ActivePortfolioManager = manager;
    ShowStatus(ActivePortfolioStatusText());
    return frame;
}

// A window that only counts how often a command opened it.
class OpenedStandIn : public QWidget {
public:
    static inline int opened = 0;
    explicit OpenedStandIn(QWidget* parent) : QWidget(parent) { ++opened; }
};
} // namespace

class TestGonePortfolio : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A is on PF2, active, with its list of members (or its card) open; B deletes PF2. Each row is one
    // way A learns it; after it, none is active, the status bar says so, the chooser was never walked
    // for PF2, and nothing was stored for it. A command that asks for a portfolio shows the opener
    // already without PF2 active, and without PF2 in its list.
    void activePortfolioGoneIsActiveNoMore_data() {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("told"); // the beginning of each message, in order
        QTest::addColumn<bool>("asks");        // the portfolio opener shows (answered Annulla)
        const QString refused = QStringLiteral("Accesso non consentito, Prima è necessario aprire un Portafoglio.");
        QTest::newRow("Ctrl+N, a purchase") << "Ctrl+N" << QStringList{kGone} << true;
        QTest::newRow("F3, the expert system") << "F3" << QStringList{kGone} << true;
        QTest::newRow("Ctrl+D, the operations") << "Ctrl+D" << QStringList{kGone, refused} << true;
        QTest::newRow("Ctrl+A, the opener's list") << "Ctrl+A" << QStringList{} << true;
        QTest::newRow("a position typed in the list")
            << "typed"
            << QStringList{QStringLiteral("Data error event hit err:il portafoglio PF2 non è più nell'archivio: il valore "
                                          "digitato non è stato memorizzato.")}
            << false;
        // Learnt by Ctrl+N while a position is typed, the portfolio is active no more when the list
        // refuses the position.
        QTest::newRow("a position typed, then Ctrl+N")
            << "Ctrl+N, typed"
            << QStringList{kGone, QStringLiteral("Data error event hit err:il portafoglio PF2 non è più nell'archivio: il "
                                                 "valore digitato non è stato memorizzato.")}
            << true;
        QTest::newRow("the list's Aggiungi Titolo")
            << "add" << QStringList{QStringLiteral("Errore: il portafoglio PF2 non è più nell'archivio: la lista è stata chiusa.")}
            << false;
        QTest::newRow("the card's Rendi Attivo")
            << "card"
            << QStringList{QStringLiteral("Data error event hit err:il Portafoglio \"PF2\" non è più nell'archivio: non è "
                                          "stato reso attivo")}
            << false;
    }
    void activePortfolioGoneIsActiveNoMore() {
        QFETCH(QString, action);
        QFETCH(QStringList, told);
        QFETCH(bool, asks);
        PortfolioFixture f;
        RegisterPickers();
        WindowRegistry::registerWindow(QLatin1String(Names::DatePicker),
                                       [](QWidget* p) { return new DatePickerStandIn(p); });
        WindowRegistry::registerWindow(
            QStringLiteral("f_segf"), [](QWidget* p) { return new OpenedStandIn(p); }, WindowRegistry::Show::Child);
        OpenedStandIn::opened = 0;
        for (int i = 1; i <= 3; ++i)
            addShare(i, QStringLiteral("Titolo %1").arg(i));
        addPortfolio(1, QStringLiteral("Zeta"));
        addPortfolio(2, QStringLiteral("PF2"), QStringLiteral("Io"));
        for (int i = 1; i <= 2; ++i)
            sql(QStringLiteral("INSERT INTO TitoliPortafoglio (RNPortafoglio, NP, RNTitolo) VALUES (2, ?, ?)"), {i, i});
        ChooserStandIn::pick = 3;
        DatePickerStandIn::answer = QDate(2020, 1, 2);

        std::unique_ptr<frmMain> frame = FrameOnActivePortfolio(2, QStringLiteral("PF2"), QStringLiteral("Io"));
        QVERIFY(QTest::qWaitForWindowActive(frame.get()));
        QWindow* window = frame->windowHandle();
        f_fondip* list = nullptr;
        f_port* card = nullptr;
        const bool typed = action.endsWith(QLatin1String("typed"));
        if (typed || action == QLatin1String("add")) {
            ExecRegisteredWindow(QLatin1String(PortfolioNames::SecuritiesList));
            list = qobject_cast<f_fondip*>(OpenRegisteredWindow(QLatin1String(PortfolioNames::SecuritiesList)));
            QVERIFY(list);
            QCOMPARE(list->model()->rowCount(), 2);
        } else if (action == QLatin1String("card")) {
            ExecRegisteredWindow(QLatin1String(PortfolioNames::Archive));
            card = qobject_cast<f_port*>(OpenRegisteredWindow(QLatin1String(PortfolioNames::Archive)));
            QVERIFY(card);
            QCOMPARE(card->currentRN(), 2);
        }
        DeletePortfolioInAnotherCopy(2);

        qint32 activeWhenAsked = -1;
        QString statusWhenAsked;
        QStringList listedWhenAsked;
        if (asks)
            WhenModalShows([&](QWidget* w) {
                auto* opener = qobject_cast<f_open*>(w);
                QVERIFY(opener);
                activeWhenAsked = MManager::ActivePortfolioRN;
                statusWhenAsked = frame->panelText(1);
                for (int i = 0; i < opener->combo1->count(); ++i)
                    listedWhenAsked << opener->combo1->itemText(i);
                ClickThrough(opener->annulla);
            });
        if (action == QLatin1String("add"))
            f.home.dialogs().expectMessage(QMessageBox::Yes); // "Aggiungere un altro Titolo ...?"
        for (qsizetype i = 0; i < told.size(); ++i)
            f.home.dialogs().expectMessage(QMessageBox::Ok);

        if (typed) { // a position typed in the first row, before any command
            list->grdDataGrid->setFocus();
            list->grdDataGrid->setCurrentIndex(list->model()->index(0, 0));
            RetypeCurrentCell(window, u"7");
        }
        if (action.startsWith(QLatin1String("Ctrl+N")))
            QTest::keyClick(window, Qt::Key_N, Qt::ControlModifier);
        else if (action == QLatin1String("F3"))
            QTest::keyClick(window, Qt::Key_F3);
        else if (action == QLatin1String("Ctrl+D"))
            QTest::keyClick(window, Qt::Key_D, Qt::ControlModifier);
        else if (action == QLatin1String("Ctrl+A"))
            QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        if (typed) {
            // Leaving the row writes it. After Ctrl+N the list, read again as the frame came back, holds
            // the typed row alone (the portfolio's members are gone): closing the list writes it.
            if (action.startsWith(QLatin1String("Ctrl+N")))
                QTest::keyClick(window, Qt::Key_F4, Qt::ControlModifier);
            else
                QTest::keyClick(window, Qt::Key_Down);
        } else if (action == QLatin1String("add")) {
            ClickThrough(list->newrec);
        } else if (action == QLatin1String("card")) {
            QTest::keyClick(card->window()->windowHandle(), Qt::Key_T, Qt::AltModifier); // "Rendi A&ttivo"
        }
        QTRY_VERIFY(f.home.dialogs().allAnswered());

        QStringList shown;
        for (const Dialogs::Message& m : f.home.dialogs().shown)
            shown << m.text;
        if (action == QLatin1String("add"))
            shown.removeFirst(); // the question
        QCOMPARE(shown.size(), told.size());
        for (qsizetype i = 0; i < told.size(); ++i)
            QVERIFY2(shown[i].startsWith(told[i]), qPrintable(shown[i]));
        if (asks) {
            QCOMPARE(activeWhenAsked, 0);
            QCOMPARE(statusWhenAsked, kNone);
            QCOMPARE(listedWhenAsked, QStringList{QStringLiteral("Zeta")});
        }
        QCOMPARE(MManager::ActivePortfolioRN, 0);
        QVERIFY(MManager::ActivePortfolioName.isEmpty());
        QCOMPARE(frame->panelText(1), kNone);
        QCOMPARE(ChooserStandIn::shown, 0);
        QCOMPARE(OpenedStandIn::opened, 0);
        QVERIFY(!OpenRegisteredWindow(QLatin1String(PortfolioNames::OperationsList)));
        if (action == QLatin1String("add"))
            QTRY_VERIFY(!OpenRegisteredWindow(QLatin1String(PortfolioNames::SecuritiesList)));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM TitoliPortafoglio")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Operazioni")), 0);
        CloseRegisteredWindows();
        frame.reset();
        MManager::MainForm = nullptr;
        VERIFY_DIALOGS_DONE(f.home);
    }

    // A field of the active portfolio typed in one purchase of the purchases list, through the frame's
    // window, then Down: every purchase of the portfolio shows it as stored, without "&Rileggi", and the
    // status bar the portfolio as stored. Then its manager stored by the portfolio archive's "&Aggiorna"
    // shows in the status bar and on every purchase, the archive staying in front.
    void thisCopysStoresOfTheActivePortfolioShowAtOnce_data() {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("status");
        QTest::newRow("its manager") << "GestorePortafoglio" << "BancaY" << "Portafoglio Attivo:   Pensione   [BancaY]";
        QTest::newRow("its name") << "NomePortafoglio" << "Previdenza" << "Portafoglio Attivo:   Previdenza   [Banca1]";
        QTest::newRow("its type") << "Tipologia" << "Mista" << "Portafoglio Attivo:   Pensione   [Banca1]";
    }
    void thisCopysStoresOfTheActivePortfolioShowAtOnce() {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, status);
        PortfolioFixture f;
        addPortfolio(1, QStringLiteral("Pensione"), QStringLiteral("Banca1"));
        for (int i = 1; i <= 3; ++i) {
            addShare(i, QStringLiteral("Titolo %1").arg(i));
            addOperation(i, 1, i, QStringLiteral("2026-10-%1").arg(10 + i), i * 100.0, i, 100);
        }
        std::unique_ptr<frmMain> frame = FrameOnActivePortfolio(1, QStringLiteral("Pensione"), QStringLiteral("Banca1"));
        const auto noFrame = qScopeGuard([] { MManager::MainForm = nullptr; });
        frame->resize(1300, 900); // the archive beside the list, whole
        QVERIFY(QTest::qWaitForWindowActive(frame.get()));
        QWindow* window = frame->windowHandle();

        ExecRegisteredWindow(QLatin1String(PortfolioNames::OperationsList));
        auto* list = qobject_cast<DataGridWindow*>(OpenRegisteredWindow(QLatin1String(PortfolioNames::OperationsList)));
        QVERIFY(list);
        const DataGridModel* m = list->model();
        const auto shownOf = [m](const QString& column) {
            QStringList out;
            for (int r = 0; r < m->rowCount(); ++r)
                out << m->data(m->index(r, m->columnOf(column))).toString();
            return out;
        };
        QCOMPARE(m->rowCount(), 3);
        const auto click = [&](QWidget* on, QPoint at) {
            const QPoint point = on->mapTo(frame.get(), at);
            QTest::mouseMove(window, point);
            QTest::mouseClick(window, Qt::LeftButton, {}, point);
        };
        QTableView* view = list->grdDataGrid;
        click(view->viewport(), view->visualRect(m->index(0, m->columnOf(field))).center());
        QTRY_COMPARE(view->currentIndex(), m->index(0, m->columnOf(field)));
        RetypeCurrentCell(window, typed);
        QTest::keyClick(window, Qt::Key_Down);
        QCOMPARE(view->currentIndex().row(), 1);
        QCOMPARE(shownOf(field), QStringList(3, typed));
        QTRY_COMPARE(frame->panelText(1), status);

        ExecRegisteredWindow(QLatin1String(PortfolioNames::Archive));
        auto* archive = qobject_cast<f_port*>(OpenRegisteredWindow(QLatin1String(PortfolioNames::Archive)));
        QVERIFY(archive);
        QCOMPARE(archive->currentRN(), 1);
        QLineEdit* manager = archive->txtFields[1];
        click(manager, manager->rect().center());
        QTRY_VERIFY(manager->hasFocus());
        QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
        TypeInWindow(window, u"BancaZ");
        click(archive->cmdUpdate, archive->cmdUpdate->rect().center());
        QCOMPARE(rows(QStringLiteral("SELECT Gestore FROM Portafogli WHERE RN = 1")), (QList<QVariantList>{{"BancaZ"}}));
        QTRY_COMPARE(frame->panelText(1), QString(status).replace(QRegularExpression(QStringLiteral("\\[.*\\]")),
                                                                   QStringLiteral("[BancaZ]")));
        QTRY_COMPARE(shownOf(QStringLiteral("GestorePortafoglio")), QStringList(3, QStringLiteral("BancaZ")));
        QCOMPARE(frame->mdiArea()->activeSubWindow(), archive->parentWidget());
        CloseRegisteredWindows();
        frame.reset();
        VERIFY_DIALOGS_DONE(f.home);
    }
};

QTEST_MAIN(TestGonePortfolio)
#include "tst_goneportfolio.moc"
