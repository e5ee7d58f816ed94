#include "linecharts/studies.h"
#include "core/helpers.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/windowregistry.h"
#include "linecharts/f_prefer.h"
#include "linecharts/linechart.h"
#include "linecharts/lineengine.h"
#include "linecharts/multichart.h"

void DrawLineChartGraph(LineChartWindow& window, const QString& busyText, const ChartAxisSettings& axis,
                        const std::function<StudyDrawing(ChartData&)>& series) {
    StudyDrawing drawing;
    {
        // Every way out ends the busy state, the early ones included.
        BusyScope busy(busyText);
        LineChartModel& model = window.chart()->model();
        ApplyChartStyle(model.look, MManager::ChartSettings.ChartStyleSettings, axis);
        drawing = series(model.data);
        MManager::CurrentSecurityRN = drawing.securityRN;
        window.chart()->refresh();
    }
    if (drawing.outcome == StudyOutcome::NotFound)
        ShowRefusal(SecurityNotFoundText());
}

void DrawStudyGraph(LineChartWindow& window, const StudyInput& in) {
    window.setWindowTitle(StudyCaption(in));
    DrawLineChartGraph(window, QStringLiteral("Elaborazione dello Studio Grafico ..."), in.axis,
                       [&in](ChartData& data) { return DrawStudySeries(data, in); });
}

LineChartProfile Study1Profile() {
    return {QLatin1String(Names::Study1Window), QStringLiteral("Studio Grafico 1 ..."),
            QStringLiteral("Stampa Studio Grafico 1"), &MManager::Study1WindowOpen, 2,
            [](LineChartWindow& w) { DrawStudyGraph(w, Study1Input(MManager::ChartSettings)); }};
}

LineChartProfile Study2Profile() {
    return {QLatin1String(Names::Study2Window), QStringLiteral("Studio Grafico 2 ..."),
            QStringLiteral("Stampa Studio Grafico 2"), &MManager::Study2WindowOpen, 3,
            [](LineChartWindow& w) { DrawStudyGraph(w, Study2Input(MManager::ChartSettings)); }};
}

void RegisterLineCharts() {
    WindowRegistry::registerWindow(
        QLatin1String(Names::Study1Window), [](QWidget*) { return new LineChartWindow(Study1Profile()); },
        WindowRegistry::Show::Child);
    WindowRegistry::registerWindow(
        QLatin1String(Names::Study2Window), [](QWidget*) { return new LineChartWindow(Study2Profile()); },
        WindowRegistry::Show::Child);
    WindowRegistry::registerWindow(
        QLatin1String(Names::MultiChartWindow), [](QWidget*) { return new LineChartWindow(MultiChartProfile()); },
        WindowRegistry::Show::Child);
    RegisterChartOptions();
}
