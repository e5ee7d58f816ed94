// A command of the advanced chart, a window of its own beside the frame, that passes its tip and then
// asks for a file: the program's own dialog stands over the chart, not over the frame, and the chart
// is the active window once it is gone. Offscreen, and on an X server with a window manager, which
// gives the activation back in its own time.

#include "chartbesideframe.h"
#include "core/database.h"
#include "core/frmttip.h"

#include <QApplication>
#include <QFileDialog>
#include <QGuiApplication>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTest>
#include <QToolButton>
#include <QWindow>

#include "support/windowmanager.h" // last: Xlib's names

class TestTipDialog : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        IsolateUserSettings();
    }

    void fileDialogAfterTheTipStandsOverTheChart() {
        TestHome home;
        QVERIFY(home.openDatabases());
        AddChartSecurity(1, QStringLiteral("Alfa"), QDate(2025, 1, 2), QDate(2026, 12, 11));
        ChartBesideFrame opened(1);
        f_grafse* chart = opened.chart;
        QVERIFY(chart);
        chart->showMaximized();
        QVERIFY(QTest::qWaitForWindowActive(chart, 30000));

        // Only the save-template command's tip is due.
        QSqlQuery q(ConfigDatabase());
        QVERIFY(q.exec(QStringLiteral("UPDATE ToolTip SET Flag = 0 WHERE IDComando <> '06.03.26.00'")));
        MManager::HelpLevels.FlagLivello3 = true;
        home.dialogs().showProgramDialogs();

        bool tipShown = false, dialogShown = false;
        QWidget* dialogOver = nullptr;
        WhenModalShows([&tipShown](QWidget* w) {
            // No wait for its showing here: the next waiter would take this window for the dialog.
            QVERIFY(qobject_cast<frmTTip*>(w));
            tipShown = true;
            QTest::keyClick(w->windowHandle(), Qt::Key_Return); // Continua
        });
        WhenModalShows(
            [&](QWidget* w) {
                if (!qobject_cast<QFileDialog*>(w)) {
                    w->close(); // unblocks the command
                    QFAIL(qPrintable(QStringLiteral("%1 \"%2\" in place of the file dialog")
                                         .arg(QLatin1String(w->metaObject()->className()), w->windowTitle())));
                }
                QVERIFY(QTest::qWaitForWindowExposed(w, 30000));
                dialogShown = true;
                dialogOver = w->parentWidget();
                QCOMPARE(w->windowHandle()->transientParent(), chart->windowHandle());
                QTest::keyClick(w->windowHandle(), Qt::Key_Escape);
            },
            8000);
        QTest::mouseClick(chart->windowHandle(), Qt::LeftButton, {},
                          chart->salvamod->mapTo(chart, chart->salvamod->rect().center()));
        MManager::HelpLevels.FlagLivello3 = false;
        QVERIFY(tipShown);
        QVERIFY(dialogShown);
        QCOMPARE(dialogOver, chart);
        QTRY_VERIFY_WITH_TIMEOUT(chart->isActiveWindow(), 30000);
        QCOMPARE(QGuiApplication::focusWindow(), chart->windowHandle());
        // Whatever the window manager does once the dialog has gone.
        QVERIFY(WindowManagerCaughtUp());
        QVERIFY(chart->isActiveWindow());
        QVERIFY(chart->isMaximized());

        QVERIFY(opened.close());
    }
};

QTEST_MAIN(TestTipDialog)
#include "tst_tipdialog.moc"
