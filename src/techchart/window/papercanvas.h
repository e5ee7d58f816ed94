#pragma once
// The chart drawn as lines, boxes and texts onto any painter, for paper: a printer draws them at
// its own resolution, where the window's picture would be enlarged pixels. The coordinates are the
// picture's (window units, y growing upward from the bottom edge); a pen is as wide as on the
// screen in window units, so the thinnest line is one window pixel wide on the page. Exclusive-or
// shapes are the tools' passing feedback and are left out; text is printed as on the screen.

#include "techchart/draw/chartcanvas.h"

#include <QFont>
#include <QSize>

class QPainter;

class PaperCanvas : public TechChart::ChartCanvas {
public:
    // Draws on `painter` within a picture of `size` window units; `font` is the picture's own.
    PaperCanvas(QPainter& painter, QSize size, TechChart::Rgb background, const QFont& font);
    ~PaperCanvas() override;
    PaperCanvas(const PaperCanvas&) = delete;
    PaperCanvas& operator=(const PaperCanvas&) = delete;

    void clear() override;
    void setForeColour(TechChart::Rgb colour) override { fore_ = colour; }
    TechChart::Rgb foreColour() const override { return fore_; }
    void setPenWidth(int width) override { penWidth_ = width < 1 ? 1 : width; }
    int penWidth() const override { return penWidth_; }
    void setXorMode(bool on) override { xor_ = on; }
    void line(float x1, float y1, float x2, float y2, TechChart::Rgb colour) override;
    void box(float x1, float y1, float x2, float y2, TechChart::Rgb colour, bool filled) override;
    void circle(float x, float y, float radius, TechChart::Rgb colour) override;
    void text(float x, float y, const QString& text) override;
    float textWidth(const QString& text) const override;

private:
    void usePen(TechChart::Rgb colour);

    QPainter& p_;
    QSize size_;
    TechChart::Rgb background_;
    TechChart::Rgb fore_{0, 0, 0};
    int penWidth_ = 1;
    bool xor_ = false;
    qreal ascent_ = 0;
};
