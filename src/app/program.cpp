#include "app/program.h"
#include "alarms/registeralarms.h"
#include "archive/registerarchive.h"
#include "core/startup.h"
#include "import/registerimport.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/maintenance.h"
#include "mainwindow/pickers.h"
#include "mainwindow/printcommands.h"
#include "portfolio/registerportfolio.h"
#include "techchart/window/registertechchart.h"

#include <QApplication>

int RunProgram() {
    // Each library makes its windows and commands known before start-up runs.
    RegisterMainWindow();
    RegisterPickers();
    RegisterMaintenanceCommands();
    RegisterPrintCommands();
    RegisterImport();
    RegisterArchive();
    RegisterPortfolio();
    RegisterAlarms();
    RegisterTechChart();

    if (!MManager::Main())
        return ExitStartFailed;
    return QApplication::exec();
}
