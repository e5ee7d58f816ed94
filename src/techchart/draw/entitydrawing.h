#pragma once
// The drawing of the graphic entities: one primitive per kind, from points in pixels of the chart
// (y growing upward), and the rendering of a chart's stored entities with their grips and the
// trendline-break marks. Colours are packed RGB values (red in the low byte) as `Colore` holds them.

#include "techchart/draw/entities.h"

#include <QLocale>

#include <functional>

namespace TechChart {

class ChartCanvas;

class EntityPainter {
public:
    // The value labels write their numbers in `locale`'s digits and separators.
    EntityPainter(ChartCanvas& canvas, const EntityChart& chart, const QLocale& locale = QLocale())
        : c(canvas), chart(chart), locale(locale) {}

    void DrawEntitySegment(float x1, float y1, float x2, float y2, qint32 colour, qint32 width);
    void DrawEntityBox(float x1, float y1, float x2, float y2, qint32 colour, qint32 width);
    // Centre P1, through P2.
    void DrawEntityCircle(float x1, float y1, float x2, float y2, qint32 colour, qint32 width);
    void DrawValueLabel(float x1, float y1, qint32 colour, qint32 width);
    // The text's top-left corner 9 pixels above P1.
    void DrawEntityText(float x1, float y1, const QString& text, qint32 colour, qint32 width);
    void DrawHorizontalProjection(float x1, float y1, float x2, float y2, qint32 colour, qint32 width);
    void DrawVerticalProjection(float x1, float y1, float x2, float y2, qint32 colour, qint32 width);
    void DrawHorizontalTotal(float x1, float y1, qint32 colour, qint32 width);
    void DrawVerticalTotal(float x1, float y1, qint32 colour, qint32 width);
    void DrawExtendedEnd(float x1, float y1, float x2, float y2, qint32 colour, qint32 width);
    void DrawOverhangLine(float x1, float y1, float x2, float y2, float x3, float y3, qint32 colour, qint32 width);
    void DrawExtendedBothEnds(float x1, float y1, float x2, float y2, qint32 colour, qint32 width);
    void DrawOverhangBothEnds(float x1, float y1, float x2, float y2, float x3, float y3, qint32 colour,
                              qint32 width);
    void DrawExtendedTotal(float x1, float y1, float x2, float y2, qint32 colour, qint32 width);
    void DrawParallelPair(float x1, float y1, float x2, float y2, float x3, float y3, qint32 colour, qint32 width);

    // The text of a value label at height y, empty when it shows none.
    QString ValueLabelText(float y) const;

private:
    // The pen width, kept as it was when the width is beyond 16 bits.
    void usePenWidth(qint32 width);
    // Line P1 - before x u to P2 + after x u, u the unit vector from P1 to P2.
    void prolonged(float x1, float y1, float x2, float y2, double before, double after, qint32 colour, qint32 width);

    ChartCanvas& c;
    const EntityChart& chart;
    QLocale locale;
};

// The stored entities of the chart's security and chart type, in the order of `DataP1` and `RN`,
// each painted over the ones before. `clearVarGraph` runs before each row and after the last (also
// when the query fails, which draws nothing). With `breakMarks` (the "PTL" switch) the armed and
// broken trendlines get their dots and the broken ones the arrow at the break bar.
void RenderEntities(const EntityChart& chart, ChartCanvas& canvas, bool breakMarks,
                    const std::function<void()>& clearVarGraph, const QLocale& locale = QLocale());

} // namespace TechChart
