#include "techchart/window/registertechchart.h"

#include "core/advancedchart.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/windowregistry.h"
#include "techchart/window/f_grafse.h"

void RegisterTechChart() {
    const QString name = QLatin1String(Names::AdvancedChart);
    WindowRegistry::registerWindow(name, [](QWidget* p) { return new f_grafse(p); }, WindowRegistry::Show::TopLevel);
    InstallAdvancedChartOpener([name](qint32 rn, int indicator) {
        // A chart loaded now reads this security itself, and does not open when it cannot; an open
        // one is brought forward and moved to it, or stays where it was when it cannot read it.
        if (!OpenRegisteredWindow(name)) {
            MManager::CurrentSecurityRN = rn;
            MManager::ChosenNodeIndex = 0;
        }
        ExecRegisteredWindow(name);
        if (auto* chart = dynamic_cast<f_grafse*>(OpenRegisteredWindow(name)))
            chart->openOnSecurity(rn, indicator);
    });
}
