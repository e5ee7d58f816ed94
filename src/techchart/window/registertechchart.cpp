#include "techchart/window/registertechchart.h"

#include "core/advancedchart.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/securityparams.h"
#include "core/windowregistry.h"
#include "techchart/window/f_grafse.h"

void RegisterTechChart() {
    const QString name = QLatin1String(Names::AdvancedChart);
    WindowRegistry::registerWindow(name, [](QWidget* p) { return new f_grafse(p); }, WindowRegistry::Show::TopLevel);
    InstallAdvancedChartOpener([name](qint32 rn, int indicator) {
        // A chart loaded now loads this security itself; an open one is moved to it.
        MManager::CurrentSecurityRN = rn;
        LoadSecurityParams();
        ExecRegisteredWindow(name);
        if (auto* chart = dynamic_cast<f_grafse*>(OpenRegisteredWindow(name)))
            chart->openOnSecurity(rn, indicator);
    });
}
