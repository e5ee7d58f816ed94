// The advanced chart while a long command runs, with input as the window system delivers it (to
// the chart's QWindow first): a press begun before the command ends in it without acting, an
// activation during a deletion changes nothing until the deletion has ended, a deletion of the
// chart's own security leaves the chart saying so and storing nothing for it, and a close asked
// meanwhile is refused with a beep. And while another copy of the program holds the data file: a
// load waits once and opens no chart, a refused step, redraw or store leaves the chart showing what
// the file holds and says what did not happen.

#include "chartwindowfixture.h"
#include "core/cascades.h"
#include "core/chooser.h"
#include "core/helpers.h"
#include "core/lockwait.h"
#include "core/mmanager.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/maintenance.h"
#include "support/chooserstandin.h"
#include "support/lockholder.h"
#include "techchart/draw/charttools.h"
#include "techchart/window/area.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QtTest/qtestspontaneevent.h>
#include <QWindow>

namespace {

QString Caption(const QString& nome, const QString& basket = QStringLiteral("Prova")) {
    return QStringLiteral("Analisi Tecnica Avanzata del Titolo  ") + nome + QStringLiteral("  [") + basket +
           QLatin1Char(']');
}

// A point of `w` in its window's coordinates, where the window system places a click.
QPoint inWindow(const QWidget* w, QPoint local) { return w->mapTo(w->window(), local); }
QPoint centreInWindow(const QWidget* w) { return inWindow(w, w->rect().center()); }

// The middle of the price pane, 20 bars before the last: where a one-click tool is clicked.
QPoint midPriceInWindow(const f_grafse* w) {
    const TechChart::EntityChart chart = w->entityChart();
    const QPoint at(qRound(chart.barX(chart.lastBar() - 20)),
                    w->area->height() -
                        qRound(w->geometry.PricePaneBottom + w->geometry.PricePaneHeight / 2));
    return inWindow(w->area, at);
}

// Another copy holds the file for `holdMs`, with the busy time shortened to one second.
constexpr int kBusyMs = 1000;
LockHolder* HoldFile(int holdMs, const char* begin = "BEGIN EXCLUSIVE") {
    SetLockWaitTime(DataDatabase(), kBusyMs);
    return new LockHolder(MManager::DataDatabasePath, holdMs, begin);
}

// A window whose load is refused, where the chart opens the stop-loss grid.
class RefusedGrid : public QDialog {
public:
    explicit RefusedGrid(QWidget* parent) : QDialog(parent) {
        RefuseWindowLoad(this, QStringLiteral("gli Stop Loss e Take Profit del titolo"));
    }
};

// Closes every modal window that opens while it lives and keeps their class names: a tip or a
// box opened by a command's input would otherwise hold the test.
struct ModalCatcher {
    QStringList opened;
    QTimer timer;
    ModalCatcher() {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                opened << QString::fromLatin1(modal->metaObject()->className());
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
                else
                    modal->close();
            }
        });
        timer.start();
    }
};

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

    // The chart's own security deleted while the chart is open, by the basket deletion (which says
    // that quotes changed) or by a deletion the chart is not told of: the chart says so in its
    // caption and picture, and neither a tool armed before, nor one armed after, nor the chart's
    // activation stores a row for the deleted security. Another security shown, the tools work again.
    void aDeletedOwnSecurityLeavesTheChartEmpty_data() {
        QTest::addColumn<bool>("basketDeletion");
        QTest::newRow("basket deletion") << true;
        QTest::newRow("a deletion the chart is not told of") << false;
    }
    void aDeletedOwnSecurityLeavesTheChartEmpty() {
        QFETCH(bool, basketDeletion);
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

        if (basketDeletion) {
            RegisterMaintenanceCommands();
            RegisterAnsweringChooser(1);
            home.dialogs().expectMessage(QMessageBox::Yes);
            QVERIFY(WindowRegistry::runCommand(QStringLiteral("m_elimp")));
            VERIFY_DIALOGS_DONE(home);
            QCOMPARE(rows(QStringLiteral("SELECT RN FROM Titoli")), (QList<QVariantList>{{2}}));
        } else {
            QVERIFY(DeleteSecurityCascade(DataDatabase(), 1));
        }
        ModalCatcher modals;
        click(); // the tool armed before
        arm();
        click();
        window->requestActivate();
        QVERIFY(QTest::qWaitFor([w] { return w->isActiveWindow(); }, 5000));
        arm();
        click();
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

    // F5 while another copy holds the whole file, or with the file taken just before the chart's
    // first draw: the load waits one busy time, not one per read, no chart window stays, and the
    // message says what could not be read. The frame is the active window again (the kept chooser
    // went hidden, the chart went away), so the next F5 opens the chart.
    void aRefusedLoadOpensNoChart_data() {
        QTest::addColumn<bool>("heldBeforeTheKey");
        QTest::addColumn<QString>("chart");
        QTest::newRow("file held as F5 is pressed") << true << "il grafico del Titolo scelto";
        QTest::newRow("file taken before the first draw") << false << "il grafico di Alfa";
    }
    void aRefusedLoadOpensNoChart() {
        QFETCH(bool, heldBeforeTheKey);
        QFETCH(QString, chart);
        TestHome home;
        QVERIFY(home.openDatabases());
        AddSecurities();
        RegisterTechChart();
        RegisterAnsweringChooser(1);
        auto frame = std::make_unique<frmMain>();
        MManager::MainForm = frame.get();
        frame->show();
        QVERIFY(QTest::qWaitForWindowActive(frame.get()));
        home.dialogs().expectMessage(QMessageBox::Ok);

        std::unique_ptr<LockHolder> other;
        if (heldBeforeTheKey)
            other.reset(HoldFile(3000));
        QElapsedTimer waited;
        waited.start();
        QTest::keyClick(frame->windowHandle(), Qt::Key_F5);
        QPointer<f_grafse> w =
            dynamic_cast<f_grafse*>(OpenRegisteredWindow(QLatin1String(Names::AdvancedChart)));
        if (!heldBeforeTheKey) {
            // Opened on Alfa, its first draw still to come: the other copy takes the file now.
            QVERIFY(w);
            QCOMPARE(w->drawCount(), 0);
            other.reset(HoldFile(3000));
            waited.restart();
        }
        QTRY_COMPARE(home.dialogs().shown.size(), 1);
        const qint64 ms = waited.elapsed();
        QVERIFY2(ms >= kBusyMs - 100 && ms < 2 * kBusyMs - 100, qPrintable(QString::number(ms)));
        QCOMPARE(home.dialogs().shown[0].text, QStringLiteral("Errore: ") + LoadRefusedText(chart));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!w);
        QVERIFY(!OpenRegisteredWindow(QLatin1String(Names::AdvancedChart)));
        for (QWidget* top : QApplication::topLevelWidgets())
            QVERIFY(top->objectName() != QLatin1String(Names::AdvancedChart));
        QCOMPARE(MManager::AdvancedChartWindowOpen, 0);
        other.reset();

        // Once the other copy has ended, the first F5 opens the chart and draws it.
        QTRY_VERIFY(frame->isActiveWindow());
        QTest::keyClick(frame->windowHandle(), Qt::Key_F5);
        w = dynamic_cast<f_grafse*>(OpenRegisteredWindow(QLatin1String(Names::AdvancedChart)));
        QVERIFY(w);
        QTRY_COMPARE(w->frame.ChartReady, -1);
        QCOMPARE(w->windowTitle(), Caption(QStringLiteral("Alfa")));
        VERIFY_DIALOGS_DONE(home);
        delete w.data();
    }

    // The next-security arrow clicked while another copy holds the file, stepping through the
    // active portfolio (its list cannot be read) or the chooser's tree (Beta's row cannot be read):
    // one wait, and the chart, its caption, its picture, the current security and the chooser's
    // node stay on Alfa, with the message that the step did not happen. Afterwards the step works.
    void aRefusedStepStaysOnItsSecurity_data() {
        QTest::addColumn<bool>("tree");
        QTest::addColumn<QString>("target");
        QTest::newRow("active portfolio") << false << "il grafico del Titolo successivo";
        QTest::newRow("chooser's tree") << true << "il grafico di Beta";
    }
    void aRefusedStepStaysOnItsSecurity() {
        QFETCH(bool, tree);
        QFETCH(QString, target);
        TestHome home;
        f_grafse* w = ChartOnAlfa(home);
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        if (tree) {
            PublishChooserNodes({{QString(), QStringLiteral("K1"), QStringLiteral("Prova"), 0, 0},
                                 {QStringLiteral("K1"), QString(), QStringLiteral("Alfa"), 0, 1},
                                 {QStringLiteral("K1"), QString(), QStringLiteral("Beta"), 0, 2}});
            MManager::ChooserLoaded = true;
            MManager::ChosenNodeIndex = 2;
        } else {
            sql(QStringLiteral("INSERT INTO Portafogli (RN, Nome) VALUES (7, 'Prova')"));
            sql(QStringLiteral(
                "INSERT INTO TitoliPortafoglio (RNPortafoglio, RNTitolo, NP) VALUES (7, 1, 1), (7, 2, 2)"));
            MManager::ActivePortfolioRN = 7;
            MManager::ChosenNodeIndex = 0;
        }
        const qint32 node = MManager::ChosenNodeIndex;
        const QImage picture = w->area->image();
        const std::vector<float> closes = w->frame.BarClose;
        const QString indicator = w->combo1->currentText();
        home.dialogs().expectMessage(QMessageBox::Ok);
        {
            const std::unique_ptr<LockHolder> other(HoldFile(3000));
            QElapsedTimer waited;
            waited.start();
            QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, centreInWindow(w->cmbtskip[1]));
            QVERIFY2(waited.elapsed() < 2 * kBusyMs - 100, qPrintable(QString::number(waited.elapsed())));
        }
        QCOMPARE(home.dialogs().shown.size(), 1);
        QCOMPARE(home.dialogs().shown[0].text, QStringLiteral("Errore: ") + MoveRefusedText(target));
        QCOMPARE(MManager::CurrentSecurityRN, 1);
        QCOMPARE(MManager::ChosenNodeIndex, node);
        QCOMPARE(MManager::SecurityParams.Nome, QStringLiteral("Alfa"));
        QCOMPARE(w->DrawnSecurityRN, 1);
        QCOMPARE(w->windowTitle(), Caption(QStringLiteral("Alfa")));
        QCOMPARE(w->combo1->currentText(), indicator);
        QVERIFY(w->frame.BarClose == closes);
        QVERIFY(w->area->image() == picture);

        QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, centreInWindow(w->cmbtskip[1]));
        QCOMPARE(MManager::CurrentSecurityRN, 2);
        QCOMPARE(w->DrawnSecurityRN, 2);
        QCOMPARE(w->windowTitle(), Caption(QStringLiteral("Beta")));
        QCOMPARE(MManager::ChosenNodeIndex, tree ? 3 : 0);
        QVERIFY(w->area->image() != picture);
        VERIFY_DIALOGS_DONE(home);
        DiscardSecurityChooser();
    }

    // A redraw refused by another copy: asked by a switch, the window keeps the chart it showed
    // and says so; asked by a new size, whose picture was cleared, the picture says the chart is
    // not read and takes no tool until "Rigenera il Grafico" draws it.
    void aRefusedRedrawShowsNoPartialChart_data() {
        QTest::addColumn<bool>("resized");
        QTest::newRow("a switch") << false;
        QTest::newRow("a new size") << true;
    }
    void aRefusedRedrawShowsNoPartialChart() {
        QFETCH(bool, resized);
        TestHome home;
        f_grafse* w = ChartOnAlfa(home);
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QWindow* window = w->windowHandle();
        if (resized) {
            w->setWindowState(Qt::WindowNoState);
            QTest::qWait(100);
        }
        const QImage picture = w->area->image();
        const std::vector<float> bands = w->frame.UpperBand;
        home.dialogs().expectMessage(QMessageBox::Ok);
        {
            const std::unique_ptr<LockHolder> other(HoldFile(3000));
            if (resized) {
                w->resize(700, 500);
            } else {
                QTest::mouseClick(window, Qt::LeftButton, {}, centreInWindow(w->check7)); // Bollinger Bands
            }
            QTRY_COMPARE(home.dialogs().shown.size(), 1);
        }
        const QString chart = QStringLiteral("il grafico di Alfa");
        if (!resized) {
            QCOMPARE(home.dialogs().shown[0].text, QStringLiteral("Errore: ") + RereadRefusedText(chart));
            QVERIFY(w->area->image() == picture);
            QVERIFY(w->frame.UpperBand == bands);
            QCOMPARE(w->frame.ChartReady, -1);
            QVERIFY(!w->ChartUnread);
            VERIFY_DIALOGS_DONE(home);
            return;
        }
        QCOMPARE(home.dialogs().shown[0].text,
                 QStringLiteral("Errore: ") + LockRefusalText() +
                     QStringLiteral(
                         ": non è stato possibile leggere il grafico di Alfa, che la finestra non mostra: "
                         "rigenerarlo al termine del suo lavoro."));
        QVERIFY(w->ChartUnread);
        QCOMPARE(w->EmptyPeriodLine,
                 QStringLiteral("Il grafico non è stato letto: ") + LockRefusalText() + QLatin1Char('.'));
        QCOMPARE(w->area->image().width(), 700 - 44);
        // No tool acts on a picture without a chart.
        QTest::mouseClick(window, Qt::LeftButton, {}, centreInWindow(w->butbar[4]));
        QTest::mouseClick(window, Qt::LeftButton, {}, midPriceInWindow(w));
        QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM ElementiGrafici")), (QList<QVariantList>{{0}}));
        QTest::mouseClick(window, Qt::LeftButton, {}, centreInWindow(w->butbar[0])); // "Rigenera il Grafico"
        QVERIFY(!w->ChartUnread);
        QVERIFY(w->EmptyPeriodLine.isEmpty());
        QCOMPARE(w->frame.ChartReady, -1);
        VERIFY_DIALOGS_DONE(home);
    }

    // A switch or list changed while another copy holds the file: its redraw is refused, and what
    // the input changed goes back (the switch, the list's entry, the chart type new entities are
    // stored for, the dates a period or a shift wrote, a template's colours), so the controls say
    // what the picture shows: once the other copy has ended, "Rigenera il Grafico" draws the same.
    void aRefusedSwitchGoesBackToThePicture_data() {
        QTest::addColumn<QString>("control");
        QTest::newRow("Bollinger Bands") << "check7";
        QTest::newRow("indicator") << "combo1";
        QTest::newRow("period") << "combo2";
        QTest::newRow("chart type") << "combo3";
        QTest::newRow("template") << "combo4";
        QTest::newRow("shift back") << "Shift0";
    }
    void aRefusedSwitchGoesBackToThePicture() {
        QFETCH(QString, control);
        TestHome home;
        f_grafse* w = ChartOnAlfa(home);
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QWindow* window = w->windowHandle();
        if (control == QLatin1String("combo4")) {
            // A year of bars on the funds' colours, every switch on, a red background.
            QVERIFY(QDir().mkpath(home.path() + QStringLiteral("Modelli")));
            QFile file(home.path() + QStringLiteral("Modelli/scuro.mgr"));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("1 Anno\r\nBarre\r\n0\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n1\r\n255\r\n");
            file.close();
            w->combo4->addItem(QStringLiteral("scuro"), QStringLiteral("scuro.mgr"));
        }
        const auto settings = [w] {
            QStringList now;
            for (const QCheckBox* box : {w->check1, w->check2, w->check3, w->check4, w->check5, w->check6, w->check7})
                now << QString::number(box->isChecked());
            for (const QComboBox* list : {w->combo1, w->combo2, w->combo3, w->combo4})
                now << list->currentText();
            return now << w->t_data1->text() << w->t_data2->text() << QString::number(w->ChartType)
                       << QString::number(w->ChartPalette.PaletteKind)
                       << QString::number(TechChart::PackedColour(w->butbarFace[31]))
                       << QString::number(TechChart::PackedColour(w->area->background()));
        };
        const QStringList before = settings();
        const QImage picture = w->area->image();
        auto* input = w->findChild<QWidget*>(control);
        QVERIFY(input);
        home.dialogs().expectMessage(QMessageBox::Ok);
        {
            const std::unique_ptr<LockHolder> other(HoldFile(3000));
            SetLockWaitTime(DataDatabase(), 300);
            if (qobject_cast<QComboBox*>(input)) {
                // The next entry, as the arrow key picks it in the list that has the cursor.
                input->setFocus();
                QTest::keyClick(window, Qt::Key_Down);
            } else {
                QTest::mouseClick(window, Qt::LeftButton, {}, centreInWindow(input));
            }
            QTRY_COMPARE(home.dialogs().shown.size(), 1);
        }
        QCOMPARE(home.dialogs().shown[0].text,
                 QStringLiteral("Errore: ") + RereadRefusedText(QStringLiteral("il grafico di Alfa")));
        QCOMPARE(settings(), before);
        QVERIFY(w->area->image() == picture);
        QTest::mouseClick(window, Qt::LeftButton, {}, centreInWindow(w->butbar[0])); // "Rigenera il Grafico"
        QCOMPARE(w->frame.ChartReady, -1);
        QVERIFY(w->area->image() == picture);
        VERIFY_DIALOGS_DONE(home);
    }

    // A refusal's message closed while the other copy still holds the file: the chart, active
    // again, does not read by itself, which would only wait again for the same lock; a security
    // picked elsewhere meanwhile it still reads on activation. Once a read passes again, its
    // activation reads again: a name changed elsewhere shows in its caption.
    void theActivationAfterARefusalDoesNotWaitAgain() {
        TestHome home;
        f_grafse* w = ChartOnAlfa(home);
        QVERIFY(w);
        QWindow* window = w->windowHandle();
        QWidget elsewhere;
        elsewhere.show();
        window->requestActivate();
        QVERIFY(QTest::qWaitForWindowActive(w));
        // Another window made active and the chart again, as the user clicks them.
        const auto comeBack = [&] {
            elsewhere.windowHandle()->requestActivate();
            QVERIFY(QTest::qWaitForWindowActive(&elsewhere));
            window->requestActivate();
            QVERIFY(QTest::qWaitForWindowActive(w));
        };
        // The messages are the program's own boxes, closed with Return as the user does.
        home.dialogs().showProgramDialogs();
        const auto answerBox = [] {
            WhenModalShows([](QWidget* box) {
                QVERIFY(QTest::qWaitForWindowExposed(box));
                QTest::keyClick(box->windowHandle(), Qt::Key_Return);
            });
        };
        std::unique_ptr<LockHolder> other(HoldFile(5000));
        answerBox();
        QTest::mouseClick(window, Qt::LeftButton, {}, centreInWindow(w->check7));
        QCOMPARE(home.dialogs().shown.size(), 1);
        QElapsedTimer since;
        since.start();
        QTRY_VERIFY(w->isActiveWindow()); // the box gone, as a window manager gives it back
        QTest::qWait(100);
        comeBack();
        QVERIFY2(since.elapsed() < kBusyMs - 100, qPrintable(QString::number(since.elapsed())));
        QCOMPARE(home.dialogs().shown.size(), 1);

        // Beta picked elsewhere: the activation tries to show it, and says it could not.
        MManager::CurrentSecurityRN = 2;
        answerBox();
        since.restart();
        comeBack();
        QTRY_COMPARE(home.dialogs().shown.size(), 2);
        QVERIFY2(since.elapsed() >= kBusyMs - 100, qPrintable(QString::number(since.elapsed())));
        QCOMPARE(home.dialogs().shown[1].text,
                 QStringLiteral("Errore: ") + MoveRefusedText(QStringLiteral("il grafico del Titolo scelto")));
        QCOMPARE(MManager::CurrentSecurityRN, 1);
        QCOMPARE(w->DrawnSecurityRN, 1);
        since.restart();
        QTRY_VERIFY(w->isActiveWindow());
        QTest::qWait(100);
        QVERIFY2(since.elapsed() < kBusyMs - 100, qPrintable(QString::number(since.elapsed())));
        QCOMPARE(home.dialogs().shown.size(), 2);
        other.reset();

        QTest::mouseClick(window, Qt::LeftButton, {}, centreInWindow(w->butbar[0])); // "Rigenera il Grafico"
        sql(QStringLiteral("UPDATE Titoli SET Nome = 'Alfa Due' WHERE RN = 1"));
        comeBack();
        QCOMPARE(w->windowTitle(), Caption(QStringLiteral("Alfa Due")));
        QCOMPARE(home.dialogs().shown.size(), 2);
    }

    // A store the other copy's write lock refuses: a horizontal line drawn on the chart, a new
    // level clicked on it. The question names what was not stored; "No" leaves the picture as the
    // file holds it, "Sì" after the other copy has ended stores it.
    void aRefusedStoreAsksAndKeepsTheFileTrue_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("again");
        QTest::newRow("line, given up") << 4 << "ElementiGrafici"
                                        << "memorizzare la Linea Orizzontale Totale" << false;
        QTest::newRow("line, tried again") << 4 << "ElementiGrafici"
                                           << "memorizzare la Linea Orizzontale Totale" << true;
        QTest::newRow("level, given up") << 41 << "SLeTP"
                                         << "memorizzare il nuovo Stop Loss o Take Profit \"<" << false;
    }
    void aRefusedStoreAsksAndKeepsTheFileTrue() {
        QFETCH(int, button);
        QFETCH(QString, table);
        QFETCH(QString, what);
        QFETCH(bool, again);
        TestHome home;
        f_grafse* w = ChartOnAlfa(home);
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        QWindow* window = w->windowHandle();
        QTest::mouseClick(window, Qt::LeftButton, {}, centreInWindow(w->butbar[button]));
        QVERIFY(w->DrawingToolMode != 0);
        const QImage picture = w->area->image();
        if (button == 41) {
            home.dialogs().expectInput(QStringLiteral("<"));
            home.dialogs().expectInput(QStringLiteral("supporto"));
        }
        home.dialogs().expectMessage(again ? QMessageBox::Yes : QMessageBox::No);
        {
            // A write hold: the chart still reads, its store waits.
            const std::unique_ptr<LockHolder> other(
                HoldFile(again ? kBusyMs + 500 : 3000, "BEGIN IMMEDIATE"));
            QTest::mouseClick(window, Qt::LeftButton, {}, midPriceInWindow(w));
        }
        VERIFY_DIALOGS_DONE(home);
        const QString question = home.dialogs().shown.last().text;
        QVERIFY2(question.startsWith(LockRefusalText() + QStringLiteral(": non è stato possibile ") + what),
                 qPrintable(question));
        QVERIFY2(question.contains(QStringLiteral(" sul grafico di Alfa.\n\nRiprovare?")),
                 qPrintable(question));
        const int stored =
            rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).value(0).value(0).toInt();
        QCOMPARE(stored, again ? 1 : 0);
        if (!again) {
            QVERIFY(w->area->image() == picture);
            QCOMPARE(w->DrawingToolMode, 0);
        }
    }

    // The stop-loss grid opened from the chart: when it cannot read its rows it does not open, and
    // the chart, which nothing changed, is not drawn again (no second wait for the other copy).
    void aGridThatCannotOpenLeavesTheChartAsItIs() {
        TestHome home;
        f_grafse* w = ChartOnAlfa(home);
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        WindowRegistry::registerWindow(QLatin1String(Names::StopLossTakeProfitGrid),
                                       [](QWidget* parent) { return new RefusedGrid(parent); });
        w->butbar[3]->setEnabled(true);
        const int draws = w->drawCount();
        home.dialogs().expectMessage(QMessageBox::Ok);
        QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, centreInWindow(w->butbar[3]));
        VERIFY_DIALOGS_DONE(home);
        QCOMPARE(home.dialogs().shown[0].text,
                 QStringLiteral("Errore: ") +
                     LoadRefusedText(QStringLiteral("gli Stop Loss e Take Profit del titolo")));
        QCOMPARE(w->drawCount(), draws);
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
