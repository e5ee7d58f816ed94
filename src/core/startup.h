#pragma once
// The program's start: folders, settings, databases, option rows, main window.

#include "core/result.h"

#include <QString>

#include <functional>

namespace MManager {
// Runs start-up. False when the program must end without a window
// (a database could not be opened, or the user left the password prompt).
bool Main();

// The data folder: VELANTIS_HOME when set, else the per-user data folder; with a trailing "/".
QString ResolveAppFolder();
// Told the name of each file the install has just written; false stops the install there, as
// if the program had been killed (what tests of an interrupted first start use).
using InstallProgress = std::function<bool(const QString& written)>;
// First start: creates the folder (0700) and what it must hold, each file whole under its name
// or not at all. A folder whose install was interrupted is completed; one whose install
// completed (it holds a database and no mark of an unfinished install) is left alone, so that
// start-up reports a missing file instead of hiding it. False with the reason in `error` when
// the folder cannot be made or written.
bool InstallAppFolder(const QString& appFolder, QString* error = nullptr, const InstallProgress& afterStep = {});
// Held while a data folder is prepared, so that two copies started at once do not build the same
// files side by side; the lock file is gone once it is released. A failure names the folder and
// why: the system's reason (no space, a read-only file system, no permission), or another copy of
// the program that still holds the lock after `waitMs`.
class InstallLock {
public:
    InstallLock() = default;
    ~InstallLock();
    InstallLock(const InstallLock&) = delete;
    InstallLock& operator=(const InstallLock&) = delete;
    Result take(const QString& appFolder, int waitMs);

private:
    QString path_;
    int fd_ = -1;
};
// Removes the partial files that writes killed midway left in the data folder and its own folders.
void RemoveLeftoverWrites(const QString& appFolder);
// The one-row option tables (core/optionrows.h) into Download, HelpLevels, MetaStock and AccessPassword.
void ReadOptionRows();
} // namespace MManager
