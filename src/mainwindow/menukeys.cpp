#include "mainwindow/menukeys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>

namespace {
bool TakenIn(const QList<QAction*>& actions, const QKeySequence& keys) {
    for (QAction* a : actions) {
        if (!a->isEnabled())
            continue;
        if (QMenu* menu = a->menu()) {
            // A hidden menu's keys work only through the frame's own actions (a child's menu in
            // the bar lends them there), which are looked at apart.
            if (a->isVisible() && TakenIn(menu->actions(), keys))
                return true;
        } else if (a->shortcuts().contains(keys)) {
            return true;
        }
    }
    return false;
}
} // namespace

MenuKeysFirst::MenuKeysFirst(QMainWindow* frame) : QObject(frame), frame_(frame) {
    qApp->installEventFilter(this);
}

bool MenuKeysFirst::menuTakes(const QKeySequence& keys) const {
    return TakenIn(frame_->menuBar()->actions(), keys) || TakenIn(frame_->actions(), keys);
}

bool MenuKeysFirst::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    // Only inside the frame: its menu's shortcuts do not reach another window.
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != frame_)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const QKeySequence keys(QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
    if (!menuTakes(keys))
        return false;
    // Left unclaimed, by this widget and by each one it passes on to, so the menu entry runs.
    event->ignore();
    return true;
}
