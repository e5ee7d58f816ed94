#pragma once
// The folders of the trading notes export, made at start-up: AppFolder + "Template/" with the
// delivered HTML templates "THtml1.txt" to "THtml4.txt", and "Export/Txt/" and "Export/Html/"
// for the reports. What is there already, a template the user changed included, is left alone.

#include "core/result.h"

#include <QString>

Result InstallExportFolders(const QString& appFolder);
