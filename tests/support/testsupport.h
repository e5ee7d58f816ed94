#pragma once
// What every test needs: a fresh data folder, scripted seams, and a way to
// answer the program's own modal windows.

#include "core/seams.h"

#include <QColor>
#include <QList>
#include <QTemporaryDir>
#include <functional>
#include <optional>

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

    // Every message shown, in order.
    QList<Message> shown;
    QStringList unexpected;

    QMessageBox::StandardButton messageBox(const Message& message) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override;
    QStringList openFiles(const QString& title, const QString& folder, const QString& filter,
                          bool multiSelect) override;
    QString saveFile(const QString& title, const QString& suggested, const QString& filter) override;
    std::optional<QColor> chooseColor(const QColor& initial, const QString& title) override;
    bool printerSetup(QPrinter* printer) override;

    bool allAnswered() const { return queue_.isEmpty(); }

private:
    std::optional<Answer> next(const QString& what);
    QList<Answer> queue_;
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
    void playWav(const QString& path) override { played.append(path); }
};

// A fresh temporary VELANTIS_HOME, scripted seams and start state for one test.
// Help-level flags start off, so no command tip appears unless a test asks for it.
class TestHome {
public:
    TestHome();
    ~TestHome();
    QString path() const; // with a trailing "/"

    ScriptedDialogs& dialogs() { return *dialogs_; }
    ScriptedClock& clock() { return *clock_; }
    RecordingShell& shell() { return *shell_; }
    SilentSoundPlayer& sound() { return *sound_; }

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
};

// Runs `act` on the next modal window of the program (a QDialog or a window
// shown modally) once it is up; fails the waiting test if none shows in time.
void WhenModalShows(std::function<void(QWidget*)> act, int timeoutMs = 5000);

// Types the delivered first-start password into the start-up prompt once it shows.
void AnswerPasswordPrompt();

// Points the per-user settings store (window position, system-information path) at a folder of
// this test run, so that runs side by side do not share it.
void IsolateUserSettings();

// Checks at the end of a test that every scripted answer was used and no dialog was unexpected.
#define VERIFY_DIALOGS_DONE(home)                                                                \
    do {                                                                                         \
        QVERIFY2((home).dialogs().unexpected.isEmpty(),                                         \
                 qPrintable((home).dialogs().unexpected.join(QStringLiteral("; "))));          \
        QVERIFY2((home).dialogs().allAnswered(), "a scripted answer was never asked for");       \
    } while (0)

// The project's own checkout, for fixtures.
QString SourceDir();
// The shared folder beside the checkout (real sample files), or empty when absent.
QString SharedDir();
