#pragma once
// A text as a drawn control lays it out, and the box it takes; tests read them to find texts cut
// short or running into each other.

#include <QLineF>
#include <QRectF>
#include <QString>

struct DrawnText {
    QString text;
    QRectF box;
    double points = 0; // the size of its type, 0 where the control's own font
};

// True when `line` (a tick mark, say) touches `box`: an end inside it or a crossing of its edges.
inline bool LineCrossesBox(const QLineF& line, const QRectF& box) {
    if (box.contains(line.p1()) || box.contains(line.p2()))
        return true;
    const QPointF corners[4] = {box.topLeft(), box.topRight(), box.bottomRight(), box.bottomLeft()};
    for (int i = 0; i < 4; ++i)
        if (line.intersects(QLineF(corners[i], corners[(i + 1) % 4]), nullptr) == QLineF::BoundedIntersection)
            return true;
    return false;
}
