// The chart's live feedback while the mouse moves over it: the read-out in the caption, the
// cross-hair of a left drag and the preview of the armed tool. The cross-hair and the previews are
// drawn in exclusive-or mode into the picture and taken away by drawing them again where they
// were last; only their strips are repainted, and the chart is never drawn for a move.

#include "techchart/window/f_grafse.h"

#include "core/mmanager.h"
#include "core/securityparams.h"
#include "techchart/draw/cursorreadout.h"
#include "techchart/window/area.h"
#include "techchart/window/swatch.h"

#include <algorithm>
#include <cmath>

namespace {

// The cursor height as it is remembered: the nearest whole pixel, halves to even.
qint32 RememberedY(float y) {
    return static_cast<qint32>(std::nearbyint(std::clamp(y, -1e9f, 1e9f)));
}

} // namespace

void f_grafse::drawXorShape(const TechChart::CursorShape& shape, TechChart::Rgb pen) {
    using Kind = TechChart::CursorShape::Kind;
    switch (shape.kind) {
    case Kind::Segment:
        area->line(shape.x1, shape.y1, shape.x2, shape.y2, pen);
        break;
    case Kind::Box:
        area->box(shape.x1, shape.y1, shape.x2, shape.y2, pen, false);
        break;
    case Kind::Circle:
        area->circle(shape.x1, shape.y1, static_cast<float>(shape.radius), pen);
        break;
    }
}

void f_grafse::drawCrossHair(float x, float y) {
    area->setXorMode(true);
    area->setPenWidth(1);
    for (const TechChart::CursorShape& line : TechChart::CrossHairAt(geometry, x, y))
        drawXorShape(line, {255, 255, 255});
    area->setXorMode(false);
}

void f_grafse::eraseCrossHair() {
    if (CrossHairShown == 0)
        return;
    drawCrossHair(LastCursorX, static_cast<float>(LastCursorY));
    area->setPenWidth(pict1->lineWidth);
    area->present();
    CrossHairShown = 0;
}

void f_grafse::erasePreview() {
    const TechChart::PendingPoints pending{PointX1, PointY1, PointX2, PointY2};
    if (TechChart::ModeHasPreview(DrawingToolMode) && LastCursorX != 20000) {
        if (const auto shape = TechChart::PreviewAt(DrawingToolMode, pending, geometry, LastCursorX,
                                                    static_cast<float>(LastCursorY))) {
            area->setXorMode(true);
            area->setPenWidth(pict1->lineWidth);
            drawXorShape(*shape, TechChart::PreviewPen(pict2->background, ChartPalette.PaletteKind));
            area->setXorMode(false);
            area->present();
        }
    }
    LastCursorX = 20000;
    LastCursorY = 20000;
}

void f_grafse::area_MouseMove(int Button, int, float X, float Y) {
    // Without the bars of a chart there is nothing to read.
    if (!TechChart::CursorReadable(frame))
        return;
    const TechChart::PendingPoints pending{PointX1, PointY1, PointX2, PointY2};

    if (TechChart::CrossHairFollows(Button, pending, DrawingToolMode)) {
        drawCrossHair(X, Y);
        if (CrossHairShown != 0)
            drawCrossHair(LastCursorX, static_cast<float>(LastCursorY));
        LastCursorX = X;
        LastCursorY = RememberedY(Y);
        CrossHairShown = -1;
    }

    if (TechChart::ModeHasPreview(DrawingToolMode)) {
        if (const auto shape = TechChart::PreviewAt(DrawingToolMode, pending, geometry, X, Y)) {
            const TechChart::Rgb pen = TechChart::PreviewPen(pict2->background, ChartPalette.PaletteKind);
            area->setXorMode(true);
            area->setPenWidth(pict1->lineWidth);
            drawXorShape(*shape, pen);
            if (const auto old = TechChart::PreviewAt(DrawingToolMode, pending, geometry, LastCursorX,
                                                      static_cast<float>(LastCursorY)))
                drawXorShape(*old, pen);
            area->setXorMode(false);
        }
        LastCursorX = X;
        LastCursorY = RememberedY(Y);
    }
    area->setPenWidth(pict1->lineWidth);
    area->present();

    const SecurityParamsRecord& security = MManager::SecurityParams;
    setWindowTitle(TechChart::CursorCaption(entityChart(), security.Nome, security.Paniere, X, Y, PressY,
                                            CrossHairShown != 0));
}
