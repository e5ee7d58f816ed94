// The program's real windows, shown and minimised, against the commands that ask whether they
// are open: the maintenance commands refuse beside a data window, the print entries print the
// window, and both see the window as closed once it is.

#include "app/program.h"
#include "core/database.h"
#include "core/mmanager.h"
#include "core/windowregistry.h"
#include "mainwindow/frmmain.h"
#include "support/datarows.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPrinter>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

namespace {
const QString kCloseWindows = QStringLiteral("Chiudere tutte le Finestre prima effettuare operazioni sul DataBase ...");
const QString kCloseBeforeCompacting = QStringLiteral("Chiudere tutte le Finestre prima di Compattare ...");

QStringList* gWarnings = nullptr;
QtMessageHandler gPrevious = nullptr;
void keepWarning(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (gWarnings && type == QtWarningMsg)
        gWarnings->append(text);
    gPrevious(type, context, text);
}

int securities() {
    QSqlQuery q(DataDatabase());
    return q.exec(QStringLiteral("SELECT COUNT(*) FROM Titoli")) && q.next() ? q.value(0).toInt() : -1;
}
} // namespace

class TestOpenFlags : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHome> home_;
    QPointer<frmMain> main_;

    // Runs a command as its menu entry does, after the tip gate.
    void run(const char* command) { QVERIFY(WindowRegistry::runCommand(QLatin1String(command))); }

    // The message of the command's refusal, or an empty text when it did not refuse.
    QString refusalOf(const char* command) {
        home_->dialogs().shown.clear();
        home_->dialogs().expectMessage(QMessageBox::Ok);
        run(command);
        return home_->dialogs().shown.isEmpty() ? QString() : home_->dialogs().shown.first().text;
    }

private Q_SLOTS:
    void initTestCase() {
        QStandardPaths::setTestModeEnabled(true);
        IsolateUserSettings();
    }

    void init() {
        home_ = std::make_unique<TestHome>();
        QVERIFY(home_->openDatabases());
        RegisterProgram();
        AddPortfolioHoldingAlfa();
        home_->clock().current = QDateTime(QDate(2026, 11, 2), QTime(12, 0));
        MManager::ActivePortfolioRN = 1;
        MManager::CurrentSecurityRN = 10;
        MManager::ChartSettings.Study1Settings.NomeTitolo = QStringLiteral("Alfa"); // the studies' security
        MManager::ChartSettings.Study2Settings.NomeTitolo2 = QStringLiteral("Alfa");
        main_ = new frmMain;
        MManager::MainForm = main_;
        main_->show();
        main_->printer()->setOutputFormat(QPrinter::PdfFormat);
    }

    void cleanup() {
        if (main_)
            main_->mdiArea()->closeAllSubWindows();
        CloseRegisteredWindows();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        delete main_.data();
        MManager::MainForm = nullptr;
        home_.reset();
    }

    void windowsShownOrMinimised_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("dataWindow"); // the maintenance commands refuse beside it
        QTest::addColumn<QString>("print");   // its print entry, or none
        QTest::addColumn<bool>("minimised");
        struct Row {
            const char* window;
            bool dataWindow;
            const char* print;
        };
        const Row table[] = {
            {"frmTitoli", true, ""},      {"f_grid", true, ""},        {"f_segf", false, "m_panpse"},
            {"f_anap", false, "m_panap"}, {"f_anapp", false, "m_panapp"}, {"f_anaf", false, "m_panaf"},
            {"f_anafp", false, "m_panafp"}, {"f_graph", true, "m_pgra1"}, {"f_graph2", true, "m_pgra2"},
            {"f_graph3", true, "m_pgra3"}, {"f_grafse", false, "m_grafse"},
        };
        for (const Row& r : table)
            for (const bool minimised : {false, true})
                QTest::addRow("%s %s", r.window, minimised ? "minimised" : "shown")
                    << QString::fromLatin1(r.window) << r.dataWindow << QString::fromLatin1(r.print) << minimised;
    }
    void windowsShownOrMinimised() {
        QFETCH(QString, window);
        QFETCH(bool, dataWindow);
        QFETCH(QString, print);
        QFETCH(bool, minimised);
        QCOMPARE(ExecRegisteredWindow(window), int(QDialog::Accepted));
        QVERIFY(home_->dialogs().shown.isEmpty());
        QPointer<QWidget> w = OpenRegisteredWindow(window);
        QVERIFY(w);
        auto* sub = qobject_cast<QMdiSubWindow*>(w->parentWidget());
        QWidget* frame = sub ? static_cast<QWidget*>(sub) : w.data();
        if (minimised) {
            frame->showMinimized();
            QCoreApplication::processEvents();
            QVERIFY(frame->isMinimized());
        } else {
            // Its texts are in the program's one family, whatever family the window was designed with.
            QVERIFY2(WidgetsInAnotherFamily(*w).isEmpty(), qPrintable(WidgetsInAnotherFamily(*w).join('\n')));
        }

        if (dataWindow) {
            QCOMPARE(refusalOf("m_svuota"), kCloseWindows);
            QCOMPARE(refusalOf("m_copress"), kCloseBeforeCompacting);
            QCOMPARE(securities(), 1);
        }
        if (!print.isEmpty()) {
            const QString pdf = home_->path() + window + QStringLiteral(".pdf");
            main_->printer()->setOutputFileName(pdf);
            home_->dialogs().shown.clear();
            run(print.toLatin1().constData());
            QVERIFY(home_->dialogs().shown.isEmpty());
            QFile f(pdf);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(f.read(4), QByteArray("%PDF"));
            // Printed as it looks when shown: it came back, in front.
            QVERIFY(w->isVisible() && !frame->isMinimized());
        }

        // Closed, the window is no longer open to anyone.
        QVERIFY(frame->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!OpenRegisteredWindow(window));
        QVERIFY(!MManager::ChildWindowOpen);
        if (!print.isEmpty())
            QVERIFY(refusalOf(print.toLatin1().constData()).startsWith(QStringLiteral("Stampa non possibile")));
    }

    // Two data windows share one flag: closing one leaves the other guarding the database.
    void sharedFlagHoldsUntilTheLastDataWindowCloses() {
        ExecRegisteredWindow(QStringLiteral("frmTitoli"));
        ExecRegisteredWindow(QStringLiteral("f_grid"));
        auto* archive = qobject_cast<QMdiSubWindow*>(OpenRegisteredWindow(QStringLiteral("frmTitoli"))->parentWidget());
        auto* editor = qobject_cast<QMdiSubWindow*>(OpenRegisteredWindow(QStringLiteral("f_grid"))->parentWidget());
        archive->showMinimized();
        QVERIFY(editor->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(refusalOf("m_svuota"), kCloseWindows);
        QVERIFY(archive->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!MManager::ChildWindowOpen);
    }

    // Leaving the program with windows open, the chooser loaded among them, says nothing of
    // connections still in use: every window and its queries are gone before the databases close.
    void exitLeavesNoConnectionInUse() {
        for (const char* window : {"frmTitoli", "f_grid", "f_anap", "f_segf", "f_graph", "f_grafse"})
            QCOMPARE(ExecRegisteredWindow(QLatin1String(window)), int(QDialog::Accepted));
        QVERIFY(LoadKeptWindow(QStringLiteral("f_scegli2")));
        QStringList warnings;
        gWarnings = &warnings;
        gPrevious = qInstallMessageHandler(keepWarning);
        QApplication::setQuitOnLastWindowClosed(false);
        QTimer::singleShot(0, main_, [this] { main_->close(); });
        QTimer tooLong;
        tooLong.setSingleShot(true);
        connect(&tooLong, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        tooLong.start(5000);
        const int code = QApplication::exec();
        qInstallMessageHandler(gPrevious);
        gWarnings = nullptr;
        QApplication::setQuitOnLastWindowClosed(true);
        QCOMPARE(code, 0);
        QVERIFY(!DataDatabase().isOpen() && !ConfigDatabase().isOpen());
        QVERIFY2(warnings.filter(QStringLiteral("still in use")).isEmpty(), qPrintable(warnings.join('\n')));
    }
};

QTEST_MAIN(TestOpenFlags)
#include "tst_openflags.moc"
