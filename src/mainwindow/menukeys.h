#pragma once
// The main menu's shortcuts come before the keys of the box that has the cursor: in a date box of a
// child window Ctrl+U runs the stop-loss test, as the menu says, rather than erasing the box. The
// standard editing keys are the exception: cut, copy, paste, select all, undo and redo, as the
// platform binds them, stay with a text box, so Ctrl+X cuts there instead of ending the program and
// Ctrl+A selects the text instead of opening the portfolio opener. A read-only box keeps only copy
// and select all, the two that do something there. A grid the user edits or selects in keeps all
// of them: it copies its current cell and selects all, and the others do nothing there outside a
// cell being edited. Keys that no entry of the menu bar takes stay the box's own.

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
