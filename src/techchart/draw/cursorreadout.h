#pragma once
// The rules of the chart's live feedback while the mouse moves over it: whether a move may read
// the chart at all, the read-out the window caption shows, where the cross-hair stands and which
// shape each armed tool previews, with the pen it uses. Plain values; the window draws the shapes
// in exclusive-or mode and never draws the chart for a move.

#include "techchart/draw/entities.h"

#include <QLocale>

#include <array>
#include <optional>

namespace TechChart {

// False while the last draw left fewer loaded bars than it shows (an empty draw after a chart):
// a move then does nothing at all.
bool CursorReadable(const ChartFrame& frame);

// A number with `decimals` decimals in the locale's decimal sign, without grouping.
QString FixedDecimals(double value, int decimals, const QLocale& locale);
// A bar's date as the read-outs show it: two-digit day, month and year with the locale's date
// separator.
QString ReadOutDate(const QDate& date, const QLocale& locale);
// One pane's value: "Volume:  " and the rounded whole number with grouping (nothing for 0),
// "Valore:  " and `priceDecimals` decimals or "Indicatore:  " and `indicatorDecimals`; empty over
// no pane.
QString PaneValueText(const HeightValue& value, const QLocale& locale, int priceDecimals = 3,
                      int indicatorDecimals = 3);
// The pane's value at a height as the pointer's read-outs give it: three decimals, and more where
// the pane's scale labels carry more than usual.
QString ChartValueText(const EntityChart& chart, float y, const QLocale& locale);

// The caption while the pointer is at (x, y): "Titolo:  " Nome "  [" Paniere "]", then over a pane
// "     Cursore:  ", the shown bar's date and three blanks, and the pane's value. While the
// cross-hair stands and the pointer is not at the press height, the price also gives
// "   Diff.:  " and its percentage against the price at the press height (the price scale
// continued there, whatever pane the press was in); a base of 0 leaves the price out.
QString CursorCaption(const EntityChart& chart, const QString& nome, const QString& paniere, float x, float y,
                      float pressY, bool crossHairShown, const QLocale& locale = QLocale());

// A shape of the live feedback, in the chart's y-up pixels.
struct CursorShape {
    enum class Kind { Segment, Box, Circle };
    Kind kind = Kind::Segment;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0; // a segment's ends, a box's corners, a circle's centre
    double radius = 0;
};

// The points of the tool in the making (0, 0 when not clicked yet).
struct PendingPoints {
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// The cross-hair follows a drag with the left button alone, while no first point waits and the
// tool is none of the full-width, full-height and editing ones.
bool CrossHairFollows(int button, const PendingPoints& points, qint16 mode);
// Its two lines at (x, y): across the panes' width, and from the volume pane's bottom to the
// indicator pane's top.
std::array<CursorShape, 2> CrossHairAt(const ChartGeometry& g, float x, float y);

// Whether a tool mode has a preview at all; the others leave the last cursor position alone.
bool ModeHasPreview(qint16 mode);
// The shape the tool of `mode` shows for the pointer (u, v), or nothing while it has none to
// show (no first click yet, or a three-click tool past its second).
std::optional<CursorShape> PreviewAt(qint16 mode, const PendingPoints& points, const ChartGeometry& g,
                                     float u, float v);
// The preview's pen: on the white scheme (kind 1) the complement of the active colour, which the
// exclusive-or turns back into that colour on white; on the black scheme the colour itself.
Rgb PreviewPen(Rgb active, qint16 paletteKind);

} // namespace TechChart
