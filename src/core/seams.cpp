/*
 * Keeps one implementation of each desktop interface in a global that the first accessor call
 * fills with the Qt implementation, unless a set call installed another first. A set call or
 * useQtImplementations destroys the object held until then, so a reference an accessor returned
 * earlier must not be used afterwards.
 */
#include "core/seams.h"
#include "core/qtseams.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {
// Owned here for the whole run; empty until the first accessor or set call.
std::unique_ptr<Dialogs> gDialogs;
std::unique_ptr<Clock> gClock;
std::unique_ptr<Shell> gShell;
std::unique_ptr<SoundPlayer> gSound;
std::unique_ptr<HttpFetcher> gHttp;
} // namespace

// Repeats until a name needs no more questions: each pass runs the platform dialog, and only a
// name that had to be extended is checked here for an existing file.
QString Dialogs::saveFile(const QString& title, const QString& suggested, const QString& filter,
                          const QString& extension) {
    QString proposed = suggested;
    for (;;) {
        // The dialog takes the suffix without its dot, so ".mgr" becomes "mgr".
        QString path = saveFileDialog(title, proposed, filter, extension.mid(1));
        if (path.isEmpty() || extension.isEmpty() || path.endsWith(extension, Qt::CaseInsensitive))
            return path;
        // A name with another suffix ("modello.v2"), which the dialog leaves as typed: the extension
        // comes after it, and the file then named is asked about here.
        path += extension;
        if (!QFileInfo::exists(path) || messageBox(replaceQuestion(path, title)) == QMessageBox::Yes)
            return path;
        // A No reopens the dialog with the extended name, for example modello.v2.mgr, as its
        // suggestion.
        proposed = path;
    }
}

// Uses the QFileDialog translation context, so with Qt's translations loaded the words match the
// dialog's own question; No is the default button.
Dialogs::Message Dialogs::replaceQuestion(const QString& path, const QString& title) {
    return {QCoreApplication::translate("QFileDialog", "%1 already exists.\nDo you want to replace it?")
                .arg(QFileInfo(path).fileName()),
            title, Icon::Exclamation, QMessageBox::Yes | QMessageBox::No, QMessageBox::No};
}

namespace Seams {
Dialogs& dialogs() {
    if (!gDialogs)
        gDialogs = std::make_unique<QtDialogs>();
    return *gDialogs;
}
Clock& clock() {
    if (!gClock)
        gClock = std::make_unique<SystemClock>();
    return *gClock;
}
Shell& shell() {
    if (!gShell)
        gShell = std::make_unique<DesktopShell>();
    return *gShell;
}
SoundPlayer& sound() {
    if (!gSound)
        gSound = std::make_unique<QtSoundPlayer>();
    return *gSound;
}
HttpFetcher& http() {
    if (!gHttp)
        gHttp = std::make_unique<QtHttpFetcher>();
    return *gHttp;
}
void setDialogs(std::unique_ptr<Dialogs> d) { gDialogs = std::move(d); }
void setClock(std::unique_ptr<Clock> c) { gClock = std::move(c); }
void setShell(std::unique_ptr<Shell> s) { gShell = std::move(s); }
void setSoundPlayer(std::unique_ptr<SoundPlayer> p) { gSound = std::move(p); }
void setHttpFetcher(std::unique_ptr<HttpFetcher> h) { gHttp = std::move(h); }
// Replaces every seam, whatever a test installed before.
void useQtImplementations() {
    gDialogs = std::make_unique<QtDialogs>();
    gClock = std::make_unique<SystemClock>();
    gShell = std::make_unique<DesktopShell>();
    gSound = std::make_unique<QtSoundPlayer>();
    gHttp = std::make_unique<QtHttpFetcher>();
}
} // namespace Seams
