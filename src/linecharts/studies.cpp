/*
 * Holds the drawing routine the three line charts share, plus the profiles and registration of the
 * two studies. DrawLineChartGraph styles and fills a copy of the window's model under a busy
 * state, commits the copy only when no read failed, and shows the not-found message once the busy
 * state is over; DrawStudyGraph adds the window caption on top.
 */
#include "linecharts/studies.h"
#include "core/helpers.h"
#include "core/lockwait.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/windowregistry.h"
#include "linecharts/f_prefer.h"
#include "linecharts/linechart.h"
#include "linecharts/lineengine.h"
#include "linecharts/multichart.h"

Result DrawLineChartGraph(LineChartWindow& window, const QString& busyText, const ChartAxisSettings& axis,
                          const std::function<StudyDrawing(ChartData&)>& series) {
    StudyDrawing drawing;
    Result read;
    {
        // Every way out ends the busy state, the early ones included.
        BusyScope busy(busyText);
        // Drawn on a copy: a read that failed (another copy's lock among others), which would pass
        // for a security not found or without quotes, leaves the chart and the current security as
        // they were.
        LineChartModel& model = window.chart()->model();
        // Copying first lets a failed read be thrown away whole, so the look, the data and the
        // current security stay untouched.
        LineChartModel next = model;
        ApplyChartStyle(next.look, MManager::ChartSettings.ChartStyleSettings, axis);
        {
            const LockRefusalScope step;
            drawing = series(next.data);
            // A lock refusal seen during the series wins over the series' own outcome, so its text
            // is the failure even when the outcome says Drawn.
            if (step.refused())
                read = Result::failure(LockRefusalText());
            else if (drawing.outcome == StudyOutcome::Unread)
                read = Result::failure(drawing.failure);
        }
        // NotFound and NoQuotes still commit: the new look is kept with the data the series left
        // as it was, and NotFound sets CurrentSecurityRN to 0.
        if (read) {
            model = std::move(next);
            MManager::CurrentSecurityRN = drawing.securityRN;
            window.chart()->refresh();
        }
    }
    // Shown here, outside the block, so the message appears only after BusyScope has ended.
    if (read && drawing.outcome == StudyOutcome::NotFound)
        ShowRefusal(SecurityNotFoundText());
    return read;
}

Result DrawStudyGraph(LineChartWindow& window, const StudyInput& in) {
    // The caption is taken before the drawing and applied only when the drawing succeeded.
    const QString caption = StudyCaption(in);
    Result drawn = DrawLineChartGraph(window, QStringLiteral("Elaborazione dello Studio Grafico ..."), in.axis,
                                      [&in](ChartData& data) { return DrawStudySeries(data, in); });
    if (drawn)
        window.setWindowTitle(caption);
    return drawn;
}

LineChartProfile Study1Profile() {
    return {QLatin1String(Names::Study1Window), QStringLiteral("Studio Grafico 1 ..."),
            QStringLiteral("Stampa Studio Grafico 1"), &MManager::Study1WindowOpen, 2,
            [](LineChartWindow& w) { return DrawStudyGraph(w, Study1Input(MManager::ChartSettings)); }};
}

LineChartProfile Study2Profile() {
    return {QLatin1String(Names::Study2Window), QStringLiteral("Studio Grafico 2 ..."),
            QStringLiteral("Stampa Studio Grafico 2"), &MManager::Study2WindowOpen, 3,
            [](LineChartWindow& w) { return DrawStudyGraph(w, Study2Input(MManager::ChartSettings)); }};
}

// Each factory ignores the parent it is given and builds a window from a fresh profile.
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
