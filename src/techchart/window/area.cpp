#include "techchart/window/area.h"

#include "techchart/window/xorraster.h"

#include <QFontMetrics>
#include <QPaintEvent>

#include <cmath>

namespace {
QColor ToColor(TechChart::Rgb c) { return QColor(c.red & 0xff, c.green & 0xff, c.blue & 0xff); }
QRgb ToRgb(TechChart::Rgb c) { return qRgb(c.red & 0xff, c.green & 0xff, c.blue & 0xff); }
// Far enough outside any picture, and still a whole number of pixels.
int PixelOf(float v) { return static_cast<int>(std::nearbyint(std::clamp(v, -1e6f, 1e6f))); }
} // namespace

ChartArea::ChartArea(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("area"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
    // A small sans-serif face at 7 points stands for the chart's "Small Fonts".
    font_ = QFont(QStringLiteral("Sans Serif"));
    font_.setStyleHint(QFont::SansSerif);
    font_.setPointSize(7);
    font_.setStyleStrategy(QFont::NoAntialias);
    setFont(font_);
    ascent_ = QFontMetrics(font_).ascent();
    image_ = QImage(1, 1, QImage::Format_RGB32);
    image_.fill(ToColor(background_));
}

QPainter& ChartArea::painter() {
    if (!painter_.isActive()) {
        painter_.begin(&image_);
        wholeChanged_ = true;
        painter_.setRenderHint(QPainter::Antialiasing, false);
        painter_.setRenderHint(QPainter::TextAntialiasing, false);
        painter_.setFont(font_);
        penColour_ = {-1, -1, -1};
        painterWidth_ = -1;
    }
    return painter_;
}

void ChartArea::endPainting() {
    if (painter_.isActive())
        painter_.end();
}

void ChartArea::resizeImage(int width, int height) {
    endPainting();
    image_ = QImage(std::max(1, width), std::max(1, height), QImage::Format_RGB32);
    image_.fill(ToColor(background_));
    wholeChanged_ = true;
    present();
}

void ChartArea::setBackground(TechChart::Rgb colour) { background_ = colour; }

void ChartArea::present() {
    endPainting();
    if (wholeChanged_) {
        lastRepaint_ = QRegion(rect());
        update();
    } else {
        lastRepaint_ = QRegion();
        for (const QRect& strip : xorStrips_)
            lastRepaint_ += strip;
        if (!lastRepaint_.isEmpty())
            update(lastRepaint_);
    }
    wholeChanged_ = false;
    xorStrips_.clear();
}

const QImage& ChartArea::image() {
    endPainting();
    return image_;
}

void ChartArea::clear() {
    endPainting();
    image_.fill(ToColor(background_));
    wholeChanged_ = true;
}

void ChartArea::setXorMode(bool on) {
    xor_ = on;
    // The exclusive-or shapes write the image's bits themselves.
    if (on)
        endPainting();
}

QPoint ChartArea::pixel(float x, float y) const { return {PixelOf(x), image_.height() - PixelOf(y)}; }

void ChartArea::usePen(TechChart::Rgb colour) {
    QPainter& p = painter();
    if (colour == penColour_ && painterWidth_ == penWidth_)
        return;
    // Width 0 is Qt's one-pixel cosmetic pen, the exact one-pixel line.
    QPen pen(ToColor(colour), penWidth_ <= 1 ? 0 : penWidth_);
    pen.setCapStyle(Qt::SquareCap);
    p.setPen(pen);
    penColour_ = colour;
    painterWidth_ = penWidth_;
}

void ChartArea::line(float x1, float y1, float x2, float y2, TechChart::Rgb colour) {
    if (xor_) {
        const QPoint a = pixel(x1, y1), b = pixel(x2, y2);
        XorRaster::Line(image_, a.x(), a.y(), b.x(), b.y(), ToRgb(colour), penWidth_, xorStrips_);
        return;
    }
    usePen(colour);
    painter_.drawLine(QPointF(x1, row(y1)), QPointF(x2, row(y2)));
}

void ChartArea::box(float x1, float y1, float x2, float y2, TechChart::Rgb colour, bool filled) {
    if (xor_) {
        const QPoint a = pixel(x1, y1), b = pixel(x2, y2);
        XorRaster::Box(image_, a.x(), a.y(), b.x(), b.y(), ToRgb(colour), penWidth_, filled, xorStrips_);
        return;
    }
    const QRectF r = QRectF(QPointF(x1, row(y1)), QPointF(x2, row(y2))).normalized();
    if (filled) {
        // Both corners belong to a filled box.
        painter().fillRect(r.adjusted(0, 0, 1, 1), ToColor(colour));
        return;
    }
    usePen(colour);
    painter_.setBrush(Qt::NoBrush);
    painter_.drawRect(r);
}

void ChartArea::circle(float x, float y, float radius, TechChart::Rgb colour) {
    if (xor_) {
        const QPoint c = pixel(x, y);
        XorRaster::Circle(image_, c.x(), c.y(), radius, ToRgb(colour), penWidth_, xorStrips_);
        return;
    }
    usePen(colour);
    painter_.setBrush(Qt::NoBrush);
    painter_.drawEllipse(QPointF(x, row(y)), radius, radius);
}

void ChartArea::text(float x, float y, const QString& text) {
    usePen(fore_);
    painter_.drawText(QPointF(x, row(y) + ascent_), text);
}

void ChartArea::paintRegion(QPainter& p, const QRegion& region) {
    for (const QRect& r : region) {
        // Between a resize and the image's own resize the widget may reach past the image.
        if (!image_.rect().contains(r))
            p.fillRect(r, ToColor(background_));
        p.drawImage(r.topLeft(), image_, r);
    }
}

void ChartArea::paintEvent(QPaintEvent* event) {
    endPainting();
    QPainter p(this);
    paintRegion(p, event->region());
}
