// Input during a long command, as the window system delivers it (to a window's QWindow first):
// the program's own boxes and file dialog shown by a command answer it, their popups too; other
// windows stay refused; a press held when the command starts ends with its release.

#include "core/database.h"
#include "core/helpers.h"
#include "core/mmanager.h"
#include "core/pagetable.h"
#include "download/downloadcommands.h"
#include "import/metastockupdate.h"
#include "import/wizardascii.h"
#include "import/wizardrun.h"
#include "support/testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace {
enum class Closer { Return, Escape, Click };

// A point of `w` in its window's coordinates, where the window system places a click.
QPoint inWindow(const QWidget* w, QPoint local) { return w->mapTo(w->window(), local); }

// The button a click answers a dialog with: the one that accepts it.
QAbstractButton* acceptButton(QWidget* dialog) {
    for (const QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>())
        for (QAbstractButton* b : box->buttons())
            if (box->buttonRole(b) == QDialogButtonBox::AcceptRole && b->isVisible())
                return b;
    return nullptr;
}

// Answers the next modal window with `closer` through its QWindow while the command's guard is
// held, after `prepare`; `closedByInput` tells whether that closed it, and `then` runs once it
// did. One that stays open is closed by hand so the command can end and the test fail instead of
// hanging.
void answerNextModal(Closer closer, bool* closedByInput, const QString& expectedText = {},
                     const std::function<void(QWidget*)>& prepare = {}, const std::function<void()>& then = {},
                     std::source_location where = std::source_location::current()) {
    WhenModalShows(
        [=](QWidget* w) {
            *closedByInput = false;
            QVERIFY(MManager::Busy);
            if (prepare)
                prepare(w);
            QVERIFY(QTest::qWaitForWindowExposed(w));
            if (auto* box = qobject_cast<QMessageBox*>(w); box && !expectedText.isEmpty())
                QVERIFY2(box->text().contains(expectedText), qPrintable(box->text()));
            QWindow* window = w->windowHandle();
            switch (closer) {
            case Closer::Return: QTest::keyClick(window, Qt::Key_Return); break;
            case Closer::Escape: QTest::keyClick(window, Qt::Key_Escape); break;
            case Closer::Click: {
                QAbstractButton* b = acceptButton(w);
                QVERIFY(b);
                QTest::mouseClick(window, Qt::LeftButton, {}, inWindow(b, b->rect().center()));
                break;
            }
            }
            *closedByInput = QTest::qWaitFor([w] { return !w->isVisible(); }, 2000);
            if (!*closedByInput)
                static_cast<QDialog*>(w)->done(QDialog::Rejected);
            else if (then)
                then();
        },
        5000, where);
}

// A small window of the program's: a line, a spin box and a push button.
struct PlainWindow {
    QWidget window;
    QLineEdit* line = new QLineEdit;
    QSpinBox* spin = new QSpinBox;
    QPushButton* button = new QPushButton(QStringLiteral("Premi"));
    int clicks = 0;
    PlainWindow() {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(line);
        layout->addWidget(spin);
        layout->addWidget(button);
        spin->setRange(0, 1000);
        spin->setValue(1);
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
        window.show();
        window.activateWindow();
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("window");
        line->setFocus();
    }
    QWindow* handle() const { return window.windowHandle(); }
    QPoint upArrow() const {
        QStyleOptionSpinBox option;
        option.initFrom(spin);
        option.subControls = QStyle::SC_SpinBoxUp;
        option.buttonSymbols = spin->buttonSymbols();
        option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
        const QRect up =
            spin->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, spin);
        return inWindow(spin, up.center());
    }
    QPoint buttonCentre() const { return inWindow(button, button->rect().center()); }
};
} // namespace

Q_DECLARE_METATYPE(Closer)

class TestBusyInput : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The boxes and the file dialog that long commands show, each answered with Return, Esc and a
    // click on its button while the command runs.
    void commandBoxesAnswerInput_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<Closer>("closer");
        for (const char* command : {"download without addresses", "MetaStock update without subfolders",
                                    "wizard file dialog, then failure"}) {
            QTest::addRow("%s, Return", command) << QString::fromLatin1(command) << Closer::Return;
            QTest::addRow("%s, Esc", command) << QString::fromLatin1(command) << Closer::Escape;
            QTest::addRow("%s, click", command) << QString::fromLatin1(command) << Closer::Click;
        }
    }
    void commandBoxesAnswerInput() {
        QFETCH(QString, command);
        QFETCH(Closer, closer);
        TestHome home;
        QVERIFY(home.openDatabases());
        home.dialogs().showProgramDialogs();
        QTemporaryDir folder;
        bool closed = false, failureClosed = true;
        if (command.startsWith(QLatin1String("download"))) {
            MManager::DownloadFolder = folder.path() + QLatin1Char('/');
            MManager::InternetEnabled = -1;
            MManager::PageTable = PageTableSlots{}; // as delivered: no page has an address
            MManager::Download = DownloadOptions{};
            MManager::Download.DwnldPagina1 = true;
            answerNextModal(closer, &closed, QStringLiteral("Nessuna delle Pagine scelte ha un indirizzo"));
            RunDailyDownload();
        } else if (command.startsWith(QLatin1String("MetaStock"))) {
            MManager::MetaStock.DirMs = folder.path();
            MManager::ChosenFolder = folder.path();
            answerNextModal(closer, &closed, QStringLiteral("Nessuna sottocartella di"));
            UpdateFromMetaStockTree();
        } else {
            // A file too large to be read: its import fails and says so.
            const QString path = folder.path() + QStringLiteral("/grande.prn");
            QFile big(path);
            QVERIFY(big.open(QIODevice::WriteOnly) && big.resize(kMaxAsciiQuoteFileBytes + 1));
            big.close();
            MManager::ChosenFolder = folder.path() + QLatin1Char('/');
            if (closer != Closer::Escape)
                failureClosed = false;
            answerNextModal(
                closer, &closed, {},
                [path](QWidget* w) {
                    auto* files = qobject_cast<QFileDialog*>(w);
                    QVERIFY(files);
                    // Written into the name box as a user would type it: selectFile leaves a box
                    // that has the focus as it is, and when the dialog takes the focus depends on
                    // the machine's load.
                    auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                    QVERIFY(name);
                    name->setText(path);
                    QVERIFY(QTest::qWaitFor(
                        [files] {
                            QAbstractButton* b = acceptButton(files);
                            return b && b->isEnabled();
                        },
                        5000));
                },
                [closer, &failureClosed] {
                    if (closer != Closer::Escape)
                        answerNextModal(closer, &failureClosed, QStringLiteral("Importazione non riuscita"));
                });
            WizardState choices;
            choices.operation = WizardState::AsciiImport;
            RunWizardOperation(choices, [] { return WizardAsciiSettings{}; }, nullptr);
            const QList<Dialogs::Message>& shown = home.dialogs().shown;
            QCOMPARE(shown.size(), closer == Closer::Escape ? 0 : 1);
        }
        QVERIFY2(closed, "the box stayed open");
        QVERIFY2(failureClosed, "the failure box stayed open");
        QVERIFY(!MManager::Busy);
        VERIFY_DIALOGS_DONE(home);
    }

    // Inside the box that is modal now its popups take input too: a combo's list, a completer's
    // list (a popup without a parent). Other windows stay refused, with the box up or not.
    void popupsOfTheModalBoxAndOtherWindows() {
        TestHome home;
        PlainWindow other;
        QTest::keyClick(other.handle(), Qt::Key_A); // delivered outside a command
        QCOMPARE(other.line->text(), QStringLiteral("a"));

        BusyScope busy(QStringLiteral("Elaborazione ..."));
        QTest::keyClick(other.handle(), Qt::Key_B);
        QTest::mouseClick(other.handle(), Qt::LeftButton, {}, other.buttonCentre());
        QCOMPARE(other.line->text(), QStringLiteral("a"));
        QCOMPARE(other.clicks, 0);

        QDialog box;
        auto* combo = new QComboBox;
        combo->addItems({QStringLiteral("Uno"), QStringLiteral("Due"), QStringLiteral("Tre")});
        auto* edit = new QLineEdit;
        auto* completer = new QCompleter(QStringList{QStringLiteral("Alfa"), QStringLiteral("Alfabeto")}, edit);
        edit->setCompleter(completer);
        auto* layout = new QVBoxLayout(&box);
        layout->addWidget(combo);
        layout->addWidget(edit);
        bool done = false;
        WhenModalShows([&](QWidget*) {
            const auto closeOnFailure = qScopeGuard([&box] { box.reject(); });
            QVERIFY(QTest::qWaitForWindowExposed(&box));
            QWindow* window = box.windowHandle();
            // The combo's list, opened by a click and answered on its own window.
            QTest::mouseClick(window, Qt::LeftButton, {}, inWindow(combo, combo->rect().center()));
            QTRY_VERIFY(combo->view()->isVisible());
            QWindow* list = combo->view()->window()->windowHandle();
            QVERIFY(list && list != window);
            const QRect third = combo->view()->visualRect(combo->model()->index(2, 0));
            QTest::mouseClick(list, Qt::LeftButton, {},
                              combo->view()->viewport()->mapTo(combo->view()->window(), third.center()));
            QTRY_COMPARE(combo->currentIndex(), 2);
            // Typing in the box, then a click on the completer's list.
            edit->setFocus();
            for (const char c : {'A', 'l', 'f'})
                QTest::keyClick(window, c);
            QCOMPARE(edit->text(), QStringLiteral("Alf"));
            QTRY_VERIFY(completer->popup()->isVisible());
            QVERIFY(!completer->popup()->parentWidget());
            // Keys to the other window while the box is up do nothing.
            QTest::keyClick(other.handle(), Qt::Key_C);
            QCOMPARE(other.line->text(), QStringLiteral("a"));
            QListView* popup = qobject_cast<QListView*>(completer->popup());
            const QRect second = popup->visualRect(popup->model()->index(1, 0));
            QTest::mouseClick(popup->windowHandle(), Qt::LeftButton, {},
                              popup->viewport()->mapTo(popup, second.center()));
            QTRY_COMPARE(edit->text(), QStringLiteral("Alfabeto"));
            QTest::keyClick(window, Qt::Key_Escape);
            done = !box.isVisible();
        });
        box.exec();
        QVERIFY(done);
        QVERIFY(!box.isVisible());
        QTest::keyClick(other.handle(), Qt::Key_D);
        QCOMPARE(other.line->text(), QStringLiteral("a"));
    }

    // A press held when a command starts ends with its release during the command: the spin box's
    // arrow stops repeating, the button comes up, and no click runs inside the command. A press
    // made during the command is refused with its release.
    void heldPressEndsInTheCommand_data() {
        QTest::addColumn<bool>("onArrow");
        QTest::newRow("spin box arrow") << true;
        QTest::newRow("push button") << false;
    }
    void heldPressEndsInTheCommand() {
        QFETCH(bool, onArrow);
        TestHome home;
        PlainWindow w;
        const QPoint at = onArrow ? w.upArrow() : w.buttonCentre();
        QTest::mousePress(w.handle(), Qt::LeftButton, {}, at);
        QVERIFY(onArrow ? w.spin->value() == 2 : w.button->isDown());
        int atStart = 0;
        {
            BusyScope busy(QStringLiteral("Elaborazione ..."));
            atStart = w.spin->value();
            QTest::mouseRelease(w.handle(), Qt::LeftButton, {}, at);
            QVERIFY(!w.button->isDown());
            // A new press and release in the command: refused both.
            QTest::mouseClick(w.handle(), Qt::LeftButton, {}, at);
            QTest::qWait(50);
        }
        // Long enough for the arrow's repeat to have started, were it still held.
        const int repeatAfter = w.spin->style()->styleHint(QStyle::SH_SpinBox_ClickAutoRepeatThreshold);
        QTest::qWait(std::max(repeatAfter, 300) + 500);
        QCOMPARE(w.spin->value(), atStart);
        QVERIFY(!w.button->isDown());
        QCOMPARE(w.clicks, 0);
        // The next click, outside the command, works as ever.
        QTest::mouseClick(w.handle(), Qt::LeftButton, {}, w.buttonCentre());
        QCOMPARE(w.clicks, 1);
    }

    // A key held on a button (Space) when a command starts: its release raises the button without
    // a click; the release of a key pressed during the command is refused with it.
    void heldKeyEndsInTheCommand() {
        TestHome home;
        PlainWindow w;
        w.button->setFocus();
        QTest::keyPress(w.handle(), Qt::Key_Space);
        QVERIFY(w.button->isDown());
        {
            BusyScope busy(QStringLiteral("Elaborazione ..."));
            QTest::keyRelease(w.handle(), Qt::Key_Space);
            QVERIFY(!w.button->isDown());
            QTest::keyClick(w.handle(), Qt::Key_Space);
            QVERIFY(!w.button->isDown());
        }
        QCOMPARE(w.clicks, 0);
        QTest::keyClick(w.handle(), Qt::Key_Space);
        QCOMPARE(w.clicks, 1);
    }
};

QTEST_MAIN(TestBusyInput)
#include "tst_busyinput.moc"
