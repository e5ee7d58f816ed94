#pragma once
// The navigation bar of a window that shows one record at a time: first, previous, caption
// "Record: n di m", next, last. It asks its window to move; the window moves and shows the position.

#include <QWidget>

class QLabel;
class QToolButton;

class RecordNavigator : public QWidget {
    Q_OBJECT
public:
    explicit RecordNavigator(QWidget* parent = nullptr);

    QToolButton* moveFirst = nullptr;
    QToolButton* movePrevious = nullptr;
    QToolButton* moveNext = nullptr;
    QToolButton* moveLast = nullptr;
    QLabel* caption = nullptr;

    // Shows "Record: " + position (row + 1) + " di " + count.
    void showPosition(int row, int count);
    QString text() const;

Q_SIGNALS:
    // The row asked for, within 0 and count - 1.
    void moveRequested(int row);

private:
    int row_ = -1;
    int count_ = 0;
};
