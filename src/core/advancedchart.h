#pragma once
// Opens the advanced chart on a security for windows that cannot know the chart's library (the
// portfolio's signals grid). The chart's library installs the opener when it registers its window.

#include <functional>
#include <QtGlobal>

// rn: the security to show; indicator: the list index of the indicator to show, -1 to keep the
// chart's own choice.
using AdvancedChartOpener = std::function<void(qint32 rn, int indicator)>;
void InstallAdvancedChartOpener(AdvancedChartOpener opener);
// False when no chart is registered.
bool OpenAdvancedChart(qint32 rn, int indicator);
