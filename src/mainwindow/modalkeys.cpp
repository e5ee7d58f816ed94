#include "mainwindow/modalkeys.h"

#include <algorithm>

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QShortcut>
#include <QWidget>
#include <QWindow>

namespace {
// Whether the modal box now shown keeps input from `w`: every window but the box and what it holds,
// or for a box modal to its own window only, that window and the windows it stands in.
bool BlockedByModalBox(const QWidget* w) {
    const QWidget* modal = QApplication::activeModalWidget();
    // An open popup (a list, a menu) takes the keys itself, over any box.
    if (!modal || !w || QApplication::activePopupWidget())
        return false;
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (p == modal)
            return false;
    if (modal->windowModality() != Qt::WindowModal)
        return true;
    for (const QWidget* p = modal->parentWidget(); p; p = p->parentWidget())
        if (p->window() == w->window())
            return true;
    return false;
}

// The widgets a shortcut belongs to: the one it was made for, or those an action stands in.
QList<const QWidget*> OwnersOf(const QObject* receiver) {
    QList<const QWidget*> owners;
    if (const auto* w = qobject_cast<const QWidget*>(receiver))
        owners << w;
    else if (const auto* shortcut = qobject_cast<const QShortcut*>(receiver))
        owners << qobject_cast<const QWidget*>(shortcut->parent());
    else if (const auto* action = qobject_cast<const QAction*>(receiver))
        for (const QObject* o : action->associatedObjects())
            if (const auto* w = qobject_cast<const QWidget*>(o))
                owners << w;
    return owners;
}
} // namespace

ModalBoxTakesKeys::ModalBoxTakesKeys(QObject* parent) : QObject(parent) {
    qApp->installEventFilter(this);
}

bool ModalBoxTakesKeys::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::ShortcutOverride) {
        // Sent to the widget with the focus before any shortcut is looked for.
        if (!BlockedByModalBox(qobject_cast<const QWidget*>(watched)))
            return false;
        event->accept();
        return true;
    }
    if (event->type() == QEvent::Shortcut && QApplication::activeModalWidget()) {
        // A shortcut matched with no widget's override first (no focus widget): it acts only for the box.
        const QList<const QWidget*> owners = OwnersOf(watched);
        const bool forTheBox =
            std::any_of(owners.cbegin(), owners.cend(), [](const QWidget* w) { return w && !BlockedByModalBox(w); });
        if (forTheBox)
            return false;
        event->accept();
        return true;
    }
    return false;
}
