#pragma once
// Everything that waits for a person or touches the desktop goes through these
// interfaces, so the program uses Qt and the tests use scripted stand-ins.

#include "core/result.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <memory>
#include <optional>

class QColor;
class QPrinter;
class QWidget;

class Dialogs {
public:
    enum class Icon { None, Information, Exclamation, Critical, Question };

    struct Message {
        QString text;
        QString title;
        Icon icon = Icon::None;
        QMessageBox::StandardButtons buttons = QMessageBox::Ok;
        QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    };

    virtual ~Dialogs() = default;
    // Returns the button pressed; Esc or closing the box gives the box's escape answer.
    virtual QMessageBox::StandardButton messageBox(const Message& message) = 0;
    // The typed text, or nullopt when cancelled.
    virtual std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                            const QString& defaultText) = 0;
    // Chosen files (empty when cancelled).
    virtual QStringList openFiles(const QString& title, const QString& folder, const QString& filter,
                                  bool multiSelect) = 0;
    // The file to write, or empty when cancelled. With an `extension` (".mgr") the name always ends
    // in it: a name typed without it gets it before the check for an existing file, so the
    // question about replacing one is asked about the file that will be written. A name ending in
    // it in another case (".MGR") is kept as typed.
    QString saveFile(const QString& title, const QString& suggested, const QString& filter,
                     const QString& extension = {});
    virtual std::optional<QColor> chooseColor(const QColor& initial, const QString& title) = 0;
    virtual bool printerSetup(QPrinter* printer) = 0;

protected:
    // The save dialog itself, as the platform's file dialog behaves: `defaultSuffix` ("mgr", no
    // dot) is added to a name typed with no suffix at all, then an existing file is asked about
    // (`replaceQuestion`), a "No" leaving the dialog open. Empty when cancelled.
    virtual QString saveFileDialog(const QString& title, const QString& suggested, const QString& filter,
                                   const QString& defaultSuffix) = 0;
    // The question before `path`, which exists, is replaced; the file dialog's own words.
    static Message replaceQuestion(const QString& path, const QString& title);
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual QDate today() const = 0;
    virtual QDateTime now() const = 0;
    // Waits without handling user input; what must be seen is painted by the caller before.
    virtual void pause(int milliseconds) = 0;
};

class Shell {
public:
    virtual ~Shell() = default;
    // A document, a web page or a mail address.
    virtual bool openUrl(const QUrl& url) = 0;
    // The desktop's program that opens documents and addresses, named for the user, when it is
    // not installed; empty when it is there or nothing is known of it.
    virtual QString missingOpener() const { return {}; }
    // An external program with an argument list; never through a command interpreter.
    virtual bool startProgram(const QString& program, const QStringList& arguments) = 0;
};

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void playWav(const QString& path) = 0;
    // The system's short warning sound: the answer to refused input.
    virtual void beep() = 0;
};

// The whole body of a web address, fetched while the program's windows stay alive.
class HttpFetcher {
public:
    struct Reply {
        Result result; // a failure says why nothing came: no answer in time, an error status, no
                       // network, a body too large
        QByteArray body; // the whole body, only on success
    };
    virtual ~HttpFetcher() = default;
    // Waits at most timeoutMs milliseconds for the whole body. A body of more than maxBytes is a
    // failure, and its transfer stops there.
    virtual Reply fetch(const QUrl& url, int timeoutMs, qint64 maxBytes) = 0;
};

namespace Seams {
Dialogs& dialogs();
Clock& clock();
Shell& shell();
SoundPlayer& sound();
HttpFetcher& http();

void setDialogs(std::unique_ptr<Dialogs> d);
void setClock(std::unique_ptr<Clock> c);
void setShell(std::unique_ptr<Shell> s);
void setSoundPlayer(std::unique_ptr<SoundPlayer> p);
void setHttpFetcher(std::unique_ptr<HttpFetcher> h);
// The Qt implementations, as used by the program.
void useQtImplementations();
} // namespace Seams
