#include "techchart/window/area.h"

#include <QPaintEngine>
#include <QPaintEvent>

#include <algorithm>
#include <cmath>

namespace {

// The repaint of the exclusive-or strips: rows in fixed bands, and in each band the pieces closer
// than a gap joined into one rectangle. A copy call costs about as much as this many pixels copied,
// so a ring or a slanted line is repainted with a few hundred calls instead of thousands, and
// rectangles of one band grid never split each other, so the region holds exactly them.
constexpr int BandRows = 16;
constexpr int JoinGap = 32;

QRegion BandedRegion(const std::vector<QRect>& strips, const QRect& bounds) {
    if (bounds.isEmpty())
        return {};
    const int bands = (bounds.height() + BandRows - 1) / BandRows;
    const auto bandOf = [&](int y) { return (y - bounds.top()) / BandRows; };
    // The strips' pieces, bucketed by band.
    std::vector<int> first(static_cast<std::size_t>(bands) + 1, 0);
    for (const QRect& strip : strips) {
        const QRect r = strip.intersected(bounds);
        if (!r.isEmpty())
            for (int band = bandOf(r.top()); band <= bandOf(r.bottom()); ++band)
                ++first[band + 1];
    }
    for (int band = 0; band < bands; ++band)
        first[band + 1] += first[band];
    struct Piece {
        int left, right;
    };
    std::vector<Piece> pieces(static_cast<std::size_t>(first[bands]));
    std::vector<int> next(first.begin(), first.end() - 1);
    for (const QRect& strip : strips) {
        const QRect r = strip.intersected(bounds);
        if (!r.isEmpty())
            for (int band = bandOf(r.top()); band <= bandOf(r.bottom()); ++band)
                pieces[next[band]++] = {r.left(), r.right()};
    }
    std::vector<QRect> rects;
    // The rectangles of the band above, grown downward while a band has the very same ones.
    std::size_t above = 0;
    int aboveBand = -2;
    std::vector<Piece> joined;
    for (int band = 0; band < bands; ++band) {
        const auto from = pieces.begin() + first[band], to = pieces.begin() + first[band + 1];
        if (from == to)
            continue;
        std::sort(from, to, [](const Piece& a, const Piece& b) { return a.left < b.left; });
        joined.clear();
        for (auto k = from; k != to; ++k) {
            if (!joined.empty() && k->left <= joined.back().right + JoinGap)
                joined.back().right = std::max(joined.back().right, k->right);
            else
                joined.push_back(*k);
        }
        const int top = bounds.top() + band * BandRows, bottom = std::min(top + BandRows - 1, bounds.bottom());
        const bool same = aboveBand == band - 1 && rects.size() - above == joined.size() &&
                          std::equal(joined.begin(), joined.end(), rects.begin() + static_cast<std::ptrdiff_t>(above),
                                     [](const Piece& p, const QRect& r) { return p.left == r.left() && p.right == r.right(); });
        if (same) {
            for (std::size_t k = above; k < rects.size(); ++k)
                rects[k].setBottom(bottom);
        } else {
            above = rects.size();
            for (const Piece& p : joined)
                rects.emplace_back(QPoint(p.left, top), QPoint(p.right, bottom));
        }
        aboveBand = band;
    }
    QRegion region;
    region.setRects(rects.data(), static_cast<int>(rects.size()));
    return region;
}

// The window pixels that cover a rectangle of device pixels.
QRect WindowRect(const QRect& device, qreal scale) {
    const int left = static_cast<int>(std::floor(device.left() / scale)),
              top = static_cast<int>(std::floor(device.top() / scale));
    const int right = static_cast<int>(std::ceil((device.right() + 1) / scale)) - 1,
              bottom = static_cast<int>(std::ceil((device.bottom() + 1) / scale)) - 1;
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

ChartArea::ChartArea(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("area"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setCursor(Qt::CrossCursor);
    setFont(textFont());
}

void ChartArea::resizeImage(int width, int height) {
    PixelCanvas::resizeImage(width, height, devicePixelRatioF());
    present();
}

void ChartArea::present() {
    if (takeChanges(xorStrips_)) {
        lastRepaint_ = QRegion(rect());
        update();
        return;
    }
    if (!unitScale())
        for (QRect& strip : xorStrips_)
            strip = WindowRect(strip, scale());
    lastRepaint_ = BandedRegion(xorStrips_, rect());
    if (!lastRepaint_.isEmpty())
        update(lastRepaint_);
}

void ChartArea::paintRegion(QPainter& p, const QRegion& region) {
    const QImage& picture = image();
    const TechChart::Rgb b = background();
    const qreal s = scale();
    for (const QRect& r : region) {
        // Between a resize and the image's own resize the widget may reach past the picture.
        if (!QRect(0, 0, pictureWidth(), pictureHeight()).contains(r))
            p.fillRect(r, ChartColour(b));
        if (unitScale())
            p.drawImage(r.topLeft(), picture, r);
        else
            p.drawImage(QRectF(r), picture, QRectF(r.x() * s, r.y() * s, r.width() * s, r.height() * s));
    }
}

void ChartArea::paintEvent(QPaintEvent* event) {
    QPainter p(this);
    // Recorded as drawing commands, the print's way: the chart as lines and texts, which the
    // printer draws at its own resolution.
    if (paperDrawing_ && p.paintEngine() && p.paintEngine()->type() == QPaintEngine::Picture) {
        paperDrawing_(p);
        return;
    }
    paintRegion(p, event->region());
}
