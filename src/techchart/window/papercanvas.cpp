#include "techchart/window/papercanvas.h"
#include "techchart/window/pixelcanvas.h"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>

namespace {

// Far outside any picture; a page description keeps such numbers exactly.
constexpr double Far = 1e6;
double Bounded(double v) { return std::clamp(v, -Far, Far); }

} // namespace

PaperCanvas::PaperCanvas(QPainter& painter, QSize size, TechChart::Rgb background, const QFont& font)
    : p_(painter), size_(size), background_(background) {
    p_.save();
    p_.setClipRect(QRect(QPoint(0, 0), size_), Qt::IntersectClip);
    p_.setFont(font);
    p_.setBrush(Qt::NoBrush);
    ascent_ = QFontMetricsF(font).ascent();
}

PaperCanvas::~PaperCanvas() { p_.restore(); }

void PaperCanvas::clear() { p_.fillRect(QRect(QPoint(0, 0), size_), ChartColour(background_)); }

void PaperCanvas::usePen(TechChart::Rgb colour) {
    // A pixel of the screen's picture covers the unit square right of and below its coordinate:
    // a stroke is centred on that square, as wide as the pen is in window units.
    QPen pen(ChartColour(colour), penWidth_);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::MiterJoin);
    p_.setPen(pen);
}

void PaperCanvas::line(float x1, float y1, float x2, float y2, TechChart::Rgb colour) {
    if (xor_)
        return;
    usePen(colour);
    const double h = size_.height();
    p_.drawLine(QPointF(Bounded(x1) + 0.5, h - Bounded(y1) + 0.5), QPointF(Bounded(x2) + 0.5, h - Bounded(y2) + 0.5));
}

void PaperCanvas::box(float x1, float y1, float x2, float y2, TechChart::Rgb colour, bool filled) {
    if (xor_)
        return;
    const double h = size_.height();
    const QRectF r = QRectF(QPointF(Bounded(x1), h - Bounded(y1)), QPointF(Bounded(x2), h - Bounded(y2))).normalized();
    if (filled) {
        // Both corners belong to a filled box.
        p_.fillRect(r.adjusted(0, 0, 1, 1), ChartColour(colour));
        return;
    }
    usePen(colour);
    p_.drawRect(r.translated(0.5, 0.5));
}

void PaperCanvas::circle(float x, float y, float radius, TechChart::Rgb colour) {
    if (xor_)
        return;
    usePen(colour);
    p_.drawEllipse(QPointF(Bounded(x) + 0.5, size_.height() - Bounded(y) + 0.5), Bounded(radius), Bounded(radius));
}

float PaperCanvas::textWidth(const QString& text) const {
    return TechChart::TextReach(QFontMetricsF(p_.font(), p_.device()), text);
}

void PaperCanvas::text(float x, float y, const QString& text) {
    p_.setPen(ChartColour(fore_));
    p_.drawText(QPointF(Bounded(x), size_.height() - Bounded(y) + ascent_), text);
}
