#pragma once
// The chart's picture `area`: a persistent image the drawing paints into and a paint event that
// only shows it, so moving the mouse never draws the chart again. One unit per pixel, y growing
// upward from the bottom edge; antialiasing off, so one-pixel lines are exact. The exclusive-or
// mode draws on the image's scan lines (XorRaster), and showing what it drew repaints only the
// strips it changed.

#include "techchart/draw/chartcanvas.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <vector>

class ChartArea : public QWidget, public TechChart::ChartCanvas {
public:
    explicit ChartArea(QWidget* parent = nullptr);

    // Gives the image the size of the area, cleared to the background.
    void resizeImage(int width, int height);
    void setBackground(TechChart::Rgb colour);
    // Shows what was drawn since the last time: after exclusive-or shapes alone, only their strips.
    void present();
    // What the last present() asked to repaint.
    const QRegion& lastRepaint() const { return lastRepaint_; }
    // Paints the image's part in `region` (widget pixels) through `p`, as the paint event does.
    void paintRegion(QPainter& p, const QRegion& region);
    // The picture as drawn (for the bitmap export and the tests).
    const QImage& image();

    void clear() override;
    void setForeColour(TechChart::Rgb colour) override { fore_ = colour; }
    TechChart::Rgb foreColour() const override { return fore_; }
    void setPenWidth(int width) override { penWidth_ = width < 1 ? 1 : width; }
    int penWidth() const override { return penWidth_; }
    void setXorMode(bool on) override;
    void line(float x1, float y1, float x2, float y2, TechChart::Rgb colour) override;
    void box(float x1, float y1, float x2, float y2, TechChart::Rgb colour, bool filled) override;
    void circle(float x, float y, float radius, TechChart::Rgb colour) override;
    // Text is printed plainly, also in exclusive-or mode.
    void text(float x, float y, const QString& text) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPainter& painter();
    void endPainting();
    float row(float y) const { return static_cast<float>(image_.height()) - y; }
    // The image pixel of a point, for the exclusive-or shapes.
    QPoint pixel(float x, float y) const;
    void usePen(TechChart::Rgb colour);

    QImage image_;
    QPainter painter_;
    TechChart::Rgb background_{255, 255, 255};
    TechChart::Rgb fore_{0, 0, 0};
    TechChart::Rgb penColour_{-1, -1, -1};
    int penWidth_ = 1;
    int painterWidth_ = -1;
    bool xor_ = false;
    bool wholeChanged_ = false; // drawn through the painter or cleared since the last present()
    std::vector<QRect> xorStrips_; // what the exclusive-or shapes changed since then
    QRegion lastRepaint_;
    QFont font_;
    int ascent_ = 0;
};
