#include "techchart/window/pixelcanvas.h"

#include "techchart/window/xorraster.h"

#include <QFontMetrics>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>

namespace {

QRgb ToRgb(TechChart::Rgb c) { return qRgb(c.red & 0xff, c.green & 0xff, c.blue & 0xff); }

// Far enough outside any picture, and still a whole number of pixels in every fixed-point form.
constexpr double Far = 1e6;
double Bounded(double v) { return std::clamp(v, -Far, Far); }
// The pixel of an exclusive-or shape's point.
int PixelOf(double v) { return static_cast<int>(std::nearbyint(Bounded(v))); }

// The one-pixel pen takes a coordinate in 1/64 of a pixel, cut toward zero, and draws in the pixel
// that holds it.
int Fixed(double v) { return static_cast<int>(Bounded(v) * 64.0); }
int FixedPixel(int fixed) { return fixed >> 6; }

// The painter's own test of two points being one.
bool SamePoint(const QPointF& a, const QPointF& b) {
    return std::abs(a.x() - b.x()) <= 1e-12 && std::abs(a.y() - b.y()) <= 1e-12;
}

// A wide stroke covers the pixels whose centre lies in (low, high]: first and last of them.
int FirstCentre(double low) { return static_cast<int>(std::floor(low + 0.5)); }
int LastCentre(double high) { return static_cast<int>(std::floor(high - 0.5)); }
// A pixel centre this close to a stroke's edge is decided by the painter's own rounding.
bool NearTie(double edge) {
    const double d = edge + 0.5 - std::floor(edge + 0.5);
    return d < 1e-3 || d > 1 - 1e-3;
}

// Cuts the segment to the rectangle [x0, x1] x [y0, y1]; false when nothing of it is inside.
bool ClipSegment(QPointF& a, QPointF& b, double x0, double y0, double x1, double y1) {
    double t0 = 0, t1 = 1;
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    const auto edge = [&](double p, double q) {
        if (p == 0)
            return q >= 0;
        const double t = q / p;
        if (p < 0) {
            if (t > t1)
                return false;
            t0 = std::max(t0, t);
        } else {
            if (t < t0)
                return false;
            t1 = std::min(t1, t);
        }
        return true;
    };
    if (!edge(-dx, a.x() - x0) || !edge(dx, x1 - a.x()) || !edge(-dy, a.y() - y0) || !edge(dy, y1 - a.y()))
        return false;
    const QPointF start = a;
    if (t1 < 1)
        b = QPointF(start.x() + t1 * dx, start.y() + t1 * dy);
    if (t0 > 0)
        a = QPointF(start.x() + t0 * dx, start.y() + t0 * dy);
    return true;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// PainterCanvas

PainterCanvas::PainterCanvas() {
    font_ = TechChart::ChartTextFont();
    ascent_ = QFontMetrics(font_).ascent();
    image_ = QImage(1, 1, QImage::Format_RGB32);
    image_.fill(ChartColour(background_));
}

PainterCanvas::~PainterCanvas() { endPainting(); }

QPainter& PainterCanvas::painter() {
    flushCircle();
    if (!painter_.isActive()) {
        surfaceValid_ = false;
        painter_.begin(&image_);
        if (!unitScale())
            painter_.scale(scale_, scale_);
        painter_.setRenderHint(QPainter::Antialiasing, false);
        painter_.setRenderHint(QPainter::TextAntialiasing, false);
        painter_.setFont(font_);
        penColour_ = {-1, -1, -1};
        painterWidth_ = -1;
    }
    wholeChanged_ = true;
    return painter_;
}

void PainterCanvas::endPainting() {
    flushCircle();
    if (painter_.isActive())
        painter_.end();
}

void PainterCanvas::resizeImage(int width, int height, qreal scale) {
    endPainting();
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    scale_ = scale > 0 ? scale : 1;
    image_ = QImage(std::max(1, qRound(width_ * scale_)), std::max(1, qRound(height_ * scale_)), QImage::Format_RGB32);
    image_.fill(ChartColour(background_));
    surfaceValid_ = false;
    wholeChanged_ = true;
}

const QImage& PainterCanvas::image() {
    endPainting();
    // Whoever holds a copy shares the pixels until the next write parts them.
    surfaceValid_ = false;
    return image_;
}

void PainterCanvas::restoreImage(const QImage& picture) {
    endPainting();
    if (picture.size() != image_.size() || picture.format() != image_.format())
        return;
    image_ = picture;
    surfaceValid_ = false;
    wholeChanged_ = true;
}

bool PainterCanvas::takeChanges(std::vector<QRect>& xorStrips) {
    endPainting();
    const bool whole = wholeChanged_;
    wholeChanged_ = false;
    // Swapped, so both lists keep their room from move to move.
    xorStrips.swap(xorStrips_);
    xorStrips_.clear();
    return whole;
}

void PainterCanvas::clear() {
    endPainting();
    image_.fill(ChartColour(background_));
    surfaceValid_ = false;
    wholeChanged_ = true;
}

void PainterCanvas::fillPixels(int left, int top, int right, int bottom, QRgb colour) {
    touched();
    const SpanRaster::Paint paint{colour};
    if (unitScale()) {
        SpanRaster::Block(surface(), left, top, right, bottom, paint);
        return;
    }
    const auto device = [this](int v) { return static_cast<int>(std::lround(v * scale_)); };
    SpanRaster::Block(surface(), device(left), device(top), device(right + 1) - 1, device(bottom + 1) - 1, paint);
}

void PainterCanvas::setXorMode(bool on) {
    flushCircle();
    xor_ = on;
    // The exclusive-or shapes write the image's bits themselves.
    if (on)
        endPainting();
}

void PainterCanvas::usePen(TechChart::Rgb colour) {
    QPainter& p = painter();
    if (colour == penColour_ && painterWidth_ == penWidth_)
        return;
    // Width 0 is Qt's one-pixel cosmetic pen, the exact one-pixel line; on a denser screen the
    // pen is as wide as the window's units.
    QPen pen(ChartColour(colour), penWidth_ <= 1 && unitScale() ? 0 : penWidth_);
    pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
    penColour_ = colour;
    painterWidth_ = penWidth_;
}

void PainterCanvas::paintLine(const QPointF& a, const QPointF& b, TechChart::Rgb colour) {
    usePen(colour);
    painter_.drawLine(a, b);
}

void PainterCanvas::paintBox(const QPointF& a, const QPointF& b, TechChart::Rgb colour, bool filled) {
    const QRectF r = QRectF(a, b).normalized();
    if (filled) {
        // Both corners belong to a filled box.
        painter().fillRect(r.adjusted(0, 0, 1, 1), ChartColour(colour));
        return;
    }
    usePen(colour);
    painter_.setBrush(Qt::NoBrush);
    painter_.drawRect(r);
}

void PainterCanvas::line(float x1, float y1, float x2, float y2, TechChart::Rgb colour) {
    const QPointF a = picturePoint(x1, y1), b = picturePoint(x2, y2);
    if (xor_) {
        flushCircle();
        XorRaster::Line(image_, PixelOf(a.x() * scale_), PixelOf(a.y() * scale_), PixelOf(b.x() * scale_),
                        PixelOf(b.y() * scale_), ToRgb(colour), devicePenWidth(), xorStrips_);
        return;
    }
    paintLine(a, b, colour);
}

void PainterCanvas::box(float x1, float y1, float x2, float y2, TechChart::Rgb colour, bool filled) {
    const QPointF a = picturePoint(x1, y1), b = picturePoint(x2, y2);
    if (xor_) {
        flushCircle();
        XorRaster::Box(image_, PixelOf(a.x() * scale_), PixelOf(a.y() * scale_), PixelOf(b.x() * scale_),
                       PixelOf(b.y() * scale_), ToRgb(colour), devicePenWidth(), filled, xorStrips_);
        return;
    }
    paintBox(a, b, colour, filled);
}

void PainterCanvas::circle(float x, float y, float radius, TechChart::Rgb colour) {
    const QPointF c = picturePoint(x, y);
    if (xor_) {
        const PendingCircle ring{PixelOf(c.x() * scale_), PixelOf(c.y() * scale_), radius * scale_, ToRgb(colour),
                                 devicePenWidth()};
        if (pendingCircle_ && pendingCircle_->x == ring.x && pendingCircle_->y == ring.y &&
            pendingCircle_->pen == ring.pen && pendingCircle_->width == ring.width) {
            XorRaster::Circles(image_, ring.x, ring.y, pendingCircle_->radius, ring.radius, ring.pen, ring.width,
                               xorStrips_);
            pendingCircle_.reset();
            return;
        }
        flushCircle();
        pendingCircle_ = ring;
        return;
    }
    usePen(colour);
    painter_.setBrush(Qt::NoBrush);
    painter_.drawEllipse(c, radius, radius);
}

void PainterCanvas::flipPendingCircle() {
    const PendingCircle ring = *pendingCircle_;
    pendingCircle_.reset();
    XorRaster::Circle(image_, ring.x, ring.y, ring.radius, ring.pen, ring.width, xorStrips_);
}

void PainterCanvas::text(float x, float y, const QString& text) {
    usePen(fore_);
    const QPointF at = picturePoint(x, y);
    painter_.drawText(QPointF(at.x(), at.y() + ascent_), text);
}

float PainterCanvas::textWidth(const QString& text) const {
    // The image's resolution gives the face's size; the painter's scale leaves window units.
    return TechChart::TextReach(QFontMetricsF(font_, &image_), text);
}

// ---------------------------------------------------------------------------------------------
// PixelCanvas

void PixelCanvas::line(float x1, float y1, float x2, float y2, TechChart::Rgb colour) {
    if (xorMode()) {
        PainterCanvas::line(x1, y1, x2, y2, colour);
        return;
    }
    const QPointF a = picturePoint(x1, y1), b = picturePoint(x2, y2);
    const QRgb c = ToRgb(colour);
    if (a.y() == b.y() || a.x() == b.x()) {
        const bool done = penWidth() <= 1 ? levelOrUpright(a, b, c) : wideLevelOrUpright(a, b, c);
        if (!done)
            paintLine(a, b, colour);
        return;
    }
    slanted(a, b, c);
}

// The one-pixel pen: a lone point in its nearest pixel; a level or upright line from the pixel
// that holds one end to the pixel that holds the other, ends included; nothing when both ends fall
// on the same 1/64 of a pixel.
bool PixelCanvas::levelOrUpright(const QPointF& a, const QPointF& b, QRgb colour) {
    if (SamePoint(a, b)) {
        const int x = static_cast<int>(std::round(Bounded(a.x()))), y = static_cast<int>(std::round(Bounded(a.y())));
        fillPixels(x, y, x, y, colour);
        return true;
    }
    int ax = Fixed(a.x()), ay = Fixed(a.y()), bx = Fixed(b.x()), by = Fixed(b.y());
    if (ax == bx && ay == by)
        return true;
    if (ay == by) {
        if (ax > bx)
            std::swap(ax, bx);
        fillPixels(FixedPixel(ax), FixedPixel(ay), FixedPixel(bx), FixedPixel(ay), colour);
    } else {
        if (ay > by)
            std::swap(ay, by);
        fillPixels(FixedPixel(ax), FixedPixel(ay), FixedPixel(ax), FixedPixel(by), colour);
    }
    return true;
}

// A wider pen covers the rectangle of the line grown by half the width on every side (square
// ends). Left to the painter: a lone point, an edge on a pixel centre, and a stroke that reaches
// the picture's border, where the painter's own rounding and clipping decide.
bool PixelCanvas::wideLevelOrUpright(const QPointF& a, const QPointF& b, QRgb colour) {
    if (SamePoint(a, b))
        return false;
    const double half = penWidth() / 2.0;
    const double left = std::min(a.x(), b.x()) - half, right = std::max(a.x(), b.x()) + half;
    const double top = std::min(a.y(), b.y()) - half, bottom = std::max(a.y(), b.y()) + half;
    if (left < 1 || top < 1 || right > pictureWidth() - 1 || bottom > pictureHeight() - 1)
        return false;
    if (NearTie(left) || NearTie(right) || NearTie(top) || NearTie(bottom))
        return false;
    fillPixels(FirstCentre(left), FirstCentre(top), LastCentre(right), LastCentre(bottom), colour);
    return true;
}

// Bresenham's walk between the device pixels of the two ends, one pixel (or one run as wide as
// the pen, centred on the line) across the line per step along its longer axis; square ends reach
// half the pen's width past the end pixels.
void PixelCanvas::slanted(QPointF a, QPointF b, QRgb colour) {
    if (!unitScale()) {
        a *= scale();
        b *= scale();
    }
    const SpanRaster::Surface& s = surface();
    touched();
    const int width = devicePenWidth();
    const double half = width / 2.0;
    // Only a segment reaching far outside is cut to the picture, so the walk stays short.
    const double x0 = -2 - half, y0 = -2 - half, x1 = s.width + 2 + half, y1 = s.height + 2 + half;
    const auto inside = [&](const QPointF& p) { return p.x() >= x0 && p.x() <= x1 && p.y() >= y0 && p.y() <= y1; };
    if (!(inside(a) && inside(b)) && !ClipSegment(a, b, x0, y0, x1, y1))
        return;
    // The first pixel of the run across the line at coordinate v (within the band above).
    const auto runStart = [half](double v) {
        const double u = v - half + 0.5;
        const int i = static_cast<int>(u);
        return i - (u < i);
    };
    const int ax = runStart(a.x()), ay = runStart(a.y()), bx = runStart(b.x()), by = runStart(b.y());
    const bool xMajor = std::abs(bx - ax) >= std::abs(by - ay);
    int a1 = xMajor ? ax : ay, b1 = xMajor ? ay : ax, a2 = xMajor ? bx : by, b2 = xMajor ? by : bx;
    if (a2 < a1) {
        std::swap(a1, a2);
        std::swap(b1, b2);
    }
    // The square ends: the run's own pixels along the major axis.
    a2 += width - 1;
    const SpanRaster::Paint paint{colour};
    const int last = (xMajor ? s.width : s.height) - 1;
    if (xMajor)
        SpanRaster::Walk(a1, b1, a2, b2, 0, last, [&](int x, int y) { SpanRaster::Column(s, x, y, y + width - 1, paint); });
    else
        SpanRaster::Walk(a1, b1, a2, b2, 0, last, [&](int y, int x) { SpanRaster::Row(s, y, x, x + width - 1, paint); });
}

void PixelCanvas::box(float x1, float y1, float x2, float y2, TechChart::Rgb colour, bool filled) {
    if (xorMode()) {
        PainterCanvas::box(x1, y1, x2, y2, colour, filled);
        return;
    }
    const QPointF a = picturePoint(x1, y1), b = picturePoint(x2, y2);
    if (!filled) {
        if (penWidth() > 1 || !outline(a, b, ToRgb(colour)))
            paintBox(a, b, colour, false);
        return;
    }
    // The painter fills the pixels from the rounded left and top edges up to, not including, the
    // rounded right and bottom ones; both corners belong to a filled box.
    const QRectF r = QRectF(QPointF(Bounded(a.x()), Bounded(a.y())), QPointF(Bounded(b.x()), Bounded(b.y())))
                         .normalized()
                         .adjusted(0, 0, 1, 1);
    fillPixels(qRound(r.left()), qRound(r.top()), qRound(r.right()) - 1, qRound(r.bottom()) - 1, ToRgb(colour));
}

// The one-pixel outline of a box at least a pixel wide and high, inside the band the painter's
// strokes are clipped to: the four sides through the pixels that hold its corners. Smaller boxes
// and boxes cut by that band are left to the painter, whose corner rules differ there.
bool PixelCanvas::outline(const QPointF& a, const QPointF& b, QRgb colour) {
    const QRectF r = QRectF(a, b).normalized();
    if (r.left() < -1 || r.top() < -1 || r.right() > pictureWidth() + 1 || r.bottom() > pictureHeight() + 1)
        return false;
    const int left = Fixed(r.left()), right = Fixed(r.right()), top = Fixed(r.top()), bottom = Fixed(r.bottom());
    if (right - left < 64 || bottom - top < 64)
        return false;
    const int l = FixedPixel(left), rr = FixedPixel(right), t = FixedPixel(top), bt = FixedPixel(bottom);
    fillPixels(l, t, rr, t, colour);
    fillPixels(l, bt, rr, bt, colour);
    fillPixels(l, t + 1, l, bt - 1, colour);
    fillPixels(rr, t + 1, rr, bt - 1, colour);
    return true;
}
