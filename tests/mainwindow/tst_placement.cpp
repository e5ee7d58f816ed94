// Windows that open centred on the screen do so whatever their owner: the frame stands at the left
// of a 1600 x 1000 screen, and each window is opened the way the user opens it. Offscreen, and
// under a window manager that frames the windows in its own time (the onscreen runs, one of them
// on a laptop's 1366 x 768 screen).

#include "app/program.h"
#include "core/helpers.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/screenfit.h"
#include "core/windowregistry.h"
#include "mainwindow/f_setpr.h"
#include "mainwindow/frmmain.h"
#include "support/datarows.h"
#include "support/testsupport.h"
#include "support/typing.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QTableView>
#include <QTest>
#include <QWindow>

namespace {
QString Where(const QRect& r) {
    return QStringLiteral("%1,%2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

bool UnderWindowManager() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// The frame as the window system tells it now; the widget's own copy can lag behind it.
QRect FrameOf(QWidget* w) { return w->windowHandle()->frameGeometry(); }

// Offscreen there is no frame to wait for.
bool Framed(QWidget* w) { return !UnderWindowManager() || FrameOf(w).top() < w->windowHandle()->geometry().top(); }

// Where the window stands, when it is not framed yet or its frame is not centred in the screen's
// available area.
QString NotCentred(const QString& name, QWidget* w) {
    const QRect area = w->screen()->availableGeometry(), frame = FrameOf(w);
    const QPoint off = frame.center() - area.center();
    if (Framed(w) && std::abs(off.x()) <= 1 && std::abs(off.y()) <= 1)
        return {};
    return name + QStringLiteral(" at ") + Where(frame) + QStringLiteral(" in ") + Where(area);
}

// The window manager frames a window in its own time, slower on a busy machine.
void ExpectCentred(const QString& name, QWidget* w) {
    QTRY_VERIFY2_WITH_TIMEOUT(NotCentred(name, w).isEmpty(), qPrintable(NotCentred(name, w)), 30000);
}

void Click(QWidget* window, QAbstractButton* button) {
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, button->mapTo(window, button->rect().center()));
}
} // namespace

class TestPlacement : public QObject {
    Q_OBJECT

    TestHome* home_ = nullptr;
    frmMain* main_ = nullptr;

    // The frame at the screen's left, narrower than half the screen, as a user leaves it.
    void openFrame() {
        QVERIFY(home_->openDatabases());
        RegisterProgram();
        main_ = new frmMain;
        MManager::MainForm = main_;
        main_->show();
        QVERIFY(QTest::qWaitForWindowExposed(main_, 30000));
        QTRY_VERIFY_WITH_TIMEOUT(Framed(main_), 30000);
        main_->move(0, 0);
        main_->resize(640, 480);
        QTRY_COMPARE_WITH_TIMEOUT(FrameOf(main_).topLeft(), QPoint(0, 0), 30000);
    }

    // Checks the next modal window, then runs `then` on it, which closes it. A window still open
    // after that is closed here, so that a failed step fails the test instead of leaving its
    // modal loop running.
    void whenShownCentred(const QString& name, std::function<void(QWidget*)> then) {
        WhenModalShows([name, then](QWidget* w) {
            ExpectCentred(name, w);
            then(w);
            if (w->isVisible()) {
                if (auto* dialog = qobject_cast<QDialog*>(w))
                    dialog->done(QDialog::Rejected); // the preferences refuse a plain close
                else
                    w->close();
                QFAIL(qPrintable(name + QStringLiteral(" stayed open")));
            }
        });
    }

private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        IsolateUserSettings();
        InstallScreenFit();
        const QString screen = qEnvironmentVariable("ONSCREEN_SCREEN", QStringLiteral("1600x1000"));
        QCOMPARE(QGuiApplication::primaryScreen()->geometry().width(), screen.section(QLatin1Char('x'), 0, 0).toInt());
    }

    void init() {
        home_ = new TestHome;
    }

    void cleanup() {
        CloseRegisteredWindows();
        delete main_;
        main_ = nullptr;
        MManager::MainForm = nullptr;
        delete home_;
        home_ = nullptr;
    }

    // The preferences, and the two option windows opened from them and from the menu, the first
    // time and again: centred on the screen, not over the frame nor at the screen's corner.
    void preferencesAndOptionWindows() {
        openFrame();
        const auto cancel = [](QWidget* w) { Click(w, w->findChild<QPushButton*>(QStringLiteral("annulla"))); };
        whenShownCentred(QStringLiteral("f_setupprn from the menu"), cancel);
        main_->menuAction(QStringLiteral("m_setinter"))->trigger();
        whenShownCentred(QStringLiteral("f_setpr"), [&](QWidget* w) {
            auto* preferences = qobject_cast<f_setpr*>(w);
            QVERIFY(preferences);
            for (QPushButton* button : {preferences->imposta, preferences->impostams, preferences->imposta}) {
                whenShownCentred(QStringLiteral("the option window of f_setpr's ") + button->text(), cancel);
                Click(preferences, button);
            }
            cancel(preferences);
        });
        main_->menuAction(QStringLiteral("m_preferen"))->trigger();
    }

    // The stop-loss grid of a security, and the box that refuses an operator typed in it.
    void stopLossGridAndItsRefusal() {
        openFrame();
        sql(QStringLiteral("INSERT INTO Titoli (RN, Nome, Tipo, Paniere) VALUES (1, 'Alfa', 'TITOLO', 'Mib 30')"));
        sql(QStringLiteral("INSERT INTO SLeTP (RNTitolo, Tipo, Valore, Note, Attivo, Scattato) "
                           "VALUES (1, '<', 10, 'nota', -1, 0)"));
        MManager::CurrentSecurityRN = 1;
        home_->dialogs().showProgramDialogs();
        whenShownCentred(QStringLiteral("f_gridsl"), [&](QWidget* grid) {
            auto* view = grid->findChild<QTableView*>();
            view->setCurrentIndex(view->model()->index(0, 0));
            QTRY_VERIFY_WITH_TIMEOUT(view->hasFocus(), 30000);
            TypeInWindow(grid->windowHandle(), u"xx");
            // Awaited only now: the box shows while Enter is delivered, the grid being modal before.
            whenShownCentred(QStringLiteral("the refusal box"), [](QWidget* box) {
                QVERIFY(qobject_cast<QMessageBox*>(box));
                QTest::keyClick(box->windowHandle(), Qt::Key_Return);
            });
            QTest::keyClick(grid->windowHandle(), Qt::Key_Return);
            QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget() == grid, 30000);
            QTest::keyClick(grid->windowHandle(), Qt::Key_Escape); // the refused text, kept in its cell, given up
            grid->close();
        });
        ExecRegisteredWindow(QLatin1String(Names::StopLossTakeProfitGrid), main_);
    }

    // Stored by an earlier session at 20,10 and 66 x 28 pixels smaller than the screen's area (1300 x
    // 740 on a 1366 x 768 screen), too tall for its title bar there: the frame opens with its title
    // bar and borders inside the area, where the user can take it and drag it.
    void restoredFrameWholeOnTheScreen() {
        QVERIFY(home_->openDatabases());
        RegisterProgram();
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        const QRect stored(20, 10, area.width() - 66, area.height() - 28);
        {
            QSettings store = UserSettingsStore();
            store.beginGroup(QStringLiteral("Settings"));
            store.setValue(QStringLiteral("MainLeft"), QString::number(stored.x() * 15));
            store.setValue(QStringLiteral("MainTop"), QString::number(stored.y() * 15));
            store.setValue(QStringLiteral("MainWidth"), QString::number(stored.width() * 15));
            store.setValue(QStringLiteral("MainHeight"), QString::number(stored.height() * 15));
            store.setValue(QStringLiteral("MainMaximized"), QStringLiteral("0"));
        }
        main_ = new frmMain;
        MManager::MainForm = main_;
        main_->show();
        QVERIFY(QTest::qWaitForWindowExposed(main_, 30000));
        // The frame as the window manager drew it, measured now (QWidget keeps the one it saw last).
        QWindow* window = main_->windowHandle();
        const auto whole = [window, &area] {
            const QRect frame = window->frameGeometry();
            return (!UnderWindowManager() || frame.top() < window->geometry().top()) && area.contains(frame);
        };
        QTRY_VERIFY2_WITH_TIMEOUT(whole(), qPrintable(Where(window->frameGeometry()) + QStringLiteral(" in ") + Where(area)), 30000);
    }
};

QTEST_MAIN(TestPlacement)
#include "tst_placement.moc"
