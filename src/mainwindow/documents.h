#pragma once
// The documents folder "Documenti/" of the data folder: the introduction and the manual.

#include <QString>

// Installs the documents folder (introduction and manual) when a file of it is missing.
void InstallDocuments(const QString& appFolder);
