// The import/export wizard: what it shows and enables, its model files, and the run of its
// operations.

#include "core/database.h"
#include "core/lockwait.h"
#include "core/mainform.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/quotestore.h"
#include "core/windowregistry.h"
#include "import/f_wizard.h"
#include "import/registerimport.h"
#include "import/wizardascii.h"
#include "import/textimport.h"
#include "import/wizardstate.h"
#include "metastockwriter.h"
#include "support/lockholder.h"
#include "support/testsupport.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QFileInfo>
#include <QTest>
#include <QTimer>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>

#include <sys/stat.h>

using namespace WizardAscii;

namespace {
// MainFormHost that keeps every status text in order and ignores progress and repaints, so tests
// can check which texts were set and in what order.
class FakeMainForm : public MainFormHost {
public:
    QWidget window;
    QStringList texts;
    QWidget* widget() override { return &window; }
    void setStatusText(const QString& t) override { texts.append(t); }
    // With no text yet the index is -1, and QStringList::value returns an empty QString instead of
    // failing.
    QString statusText() const override { return texts.value(texts.size() - 1); }
    void setProgress(int) override {}
    int progress() const override { return 0; }
    void repaintStatus() override {}
};

// Eleven tokens, one per field combo: the example line the wizard shows while every field holds
// its default, and also the header line of the exported file.
const QString kTokens = QStringLiteral("<ticker>,<per>,<date>,<time>,<open>,<high>,<low>,<close>,<vol>,<o/i>,<name>");

// Returns the first column of the first row as an int, or -1 when the query fails or yields no
// row, so a broken query can never pass a check that expects a count of 0.
int scalar(const QString& sql) {
    QSqlQuery q(DataDatabase());
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

// Aborts the whole run with qFatal when the file cannot be opened or is written short. It returns
// the path so that calls can sit inline inside the lists given to expectFiles.
QString writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Each test builds one of these: a test home with open databases, a registry cleared and refilled
// with the import windows, the fake form installed as MManager::MainForm, and three commands
// replaced by counters.
struct Fixture {
    TestHome home;
    FakeMainForm form;
    // The registered commands bump these counters, so a test can check that the alarm tests ran
    // exactly once or not at all, and that help opened the manual.
    int stopLossTests = 0, trendlineTests = 0, manual = 0;
    Fixture() {
        // qFatal instead of a failed check, since no test can do anything without the databases.
        if (!home.openDatabases())
            qFatal("databases");
        // Clearing first drops any chooser or other window that an earlier test registered under
        // the same name.
        WindowRegistry::clear();
        RegisterImport();
        // The wizard reaches its host only through this global, so every status text it sets lands
        // in form.texts.
        MManager::MainForm = &form;
        // These lambdas capture this, and the destructor clears the registry so that no command
        // can call into a Fixture that is gone.
        WindowRegistry::registerCommand(QLatin1String(Names::TestStopLossTakeProfit), [this] { ++stopLossTests; });
        WindowRegistry::registerCommand(QLatin1String(Names::TestTrendlineBreaks), [this] { ++trendlineTests; });
        WindowRegistry::registerCommand(QStringLiteral("m_manpdf_Click"), [this] { ++manual; });
    }
    // Resets both globals, because the form dies with the Fixture and the next test must not reach
    // it.
    ~Fixture() {
        WindowRegistry::clear();
        MManager::MainForm = nullptr;
    }
};

// The folder chooser picks `folder` as soon as it opens.
void chooseFolder(const QString& folder) {
    // Replaces the folder chooser window: the dialog it returns sets ChosenFolder and accepts
    // itself on the first event-loop turn after it is created.
    WindowRegistry::registerWindow(QLatin1String(Names::FolderChooser), [folder](QWidget* parent) {
        auto* d = new QDialog(parent);
        // Parenting the single-shot to d drops the callback if the dialog is deleted first.
        QTimer::singleShot(0, d, [d, folder] {
            MManager::ChosenFolder = folder;
            d->accept();
        });
        return d;
    });
}

// The ASCII import of lines "ticker,dd/mm/yyyy,close".
void chooseTickerDateClose(f_wizard& w) {
    // The second operation radio button, the one these tests use for ASCII import.
    w.opti1[1]->click();
    // The first three columns are ticker, date and close; every other field stays Blank.
    const int fields[] = {Ticker, Data, Chiusura, Blank, Blank, Blank, Blank, Blank, Blank, Blank, Blank};
    for (int i = 0; i < kFields; ++i) {
        w.combo[size_t(i)]->setCurrentIndex(fields[i]);
        // The wizard's state follows a combo only through combo_Click, and setCurrentIndex alone
        // does not call it, so each change is passed on explicitly.
        w.combo_Click(i);
    }
    // A programmatic setCurrentIndex emits no activated signal, and the wizard reacts to that
    // signal, so it is emitted by hand after choosing index 3.
    w.combod->setCurrentIndex(3);
    emit w.combod->activated(3);
}
} // namespace

class TestImportWizard : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Pure WizardState checks, no window. The page captions show that page is 1-based here: six
    // next() calls from page 1 stop at 5, not 7, and next is then disabled.
    void navigationAndCaptions() {
        WizardState s;
        QCOMPARE(s.pageCaption(), QStringLiteral("scheda 1 di 5"));
        QVERIFY(!s.backEnabled());
        QCOMPARE(s.runCaption(), QStringLiteral("Scegli la Cartella ed Importa"));
        // On the first operation the field combos, the date format and export-all are all
        // disabled.
        QVERIFY(!s.fieldsEnabled() && !s.dateFormatEnabled() && !s.exportAllEnabled());
        QCOMPARE(s.exampleLine(), QStringLiteral("Es.:  ") + kTokens);
        for (int i = 0; i < 6; ++i)
            s.next();
        QCOMPARE(s.page, 5);
        QVERIFY(!s.nextEnabled());
        QCOMPARE(s.closeCaption(), QStringLiteral("&Fine"));
        // Going back from the last page turns the close button's caption back from finish to
        // cancel.
        s.back();
        QCOMPARE(s.page, 4);
        QCOMPARE(s.closeCaption(), QStringLiteral("Ann&ulla"));

        s.operation = WizardState::AsciiExport;
        s.exportAll = false;
        // For export, the run caption depends on exportAll: one security, or one security of the
        // basket.
        QCOMPARE(s.runCaption(), QStringLiteral("Scegli il Titolo da Esportare"));
        s.exportAll = true;
        QCOMPARE(s.runCaption(), QStringLiteral("Scegli un Titolo del Paniere da Esportare"));
        QVERIFY(!s.createEnabled() && !s.testsEnabled() && s.exportAllEnabled());
        // Switching to ASCII import disables export-all but keeps its value true, so the choice
        // survives a switch back.
        s.operation = WizardState::AsciiImport;
        QCOMPARE(s.runCaption(), QStringLiteral("Scegli il file ed Importa"));
        QVERIFY(!s.exportAllEnabled() && s.exportAll);

        // A Blank field prints as a single space. Traced: the prefix "Es.:  " ends in two spaces,
        // the blank adds a third, then ",<per>," follows.
        s.ascii.fields[0] = Blank;
        QVERIFY(s.exampleLine().startsWith(QStringLiteral("Es.:   ,<per>,")));
        s.ascii.fields[10] = Blank;
        QVERIFY(s.exampleLine().endsWith(QStringLiteral("<o/i>, ")));
        // Both kinds of separator are recognised. A path ending in a separator gives an empty
        // name, and a bare name comes back whole.
        QCOMPARE(FileNameFromPath(QStringLiteral("C:\\Modelli\\a.wie")), QStringLiteral("a.wie"));
        QCOMPARE(FileNameFromPath(QStringLiteral("/home/x/b.wie")), QStringLiteral("b.wie"));
        QCOMPARE(FileNameFromPath(QStringLiteral("/home/x/")), QString());
        QCOMPARE(FileNameFromPath(QStringLiteral("c.wie")), QStringLiteral("c.wie"));
    }

    // A model written by one state and applied to a fresh one must write back byte for byte, and
    // applying it must not move the current page.
    void modelRoundTrip() {
        WizardState s;
        s.operation = WizardState::AsciiExport;
        s.ascii.fields = {Data, Periodo, Blank, Ticker, Chiusura, Chiusura, Blank, Blank, Blank, Blank, Ora};
        s.ascii.dateFormat = 14;
        s.ascii.tickerIndex = 3;
        s.ascii.createNew = false;
        s.runTests = false;
        const QByteArray bytes = s.modelFile();
        // One CRLF-ended line each for: the operation, the eleven fields, the date format and the
        // ticker (14 lines), plus three more lines.
        QCOMPARE(bytes.count("\r\n"), 17);
        QVERIFY(bytes.contains("Periodo (verr\xe0 ignorato)\r\n")); // one byte for the accented letter
        // The operation is stored as its number: AsciiExport is written as "2".
        QVERIFY(bytes.startsWith("2\r\nData\r\n"));
        WizardState t;
        t.page = 3;
        t.applyModel(bytes);
        QCOMPARE(t.modelFile(), bytes);
        QCOMPARE(t.page, 3);
        QCOMPARE(t.exampleLine(), s.exampleLine());
    }

    void modelLines_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<int>("operation");
        QTest::addColumn<int>("field0");
        QTest::addColumn<int>("dateFormat");
        QTest::addColumn<int>("ticker");
        QTest::addColumn<bool>("checks");
        // An empty file does not keep a new state's defaults. The first field becomes Blank and
        // both checks false, while the date format comes out as 15 and the ticker as 6.
        QTest::newRow("empty file") << QByteArray() << 0 << int(Blank) << 15 << 6 << false;
        QTest::newRow("the single line 1") << QByteArray("1") << 1 << int(Blank) << 15 << 6 << true;
        // Operation 3 is not accepted and gives 0. The blanks around "Chiusura" are trimmed, so
        // the first field still matches.
        QTest::newRow("operation 3, blanks around an item, other letter case")
            << QByteArray("3\r\n  Chiusura  \r\nmm/DD/yy\r\n") << 0 << int(Chiusura) << 15 << 6 << false;
        // Bare LF line ends work too. The eleventh field line is followed by "ddmmyy" (format 10),
        // "Ticker 2" (index 2) and three more lines, and the final "2" is an eighteenth line that
        // is ignored.
        QTest::newRow("LF lines, past the seventeenth ignored")
            << QByteArray("2\nTicker\nData\nData\nData\nData\nData\nData\nData\nData\nData\nData\nddmmyy\nTicker 2\n"
                          "1\n1\n0\n2\n")
            << 2 << int(Ticker) << 10 << 2 << false;
    }
    void modelLines() {
        QFETCH(QByteArray, file);
        QFETCH(int, operation);
        QFETCH(int, field0);
        QFETCH(int, dateFormat);
        QFETCH(int, ticker);
        QFETCH(bool, checks);
        WizardState s;
        s.applyModel(file);
        QCOMPARE(int(s.operation), operation);
        QCOMPARE(s.ascii.fields[0], field0);
        QCOMPARE(s.ascii.dateFormat, dateFormat);
        QCOMPARE(s.ascii.tickerIndex, ticker);
        QCOMPARE(s.runTests, checks);
        // This data row's createNew result is not compared.
        if (QTest::currentDataTag() != QLatin1String("LF lines, past the seventeenth ignored"))
            QCOMPARE(s.ascii.createNew, checks);
    }

    void windowOpensFromRegistry() {
        Fixture fx;
        // The wizard is opened by its registered name, then looked up again and cast, so the
        // checks run on the live window.
        QCOMPARE(ExecRegisteredWindow(QStringLiteral("f_wizard")), int(QDialog::Accepted));
        auto* w = qobject_cast<f_wizard*>(OpenRegisteredWindow(QStringLiteral("f_wizard")));
        QVERIFY(w);
        QCOMPARE(w->pages->currentIndex(), 0);
        QCOMPARE(w->l_nscheda->text(), QStringLiteral("scheda 1 di 5"));
        QVERIFY(!w->indietro->isEnabled());
        QVERIFY(w->opti1[0]->isChecked());
        QCOMPARE(w->importa->text(), QStringLiteral("Scegli la Cartella ed Importa"));
        // The field and date combos start disabled and combot enabled, matching the state test's
        // first operation.
        QVERIFY(!w->combo[0]->isEnabled() && !w->combod->isEnabled() && w->combot->isEnabled());
        QVERIFY(w->ch_creatit->isChecked() && w->ch_expall->isChecked() && w->ch_test->isChecked());
        QCOMPARE(w->l_head->text(), QStringLiteral("Es.:  ") + kTokens);
        // Four clicks move the stacked widget from index 0 to 4, the last page, which is state
        // page 5.
        for (int i = 0; i < 4; ++i)
            QTest::mouseClick(w->avanti, Qt::LeftButton);
        QCOMPARE(w->pages->currentIndex(), 4);
        QCOMPARE(w->annulla->text(), QStringLiteral("&Fine"));
        // The export radio enables export-all and disables the alarm-test box.
        w->opti1[2]->click();
        QVERIFY(w->ch_expall->isEnabled() && !w->ch_test->isEnabled());
        w->combo[0]->setCurrentIndex(Blank);
        w->combo_Click(0);
        QVERIFY(w->l_head->text().startsWith(QStringLiteral("Es.:   ,<per>")));
        // Help runs the command registered under the manual's name, counted by the fixture.
        w->help_Click();
        QCOMPARE(fx.manual, 1);
        // The link hands a mailto URL to the home's shell and opens no mail client itself.
        QTest::mouseClick(w->lblink2, Qt::LeftButton);
        QCOMPARE(fx.home.shell().opened.value(0).toString(), QStringLiteral("mailto:velantis@example.org"));

        // Saved and loaded back through the dialogs, the window keeps its page.
        const QString model = fx.home.path() + QStringLiteral("Modelli/prova.wie");
        // The next file dialog answers with this path.
        fx.home.dialogs().expectFiles({model});
        w->salva_Click();
        QCOMPARE(w->windowTitle(), QStringLiteral("Wizard Import/Export [prova.wie] ..."));
        // The operation is switched before loading, so the load visibly brings back export and the
        // blank first field while the page stays at 4.
        w->opti1[0]->click();
        fx.home.dialogs().expectFiles({model});
        w->carica_Click();
        QVERIFY(w->opti1[2]->isChecked());
        QCOMPARE(w->combo[0]->currentIndex(), int(Blank));
        QCOMPARE(w->pages->currentIndex(), 4);
        // A name typed without the extension gets it, so the load dialog lists the model.
        fx.home.dialogs().expectFiles({fx.home.path() + QStringLiteral("Modelli/mio modello")});
        w->salva_Click();
        // The file is saved with ".wie" appended, and no extensionless copy is left behind.
        QVERIFY(QFileInfo::exists(fx.home.path() + QStringLiteral("Modelli/mio modello.wie")));
        QVERIFY(!QFileInfo::exists(fx.home.path() + QStringLiteral("Modelli/mio modello")));
        QCOMPARE(w->windowTitle(), QStringLiteral("Wizard Import/Export [mio modello.wie] ..."));
        w->annulla_Click();
        // Closing may be deferred to the event loop, so the lookup is retried until the window is
        // gone.
        QTRY_VERIFY(!OpenRegisteredWindow(QStringLiteral("f_wizard")));
    }

    // Enter goes on to the next page, but presses a button that has the focus.
    void enterKey() {
        Fixture fx;
        QCOMPARE(ExecRegisteredWindow(QStringLiteral("f_wizard")), int(QDialog::Accepted));
        auto* w = qobject_cast<f_wizard*>(OpenRegisteredWindow(QStringLiteral("f_wizard")));
        QVERIFY(w);
        // Key events reach the focused button only once the window is active, so the test waits
        // for that first.
        w->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w->window()));
        w->avanti->setFocus();
        QTest::keyClick(w->avanti, Qt::Key_Return);
        QCOMPARE(w->pages->currentIndex(), 1);
        w->help->setFocus();
        // Return on the focused help button opens the manual and leaves the page where it was.
        QTest::keyClick(w->help, Qt::Key_Return);
        QCOMPARE(fx.manual, 1);
        QCOMPARE(w->pages->currentIndex(), 1);
        w->indietro->setFocus();
        // Key_Enter, the keypad key, is handled like Return.
        QTest::keyClick(w->indietro, Qt::Key_Enter);
        QCOMPARE(w->pages->currentIndex(), 0);
        w->annulla_Click();
        QTRY_VERIFY(!OpenRegisteredWindow(QStringLiteral("f_wizard")));
    }

    // Three files in the dialog's order, one failing: the others are imported, one message names
    // it, the alarm tests run once; the next dialog starts in their folder.
    void asciiImportOfThreeFiles() {
        Fixture fx;
        f_wizard w;
        chooseTickerDateClose(w);
        const QString folder = fx.home.path() + QStringLiteral("ascii/");
        QDir().mkpath(folder);
        const QString a = writeFile(folder + QStringLiteral("a.prn"), "AAA,03/02/2001,10\r\n");
        // b is never written, so reading it fails while a and c still import.
        const QString b = folder + QStringLiteral("b.prn"); // never written: it cannot be read
        const QString c = writeFile(folder + QStringLiteral("c.prn"), "CCC,03/02/2001,30\r\n");
        fx.home.dialogs().expectFiles({a, b, c});
        fx.home.dialogs().expectMessage(QMessageBox::Ok);
        w.importa_Click();
        // One quote line in each readable file gives 2 rows.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Valori")), 2);
        // The folder of the picked files is stored, and the next dialog starts there.
        QCOMPARE(MManager::ChosenFolder, folder);
        const auto& shown = fx.home.dialogs().shown;
        QVERIFY(!shown.isEmpty());
        // The error message names only the failed file.
        QVERIFY(shown.last().text.contains(b) && !shown.last().text.contains(a));
        // The alarm tests run once for the whole batch, not once per file.
        QCOMPARE(fx.stopLossTests, 1);
        QCOMPARE(fx.trendlineTests, 1);
        QVERIFY(fx.form.texts.contains(QStringLiteral("Importazione da File ASCII in corso.  File: c.prn")));
        // Only one status text follows the end-of-run text.
        QCOMPARE(fx.form.texts.value(fx.form.texts.size() - 2), QStringLiteral("Fine Elaborazione ..."));
        QVERIFY(w.importa->isEnabled());
    }

    // Both readers of the wizard take bounded regular files only: a named pipe waits for no
    // writer, a device and a huge file are never read, and the message names the file.
    void readersRefuseWhatIsNoFile_data() {
        QTest::addColumn<bool>("model");
        QTest::addColumn<QString>("kind");
        // Six rows: the model reader and the ASCII reader, each given a pipe, a device and an
        // oversized file.
        for (const bool model : {true, false})
            for (const char* kind : {"pipe", "device", "oversized"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(model ? "model" : "ascii", kind)))
                    << model << QString::fromLatin1(kind);
    }
    void readersRefuseWhatIsNoFile() {
        QFETCH(bool, model);
        QFETCH(QString, kind);
        Fixture fx;
        f_wizard w;
        const QString path = fx.home.path() + (model ? QStringLiteral("q.wie") : QStringLiteral("q.prn"));
        if (kind == QLatin1String("pipe")) {
            // Opening a FIFO for reading blocks until a writer appears, so any attempt to open it
            // would hang and miss the time limit below.
            QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        } else if (kind == QLatin1String("device")) {
            // A symlink to /dev/zero, which would give bytes forever if it were read.
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), path));
        } else {
            QFile sparse(path);
            QVERIFY(sparse.open(QIODevice::WriteOnly));
            // resize makes a sparse file one byte past the reader's limit without writing its
            // contents.
            QVERIFY(sparse.resize((model ? kMaxWizardModelBytes : kMaxAsciiQuoteFileBytes) + 1));
        }
        // A snapshot of the first radio button, the date format and every field combo; a refused
        // model must leave all of them as they were.
        auto choices = [&w] {
            QList<int> c{w.opti1[0]->isChecked(), w.combod->currentIndex()};
            for (QComboBox* box : w.combo)
                c.append(box->currentIndex());
            return c;
        };
        const QList<int> before = choices();
        fx.home.dialogs().expectFiles({path});
        fx.home.dialogs().expectMessage(QMessageBox::Ok);
        QElapsedTimer elapsed;
        elapsed.start();
        if (model) {
            w.carica_Click();
        } else {
            w.opti1[1]->click();
            w.importa_Click();
        }
        // The refusal must be quick, which also shows that the pipe was never opened for reading.
        QVERIFY(elapsed.elapsed() < 2000);
        const auto& shown = fx.home.dialogs().shown;
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown.last().text.contains(path), qPrintable(shown.last().text));
        if (model)
            QCOMPARE(choices(), before);
        else
            QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Valori")), 0);
    }

    void asciiImportCancelAndOverflow() {
        Fixture fx;
        f_wizard w;
        w.opti1[1]->click();
        // An empty list means the file dialog was cancelled.
        fx.home.dialogs().expectFiles({});
        w.importa_Click();
        // A cancel shows no message and runs no alarm tests, though the loading status text is
        // still set.
        QVERIFY(fx.home.dialogs().shown.isEmpty());
        QVERIFY(fx.form.texts.contains(QStringLiteral("Caricamento Dati da File ASCII ...")));
        QCOMPARE(fx.stopLossTests, 0);

        QStringList many;
        // 1000 paths that do not exist; the "too many" refusal must come before any of them is
        // read.
        for (int i = 0; i < 1000; ++i)
            many.append(fx.home.path() + QStringLiteral("file_numero_%1.prn").arg(i, 4, 10, QLatin1Char('0')));
        fx.home.dialogs().expectFiles(many);
        fx.home.dialogs().expectMessage(QMessageBox::Ok);
        w.importa_Click();
        QCOMPARE(fx.home.dialogs().shown.last().text,
                 QStringLiteral("Troppi Titoli selezionati !!!   Ripetere il comando selezionando meno Titoli."));
        QCOMPARE(fx.home.dialogs().shown.last().icon, Dialogs::Icon::Critical);
        QCOMPARE(fx.stopLossTests, 0);
    }

    void exportRunsNoAlarmTests() {
        Fixture fx;
        const qint32 rn = AddImportedSecurity(DataDatabase(), QStringLiteral("Eni"), QStringLiteral("TITOLO"),
                                              QStringLiteral("Italia"), 1, QStringLiteral("ENI"));
        // The values go in as open 10, low 9, high 11, close 10.5, volume 1500, open interest 0.
        // The exported row below shows them in the order open, high, low, close.
        QVERIFY(QuoteStore(DataDatabase()).store(rn, QDate(2001, 2, 3), {10, 9, 11, 10.5, 1500, 0}));
        // Show::Kept is passed for the security chooser; the dialog sets CurrentSecurityRN to the
        // new security and accepts.
        WindowRegistry::registerWindow(
            QLatin1String(Names::SecurityChooser),
            [rn](QWidget* parent) {
                auto* d = new QDialog(parent);
                QTimer::singleShot(0, d, [d, rn] {
                    MManager::CurrentSecurityRN = rn;
                    d->accept();
                });
                return d;
            },
            WindowRegistry::Show::Kept);
        f_wizard w;
        w.opti1[2]->click();
        // A first field left blank would give lines with nothing in them: refused before the pick.
        w.combo[0]->setCurrentIndex(Blank);
        w.combo_Click(0);
        fx.home.dialogs().expectMessage(QMessageBox::Ok);
        w.importa_Click();
        // The refusal names "Campo 1", the first field.
        QVERIFY(fx.home.dialogs().shown.last().text.contains(QStringLiteral("Campo 1")));
        w.combo[0]->setCurrentIndex(Ticker);
        w.combo_Click(0);
        // The file is named after the security's fourth argument, "Italia".
        const QString out = fx.home.path() + QStringLiteral("Export/Ascii/Italia.prn");
        fx.home.dialogs().expectFiles({out});
        w.importa_Click();
        QFile f(out);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The header is kTokens because the fields hold their defaults. QDate(2001,2,3) is written
        // as 02/03/01, prices get four decimals, and the time is 00:00.
        QCOMPARE(f.readAll(), ("<ticker>,<per>,<date>,<time>,<open>,<high>,<low>,<close>,<vol>,<o/i>,<name>\r\n"
                               "ENI,D,02/03/01,00:00,10.0000,11.0000,9.0000,10.5000,1500.0000,0,Eni\r\n"));
        // An export never runs the alarm tests.
        QCOMPARE(fx.stopLossTests, 0);
    }

    // The MetaStock folder of the chooser, imported with the wizard's reference ticker and
    // creation flag; a cancelled chooser does nothing.
    void metaStockImport() {
        Fixture fx;
        const QString folder = fx.home.path() + QStringLiteral("MS/Azioni");
        QDir().mkpath(folder);
        // A master with one entry, ticker ENI, pointing at F1.DAT, which holds three daily quotes
        // from 2020-01-01.
        QVERIFY(msw::writeMaster(folder, {{1, 7, "NOME ENI", "ENI", 'D'}}));
        QVERIFY(msw::writeDataFile(folder + QStringLiteral("/F1.DAT"), 7, msw::series(QDate(2020, 1, 1), 3)));
        bool cancel = true;
        // The outer lambda holds cancel by reference and the inner one copies it when the dialog
        // is made, so setting cancel to false before the second click takes effect.
        WindowRegistry::registerWindow(QLatin1String(Names::FolderChooser), [folder, &cancel](QWidget* parent) {
            auto* d = new QDialog(parent);
            QTimer::singleShot(0, d, [d, folder, cancel] {
                // The folder is given only when the chooser was asked in mode 1 and cancel is
                // false.
                MManager::ChosenFolder = MManager::FolderChooserMode == 1 && !cancel ? folder : QString();
                d->accept();
            });
            return d;
        });
        f_wizard w;
        // The wizard opens on MetaStock import, so no radio button is clicked.
        w.importa_Click(); // the chooser cancelled: nothing, not even a status text
        QVERIFY(fx.form.texts.isEmpty());
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Titoli")), 0);
        cancel = false;
        // The combot change is sent through activated, as with combod.
        w.combot->setCurrentIndex(2);
        emit w.combot->activated(2);
        // The box starts checked, so one click clears it.
        w.ch_test->click(); // cleared: no alarm tests
        w.importa_Click();
        // The security is created with the last folder name, Azioni, as its basket.
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Titoli WHERE Ticker3 = 'ENI' AND Paniere = 'Azioni'")), 1);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Valori")), 3);
        QCOMPARE(fx.stopLossTests, 0);
        QVERIFY(fx.form.texts.contains(QStringLiteral("Fine importazione Base Dati Metastock ...")));
    }
    // Another copy holds the data file beyond the busy time: the ASCII import stops at the file it
    // could not import and names it with those after it, the MetaStock import names its folder;
    // nothing is stored, and the alarm tests, which would test the old quotes, do not run.
    void importStoppedForTheLock_data() {
        QTest::addColumn<bool>("metaStock");
        QTest::newRow("ASCII files") << false;
        QTest::newRow("MetaStock folder") << true;
    }
    void importStoppedForTheLock() {
        QFETCH(bool, metaStock);
        Fixture fx;
        f_wizard w;
        QVERIFY(w.ch_test->isChecked());
        QString expected;
        if (metaStock) {
            const QString folder = fx.home.path() + QStringLiteral("MS/Azioni");
            QDir().mkpath(folder);
            QVERIFY(msw::writeMaster(folder, {{1, 7, "NOME ENI", "ENI", 'D'}}));
            QVERIFY(msw::writeDataFile(folder + QStringLiteral("/F1.DAT"), 7, msw::series(QDate(2020, 1, 1), 3)));
            chooseFolder(folder);
            // The MetaStock message is prefixed "Errore: " and names the folder with native
            // separators.
            expected = QStringLiteral("Errore: ") +
                       StoppedForLockText(QStringLiteral("l'importazione si è fermata e nulla è stato importato"),
                                          QStringLiteral("Cartella non importata"), {QDir::toNativeSeparators(folder)});
        } else {
            chooseTickerDateClose(w);
            const QString folder = fx.home.path() + QStringLiteral("ascii/");
            QDir().mkpath(folder);
            const QStringList files = {writeFile(folder + QStringLiteral("a.prn"), "AAA,03/02/2001,10\r\n"),
                                       writeFile(folder + QStringLiteral("b.prn"), "BBB,03/02/2001,20\r\n"),
                                       writeFile(folder + QStringLiteral("c.prn"), "CCC,03/02/2001,30\r\n")};
            fx.home.dialogs().expectFiles(files);
            // The ASCII run stops at a.prn, so all three files are listed as not imported.
            expected = StoppedForLockText(QStringLiteral("l'importazione si è fermata"),
                                          QStringLiteral("File non importati"), files);
        }
        // The note that the alarm tests did not run is appended after a blank line.
        expected += QStringLiteral("\n\n") + AlarmTestsNotRunText();
        fx.home.dialogs().expectMessage(QMessageBox::Ok);
        // The wizard waits 400 ms for the lock, while the other holder keeps it for 10 s, so the
        // wait must end in failure.
        SetLockWaitTime(DataDatabase(), 400);
        {
            // The scope frees the lock before the row counts below, which need the database.
            LockHolder other(MManager::DataDatabasePath, 10000);
            QVERIFY(other.tookTheLock());
            const LockWaits waits;
            w.importa->click();
            // After the first failed wait the import stops rather than waiting again for b and c.
            QCOMPARE(waits.count(), 1); // one wait, not one a file
        }
        QCOMPARE(fx.home.dialogs().shown.size(), 1);
        QCOMPARE(fx.home.dialogs().shown[0].text, expected);
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Valori")), 0);
        QCOMPARE(fx.stopLossTests + fx.trendlineTests, 0);
        // The busy flag must be cleared even when the run is stopped.
        QVERIFY(!MManager::Busy);
        // Checks that every file answer and message the test queued was used.
        VERIFY_DIALOGS_DONE(fx.home);
    }

    // An import that stores nothing says so, once: a MetaStock folder without MetaStock files, and
    // text files whose securities are not in the archive with creation cleared.
    void importOfNothingSaysSo_data() {
        QTest::addColumn<bool>("metaStock");
        QTest::addColumn<QString>("said");
        QTest::newRow("MetaStock folder without files") << true << QStringLiteral("non contiene file MetaStock");
        QTest::newRow("ASCII file of unknown securities") << false << QStringLiteral("creazione dei nuovi titoli");
    }
    void importOfNothingSaysSo() {
        QFETCH(bool, metaStock);
        QFETCH(QString, said);
        Fixture fx;
        const QString folder = fx.home.path() + QStringLiteral("vuota");
        QDir().mkpath(folder);
        // The chooser gives an empty folder; in the MetaStock row that alone is the whole import.
        chooseFolder(folder);
        f_wizard w;
        if (!metaStock) {
            chooseTickerDateClose(w);
            // click toggles the box, so it is clicked only when it is checked, leaving creation
            // cleared either way.
            if (w.ch_creatit->isChecked())
                w.ch_creatit->click();
            fx.home.dialogs().expectFiles(
                {writeFile(folder + QStringLiteral("/x.prn"), "XXX,03/02/2001,10\r\nYYY,03/02/2001,20\r\n")});
        }
        fx.home.dialogs().expectMessage(QMessageBox::Ok);
        w.importa_Click();
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Valori")), 0);
        const auto& shown = fx.home.dialogs().shown;
        // Exactly one message, naming the reason nothing was stored.
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].text.contains(said), qPrintable(shown[0].text));
        VERIFY_DIALOGS_DONE(fx.home);
    }
};

// QTEST_MAIN creates the application object the widgets need and runs every private slot as a
// test; the moc include is needed because a Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(TestImportWizard)
#include "tst_import_wizard.moc"
