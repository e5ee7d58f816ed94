// Every file the program replaces, against a write that fails partway: the earlier file stays
// byte for byte, no partial file is left beside it, and the failure names the file. A model saved
// over an earlier one is asked about first, however its name was typed.

#include "core/database.h"
#include "core/exportfolders.h"
#include "core/files.h"
#include "core/mmanager.h"
#include "core/quotestore.h"
#include "core/settingsfile.h"
#include "download/htmltotext.h"
#include "import/asciiexport.h"
#include "import/f_wizard.h"
#include "linecharts/f_prefer.h"
#include "mainwindow/frmmain.h"
#include "signals/notesexport.h"
#include "signals/notesexportcommand.h"
#include "support/filesizelimit.h"
#include "support/recordingmainform.h"
#include "support/testsupport.h"
#include "techchart/chartwindowfixture.h"

#include <QDir>
#include <QFile>
#include <QPointer>
#include <QToolButton>
#include <QTest>

#include <cerrno>
#include <functional>

namespace {

// Returns a "<missing>" marker when the file cannot be opened, so comparing a deleted file with
// its earlier bytes fails visibly instead of matching empty contents.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Creates the parent folders first; "Temp/B_UNO.htm", for example, needs Temp/. A failed QVERIFY
// or QCOMPARE here returns only from this helper, and QTest still records the failure against the
// running test.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The message the last dialog showed, or empty.
QString lastShown(TestHome& home) {
    return home.dialogs().shown.isEmpty() ? QString() : home.dialogs().shown.last().text;
}

// One writer: the file it replaces and the run that writes it, giving the failure's text (the
// Result's, or the message the window showed).
struct Writer {
    QString path;
    std::function<QString()> run;
};

// A window's save command: its file dialog answered with `path`, the message it shows taken.
std::function<QString()> saveCommand(TestHome& home, const QString& path, std::function<void()> save) {
    // Takes home by reference, so the returned run must be called while that TestHome lives. The
    // answers are queued before save() runs, because the dialogs open inside it: first the chosen
    // file, then Yes to replacing the earlier file, then Ok on the failure message.
    return [&home, path, save] {
        home.dialogs().expectFiles({path});
        home.dialogs().expectMessage(QMessageBox::Yes); // the earlier file is replaced
        home.dialogs().expectMessage(QMessageBox::Ok);
        save();
        return lastShown(home);
    };
}

// Adds one security with twenty quotes on consecutive days. Only the fourth value changes, rising
// by one a day from 10.5 to 29.5, so an export of it has more than the 16 bytes the limit allows.
qint32 securityWithQuotes() {
    const qint32 rn = AddImportedSecurity(DataDatabase(), QStringLiteral("Alfa"), QStringLiteral("TITOLO"),
                                          QStringLiteral("Paniere"), 1, QStringLiteral("ALF"));
    QuoteStore store(DataDatabase());
    for (int d = 0; d < 20; ++d)
        (void)store.store(rn, QDate(2024, 1, 2).addDays(d), {10, 9, 11, 10.5 + d, 1500, 0});
    return rn;
}

} // namespace

class TestFileWrites : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { IsolateUserSettings(); }

    void failedWriteKeepsTheEarlierFile_data() {
        QTest::addColumn<QString>("writer");
        // Each row name picks one branch of the chain below. A name that matches none falls into
        // the final else and runs the notes export.
        for (const char* name : {"settings", "settings at exit", "chart template", "chart bitmap", "wizard model",
                                 "ASCII export", "line-chart option list", "page conversion", "notes export"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void failedWriteKeepsTheEarlierFile() {
        QFETCH(QString, writer);
        TestHome home;
        f_grafse* chart = nullptr;
        // The chart rows need a chart window opened on Alfa, and opening it also opens the
        // databases; the other rows open them directly.
        if (writer.startsWith(QLatin1String("chart"))) {
            chart = ChartOnAlfa(home); // opens the databases
            QVERIFY(chart);
        } else {
            QVERIFY(home.openDatabases());
        }
        MManager::AppFolder = home.path();
        QVERIFY(InstallExportFolders(home.path()));
        const QString models = home.path() + QStringLiteral("Modelli/");
        QVERIFY(CreatePrivateFolder(models));
        RecordingMainForm recording;
        std::unique_ptr<QWidget> window;
        // The frame is held by QPointer because closing it deletes it; the QVERIFY(!frame) after
        // the deferred deletes are flushed relies on that pointer turning null.
        QPointer<QWidget> frame; // deleted by its own close
        Writer w;
        if (writer == QLatin1String("settings")) {
            w = {home.path() + QStringLiteral("Velantis.INI"), [] { return MManager::WriteIniSettings().error(); }};
        } else if (writer == QLatin1String("settings at exit")) {
            RegisterMainWindow();
            frame = WindowRegistry::createWindow(QStringLiteral("frmMain"));
            QVERIFY(frame);
            MManager::MainForm = dynamic_cast<MainFormHost*>(frame.data());
            frame->show();
            // The frame and home are captured by reference, which is sound only because run is
            // called inside this test function. The close is expected to report the failed write
            // in a message, which is answered Ok.
            w = {home.path() + QStringLiteral("Velantis.INI"), [&] {
                     home.dialogs().expectMessage(QMessageBox::Ok);
                     frame->close();
                     return lastShown(home);
                 }};
        } else if (writer == QLatin1String("chart template") || writer == QLatin1String("chart bitmap")) {
            const bool bitmap = writer == QLatin1String("chart bitmap");
            // The bitmap goes to the home folder and the template to Modelli/. The two are saved
            // through different controls, a bar button and salvamod.
            w.path = bitmap ? home.path() + QStringLiteral("grafico.bmp") : models + QStringLiteral("Mio.mgr");
            w.run = saveCommand(home, w.path, [chart, bitmap] {
                QTest::mouseClick(bitmap ? chart->butbar[30] : chart->salvamod, Qt::LeftButton);
            });
        } else if (writer == QLatin1String("wizard model")) {
            auto* wizard = new f_wizard;
            window.reset(wizard);
            w.path = models + QStringLiteral("Mio.wie");
            w.run = saveCommand(home, w.path, [wizard] { wizard->salva_Click(); });
        } else if (writer == QLatin1String("ASCII export")) {
            const qint32 rn = securityWithQuotes();
            w = {home.path() + QStringLiteral("Alfa.prn"), [rn, path = home.path() + QStringLiteral("Alfa.prn")] {
                     return WriteAsciiExport(path, WizardAsciiSettings(), {rn, false}).error();
                 }};
        } else if (writer == QLatin1String("line-chart option list")) {
            MManager::MainForm = &recording;
            auto* options = new f_prefer;
            window.reset(options);
            w.path = models + QStringLiteral("Lista.lst");
            w.run = saveCommand(home, w.path, [options] { options->salva_Click(); });
        } else if (writer == QLatin1String("page conversion")) {
            // The page's text is far longer than 16 bytes, so writing its conversion B_UNO.TXT,
            // the file under test, hits the limit. The page must match the "B_*.htm" pattern that
            // ConvertPages is given.
            writeFile(home.path() + QStringLiteral("Temp/B_UNO.htm"),
                      "<html><body><p>Una pagina di quotazioni abbastanza lunga</p></body></html>");
            w = {home.path() + QStringLiteral("Temp/B_UNO.TXT"), [folder = home.path() + QStringLiteral("Temp/")] {
                     return ConvertPages(folder, QStringLiteral("B_*.htm")).error();
                 }};
        } else {
            // The notes export is the only writer whose file is found through
            // TradingNotesReportPaths. Its html and published files are seeded here and checked
            // again after the run, so only the txt report is the one that fails.
            const qint32 rn = securityWithQuotes();
            MManager::ActivePortfolioName = QStringLiteral("Fondi");
            const NotesReportPaths reports = TradingNotesReportPaths(home.path(), MManager::ActivePortfolioName,
                                                                     home.clock().today());
            // The earlier text report of the day stays, and so do the other two.
            writeFile(reports.html, "earlier html");
            writeFile(reports.published, "earlier published");
            w = {reports.txt, [&home, rn] {
                     home.dialogs().expectMessage(QMessageBox::Ok);
                     RunTradingNotesExport({SignalsExportRow{QString::number(rn), {}}});
                     return lastShown(home);
                 }};
        }
        // Seven bytes, under the 16-byte limit, and written before the limit is in place, so this
        // write itself succeeds.
        const QByteArray earlier = "earlier";
        writeFile(w.path, earlier);
        // Hidden files are listed too, so a leftover partial file beside the target, even a hidden
        // one, changes this list and fails the comparison after the run.
        const QStringList before = QDir(QFileInfo(w.path).path()).entryList(QDir::Files | QDir::Hidden);

        QString failure;
        {
            // The limit exists only for the block, so only the writes done by run are capped. It
            // ends before the cleanup below, and a capped write is expected to fail with EFBIG.
            const FileSizeLimit limit(16);
            failure = w.run();
        }
        // The order matters here: the owned window goes first, MainForm stops pointing at the
        // frame, and posted deferred deletes are flushed so the frame's own deletion has happened
        // before it is checked.
        window.reset();
        MManager::MainForm = nullptr;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!frame);

        QCOMPARE(fileBytes(w.path), earlier);
        // The failure text must name both the path and the system's text for EFBIG, so that a
        // generic message does not pass.
        QVERIFY2(failure.contains(w.path) && failure.contains(qt_error_string(EFBIG)), qPrintable(failure));
        QCOMPARE(QDir(QFileInfo(w.path).path()).entryList(QDir::Files | QDir::Hidden), before);
        if (writer == QLatin1String("notes export")) {
            const NotesReportPaths reports = TradingNotesReportPaths(home.path(), MManager::ActivePortfolioName,
                                                                     home.clock().today());
            QCOMPARE(fileBytes(reports.html), QByteArray("earlier html"));
            QCOMPARE(fileBytes(reports.published), QByteArray("earlier published"));
        }
        VERIFY_DIALOGS_DONE(home);
    }

    // With modello1 and modello1.v2 saved, a name typed without the extension, with it or after
    // another suffix is asked about before the file that would be written is replaced: "No" leaves
    // it, "Yes" replaces it. The extension in capitals is kept as typed, a new file beside.
    void aSaveOverAnEarlierModelAsksFirst_data() {
        QTest::addColumn<QString>("save");
        QTest::addColumn<QString>("typed");    // %1: the extension
        QTest::addColumn<QString>("asked");    // the file named in the question, or none
        QTest::addColumn<bool>("replace");     // the answer
        QTest::addColumn<QString>("written");  // the file written, or none
        for (const char* save : {"chart template", "wizard model"}) {
            // The helper returns the row so the caller can stream the remaining columns; the row
            // name reads, for example, "wizard model: with extension, No".
            const auto row = [save](const char* name) -> QTestData& {
                return QTest::addRow("%s: %s", save, name) << QString::fromLatin1(save);
            };
            // "%1" stands for the extension filled in later, so the same rows serve both .mgr and
            // .wie.
            row("without extension, No") << "modello1" << "modello1%1" << false << "";
            row("without extension, Yes") << "modello1" << "modello1%1" << true << "modello1%1";
            row("with extension, No") << "modello1%1" << "modello1%1" << false << "";
            // The token becomes "modello1.MGR" for the chart, which no earlier file has that exact
            // name. So no question is asked and a third file is written beside modello1.mgr.
            row("extension in capitals") << "MODELLO1_UPPER" << "" << false << "MODELLO1_UPPER";
            row("another suffix, No") << "modello1.v2" << "modello1.v2%1" << false << "";
        }
    }
    void aSaveOverAnEarlierModelAsksFirst() {
        QFETCH(QString, save);
        QFETCH(QString, typed);
        QFETCH(QString, asked);
        QFETCH(bool, replace);
        QFETCH(QString, written);
        TestHome home;
        f_grafse* chart = nullptr;
        std::unique_ptr<f_wizard> wizard;
        QString extension;
        if (save == QLatin1String("chart template")) {
            chart = ChartOnAlfa(home);
            QVERIFY(chart);
            extension = QStringLiteral(".mgr");
        } else {
            QVERIFY(home.openDatabases());
            wizard = std::make_unique<f_wizard>();
            extension = QStringLiteral(".wie");
        }
        MManager::AppFolder = home.path();
        const QString models = home.path() + QStringLiteral("Modelli/");
        const QString upper = QStringLiteral("modello1") + extension.toUpper();
        // name("modello1%1") gives "modello1.wie" for the wizard. Only text that holds %1 goes
        // through arg, so "modello1" and "" pass through unchanged.
        const auto name = [&](QString text) {
            text.replace(QLatin1String("MODELLO1_UPPER"), upper);
            return text.contains(QLatin1String("%1")) ? text.arg(extension) : text;
        };
        const QByteArray earlier = "earlier";
        const QStringList saved{QStringLiteral("modello1") + extension, QStringLiteral("modello1.v2") + extension};
        for (const QString& file : saved)
            writeFile(models + file, earlier);

        home.dialogs().expectFiles({models + name(typed)});
        if (!asked.isEmpty()) {
            // On No, the file dialog comes back and is left with an empty answer, so nothing is
            // written.
            home.dialogs().expectMessage(replace ? QMessageBox::Yes : QMessageBox::No);
            if (!replace)
                home.dialogs().expectFiles({}); // the dialog again, left
        }
        if (chart)
            QTest::mouseClick(chart->salvamod, Qt::LeftButton);
        else
            wizard->salva_Click();

        QStringList questions;
        for (const Dialogs::Message& m : home.dialogs().shown)
            questions << m.text;
        if (asked.isEmpty()) {
            QCOMPARE(questions, QStringList{});
        } else {
            QCOMPARE(questions.size(), 1);
            // The question must begin with the full file name and a space. For "modello1" typed
            // without extension, it must begin "modello1.mgr " or "modello1.wie ", which shows the
            // extension is added before the check.
            QVERIFY2(questions.first().startsWith(name(asked) + QLatin1Char(' ')), qPrintable(questions.first()));
        }
        // name("") is empty and matches no saved file, so in rows that write nothing both earlier
        // models must keep their bytes.
        for (const QString& file : saved)
            if (file != name(written))
                QCOMPARE(fileBytes(models + file), earlier);
        QStringList expected = saved;
        if (!written.isEmpty()) {
            QVERIFY(fileBytes(models + name(written)) != earlier);
            expected << name(written);
        }
        // The Yes row writes modello1 with the extension, which is already in saved. Removing the
        // duplicate leaves two names there, and three for the capitals row.
        expected.removeDuplicates();
        expected.sort();
        QCOMPARE(QDir(models).entryList(QDir::Files, QDir::Name), expected);
        VERIFY_DIALOGS_DONE(home);
    }
};

QTEST_MAIN(TestFileWrites)
#include "tst_filewrites.moc"
