// The advanced chart while another copy of the program holds the data file, with input as the
// window system delivers it: a refused switch goes back to the picture, the activation after a
// refusal does not wait again, a refused store asks and keeps the file true, a store for a security
// another copy deleted is told by its name, and a window the chart opens that cannot load is not
// followed by a redraw.

#include "chartbusyfixture.h"
#include "support/copyatstatement.h"

namespace {
// The chart on Alfa, shown, with the tool of toolbar button `button` armed by a click; a level's two
// boxes (41) are answered "<" and "supporto" once it is clicked. Nullptr when any of it failed.
f_grafse* ChartWithToolArmed(TestHome& home, int button) {
    f_grafse* w = ChartOnAlfa(home);
    if (!w || !QTest::qWaitForWindowExposed(w))
        return nullptr;
    QTest::mouseClick(w->windowHandle(), Qt::LeftButton, {}, centreInWindow(w->butbar[button]));
    if (w->DrawingToolMode == 0)
        return nullptr;
    if (button == 41) {
        home.dialogs().expectInput(QStringLiteral("<"));
        home.dialogs().expectInput(QStringLiteral("supporto"));
    }
    return w;
}
} // namespace

class TestChartLockStore : public QObject {
    Q_OBJECT

private slots:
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
    // again, does not wait again for the same lock (its own read tries without a wait); a security
    // picked elsewhere meanwhile it still reads on activation. Once the file is free, its activation
    // reads again by itself: a name changed elsewhere shows in its caption.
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
        LockWaits waits;
        QTRY_VERIFY(w->isActiveWindow()); // the box gone, as a window manager gives it back
        QTest::qWait(100);
        comeBack();
        QCOMPARE(waits.count(), 0);
        QCOMPARE(home.dialogs().shown.size(), 1);

        // Beta picked elsewhere: the activation tries to show it, and says it could not.
        MManager::CurrentSecurityRN = 2;
        answerBox();
        waits.restart();
        comeBack();
        QTRY_COMPARE(home.dialogs().shown.size(), 2);
        QCOMPARE(waits.count(), 1);
        QCOMPARE(home.dialogs().shown[1].text,
                 QStringLiteral("Errore: ") + MoveRefusedText(QStringLiteral("il grafico del Titolo scelto")));
        QCOMPARE(MManager::CurrentSecurityRN, 1);
        QCOMPARE(w->DrawnSecurityRN, 1);
        waits.restart();
        QTRY_VERIFY(w->isActiveWindow());
        QTest::qWait(100);
        QCOMPARE(waits.count(), 0);
        QCOMPARE(home.dialogs().shown.size(), 2);
        other.reset();

        // The other copy done, the next activation catches up by itself: a name changed elsewhere
        // shows in the caption without a redraw first.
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
        f_grafse* w = ChartWithToolArmed(home, button);
        QVERIFY(w);
        QWindow* window = w->windowHandle();
        const QImage picture = w->area->image();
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

    // A line drawn, or a level clicked, on the chart while another copy deletes its security just
    // before the write: the file refuses it, nothing is stored, the message names the security, and
    // the chart shows it gone; with nothing deleted the same line is stored.
    void aStoreForASecurityAnotherCopyDeleted_data() {
        QTest::addColumn<int>("button");
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("replaced"); // the other copy then makes a new security
        QTest::newRow("line") << 4 << "ElementiGrafici" << true << "memorizzare la Linea Orizzontale Totale." << false;
        QTest::newRow("level") << 41 << "SLeTP" << true << "memorizzare il nuovo Stop Loss o Take Profit \"<" << false;
        QTest::newRow("line, a new security made after") << 4 << "ElementiGrafici" << true
                                                          << "memorizzare la Linea Orizzontale Totale." << true;
        QTest::newRow("line, nothing deleted") << 4 << "ElementiGrafici" << false << QString() << false;
    }
    void aStoreForASecurityAnotherCopyDeleted() {
        QFETCH(int, button);
        QFETCH(QString, table);
        QFETCH(bool, deleted);
        QFETCH(QString, what);
        QFETCH(bool, replaced);
        TestHome home;
        f_grafse* w = ChartWithToolArmed(home, button);
        QVERIFY(w);
        QWindow* window = w->windowHandle();
        if (deleted)
            home.dialogs().expectMessage(QMessageBox::Ok);
        {
            CopyAtStatement other(
                DataDatabase(), MManager::DataDatabasePath, "INSERT INTO " + table.toLatin1(),
                !deleted ? QStringList{}
                : replaced ? QStringList{QStringLiteral("DELETE FROM Titoli WHERE RN = 1"),
                                         QStringLiteral("INSERT INTO Titoli (Nome) VALUES ('Nuovo')")}
                           : QStringList{QStringLiteral("DELETE FROM Titoli WHERE RN = 1")});
            QTest::mouseClick(window, Qt::LeftButton, {}, midPriceInWindow(w));
        }
        VERIFY_DIALOGS_DONE(home);
        const int stored =
            rows(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).value(0).value(0).toInt();
        QCOMPARE(stored, deleted ? 0 : 1);
        if (!deleted)
            return;
        const QString told = home.dialogs().shown.last().text;
        QVERIFY2(
            told.startsWith(
                QStringLiteral("Errore: il titolo Alfa non è più nell'archivio: non è stato possibile ") +
                what),
            qPrintable(told));
        QVERIFY(w->windowTitle().endsWith(QStringLiteral("(Titolo eliminato)")));
        QCOMPARE(MManager::CurrentSecurityRN, 0);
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

};

QTEST_MAIN(TestChartLockStore)
#include "tst_chartlockstore.moc"
