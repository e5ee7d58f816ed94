// Every window the program opens, filled from a portfolio of a hundred members with long names and
// eight-digit amounts, shows each label, text box and drawn text whole and apart from the others.
// The suite runs it at scale 1 and again at scale 2.

#include "app/program.h"
#include "core/database.h"
#include "core/mmanager.h"
#include "core/windowregistry.h"
#include "mainwindow/frmmain.h"
#include "support/largeportfolio.h"
#include "support/testsupport.h"
#include "support/windowtexts.h"

#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QStandardPaths>
#include <QTest>

namespace {
constexpr qint32 kPortfolio = 7;
constexpr qint32 kSecurity = 1001;

// The window once its loading is over (a window that fills itself after showing holds the busy
// pointer meanwhile).
void WaitUntilFilled() {
    QTest::qWait(20);
    QTRY_VERIFY_WITH_TIMEOUT(!QApplication::overrideCursor(), 20000);
}
} // namespace

class TestWholeTexts : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHome> home_;
    frmMain* main_ = nullptr;

private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        IsolateUserSettings();
        home_ = std::make_unique<TestHome>();
        QVERIFY(home_->openDatabases());
        RegisterProgram();
        AddLargePortfolio(kPortfolio, home_->clock().today());
        MManager::ActivePortfolioRN = kPortfolio;
        MManager::ActivePortfolioName = QStringLiteral("Portafoglio Previdenza Integrativa");
        MManager::ActivePortfolioManager = QStringLiteral("Banca Popolare");
        MManager::CurrentSecurityRN = kSecurity;
        const QString longName = QStringLiteral("Fondo Azionario Internazionale Grandi Società 001");
        MManager::ChartSettings.Study1Settings.NomeTitolo = longName;
        MManager::ChartSettings.Study2Settings.NomeTitolo2 = longName;
        main_ = new frmMain;
        MManager::MainForm = main_;
        main_->show(); // at its first-start size, which squeezes the windows that can be resized
        QVERIFY(QTest::qWaitForWindowExposed(main_));
    }

    void cleanupTestCase() {
        home_->dialogs().unexpected.clear();
        main_->mdiArea()->closeAllSubWindows();
        CloseRegisteredWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete main_;
        MManager::MainForm = nullptr;
        home_.reset();
    }

    void everyTextWhole_data() {
        QTest::addColumn<QString>("name");
        for (const QString& name : WindowRegistry::windowNames())
            QTest::newRow(qPrintable(name)) << name;
    }

    // The window as its menu entry opens it: a dialog checked while it runs, a child or a window of
    // its own once it has filled itself.
    void everyTextWhole() {
        QFETCH(QString, name);
        using Show = WindowRegistry::Show;
        const Show mode = WindowRegistry::showMode(name);
        QStringList wrong;
        if (mode == Show::Modal || mode == Show::Kept) {
            bool seen = false;
            WhenModalShows([&](QWidget* w) {
                seen = true;
                wrong = CutOrOverlappingWindowTexts(w);
                w->hide();
            });
            ExecRegisteredWindow(name);
            QVERIFY2(seen, qPrintable(name + QStringLiteral(" did not show")));
        } else {
            QCOMPARE(ExecRegisteredWindow(name), int(QDialog::Accepted));
            QPointer<QWidget> w = OpenRegisteredWindow(name);
            QVERIFY(w);
            QVERIFY(QTest::qWaitForWindowExposed(w->window()));
            WaitUntilFilled();
            wrong = CutOrOverlappingWindowTexts(w);
            if (auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget()))
                sub->close();
            else
                w->close();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        home_->dialogs().unexpected.clear();
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(QStringLiteral("\n"))));
    }
};

QTEST_MAIN(TestWholeTexts)
#include "tst_wholetexts.moc"
