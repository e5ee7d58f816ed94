/*
 * Keeps a window's last rectangle from outside the maximised, minimised and full-screen states by
 * watching its move and resize events.
 */
#include "mainwindow/normalplace.h"

#include <QEvent>
#include <QWidget>

NormalPlace::NormalPlace(QWidget* window)
    : QObject(window), window_(window), place_(window->pos(), window->size()) {
    window->installEventFilter(this);
}

bool NormalPlace::eventFilter(QObject* watched, QEvent* event) {
    // Updates only while the window is normal. The filter never consumes the event.
    if (watched == window_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize) &&
        !(window_->windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)))
        place_ = QRect(window_->pos(), window_->size());
    return false;
}
