#pragma once
// The main menu's shortcuts come before the editing keys of the box that has the cursor: in a date
// box of a child window Ctrl+U runs the stop-loss test, as the menu says, rather than erasing the
// box. Keys that no entry of the menu bar takes stay the box's own.

#include <QObject>

class QMainWindow;

class MenuKeysFirst : public QObject {
public:
    explicit MenuKeysFirst(QMainWindow* frame);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool menuTakes(const QKeySequence& keys) const;

    QMainWindow* frame_;
};
