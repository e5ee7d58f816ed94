/*
 * Registers every library's windows and commands, then runs start-up and, only when it succeeds,
 * Qt's event loop, whose result becomes the program's exit status.
 */
#include "app/program.h"
#include "alarms/registeralarms.h"
#include "archive/registerarchive.h"
#include "core/qttexts.h"
#include "core/screenfit.h"
#include "core/startup.h"
#include "download/registerdownload.h"
#include "import/registerimport.h"
#include "linecharts/studies.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/maintenance.h"
#include "mainwindow/pickers.h"
#include "mainwindow/printcommands.h"
#include "optimiser/registeroptimiser.h"
#include "portfolio/registerportfolio.h"
#include "signals/registersignals.h"
#include "techchart/window/registertechchart.h"

#include <QApplication>

void RegisterProgram() {
    RegisterMainWindow();
    RegisterPickers();
    RegisterMaintenanceCommands();
    RegisterPrintCommands();
    RegisterImport();
    RegisterArchive();
    RegisterPortfolio();
    RegisterSignals();
    RegisterAlarms();
    RegisterTechChart();
    RegisterLineCharts();
    RegisterOptimiser();
    RegisterDownload();
}

int RunProgram() {
    (void)InstallItalianQtTexts(); // without them Qt's buttons stay in English
    // Installed before any window is registered or created.
    InstallScreenFit();
    // Each library makes its windows and commands known before start-up runs.
    RegisterProgram();

    // A false start-up skips the event loop entirely, so no window is left waiting for events.
    if (!MManager::Main())
        return ExitStartFailed;
    // Returns the value passed to QApplication::exit, or 0 on quit.
    return QApplication::exec();
}
