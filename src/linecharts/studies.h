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
// the busy state. False, with the chart and CurrentSecurityRN as they were and nothing told, when
// another copy's lock refused a read.
bool DrawLineChartGraph(LineChartWindow& window, const QString& busyText, const ChartAxisSettings& axis,
                        const std::function<StudyDrawing(ChartData&)>& series);

// One study drawing on the window: caption, busy state, look, series; the not-found message after
// the busy state has ended; CurrentSecurityRN becomes the security drawn (0 when not found). A read
// refused by another copy's lock changes nothing, the caption included.
void DrawStudyGraph(LineChartWindow& window, const StudyInput& in);

void RegisterLineCharts();
