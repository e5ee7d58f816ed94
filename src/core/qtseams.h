#pragma once
#include "core/seams.h"

class QtDialogs : public Dialogs {
public:
    QMessageBox::StandardButton messageBox(const Message& message) override;
    std::optional<QString> inputBox(const QString& prompt, const QString& title,
                                    const QString& defaultText) override;
    QStringList openFiles(const QString& title, const QString& folder, const QString& filter,
                          bool multiSelect) override;
    std::optional<QColor> chooseColor(const QColor& initial, const QString& title) override;
    bool printerSetup(QPrinter* printer) override;
    // Public here, so that a test can show the program's own save dialog.
    QString saveFileDialog(const QString& title, const QString& suggested, const QString& filter,
                           const QString& defaultSuffix) override;
};

class SystemClock : public Clock {
public:
    QDate today() const override;
    QDateTime now() const override;
    void pause(int milliseconds) override;
};

class DesktopShell : public Shell {
public:
    bool openUrl(const QUrl& url) override;
    QString missingOpener() const override;
    bool startProgram(const QString& program, const QStringList& arguments) override;
};

class QtSoundPlayer : public SoundPlayer {
public:
    void playWav(const QString& path) override;
    void beep() override;
};

// QNetworkAccessManager under a local event loop: the windows stay alive while a page comes, and
// the loop ends with the reply or at the time limit, whichever is first.
class QtHttpFetcher : public HttpFetcher {
public:
    Reply fetch(const QUrl& url, int timeoutMs, qint64 maxBytes) override;
};
