// The splash window and the About box.

#include "core/frmabout.h"
#include "core/frmsplash.h"
#include "core/mmanager.h"
#include "core/startup.h"
#include "core/systeminfo.h"
#include "mainwindow/frmmain.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSysInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

namespace {
// A clock whose pause notes whether the splash was on screen while it waited.
class SplashWatchClock : public ScriptedClock {
public:
    // Latches true once any pause sees a visible splash; nothing resets it, so a later pause
    // without the splash does not clear it.
    bool splashVisible = false;
    int pauses = 0;
    // Looks at the top-level widgets at the moment start-up asks to wait, before the scripted
    // clock's own pause runs, so it catches the splash during its wait.
    void pause(int ms) override {
        ++pauses;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<frmSplash*>(w) && w->isVisible())
                splashVisible = true;
        ScriptedClock::pause(ms);
    }
};
} // namespace

class TestSplashAbout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // Test mode moves the standard locations to test directories, so the run does not touch
        // the user's real files.
        QStandardPaths::setTestModeEnabled(true);
        IsolateUserSettings();
    }

    void splashShowsNameVersionAndPlatform() {
        frmSplash splash;
        // The splash's texts and size are fixed values; the 500×287 size is the one the on-screen
        // test expects as well.
        QCOMPARE(splash.lblProductName->text(), QStringLiteral("Velantis"));
        QCOMPARE(splash.lblVersion->text(), QStringLiteral("Versione v7"));
        QCOMPARE(splash.lblPlatform->text(), QStringLiteral("Per Linux"));
        QCOMPARE(splash.size(), QSize(500, 287));
        QVERIFY(splash.Label1->text().contains(QStringLiteral("example.org")));
        // Designed in two named families, shown in the program's one.
        QVERIFY2(WidgetsInAnotherFamily(splash).isEmpty(),
                 qPrintable(WidgetsInAnotherFamily(splash).join('\n')));
        frmAbout about;
        QVERIFY2(WidgetsInAnotherFamily(about).isEmpty(),
                 qPrintable(WidgetsInAnotherFamily(about).join('\n')));
    }

    // The watching clock has to be installed through Seams, and the password prompt answered,
    // before MManager::Main runs; otherwise start-up would wait on the real clock or on the
    // prompt.
    void startUpShowsTheSplashForFiveSeconds() {
        TestHome home;
        RegisterMainWindow();
        auto clock = std::make_unique<SplashWatchClock>();
        SplashWatchClock* c = clock.get();
        Seams::setClock(std::move(clock));
        AnswerPasswordPrompt();
        QVERIFY(MManager::Main());
        // The whole splash wait must add up to 5000 ms on the scripted clock.
        QCOMPARE(c->pausedMs, 5000);
        QVERIFY(c->splashVisible);
        // Gone before the main window takes over.
        for (QWidget* w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<frmSplash*>(w));
        // Deletes the main window that Main created so it does not stay alive into later tests.
        delete MManager::MainForm->widget();
    }

    void aboutBoxShowsVersionAndOpensLinks() {
        TestHome home;
        frmAbout about;
        QCOMPARE(about.windowTitle(), QStringLiteral("Informazioni su Velantis ..."));
        QCOMPARE(about.lblTitle->text(), QStringLiteral("Velantis"));
        QCOMPARE(about.lblVersion->text(), QStringLiteral("Versione 7.0.5"));
        QCOMPARE(about.cmdOK->text(), QStringLiteral("&OK"));
        QCOMPARE(about.cmdSysInfo->text(), QStringLiteral("&System Info..."));
        about.show();
        QVERIFY(QTest::qWaitForWindowExposed(&about));
        // Sends a synthetic mouse move at (2,2) inside the widget, with its global position mapped
        // to match, and delivers it at once through sendEvent.
        const auto moveOver = [](QWidget* w) {
            QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::NoButton,
                             Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(w, &move);
        };
        moveOver(about.lblink1);
        // Hovering a link underlines it. Moving over the dialog body removes the underline from
        // both links.
        QVERIFY(about.lblink1->font().underline());
        moveOver(&about);
        QVERIFY(!about.lblink1->font().underline());
        QVERIFY(!about.lblink2->font().underline());
        QTest::mouseClick(about.lblink1, Qt::LeftButton);
        QTest::mouseClick(about.lblink2, Qt::LeftButton);
        // The test shell records the URLs it is asked to open: the first link's web host, then the
        // second link's mailto.
        QCOMPARE(home.shell().opened.size(), 2);
        QCOMPARE(home.shell().opened[0].host(), QStringLiteral("www.example.org"));
        QCOMPARE(home.shell().opened[1].scheme(), QStringLiteral("mailto"));
        QTest::keyClick(&about, Qt::Key_Escape);
        QVERIFY(!about.isVisible());
    }

    void systemInformation() {
        TestHome home;
        QVERIFY(home.openDatabases());
        QSettings store(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("Velantis"),
                        QStringLiteral("Velantis"));
        // Removing the SystemInfo group leaves no external program set. sync writes the change out
        // so a separately built QSettings reads it.
        store.remove(QStringLiteral("SystemInfo"));
        store.sync();
        frmAbout about;
        // No program set: the system's facts in a window of the program, started nowhere else.
        QStringList shown;
        // Gathers every label's text from the modal that opens and clicks its cmdOK, so the mouse
        // click on cmdSysInfo can return.
        WhenModalShows([&shown](QWidget* w) {
            for (QLabel* l : w->findChildren<QLabel*>())
                shown << l->text();
            w->findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
        });
        QTest::mouseClick(about.cmdSysInfo, Qt::LeftButton);
        QVERIFY(home.shell().started.isEmpty());
        const QString joined = shown.join(QLatin1Char('\n'));
        // Each fact must appear somewhere in the shown text: kernel, CPU architecture, Qt version
        // and the home path with native separators.
        for (const QString& fact : {QSysInfo::kernelVersion(), QSysInfo::currentCpuArchitecture(),
                                    QString::fromLatin1(qVersion()), QDir::toNativeSeparators(home.path())})
            QVERIFY2(joined.contains(fact), qPrintable(fact + QStringLiteral(" missing from\n") + joined));
        // Both database files with their sizes in bytes.
        for (const QString& path : {MManager::DataDatabasePath, MManager::ConfigDatabasePath})
            QVERIFY2(joined.contains(QLocale().toString(QFileInfo(path).size()) + QStringLiteral(" byte")),
                     qPrintable(joined));

        // Points the data database path at a file that does not exist just while SystemFacts runs,
        // then restores it before returning so the rest of the test sees the real path.
        const QList<SystemFact> facts = [] {
            const QString kept = MManager::DataDatabasePath;
            MManager::DataDatabasePath = kept + QStringLiteral("-gone");
            QList<SystemFact> f = SystemFacts();
            MManager::DataDatabasePath = kept;
            return f;
        }();
        QVERIFY(std::any_of(facts.begin(), facts.end(),
                            [](const SystemFact& f) { return f.value.startsWith(QStringLiteral("file non trovato")); }));

        // With SystemInfo/PATH set, cmdSysInfo starts that program through the shell instead of
        // showing the built-in window.
        store.setValue(QStringLiteral("SystemInfo/PATH"), QStringLiteral("/bin/true"));
        store.sync();
        QTest::mouseClick(about.cmdSysInfo, Qt::LeftButton);
        QCOMPARE(home.shell().started.size(), 1);
        QCOMPARE(home.shell().started[0].first, QStringLiteral("/bin/true"));
        // Clears the setting again so later tests start with no program set.
        store.remove(QStringLiteral("SystemInfo"));
        VERIFY_DIALOGS_DONE(home);
    }
};

// Builds the application object and runs each private slot in declaration order.
QTEST_MAIN(TestSplashAbout)
#include "tst_splash_about.moc"
