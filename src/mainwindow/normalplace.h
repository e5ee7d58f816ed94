#pragma once
// Where a top-level window stands when it is neither maximised nor minimised: its frame's top-left
// corner and its inner size, as `pos()` and `size()` give them. A maximised window's own position
// and size are the screen's, and stored and read back they would put a normal window's title bar
// above the screen; the normal place is what a window keeps for its next start.

#include <QObject>
#include <QRect>

class QWidget;

class NormalPlace : public QObject {
public:
    // Follows `window` from now on; its place is the window's present one until it moves or
    // resizes while normal.
    explicit NormalPlace(QWidget* window);
    QRect place() const { return place_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    QRect place_;
};
