/*
 * Keeps one process-wide opener in a function-local static that installing replaces; opening
 * forwards the call to it.
 */
#include "core/advancedchart.h"

#include "core/names.h"
#include "core/windowregistry.h"

namespace {
AdvancedChartOpener& opener() {
    static AdvancedChartOpener instance;
    return instance;
}
} // namespace

void InstallAdvancedChartOpener(AdvancedChartOpener o) { opener() = std::move(o); }

bool OpenAdvancedChart(qint32 rn, const QString& name, const ChartIndicatorChoice& indicator) {
    // Both must hold, an opener installed and the chart's window registered; otherwise nothing is
    // called.
    if (!opener() || !WindowRegistry::hasWindow(QLatin1String(Names::AdvancedChart)))
        return false;
    opener()(rn, name, indicator);
    return true;
}
