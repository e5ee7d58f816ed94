#pragma once
// A text as a drawn control lays it out, and the box it takes; tests read them to find texts cut
// short or running into each other.

#include <QRectF>
#include <QString>

struct DrawnText {
    QString text;
    QRectF box;
};
