#pragma once
// What every test needs: a fresh data folder, scripted seams, and a way to
// answer the program's own modal windows.

#include "core/seams.h"
#include "core/secrets.h"
#include "support/scriptedhttp.h"

#include <QColor>
#include <QList>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>
#include <source_location>

// Answers dialogs from a queue. A dialog nobody expected is recorded and
// answered with its escape button, so the test fails instead of hanging.
class ScriptedDialogs : public Dialogs {
public:
    struct Answer {
        QMessageBox::StandardButton button = QMessageBox::Ok;
        std::optional<QString> text;   // input box answer (nullopt = Cancel)
        QStringList files;             // open/save answers
        std::optional<QColor> color;
        bool accept = true;            // printer set-up
    };

    void expectMessage(QMessageBox::StandardButton button) { queue_.append({button, {}, {}, {}, true}); }
    void expectInput(std::optional<QString> text) { queue_.append({QMessageBox::Ok, text, {}, {}, true}); }
    void expectFiles(QStringList files) { queue_.append({QMessageBox::Ok, {}, files, {}, true}); }
    void expectColor(std::optional<QColor> c) { queue_.append({QMessageBox::Ok, {}, {}, c, true}); }
    void expectPrinterSetup(bool accept) { queue_.append({QMessageBox::Ok, {}, {}, {}, accept}); }

    // Every message shown, in order.
    QList<Message> shown;
    // The default text of every input box shown, in order.
    QStringList inputDefaults;
    QStringList unexpected;

    QMessageBox::StandardButton messageBox(const Message& message) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override;
    QStringList openFiles(const QString& title, const QString& folder, const QString& filter,
                          bool multiSelect) override;
    std::optional<QColor> chooseColor(const QColor& initial, const QString& title) override;
    bool printerSetup(QPrinter* printer) override;

    // From now on the program's own Qt dialogs show, for a test that answers them through the
    // window system as a user would; messages are still recorded in `shown`.
    void showProgramDialogs();

    bool allAnswered() const { return queue_.isEmpty(); }
    // The unexpected dialogs and the unused answers, or empty when the script was kept.
    QString problems() const;

protected:
    // A save answer is the name typed in the file dialog, which behaves as Qt's own: it adds the
    // default suffix to a name with none, then asks about an existing file through messageBox
    // (a scripted answer), a "No" taking the next save answer as the name typed next.
    QString saveFileDialog(const QString& title, const QString& suggested, const QString& filter,
                           const QString& defaultSuffix) override;
    virtual void unexpectedDialog(const QString& what) { unexpected.append(what); }

private:
    std::optional<Answer> next(const QString& what);
    QList<Answer> queue_;
    std::unique_ptr<Dialogs> program_;
};

// Time stands still until a test or a pause moves it on.
class ScriptedClock : public Clock {
public:
    QDateTime current = QDateTime(QDate(2026, 12, 11), QTime(18, 30, 0));
    int pausedMs = 0;
    QDate today() const override { return current.date(); }
    QDateTime now() const override { return current; }
    void pause(int milliseconds) override {
        pausedMs += milliseconds;
        current = current.addMSecs(milliseconds);
    }
};

class RecordingShell : public Shell {
public:
    QList<QUrl> opened;
    QList<QPair<QString, QStringList>> started;
    bool openUrl(const QUrl& url) override {
        opened.append(url);
        return true;
    }
    bool startProgram(const QString& program, const QStringList& arguments) override {
        started.append({program, arguments});
        return true;
    }
};

class SilentSoundPlayer : public SoundPlayer {
public:
    QStringList played;
    int beeps = 0;
    void playWav(const QString& path) override { played.append(path); }
    void beep() override { ++beeps; }
};

class ModalWaiters;

// A fresh temporary VELANTIS_HOME, scripted seams, start state and an empty window registry for
// one test; one home at a time. Help-level flags start off, so no command tip appears unless a
// test asks for it. When the home goes, the running test fails if a dialog came unexpected, a
// scripted answer or a WhenModalShows was left unused, or a modal window never showed; then the
// seams go back to ones that fail any test that uses them without a home.
class TestHome {
public:
    TestHome();
    ~TestHome();
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;
    QString path() const; // with a trailing "/"

    // The scripted seams. A new seam adds its accessor and member here, one line in the
    // constructor and a refusing stand-in for the time no home is alive (testsupport.cpp).
    ScriptedDialogs& dialogs() { return *dialogs_; }
    ScriptedClock& clock() { return *clock_; }
    RecordingShell& shell() { return *shell_; }
    SilentSoundPlayer& sound() { return *sound_; }
    ScriptedHttpFetcher& http() { return *http_; }

    // Creates both databases in the folder and opens them as start-up would,
    // with MManager's paths and option rows set. False (with the reason) on failure.
    bool openDatabases(QString* error = nullptr);

private:
    QTemporaryDir dir_;
    QByteArray previousHome_;
    ScriptedDialogs* dialogs_;
    ScriptedClock* clock_;
    RecordingShell* shell_;
    SilentSoundPlayer* sound_;
    ScriptedHttpFetcher* http_;
    std::unique_ptr<ModalWaiters> modals_;
};

// Runs `act` on the next modal window of the program (a QDialog or a window shown modally) once
// it is up. Waiters take their turns in the order they were made; each is a promise kept by the
// test's TestHome: a window that does not show within `timeoutMs`, or not before the home goes,
// fails the test, and `act` never runs after the home is gone.
void WhenModalShows(std::function<void(QWidget*)> act, int timeoutMs = 5000,
                    std::source_location where = std::source_location::current());

// Switches on the level-3 command tip of `id` alone and answers it with Annulla when it shows.
void CancelOnlyTip(const char* id, std::source_location where = std::source_location::current());

// Types the delivered first-start password into the start-up prompt once it shows.
void AnswerPasswordPrompt(std::source_location where = std::source_location::current());

// Points the per-user settings store (window position, system-information path) at a folder of
// this test run, so that runs side by side do not share it.
void IsolateUserSettings();

// Checks at this point that every scripted answer was used and no dialog was unexpected; the
// home checks the same when it goes, so this is needed only before the end of a test.
#define VERIFY_DIALOGS_DONE(home)                                                                \
    do {                                                                                         \
        const QString dialogProblems_ = (home).dialogs().problems();                             \
        QVERIFY2(dialogProblems_.isEmpty(), qPrintable(dialogProblems_));                        \
    } while (0)

// Registers a security chooser stand-in (answers Annulla at once) as the program keeps the chooser,
// shows it once and marks it loaded: the kept instance, for tests of what discards it.
QWidget* OpenKeptChooserStandIn();

// True when the window is wide enough for its caption in the title bar's bold font, beside the
// bar's icon and buttons.
bool ShowsWholeCaption(const QWidget& window);

// The widgets of `window` (itself included) whose text the font configuration gives another family
// than the application font's, as "class name: family"; empty when all share it. Monospaced
// widgets are left out.
QStringList WidgetsInAnotherFamily(const QWidget& window);

// True when the window cannot be resized and its contents still get the room they need.
bool HasFixedSizeForItsContents(const QWidget& window);

// The limits the program hashes secrets at; a test run hashes at libsodium's minimum.
SecretHashCost ProgramSecretHashCost();

// The project's own checkout, for fixtures.
QString SourceDir();
// The shared folder beside the checkout (real sample files), or empty when absent.
QString SharedDir();
