#pragma once
// The program's start: folders, settings, databases, option rows, main window.

#include <QString>

namespace MManager {
// Runs start-up. False when the program must end without a window
// (a database could not be opened, or the user left the password prompt).
bool Main();

// The data folder: VELANTIS_HOME when set, else the per-user data folder; with a trailing "/".
QString ResolveAppFolder();
// First start: creates the folder and what it must hold. An existing folder that
// holds neither database is filled too; one that holds only one of them is left
// alone, so that start-up reports the missing file instead of hiding it.
bool InstallAppFolder(const QString& appFolder, QString* error = nullptr);
// The one-row option tables (core/optionrows.h) into Download, HelpLevels, MetaStock and AccessPassword.
void ReadOptionRows();
} // namespace MManager
