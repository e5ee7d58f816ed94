#pragma once
// Opens the advanced chart on a security for windows that cannot know the chart's library (the
// portfolio's signals grid). The chart's library installs the opener when it registers its window.

#include <functional>
#include <QString>
#include <QtGlobal>

struct SecurityParamsRecord;

// The list index of the indicator to show, from the security's parameters as the chart reads them
// with its own read of the security; -1 keeps the chart's own choice.
using ChartIndicatorChoice = std::function<int(const SecurityParamsRecord&)>;

// rn: the security to show; name: how the caller names it, for the message when it cannot be read
// (empty: as the chart knows it); indicator: none keeps the chart's own choice.
using AdvancedChartOpener =
    std::function<void(qint32 rn, const QString& name, const ChartIndicatorChoice& indicator)>;
void InstallAdvancedChartOpener(AdvancedChartOpener opener);
// False when no chart is registered.
bool OpenAdvancedChart(qint32 rn, const QString& name, const ChartIndicatorChoice& indicator = {});
