/*
 * Registers the download options window, built on the given parent, and the daily and fund
 * download commands with the window registry.
 */
#include "download/registerdownload.h"
#include "core/names.h"
#include "core/windowregistry.h"
#include "download/downloadcommands.h"
#include "download/f_setupprn.h"

void RegisterDownload() {
    WindowRegistry::registerWindow(QLatin1String(Names::DownloadOptionsWindow),
                                   [](QWidget* parent) { return new f_setupprn(parent); });
    WindowRegistry::registerCommand(QLatin1String(Names::DownloadWork), RunDailyDownload);
    WindowRegistry::registerCommand(QStringLiteral("m_internet2"), RunFundDownload);
}
