#pragma once
// The folders of the exports and the saved models, made at start-up: AppFolder + "Template/" with
// the delivered HTML templates "THtml1.txt" to "THtml4.txt", "Export/Txt/" and "Export/Html/" for
// the trading notes' reports, "Export/Bitmap/" for the chart pictures and "Modelli/" for the
// chart, list and wizard models (their save dialogs start there). What is there already, a
// template the user changed included, is left alone.

#include "core/result.h"

#include <QString>

Result InstallExportFolders(const QString& appFolder);
