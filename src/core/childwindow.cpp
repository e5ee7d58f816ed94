#include "core/childwindow.h"

#include <QAction>
#include <QEvent>
#include <QKeySequence>
#include <QMargins>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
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
    // The sub-window's own frame and title bar, around the window (its margins hold them even
    // before it has laid the window out).
    const QMargins margins = sub->contentsMargins();
    const QSize frame(margins.left() + margins.right(), margins.top() + margins.bottom());
    // Never smaller than the window itself can be: a child larger than the frame is scrolled to.
    const QSize size =
        (wanted + frame).boundedTo(area.size()).expandedTo(sub->minimumSize()).expandedTo(window->minimumSize() + frame);
    sub->resize(size);
    QPoint at = sub->pos();
    at.setX(std::clamp(at.x(), 0, std::max(0, area.width() - size.width())));
    at.setY(std::clamp(at.y(), 0, std::max(0, area.height() - size.height())));
    sub->move(at);
}

namespace {
class BroughtForward : public QObject {
public:
    BroughtForward(QWidget* child, std::function<void()> work) : QObject(child), child_(child), work_(std::move(work)) {
        child->installEventFilter(this);
        followFrame();
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == child_ && (event->type() == QEvent::ParentChange || event->type() == QEvent::Show)) {
            followFrame();
            if (event->type() == QEvent::Show && frame_ && (frame_->windowState() & Qt::WindowActive))
                work_();
        }
        return false;
    }

private:
    void followFrame() {
        auto* frame = qobject_cast<QMdiSubWindow*>(child_->parentWidget());
        if (!frame || frame == frame_)
            return;
        if (frame_)
            disconnect(frame_, nullptr, this, nullptr);
        frame_ = frame;
        connect(frame, &QMdiSubWindow::windowStateChanged, this, [this](Qt::WindowStates before, Qt::WindowStates now) {
            if (!(before & Qt::WindowActive) && (now & Qt::WindowActive))
                work_();
        });
    }

    QWidget* child_;
    std::function<void()> work_;
    QPointer<QMdiSubWindow> frame_;
};
} // namespace

void WhenBroughtForward(QWidget* child, std::function<void()> work) {
    new BroughtForward(child, std::move(work));
}

namespace {
class PointerBeforePress : public QObject {
public:
    explicit PointerBeforePress(QMdiSubWindow* sub) : QObject(sub) { sub->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The sub-window takes the button it presses from the last move it saw, and a box over it
        // took that away; the press's own place stands for the move that did not come.
        if (event->type() == QEvent::MouseButtonPress) {
            const auto* press = static_cast<QMouseEvent*>(event);
            if (press->button() == Qt::LeftButton) {
                QMouseEvent move(QEvent::MouseMove, press->position(), press->scenePosition(), press->globalPosition(),
                                 Qt::NoButton, Qt::NoButton, press->modifiers(), press->pointingDevice());
                QCoreApplication::sendEvent(watched, &move);
            }
        }
        return false;
    }
};
} // namespace

void PressTitleBarWherePointed(QMdiSubWindow* sub) {
    new PointerBeforePress(sub);
}

void CloseWithCtrlF4(QMdiSubWindow* sub) {
    QMenu* menu = sub->systemMenu();
    if (!menu)
        return;
    // Its close, found by the name Qt gives it. The sub-window holds the menu's entries as its own
    // actions, so the key acts while the focus is inside it: while it is the child in front, and not
    // under a modal dialog.
    for (QAction* a : menu->actions())
        if (a->text() == QMdiSubWindow::tr("&Close"))
            a->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
}
