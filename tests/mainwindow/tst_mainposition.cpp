// The main window's stored position through exits and starts, on the platform's screen: under a
// window manager (the onscreen run) the frame has a real title bar and borders.

#include "core/helpers.h"
#include "core/mmanager.h"
#include "mainwindow/frmmain.h"
#include "support/testsupport.h"
#include "support/windowmanager.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

class TestMainPosition : public QObject {
    Q_OBJECT

    TestHome* home_ = nullptr;

    // The frame as the start shows it, once the window manager has framed it.
    frmMain* start() {
        if (!home_->openDatabases())
            return nullptr;
        auto* m = new frmMain;
        MManager::MainForm = m;
        m->show();
        if (!QTest::qWaitForWindowExposed(m, 30000))
            return nullptr;
        // Under the window manager the frame gets its title bar, and may be moved more than once as it
        // is framed: a place measured before it is done would be another than the one the test is about.
        if (QGuiApplication::platformName() == QLatin1String("xcb") &&
            !QTest::qWaitFor([m] { return m->frameGeometry().top() < m->geometry().top(); }, 30000)) {
            qWarning("the window manager did not frame the main window within 30 s");
            return nullptr;
        }
        if (!WindowManagerCaughtUp()) {
            qWarning("the window manager did not finish with the main window within 30 s");
            return nullptr;
        }
        return m;
    }

    static void exit(frmMain* m) {
        QPointer<frmMain> frame = m;
        QVERIFY(m->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!frame); // the exit deletes the frame
        MManager::MainForm = nullptr;
    }

    static QStringList stored() {
        QSettings store = UserSettingsStore();
        store.beginGroup(QStringLiteral("Settings"));
        QStringList values;
        for (const char* key : {"MainLeft", "MainTop", "MainWidth", "MainHeight", "MainMaximized"})
            values << store.value(QLatin1String(key)).toString();
        return values;
    }

private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        IsolateUserSettings();
    }

    // Closed maximised, the frame keeps its normal place and opens maximised with its title bar on
    // the screen; a second start and exit leave the stored place as it was.
    void maximisedExitComesBackOnTheScreen() {
        TestHome home;
        home_ = &home;
        RegisterMainWindow();
        UserSettingsStore().remove(QStringLiteral("Settings"));
        frmMain* m = start();
        QVERIFY(m);
        const QRect normal(m->pos(), m->size());
        m->showMaximized();
        QTRY_VERIFY_WITH_TIMEOUT(m->isMaximized() && m->width() > normal.width(), 30000);
        QVERIFY(WindowManagerCaughtUp());
        exit(m);
        const QStringList first = stored();
        QCOMPARE(first, (QStringList{QString::number(normal.x() * 15), QString::number(normal.y() * 15),
                                     QString::number(normal.width() * 15), QString::number(normal.height() * 15),
                                     QStringLiteral("1")}));

        m = start();
        QVERIFY(m);
        QVERIFY(m->isMaximized());
        const QRect area = m->screen()->availableGeometry();
        QTRY_VERIFY2_WITH_TIMEOUT(area.contains(m->frameGeometry()),
                     qPrintable(QStringLiteral("frame (%1,%2 %3x%4) off the screen")
                                    .arg(m->frameGeometry().x())
                                    .arg(m->frameGeometry().y())
                                    .arg(m->frameGeometry().width())
                                    .arg(m->frameGeometry().height())),
                                  30000);
        exit(m);
        QCOMPARE(stored(), first);

        // Restored, it stands where it stood before it was maximised.
        m = start();
        QVERIFY(m);
        m->showNormal();
        QTRY_COMPARE_WITH_TIMEOUT(QRect(m->pos(), m->size()), normal, 30000);
        exit(m);
        QCOMPARE(stored().mid(0, 4), first.mid(0, 4));
        QCOMPARE(stored().last(), QStringLiteral("0"));
    }
};

QTEST_MAIN(TestMainPosition)
#include "tst_mainposition.moc"
