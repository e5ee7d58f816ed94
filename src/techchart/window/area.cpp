#include "techchart/window/area.h"

#include <QPaintEvent>

namespace {

// The union of many strips, merged pairwise: adding them one by one to a region costs the square
// of their number.
QRegion UnionOf(const std::vector<QRect>& rects) {
    std::vector<QRegion> parts(rects.begin(), rects.end());
    while (parts.size() > 1) {
        std::vector<QRegion> merged;
        merged.reserve((parts.size() + 1) / 2);
        for (std::size_t k = 0; k + 1 < parts.size(); k += 2)
            merged.push_back(parts[k].united(parts[k + 1]));
        if (parts.size() % 2 != 0)
            merged.push_back(std::move(parts.back()));
        parts.swap(merged);
    }
    return parts.empty() ? QRegion() : parts.front();
}

} // namespace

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
    lastRepaint_ = UnionOf(xorStrips_);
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
