#pragma once
// A canvas that keeps every call in order, for tests of the drawing and, later, of the entities.

#include "techchart/draw/chartcanvas.h"

#include <vector>

namespace TechChart {

struct CanvasCall {
    enum Kind { Clear, Line, Box, FilledBox, Circle, Text };
    Kind kind;
    float x1 = 0, y1 = 0, x2 = 0, y2 = 0; // circle: centre and radius in x2
    Rgb colour;                           // text: the drawing colour
    int width = 1;
    bool xorMode = false;
    QString text;
};

class RecordingCanvas : public ChartCanvas {
public:
    std::vector<CanvasCall> calls;

    void clear() override { calls.push_back({CanvasCall::Clear, 0, 0, 0, 0, {}, width_, xor_, {}}); }
    void setForeColour(Rgb colour) override { fore_ = colour; }
    Rgb foreColour() const override { return fore_; }
    void setPenWidth(int width) override { width_ = width; }
    int penWidth() const override { return width_; }
    void setXorMode(bool on) override { xor_ = on; }
    void line(float x1, float y1, float x2, float y2, Rgb colour) override {
        calls.push_back({CanvasCall::Line, x1, y1, x2, y2, colour, width_, xor_, {}});
    }
    void box(float x1, float y1, float x2, float y2, Rgb colour, bool filled) override {
        calls.push_back({filled ? CanvasCall::FilledBox : CanvasCall::Box, x1, y1, x2, y2, colour, width_, xor_, {}});
    }
    void circle(float x, float y, float radius, Rgb colour) override {
        calls.push_back({CanvasCall::Circle, x, y, radius, 0, colour, width_, xor_, {}});
    }
    void text(float x, float y, const QString& text) override {
        calls.push_back({CanvasCall::Text, x, y, 0, 0, fore_, width_, xor_, text});
    }

    // Measured in the chart's face as a screen of the default resolution shows it.
    float textWidth(const QString& text) const override {
        return TextReach(QFontMetricsF(ChartTextFont()), text);
    }

private:
    Rgb fore_;
    int width_ = 1;
    bool xor_ = false;
};

} // namespace TechChart
