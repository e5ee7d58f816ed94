#pragma once
// The two single-security studies "Studio Grafico 1" (f_graph) and "Studio Grafico 2" (f_graph2):
// the line-chart window with a study's profile, and the registration of both windows.

#include "linecharts/linechartwindow.h"

struct ChartAxisSettings;
struct ChartData;
struct StudyDrawing;
struct StudyInput;

LineChartProfile Study1Profile();
LineChartProfile Study2Profile();

// One drawing of a line chart: under the busy state, the look, then `series` on the chart's data;
// CurrentSecurityRN becomes the security it reports, and the not-found message follows the end of
// the busy state. A failure, with the chart and CurrentSecurityRN as they were and nothing told,
// when a read failed: refused by another copy's lock (LockRefusalText) or for another reason.
Result DrawLineChartGraph(LineChartWindow& window, const QString& busyText, const ChartAxisSettings& axis,
                          const std::function<StudyDrawing(ChartData&)>& series);

// One study drawing on the window: caption, busy state, look, series; the not-found message after
// the busy state has ended; CurrentSecurityRN becomes the security drawn (0 when not found). A read
// that failed changes nothing, the caption included, and is the failure.
Result DrawStudyGraph(LineChartWindow& window, const StudyInput& in);

void RegisterLineCharts();
