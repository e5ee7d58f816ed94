// The advanced chart while another copy of the program holds the data file, with input as the
// window system delivers it: a load waits once and opens no chart, a refused step or redraw leaves
// the chart showing what the file holds and says what did not happen.

#include "chartbusyfixture.h"

class TestChartLock : public QObject {
    Q_OBJECT

private slots:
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
        // The program's own box, whose loop runs the chart's timers while it stands, closed with Return.
        home.dialogs().showProgramDialogs();
        WhenModalShows([](QWidget* box) {
            QVERIFY(QTest::qWaitForWindowExposed(box));
            QTest::qWait(300);
            QTest::keyClick(box->windowHandle(), Qt::Key_Return);
        });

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
        // Said once: a timer of the refused chart that fired meanwhile neither waits nor says it again.
        QTest::qWait(heldBeforeTheKey ? 0 : kBusyMs + 200);
        QCOMPARE(home.dialogs().shown.size(), 1);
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
};

QTEST_MAIN(TestChartLock)
#include "tst_chartlock.moc"
