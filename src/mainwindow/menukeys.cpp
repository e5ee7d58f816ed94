#include "mainwindow/menukeys.h"

#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextEdit>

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

enum class TextBox { None, ReadOnly, Editable };

TextBox KindOf(const QWidget* w) {
    const auto kind = [](bool readOnly) { return readOnly ? TextBox::ReadOnly : TextBox::Editable; };
    if (auto* e = qobject_cast<const QLineEdit*>(w))
        return kind(e->isReadOnly());
    if (auto* t = qobject_cast<const QTextEdit*>(w))
        return kind(t->isReadOnly());
    if (auto* t = qobject_cast<const QPlainTextEdit*>(w))
        return kind(t->isReadOnly());
    if (auto* s = qobject_cast<const QAbstractSpinBox*>(w))
        return kind(s->isReadOnly());
    if (auto* c = qobject_cast<const QComboBox*>(w); c && c->isEditable() && c->lineEdit())
        return kind(c->lineEdit()->isReadOnly());
    // A grid the user edits or selects in keeps all of them, even where it is read-only: it copies
    // its current cell and selects all itself, and cut, paste and undo do nothing there but in a
    // cell's editor (a line edit), instead of running the menu's Ctrl+X, which ends the program.
    if (auto* g = qobject_cast<const QTableView*>(w))
        if (g->editTriggers() != QAbstractItemView::NoEditTriggers ||
            g->selectionMode() != QAbstractItemView::NoSelection)
            return TextBox::Editable;
    return TextBox::None;
}

// True when `key` is one of the standard editing keys that `box` (a line edit, a text area, a spin
// or date box, an editable list, a grid or its cell editor) keeps.
bool TextBoxKeepsKey(const QWidget* box, const QKeyEvent* key) {
    switch (KindOf(box)) {
    case TextBox::None:
        return false;
    case TextBox::ReadOnly:
        return key->matches(QKeySequence::Copy) || key->matches(QKeySequence::SelectAll);
    case TextBox::Editable:
        for (QKeySequence::StandardKey k : {QKeySequence::Cut, QKeySequence::Copy, QKeySequence::Paste,
                                            QKeySequence::SelectAll, QKeySequence::Undo, QKeySequence::Redo})
            if (key->matches(k))
                return true;
        return false;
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
    if (TextBoxKeepsKey(widget, key)) {
        // Claimed for the box, whatever the box itself would say of the key.
        event->accept();
        return true;
    }
    const QKeySequence keys(QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
    if (!menuTakes(keys))
        return false;
    // Left unclaimed, by this widget and by each one it passes on to, so the menu entry runs.
    event->ignore();
    return true;
}
