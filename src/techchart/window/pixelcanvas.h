#pragma once
// The chart's picture as a canvas: an RGB32 image drawn without antialiasing, one unit per pixel, y
// growing upward from the bottom edge. PainterCanvas draws every shape through QPainter.
// PixelCanvas writes the pixels of what the chart draws most itself (level, upright and slanted
// lines, boxes, filled boxes): level and upright lines and boxes exactly as the painter gives them,
// slanted lines by Bresenham's walk; text, circles and the cases whose pixels the painter decides
// in ways of its own stay with the painter. Both write at once, so mixed drawing keeps its order.
// In exclusive-or mode both draw on the scan lines (XorRaster).
//
// The chart draws in the window's units; the image holds the screen's device pixels, `scale` of
// them to a unit. Level and upright lines and boxes cover the device pixels of the window pixels
// the one-unit rules give (so at scale 1 they are the painter's own); slanted lines, text and
// circles are drawn at device pixels, pens `scale` times as wide.

#include "techchart/draw/chartcanvas.h"
#include "techchart/window/spanraster.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <optional>
#include <vector>

// A chart colour as Qt's (each channel's low byte, as the chart stores them).
inline QColor ChartColour(TechChart::Rgb c) { return QColor(c.red & 0xff, c.green & 0xff, c.blue & 0xff); }

class PainterCanvas : public TechChart::ChartCanvas {
public:
    PainterCanvas();
    ~PainterCanvas() override;
    PainterCanvas(const PainterCanvas&) = delete;
    PainterCanvas& operator=(const PainterCanvas&) = delete;

    // Gives the picture this size in window units, `scale` device pixels to a unit, cleared to the
    // background.
    void resizeImage(int width, int height, qreal scale = 1);
    qreal scale() const { return scale_; }
    void setBackground(TechChart::Rgb colour) { background_ = colour; }
    TechChart::Rgb background() const { return background_; }
    // The picture as drawn, in device pixels (for showing, the bitmap export and the tests).
    const QImage& image();
    // Puts back a picture image() gave earlier at the present size and scale (a draw that could not
    // be completed leaves the one before); a picture of another size changes nothing.
    void restoreImage(const QImage& picture);
    // The face text is printed in, TechChart::ChartTextFont().
    const QFont& textFont() const { return font_; }
    // Whether the whole picture changed (drawn plainly or cleared) since the last call; the
    // exclusive-or shapes' strips since then (device pixels) are moved into `xorStrips`.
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
    float textWidth(const QString& text) const override;

protected:
    // A chart point in the picture's window units (row 0 at the top), as the painter is given it.
    QPointF picturePoint(float x, float y) const {
        return {x, static_cast<float>(height_) - y};
    }
    bool unitScale() const { return scale_ == 1; }
    // The pen's width in device pixels.
    int devicePenWidth() const { return penWidth_ <= 1 && unitScale() ? 1 : std::max(1, qRound(penWidth_ * scale_)); }
    int pictureWidth() const { return width_; }
    int pictureHeight() const { return height_; }
    // The window pixels left..right, top..bottom (inclusive) filled with the colour.
    void fillPixels(int left, int top, int right, int bottom, QRgb colour);
    void paintLine(const QPointF& a, const QPointF& b, TechChart::Rgb colour);
    void paintBox(const QPointF& a, const QPointF& b, TechChart::Rgb colour, bool filled);
    // Marks the picture as changed by a plain drawing.
    void touched() { wholeChanged_ = true; }
    bool xorMode() const { return xor_; }
    // The image's device pixels; asking the image for them on every shape costs more than most
    // shapes, so they are kept until the image may have moved (handed out, cleared, painted).
    const SpanRaster::Surface& surface() {
        flushCircle();
        if (!surfaceValid_) {
            surface_ = SpanRaster::Surface(image_);
            surfaceValid_ = true;
        }
        return surface_;
    }

private:
    QPainter& painter();
    void endPainting();
    // An exclusive-or circle waits for the next call: a preview takes its old ring away right after
    // drawing the new one around the same centre, and both are flipped in one pass over the rows.
    struct PendingCircle {
        int x = 0, y = 0;
        double radius = 0;
        QRgb pen = 0;
        int width = 1;
    };
    void flushCircle() {
        if (pendingCircle_)
            flipPendingCircle();
    }
    void flipPendingCircle();
    void usePen(TechChart::Rgb colour);

    QImage image_;
    SpanRaster::Surface surface_;
    bool surfaceValid_ = false;
    int width_ = 1, height_ = 1;
    qreal scale_ = 1;
    QPainter painter_;
    TechChart::Rgb background_{255, 255, 255};
    TechChart::Rgb fore_{0, 0, 0};
    TechChart::Rgb penColour_{-1, -1, -1};
    int penWidth_ = 1;
    int painterWidth_ = -1;
    bool xor_ = false;
    bool wholeChanged_ = false;
    std::optional<PendingCircle> pendingCircle_;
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
