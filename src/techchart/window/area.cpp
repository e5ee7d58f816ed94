#include "techchart/window/area.h"

#include <QPaintEvent>

ChartArea::ChartArea(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("area"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
    setFont(textFont());
}

void ChartArea::resizeImage(int width, int height) {
    PixelCanvas::resizeImage(width, height);
    present();
}

void ChartArea::present() {
    if (takeChanges(xorStrips_)) {
        lastRepaint_ = QRegion(rect());
        update();
        return;
    }
    lastRepaint_ = QRegion();
    for (const QRect& strip : xorStrips_)
        lastRepaint_ += strip;
    if (!lastRepaint_.isEmpty())
        update(lastRepaint_);
}

void ChartArea::paintRegion(QPainter& p, const QRegion& region) {
    const QImage& picture = image();
    const TechChart::Rgb b = background();
    for (const QRect& r : region) {
        // Between a resize and the image's own resize the widget may reach past the image.
        if (!picture.rect().contains(r))
            p.fillRect(r, QColor(b.red & 0xff, b.green & 0xff, b.blue & 0xff));
        p.drawImage(r.topLeft(), picture, r);
    }
}

void ChartArea::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    paintRegion(p, event->region());
}
