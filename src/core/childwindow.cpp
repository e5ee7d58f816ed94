#include "core/childwindow.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>

#include <algorithm>

void FitChildInFrame(QWidget* window, QSize wanted) {
    auto* sub = qobject_cast<QMdiSubWindow*>(window->parentWidget());
    if (!sub || !sub->mdiArea()) {
        QSize size = wanted.expandedTo(window->minimumSize());
        if (const QScreen* screen = window->screen())
            size = size.boundedTo(screen->availableSize() - (window->frameGeometry().size() - window->size()));
        window->resize(size);
        return;
    }
    const QRect area = sub->mdiArea()->viewport()->rect();
    // The sub-window's own frame and title bar, around the window.
    const QSize frame = sub->size() - sub->widget()->size();
    const QSize size = (wanted + frame).expandedTo(sub->minimumSize()).boundedTo(area.size());
    sub->resize(size);
    QPoint at = sub->pos();
    at.setX(std::clamp(at.x(), 0, std::max(0, area.width() - size.width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, area.height() - size.height())));
    sub->move(at);
}
