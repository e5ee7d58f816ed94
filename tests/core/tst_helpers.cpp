// Confirmations, busy state and the value cleaners.

#include "core/helpers.h"
#include "core/mmanager.h"
#include "core/qtseams.h"
#include "core/qttexts.h"
#include "core/textcodec.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace {
// Records what the helpers do to the main window: the last status text, the last progress value,
// every progress value in order, and the number of repaints.
class FakeMainForm : public MainFormHost {
public:
    QWidget window;
    QString text;
    // Starts at -1 so a test can tell whether any progress was set.
    int value = -1;
    QList<int> history;
    int repaints = 0;
    // The real widget lets tests read back the cursor the helpers set.
    QWidget* widget() override { return &window; }
    void setStatusText(const QString& t) override { text = t; }
    QString statusText() const override { return text; }
    void setProgress(int v) override {
        value = v;
        // The full history shows the order of values, not just the last one.
        history.append(v);
    }
    int progress() const override { return value; }
    void repaintStatus() override { ++repaints; }
};
} // namespace

class TestHelpers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void confirmations_data() {
        QTest::addColumn<bool>("defaultYes");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("expected");
        QTest::newRow("yes-default, Yes") << true << int(QMessageBox::Yes) << true;
        QTest::newRow("yes-default, No") << true << int(QMessageBox::No) << false;
        QTest::newRow("no-default, Yes") << false << int(QMessageBox::Yes) << true;
        QTest::newRow("no-default, No") << false << int(QMessageBox::No) << false;
    }
    void confirmations() {
        QFETCH(bool, defaultYes);
        QFETCH(int, answer);
        QFETCH(bool, expected);
        TestHome home;
        // The fake dialog's answer is queued before the call; each message shown is recorded in
        // `shown` for the checks below.
        home.dialogs().expectMessage(static_cast<QMessageBox::StandardButton>(answer));
        const bool result = defaultYes ? ConfirmDefaultYes(QStringLiteral("Procedere ?"))
                                       : ConfirmDefaultNo(QStringLiteral("Procedere ?"));
        QCOMPARE(result, expected);
        const Dialogs::Message& m = home.dialogs().shown.first();
        QCOMPARE(m.title, QStringLiteral("Sei Sicuro ???"));
        QCOMPARE(m.icon, Dialogs::Icon::Question);
        // Each helper must make its own answer the default button: Yes for ConfirmDefaultYes, No
        // for ConfirmDefaultNo.
        QCOMPARE(m.defaultButton, defaultYes ? QMessageBox::Yes : QMessageBox::No);
        VERIFY_DIALOGS_DONE(home);
    }

    void busyStateAndActivePortfolio() {
        TestHome home;
        FakeMainForm form;
        // The static pointer routes the helpers' status, progress and cursor to the fake form.
        MManager::MainForm = &form;
        BeginBusy(QStringLiteral("Importazione in corso ..."));
        QCOMPARE(form.text, QStringLiteral("Importazione in corso ..."));
        QCOMPARE(form.value, 0);
        QCOMPARE(form.window.cursor().shape(), Qt::BusyCursor);
        // Two BeginBusy calls followed by a single EndBusy must still bring back the arrow cursor.
        BeginBusy(QStringLiteral("ancora")); // nested: must not leave a busy pointer behind
        EndBusy();
        QCOMPARE(form.window.cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(form.text, QStringLiteral("Nessun Portafoglio Attivo."));
        // The last two progress values show that EndBusy fills the bar to 100 and then clears it
        // to 0.
        QCOMPARE(form.history.mid(form.history.size() - 2), (QList<int>{100, 0}));

        // A name without a manager is the state after start-up: still no active portfolio.
        MManager::ActivePortfolioName = QStringLiteral("Pensione");
        // A portfolio name with an empty manager still gives the no-portfolio text.
        EndBusy();
        QCOMPARE(form.text, QStringLiteral("Nessun Portafoglio Attivo."));
        MManager::ActivePortfolioManager = QStringLiteral("Rossi");
        EndBusy();
        // With both set, the text shows the name and the bracketed manager, with three spaces on
        // each side.
        QCOMPARE(form.text, QStringLiteral("Portafoglio Attivo:   Pensione   [Rossi]"));
        QCOMPARE(form.value, 0);
    }

    // The inner scope finds the program busy, so it is not acquired and leaves the outer text in
    // place. After both scopes end, MManager::Busy is false and the cursor is the arrow again.
    void busyScopeRefusesANestedOperation() {
        TestHome home;
        FakeMainForm form;
        MManager::MainForm = &form;
        {
            BusyScope outer(QStringLiteral("uno"));
            QVERIFY(outer.acquired());
            BusyScope inner(QStringLiteral("due"));
            QVERIFY(!inner.acquired());
            QCOMPARE(form.text, QStringLiteral("uno"));
        }
        QVERIFY(!MManager::Busy);
        QCOMPARE(form.window.cursor().shape(), Qt::ArrowCursor);
    }

    // Each helper must return without effect or crash when no main form is set.
    void helpersWithoutMainWindowAreHarmless() {
        TestHome home;
        BeginBusy(QStringLiteral("x"));
        SetProgress(50);
        EndBusy();
        ShowStatusPause(QStringLiteral("y"));
    }

    // The clock stands 250 ms past a whole second. The status is painted once, then the pause
    // lasts 1000 - 250 = 750 ms, so the fake clock ends on the next whole second.
    void statusPausePaintsThenWaitsForTheNextSecond() {
        TestHome home;
        FakeMainForm form;
        MManager::MainForm = &form;
        home.clock().current = QDateTime(QDate(2026, 5, 4), QTime(10, 0, 0, 250));
        ShowStatusPause(QStringLiteral("Lettura file ..."));
        QCOMPARE(form.text, QStringLiteral("Lettura file ..."));
        QCOMPARE(form.repaints, 1);
        QCOMPARE(home.clock().pausedMs, 750);
        QCOMPARE(home.clock().current.time(), QTime(10, 0, 1));
    }

    // Strings are trimmed, and empty, blank or null values become a single space. Non-string
    // values are returned unchanged, and blanks inside a string stay.
    void valueOrSpace_data() {
        QTest::addColumn<QVariant>("in");
        QTest::addColumn<QVariant>("out");
        QTest::newRow("blanks around") << QVariant(QStringLiteral("  Enel  ")) << QVariant(QStringLiteral("Enel"));
        QTest::newRow("empty") << QVariant(QString()) << QVariant(QStringLiteral(" "));
        QTest::newRow("blanks only") << QVariant(QStringLiteral("   ")) << QVariant(QStringLiteral(" "));
        QTest::newRow("null") << QVariant() << QVariant(QStringLiteral(" "));
        QTest::newRow("number") << QVariant(12.5) << QVariant(12.5);
        QTest::newRow("inner blanks stay") << QVariant(QStringLiteral(" a  b ")) << QVariant(QStringLiteral("a  b"));
    }
    void valueOrSpace() {
        QFETCH(QVariant, in);
        QFETCH(QVariant, out);
        QCOMPARE(ValueOrSpace(in), out);
    }

    // The kind picks the default for a null value: 0 an empty string, 1 zero, 2 a fixed date, and
    // an unknown kind such as 7 an invalid QVariant. A value that is not null is returned
    // unchanged for any kind.
    void nullToDefault() {
        QCOMPARE(NullToDefault(QVariant(), 0), QVariant(QString()));
        QCOMPARE(NullToDefault(QVariant(), 1), QVariant(0));
        QCOMPARE(NullToDefault(QVariant(), 2), QVariant(QDate(1901, 1, 1)));
        QVERIFY(!NullToDefault(QVariant(), 7).isValid());
        for (int kind : {0, 1, 2, 5})
            QCOMPARE(NullToDefault(QVariant(QStringLiteral("x")), kind), QVariant(QStringLiteral("x")));
    }

    // Commas, spaces, percent signs, an upper-case L, quotes, apostrophes and semicolons are
    // removed; dots, signs and a lower-case l stay. Every comma goes, so "12,5" gives "125".
    void cleanNumberText_data() {
        QTest::addColumn<QString>("in");
        QTest::addColumn<QString>("out");
        QTest::newRow("thousands comma") << QStringLiteral("1,234.56") << QStringLiteral("1234.56");
        QTest::newRow("percentage") << QStringLiteral("-2.5 %") << QStringLiteral("-2.5");
        QTest::newRow("lire sign") << QStringLiteral("L 1.500") << QStringLiteral("1.500");
        QTest::newRow("lower-case l stays") << QStringLiteral("l5") << QStringLiteral("l5");
        QTest::newRow("quotes and semicolon") << QStringLiteral("\"+3'4;\"") << QStringLiteral("+34");
        QTest::newRow("decimal comma is lost") << QStringLiteral("12,5") << QStringLiteral("125");
        QTest::newRow("empty") << QString() << QString();
    }
    // Every byte reads as one character and writes back as the same byte, the five bytes the code
    // page leaves unassigned included; a character it cannot hold is written as 0x1A.
    void windows1252BothWays() {
        // All 256 byte values, in order, so the position of each character equals its byte.
        QByteArray all;
        for (int b = 0; b < 256; ++b)
            all.append(char(b));
        const QString text = FromWindows1252(all);
        QCOMPARE(text.size(), 256);
        // 0x80 must read as the euro sign and 0x92 as the right single quotation mark.
        QCOMPARE(text.at(0x80), QChar(0x20AC));
        QCOMPARE(text.at(0x92), QChar(0x2019));
        // The five unassigned bytes map to the code point of the same number, so writing them back
        // restores the byte.
        for (int b : {0x81, 0x8D, 0x8F, 0x90, 0x9D})
            QCOMPARE(text.at(b), QChar(b));
        QCOMPARE(text.at(0xE8), QChar(0xE8));
        QCOMPARE(ToWindows1252(text), all);
        // The CJK character is not in the code page and becomes 0x1A, while the euro sign goes
        // back to 0x80.
        QCOMPARE(ToWindows1252(QString::fromUtf8("a\u4E2D\u20AC")), QByteArray("a\x1A\x80"));
    }

    void cleanNumberText() {
        QFETCH(QString, in);
        QFETCH(QString, out);
        QCOMPARE(CleanNumberText(in), out);
    }

    // A name that looks like markup (a security typed so) shows in the program's message box as typed,
    // none of it read as a tag.
    void messageBoxShowsNamesAsTyped() {
        const QString text = QStringLiteral("il titolo <b>Beta</b> & <i>Co</i> 3 non è più nell'archivio.");
        QString shown;
        // The zero-delay timer runs once the box's own event loop is running, so the box is the
        // active modal widget. A failed QVERIFY returns only from the lambda; the guard then
        // rejects the box so messageBox returns.
        QTimer::singleShot(0, [&]() {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            const auto answered = qScopeGuard([box] { // a failure below ends the box, not the run
                if (box->isVisible())
                    box->reject();
            });
            // "qt_msgbox_label" is the object name of QMessageBox's text label. Any text format
            // other than plain is recorded as "(markup)", which fails the comparison.
            auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
            QVERIFY(label);
            shown = label->textFormat() == Qt::PlainText ? label->text() : QStringLiteral("(markup)");
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            QVERIFY(ok);
            // A real click on OK must make messageBox return Ok.
            QTest::mouseClick(box->windowHandle(), Qt::LeftButton, {}, ok->mapTo(box, ok->rect().center()));
        });
        Dialogs::Message m;
        m.text = text;
        m.title = QStringLiteral("Velantis");
        m.buttons = QMessageBox::Ok;
        QtDialogs dialogs;
        QCOMPARE(dialogs.messageBox(m), QMessageBox::Ok);
        QCOMPARE(shown, text);
    }

    // The program's input box is wide enough for a long caption, and gives back what was typed.
    void inputBoxShowsItsWholeCaption() {
        const QString title = QStringLiteral("Test sulle perforazioni delle Trendline ...");
        bool whole = false;
        QTimer::singleShot(0, [&whole]() {
            auto* box = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
            QVERIFY(box);
            whole = ShowsWholeCaption(*box);
            // The typed value must replace the proposed "90" in what inputBox returns.
            box->setTextValue(QStringLiteral("30"));
            box->accept();
        });
        QtDialogs dialogs;
        QCOMPARE(dialogs.inputBox(QStringLiteral("Giorni:"), title, QStringLiteral("90")), QStringLiteral("30"));
        QVERIFY(whole);
    }

    // Qt's own save dialog, a name typed there without the extension: the dialog adds it before its
    // check, so it asks about the earlier file; "No" leaves the dialog open, "Yes" gives the file.
    void saveDialogAsksAboutTheNameWithItsExtension() {
        IsolateUserSettings(); // the dialog keeps its last folder there
        TestHome home;
        const QString folder = home.path() + QStringLiteral("Modelli/");
        QVERIFY(QDir().mkpath(folder));
        // An existing file of that name makes the dialog ask whether to overwrite it.
        QFile earlier(folder + QStringLiteral("modello1.mgr"));
        QVERIFY(earlier.open(QIODevice::WriteOnly) && earlier.write("earlier") == 7);
        earlier.close();
        // The dialog's question, answered by a click on `answer`, in the dialog's own event loop.
        QStringList questions;
        // The answer is read by reference, so changing it later changes the click for the second
        // question.
        QMessageBox::StandardButton answer = QMessageBox::No;
        QTimer questionWatch;
        // Polls every 10 ms, since the question opens at an unknown moment inside the file
        // dialog's own loop.
        connect(&questionWatch, &QTimer::timeout, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); box && box->isVisible()) {
                // Asked by the file dialog itself, which knew the extension before its check.
                questions << (qobject_cast<QFileDialog*>(box->parentWidget()) ? box->text() : QStringLiteral("?"));
                QAbstractButton* b = box->button(answer);
                QTest::mouseClick(box->windowHandle(), Qt::LeftButton, {}, b->mapTo(box, b->rect().center()));
            }
        });
        questionWatch.start(10);
        WhenModalShows([&](QWidget* w) {
            auto* dialog = qobject_cast<QFileDialog*>(w);
            QVERIFY(dialog);
            const auto leftOpen = qScopeGuard([dialog] { // a failure below ends the dialog, not the run
                if (dialog->isVisible())
                    dialog->reject();
            });
            // The folder listed first, so the completer's list of matching names shows as the name is typed.
            auto* files = dialog->findChild<QFileSystemModel*>();
            QVERIFY(files);
            // QTRY_VERIFY waits until the model has listed the one file in the folder.
            QTRY_VERIFY(files->rowCount(files->index(QDir::cleanPath(folder))) == 1);
            auto* name = w->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            // Waits until the name field has focus, so the key clicks reach it.
            QTRY_VERIFY(name && name->hasFocus());
            // The suggested name comes from the default path passed to saveFile.
            QCOMPARE(name->text(), QStringLiteral("proposta.mgr")); // the name suggested
            QWindow* window = w->windowHandle();
            const auto typeAndReturn = [&] {
                name->clear();
                for (const char c : QByteArrayLiteral("modello1"))
                    QTest::keyClick(window, c);
                QCOMPARE(name->text(), QStringLiteral("modello1"));
                // A first Return may only close that list.
                const qsizetype asked = questions.size();
                // At most three Returns, stopping as soon as a question is recorded or the dialog
                // closes.
                for (int i = 0; i < 3 && questions.size() == asked && dialog->isVisible(); ++i)
                    QTest::keyClick(window, Qt::Key_Return);
            };
            typeAndReturn();
            // After "No" exactly one question has been asked and the dialog is still open.
            QCOMPARE(questions.size(), 1);
            QVERIFY(dialog->isVisible());
            answer = QMessageBox::Yes;
            typeAndReturn();
            // The second question is answered "Yes", which closes the dialog with the file.
            QCOMPARE(questions.size(), 2);
        });
        QtDialogs dialogs;
        // The result must carry the ".mgr" extension although only "modello1" was typed.
        QCOMPARE(dialogs.saveFile(QStringLiteral("Salva le opzioni del Grafico su di un Modello ..."),
                                  folder + QStringLiteral("proposta.mgr"),
                                  QStringLiteral("File Modello Grafico (*.mgr)"), QStringLiteral(".mgr")),
                 folder + QStringLiteral("modello1.mgr"));
        QCOMPARE(questions.size(), 2);
        // The first question must name "modello1.mgr", which shows the extension was added before
        // the overwrite check.
        QVERIFY2(questions.first().startsWith(QStringLiteral("modello1.mgr")), qPrintable(questions.first()));
    }

    // The printer set-up offers a PDF file among the printers; a cancel leaves the printer as it was.
    void printerSetupOffersPdfFile() {
        // pageRange starts true, so a false result shows the option was actually read as off.
        bool toFile = false, pageRange = true;
        QTimer::singleShot(0, [&]() {
            auto* dialog = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            toFile = dialog->testOption(QAbstractPrintDialog::PrintToFile);
            pageRange = dialog->testOption(QAbstractPrintDialog::PrintPageRange);
            // Rejecting the dialog is the cancel.
            dialog->reject();
        });
        QPrinter printer(QPrinter::HighResolution);
        const QPageLayout layout = printer.pageLayout();
        QtDialogs dialogs;
        // A cancelled set-up returns false, and the page layout must be equivalent to the one
        // saved before.
        QVERIFY(!dialogs.printerSetup(&printer));
        QVERIFY(toFile);
        QVERIFY(!pageRange);
        QVERIFY(printer.pageLayout().isEquivalentTo(layout));
    }

    // Last: the texts stay installed. The buttons Qt names itself speak Italian.
    void qtButtonsInItalian() {
        QVERIFY(InstallItalianQtTexts());
        // A second install must also report success.
        QVERIFY(InstallItalianQtTexts());
        QMessageBox box;
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        // The '&' that marks the shortcut letter is removed before the comparison.
        QCOMPARE(box.button(QMessageBox::Yes)->text().remove(QLatin1Char('&')), QStringLiteral("Sì"));
        QCOMPARE(box.button(QMessageBox::Cancel)->text().remove(QLatin1Char('&')), QStringLiteral("Annulla"));
    }
};

QTEST_MAIN(TestHelpers)
#include "tst_helpers.moc"
