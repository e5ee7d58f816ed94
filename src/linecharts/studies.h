#pragma once
// The two single-security studies "Studio Grafico 1" (f_graph) and "Studio Grafico 2" (f_graph2):
// the line-chart window with a study's profile, and the registration of both windows.

#include "linecharts/linechartwindow.h"

struct StudyInput;

LineChartProfile Study1Profile();
LineChartProfile Study2Profile();

// One study drawing on the window: caption, busy state, look, series; the not-found message after
// the busy state has ended; CurrentSecurityRN becomes the security drawn (0 when not found).
void DrawStudyGraph(LineChartWindow& window, const StudyInput& in);

void RegisterLineCharts();
