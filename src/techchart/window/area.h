#pragma once
// The chart's picture `area`: a persistent image the drawing paints into (PixelCanvas) and a paint
// event that only shows it, so moving the mouse never draws the chart again. Showing what the
// exclusive-or shapes drew repaints only the strips they changed. When the window is recorded for
// printing, the chart is drawn again as lines and texts instead (PaperCanvas).

#include "techchart/window/pixelcanvas.h"

#include <QRegion>
#include <QWidget>

#include <functional>

class ChartArea : public QWidget, public PixelCanvas {
public:
    explicit ChartArea(QWidget* parent = nullptr);

    // Gives the image the size of the area, cleared to the background.
    void resizeImage(int width, int height);
    // Shows what was drawn since the last time: after exclusive-or shapes alone, only their strips.
    void present();
    // What the last present() asked to repaint.
    const QRegion& lastRepaint() const { return lastRepaint_; }
    // Paints the image's part in `region` (widget pixels) through `p`, as the paint event does.
    void paintRegion(QPainter& p, const QRegion& region);
    // Draws the chart onto a painter that records it for paper (a print records the window's
    // drawing as commands); without one, paper gets the picture's pixels.
    void setPaperDrawing(std::function<void(QPainter&)> draw) { paperDrawing_ = std::move(draw); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<QRect> xorStrips_;
    QRegion lastRepaint_;
    std::function<void(QPainter&)> paperDrawing_;
};
