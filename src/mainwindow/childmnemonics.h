#pragma once
// Alt+letter in a child window of the frame presses the child's own button of that letter before
// the frame's menu bar may open a menu with it: the child's keys come first, as the user expects
// of the window in front.

#include <QObject>

class QMdiArea;

class ChildMnemonics : public QObject {
public:
    explicit ChildMnemonics(QMdiArea* area);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMdiArea* area_;
    int pressedKey_ = 0;
};
