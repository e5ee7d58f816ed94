#pragma once
// The surface the advanced chart draws on: pixels with y growing upward from the bottom edge, a
// drawing colour for text, a pen width for lines, and an exclusive-or mode for the tools'
// previews. The window's picture `area` is one; tests record the calls with RecordingCanvas.

#include "core/fonts.h"
#include "techchart/draw/chartframe.h"

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <algorithm>

namespace TechChart {

// The face the chart prints its texts in: the program's family at 7 points, without antialiasing,
// in place of the "Small Fonts" the chart was designed with.
inline QFont ChartTextFont() {
    QFont font = ProgramFont(7);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// How far a text printed from x = 0 reaches to the right: its advance, or its ink where a glyph
// stands out beyond it.
inline float TextReach(const QFontMetricsF& metrics, const QString& text) {
    return static_cast<float>(std::max(metrics.horizontalAdvance(text), metrics.tightBoundingRect(text).right()));
}

class ChartCanvas {
public:
    virtual ~ChartCanvas() = default;
    // Fills the surface with its background.
    virtual void clear() = 0;
    // The colour text is printed in (and, when a draw ends, the active colour of new entities).
    virtual void setForeColour(Rgb colour) = 0;
    virtual Rgb foreColour() const = 0;
    virtual void setPenWidth(int width) = 0;
    virtual int penWidth() const = 0;
    // On: every line, box and circle inverts what lies under it, so drawing it twice restores the
    // surface; text is printed plainly.
    virtual void setXorMode(bool on) = 0;
    virtual void line(float x1, float y1, float x2, float y2, Rgb colour) = 0;
    // A box between two corners, its outline or filled with the colour.
    virtual void box(float x1, float y1, float x2, float y2, Rgb colour, bool filled) = 0;
    virtual void circle(float x, float y, float radius, Rgb colour) = 0;
    // Prints text in the drawing colour with its top-left corner at (x, y).
    virtual void text(float x, float y, const QString& text) = 0;
    // How far text printed by text() reaches to the right, in the canvas's units.
    virtual float textWidth(const QString& text) const = 0;
};

} // namespace TechChart
