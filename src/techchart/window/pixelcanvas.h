#pragma once
// The chart's picture as a canvas: an RGB32 image drawn without antialiasing, one unit per pixel, y
// growing upward from the bottom edge. PainterCanvas draws every shape through QPainter.
// PixelCanvas writes the pixels of what the chart draws most itself (level, upright and slanted
// lines, boxes, filled boxes): level and upright lines and boxes exactly as the painter gives them,
// slanted lines by Bresenham's walk; text, circles and the cases whose pixels the painter decides
// in ways of its own stay with the painter. Both write at once, so mixed drawing keeps its order.
// In exclusive-or mode both draw on the scan lines (XorRaster).
//
// Every chart coordinate becomes a picture pixel in devicePoint(), the one place a scale between
// the two would go.

#include "techchart/draw/chartcanvas.h"

#include <QFont>
#include <QImage>
#include <QPainter>

#include <vector>

class PainterCanvas : public TechChart::ChartCanvas {
public:
    PainterCanvas();
    ~PainterCanvas() override;
    PainterCanvas(const PainterCanvas&) = delete;
    PainterCanvas& operator=(const PainterCanvas&) = delete;

    // Gives the image this size, cleared to the background.
    void resizeImage(int width, int height);
    void setBackground(TechChart::Rgb colour) { background_ = colour; }
    TechChart::Rgb background() const { return background_; }
    // The picture as drawn (for showing, the bitmap export and the tests).
    const QImage& image();
    // The face text is printed in: a small sans-serif at 7 points for the chart's "Small Fonts".
    const QFont& textFont() const { return font_; }
    // Whether the whole picture changed (drawn plainly or cleared) since the last call; the
    // exclusive-or shapes' strips since then are moved into `xorStrips`.
    bool takeChanges(std::vector<QRect>& xorStrips);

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
    // A chart point in picture pixels (row 0 at the top), as the painter is given it.
    QPointF devicePoint(float x, float y) const {
        return {x, static_cast<float>(image_.height()) - y};
    }
    void paintLine(const QPointF& a, const QPointF& b, TechChart::Rgb colour);
    void paintBox(const QPointF& a, const QPointF& b, TechChart::Rgb colour, bool filled);
    // Marks the picture as changed by a plain drawing.
    void touched() { wholeChanged_ = true; }
    bool xorMode() const { return xor_; }
    QImage& pixels() { return image_; }

private:
    QPainter& painter();
    void endPainting();
    void usePen(TechChart::Rgb colour);

    QImage image_;
    QPainter painter_;
    TechChart::Rgb background_{255, 255, 255};
    TechChart::Rgb fore_{0, 0, 0};
    TechChart::Rgb penColour_{-1, -1, -1};
    int penWidth_ = 1;
    int painterWidth_ = -1;
    bool xor_ = false;
    bool wholeChanged_ = false;
    std::vector<QRect> xorStrips_;
    QFont font_;
    int ascent_ = 0;
};

class PixelCanvas : public PainterCanvas {
public:
    void line(float x1, float y1, float x2, float y2, TechChart::Rgb colour) override;
    void box(float x1, float y1, float x2, float y2, TechChart::Rgb colour, bool filled) override;

private:
    bool levelOrUpright(const QPointF& a, const QPointF& b, QRgb colour);
    bool wideLevelOrUpright(const QPointF& a, const QPointF& b, QRgb colour);
    void slanted(QPointF a, QPointF b, QRgb colour);
    bool outline(const QPointF& a, const QPointF& b, QRgb colour);
};
