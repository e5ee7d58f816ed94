#include "techchart/window/registertechchart.h"

#include "core/advancedchart.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/windowregistry.h"
#include "techchart/window/f_grafse.h"

#include <QPointer>

void RegisterTechChart() {
    const QString name = QLatin1String(Names::AdvancedChart);
    WindowRegistry::registerWindow(name, [](QWidget* p) { return new f_grafse(p); }, WindowRegistry::Show::TopLevel);
    InstallAdvancedChartOpener([name](qint32 rn, const QString& known, const ChartIndicatorChoice& indicator) {
        // A chart loaded now reads this security itself, and does not open when it cannot; an open
        // one is brought forward and moved to it, or stays where it was when it cannot read it.
        const QPointer<f_grafse> chart = dynamic_cast<f_grafse*>(OpenRegisteredWindow(name));
        if (!chart) {
            f_grafse::openOn(rn, known, indicator);
            return;
        }
        ExecRegisteredWindow(name);
        if (chart)
            chart->openOnSecurity(rn, known, indicator);
    });
}
