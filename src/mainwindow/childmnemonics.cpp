/*
 * An application-wide event filter that lets Alt+letter click a button of the active MDI child
 * before any shortcut of the frame takes the key. Handling a ShortcutOverride clicks the button
 * and stores the key in pressedKey_, and the next KeyPress is swallowed if it is that key.
 */
#include "mainwindow/childmnemonics.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMdiArea>
#include <QMdiSubWindow>

ChildMnemonics::ChildMnemonics(QMdiArea* area) : QObject(area), area_(area) {
    qApp->installEventFilter(this);
}

bool ChildMnemonics::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && pressedKey_) {
        // The key press that follows a handled override is the button's, not the focused box's.
        const bool same = static_cast<QKeyEvent*>(event)->key() == pressedKey_;
        pressedKey_ = 0;
        return same;
    }
    if (event->type() != QEvent::ShortcutOverride)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // Only plain Alt counts: Alt+Shift or Alt+Ctrl with a letter passes untouched.
    if (key->modifiers() != Qt::AltModifier || key->key() < Qt::Key_A || key->key() > Qt::Key_Z)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    QMdiSubWindow* sub = area_->activeSubWindow();
    if (!widget || !sub || !sub->widget() || !sub->isAncestorOf(widget))
        return false;
    const QKeySequence pressed(key->key() | Qt::AltModifier);
    // findChildren searches recursively, and when two buttons share a mnemonic the first one found
    // wins.
    for (QAbstractButton* b : sub->widget()->findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || !b->isEnabled() || QKeySequence::mnemonic(b->text()) != pressed)
            continue;
        b->animateClick();
        pressedKey_ = key->key();
        // Accepting the override stops Qt from running a shortcut for the key and delivers it as a
        // KeyPress instead, which the first branch then swallows.
        event->accept();
        return true;
    }
    return false;
}
