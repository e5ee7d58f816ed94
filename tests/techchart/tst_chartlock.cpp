// The advanced chart while another copy of the program holds the data file, with input as the
// window system delivers it: a load waits once and opens no chart, a refused step or redraw leaves
// the chart showing what the file holds and says what did not happen.

#include "archive/choosertree.h"
#include "archive/registerarchive.h"
#include "chartbusyfixture.h"
#include "support/lockatstatement.h"

#include <optional>

namespace {
// Counts the showings of the top-level windows of one name.
struct ShowWatch : QObject {
    explicit ShowWatch(QString name) : name_(std::move(name)) { qApp->installEventFilter(this); }
    int count = 0;
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Show && watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow() &&
            watched->objectName() == name_)
            ++count;
        return false;
    }

private:
    QString name_;
};
} // namespace

class TestChartLock : public QObject {
    Q_OBJECT

private slots:
    // F5 while another copy holds the whole file, or with the file taken as the chart's first draw
    // reads its quotes: the load waits one busy time, not one per read, no chart window shows, not
    // even for the wait, and the one message says what could not be read. The frame is the active
    // window again (the kept chooser went hidden), so the next F5 opens the chart.
    void aRefusedLoadOpensNoChart_data() {
        QTest::addColumn<bool>("heldBeforeTheKey");
        QTest::addColumn<QString>("chart");
        QTest::newRow("file held as F5 is pressed") << true << "il grafico del Titolo scelto";
        QTest::newRow("file taken at the first draw's quotes") << false << "il grafico di Alfa";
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
        QVERIFY(QTest::qWaitForWindowActive(frame.get(), 30000));
        // The program's own box, whose loop runs the chart's timers while it stands, closed with Return.
        home.dialogs().showProgramDialogs();
        WhenModalShows([](QWidget* box) {
            QVERIFY(QTest::qWaitForWindowExposed(box, 30000));
            QTest::qWait(300);
            QTest::keyClick(box->windowHandle(), Qt::Key_Return);
        });

        std::unique_ptr<LockHolder> other;
        std::optional<LockAtStatement> atQuotes;
        if (heldBeforeTheKey) {
            other.reset(HoldFile(3000));
        } else {
            SetLockWaitTime(DataDatabase(), kBusyMs);
            atQuotes.emplace(DataDatabase(), MManager::DataDatabasePath, "Apertura, Minimo, Massimo", 3000);
        }
        ShowWatch shows(QLatin1String(Names::AdvancedChart));
        QElapsedTimer waited;
        waited.start();
        const LockWaits waits;
        QTest::keyClick(frame->windowHandle(), Qt::Key_F5);
        QTRY_COMPARE(home.dialogs().shown.size(), 1);
        QVERIFY2(waited.elapsed() >= kBusyMs - 100, qPrintable(QString::number(waited.elapsed())));
        QCOMPARE(waits.count(), 1);
        QVERIFY(heldBeforeTheKey || atQuotes->taken());
        QCOMPARE(home.dialogs().shown[0].text, QStringLiteral("Errore: ") + LoadRefusedText(chart));
        QCOMPARE(shows.count, 0);
        // Said once: nothing of the refused chart waits or says it again.
        QTest::qWait(heldBeforeTheKey ? 0 : kBusyMs + 200);
        QCOMPARE(home.dialogs().shown.size(), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!OpenRegisteredWindow(QLatin1String(Names::AdvancedChart)));
        for (QWidget* top : QApplication::topLevelWidgets())
            QVERIFY(top->objectName() != QLatin1String(Names::AdvancedChart));
        QCOMPARE(MManager::AdvancedChartWindowOpen, 0);
        other.reset();
        atQuotes.reset();

        // Once the other copy has ended, the first F5 opens the chart and draws it.
        QTRY_VERIFY(frame->isActiveWindow());
        QTest::keyClick(frame->windowHandle(), Qt::Key_F5);
        QPointer<f_grafse> w =
            dynamic_cast<f_grafse*>(OpenRegisteredWindow(QLatin1String(Names::AdvancedChart)));
        QVERIFY(w);
        QTRY_COMPARE(w->frame.ChartReady, -1);
        QCOMPARE(w->windowTitle(), Caption(QStringLiteral("Alfa")));
        VERIFY_DIALOGS_DONE(home);
        delete w.data();
    }

    // The next-security arrow clicked while another copy holds the file, stepping through the
    // active portfolio (its list cannot be read), the chooser's tree (Beta's row cannot be read) or
    // the chooser's tree not loaded yet (the tree cannot be read): one wait, and the chart, its
    // caption, its picture, the current security and the chooser's node stay on Alfa, with the one
    // message that the step did not happen (none about the chooser, which the user did not ask
    // for). Afterwards the step works.
    void aRefusedStepStaysOnItsSecurity_data() {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("target");
        QTest::newRow("active portfolio") << "portfolio" << "il grafico del Titolo successivo";
        QTest::newRow("chooser's tree") << "tree" << "il grafico di Beta";
        QTest::newRow("chooser's tree not loaded") << "unloaded" << "il grafico del Titolo successivo";
    }
    void aRefusedStepStaysOnItsSecurity() {
        QFETCH(QString, group);
        QFETCH(QString, target);
        const bool tree = group != QLatin1String("portfolio");
        TestHome home;
        f_grafse* w = ChartOnAlfa(home);
        QVERIFY(w);
        QVERIFY(QTest::qWaitForWindowExposed(w));
        qint32 beta = 3; // Beta's node after the step
        if (group == QLatin1String("unloaded")) {
            // The program's own chooser, its tree built at the step.
            RegisterArchive();
            DiscardSecurityChooser();
            const QList<ChooserNode> nodes = BuildChooserTree(DataDatabase(), 0);
            for (qsizetype i = 0; i + 1 < nodes.size() && MManager::ChosenNodeIndex == 0; ++i)
                if (nodes[i].tag == 1 && nodes[i + 1].tag == 2)
                    MManager::ChosenNodeIndex = static_cast<qint32>(i + 1);
            QVERIFY(MManager::ChosenNodeIndex != 0);
            beta = MManager::ChosenNodeIndex + 1;
        } else if (tree) {
            PublishChooserNodes({{QString(), QStringLiteral("K1"), QStringLiteral("Prova"), 0, 0},
                                 {QStringLiteral("K1"), QString(), QStringLiteral("Alfa"), 0, 1},
                                 {QStringLiteral("K1"), QString(), QStringLiteral("Beta"), 0, 2}});
            MManager::ChooserLoaded = true;
            PickedAt(1, 2);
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
            const LockWaits waits;
            QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, centreInWindow(w->cmbtskip[1]));
            QCOMPARE(waits.count(), 1);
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
        if (group == QLatin1String("unloaded")) {
            // The tree read in part is not kept.
            QVERIFY(!MManager::ChooserLoaded);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!OpenRegisteredWindow(QLatin1String(Names::SecurityChooser)));
        }

        QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, centreInWindow(w->cmbtskip[1]));
        QCOMPARE(MManager::CurrentSecurityRN, 2);
        QCOMPARE(w->DrawnSecurityRN, 2);
        QCOMPARE(w->windowTitle(), Caption(QStringLiteral("Beta")));
        QCOMPARE(MManager::ChosenNodeIndex, tree ? beta : 0);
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
};

QTEST_MAIN(TestChartLock)
#include "tst_chartlock.moc"
