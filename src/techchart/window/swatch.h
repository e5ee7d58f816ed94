#pragma once
// The active colour (`pict2`, its background) and the active thickness (`pict1`, a sample line
// in the active colour) of the next graphic entity.

#include "techchart/draw/chartframe.h"

#include <QPainter>
#include <QWidget>

class Swatch : public QWidget {
public:
    explicit Swatch(const QString& name, QWidget* parent = nullptr) : QWidget(parent) { setObjectName(name); }

    TechChart::Rgb background{255, 255, 255};
    TechChart::Rgb lineColour{0, 0, 0};
    int lineWidth = 1;
    bool showsLine = false;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(background.red, background.green, background.blue));
        if (showsLine) {
            p.setPen(QPen(QColor(lineColour.red, lineColour.green, lineColour.blue), lineWidth));
            p.drawLine(3, 7, 32, 7);
        }
        p.setPen(Qt::darkGray);
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
};
