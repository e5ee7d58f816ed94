#pragma once
// The chart's picture `area`: a persistent image the drawing paints into and a paint event that
// only shows it, so moving the mouse never draws the chart again. One unit per pixel, y growing
// upward from the bottom edge; antialiasing off, so one-pixel lines and the exclusive-or mode of
// the tools' previews are exact.

#include "techchart/draw/chartcanvas.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

class ChartArea : public QWidget, public TechChart::ChartCanvas {
public:
    explicit ChartArea(QWidget* parent = nullptr);

    // Gives the image the size of the area, cleared to the background.
    void resizeImage(int width, int height);
    void setBackground(TechChart::Rgb colour);
    // Shows what was drawn since the last time.
    void present();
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
    void text(float x, float y, const QString& text) override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPainter& painter();
    void endPainting();
    float row(float y) const { return static_cast<float>(image_.height()) - y; }
    void usePen(TechChart::Rgb colour);

    QImage image_;
    QPainter painter_;
    TechChart::Rgb background_{255, 255, 255};
    TechChart::Rgb fore_{0, 0, 0};
    TechChart::Rgb penColour_{-1, -1, -1};
    int penWidth_ = 1;
    int painterWidth_ = -1;
    bool xor_ = false;
    QFont font_;
    int ascent_ = 0;
};
