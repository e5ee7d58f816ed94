#include "core/childmenu.h"

#include <QAction>
#include <QEvent>
#include <QHash>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>

namespace {
// One per frame's area: which child's menu the menu bar shows, and the frame menus it hid for it.
class FrameMenuSwitch : public QObject {
public:
    FrameMenuSwitch(QMdiArea* area, QMenuBar* bar) : QObject(area), area_(area), bar_(bar) {
        setObjectName(QStringLiteral("FrameMenuSwitch"));
        connect(area, &QMdiArea::subWindowActivated, this, &FrameMenuSwitch::activated);
    }

    static FrameMenuSwitch* of(QMdiArea* area) {
        if (auto* s = area->findChild<FrameMenuSwitch*>(QStringLiteral("FrameMenuSwitch"), Qt::FindDirectChildrenOnly))
            return s;
        auto* frame = qobject_cast<QMainWindow*>(area->window());
        return frame ? new FrameMenuSwitch(area, frame->menuBar()) : nullptr;
    }

    void add(QWidget* window, QMenu* menu) {
        menus_.insert(window, menu);
        connect(window, &QObject::destroyed, this, [this, window] {
            menus_.remove(window);
            if (shownFor_ == window)
                restore();
        });
        if (QMdiSubWindow* active = area_->activeSubWindow(); active && active->widget() == window)
            activated(active);
    }

private:
    void activated(QMdiSubWindow* sub) {
        if (!sub) {
            // The frame itself lost the focus: the child keeps its menu while it is there.
            if (area_->subWindowList().isEmpty())
                restore();
            return;
        }
        QWidget* window = sub->widget();
        if (window == shownFor_ && childAction_)
            return;
        restore();
        QMenu* menu = menus_.value(window);
        if (!menu)
            return;
        for (QAction* a : bar_->actions()) {
            if (a->isVisible()) {
                hidden_.append(a);
                a->setVisible(false);
                keepShortcuts(a->menu());
            }
        }
        childAction_ = bar_->addMenu(menu);
        shownFor_ = window;
    }

    void restore() {
        if (childAction_)
            bar_->removeAction(childAction_);
        childAction_ = nullptr;
        for (const QPointer<QAction>& a : hidden_)
            if (a)
                a->setVisible(true);
        hidden_.clear();
        for (const QPointer<QAction>& a : lent_)
            if (a && bar_)
                bar_->window()->removeAction(a);
        lent_.clear();
        shownFor_ = nullptr;
    }

    QMdiArea* area_;
    // A hidden menu takes its entries' keys with it: the frame window holds them meanwhile, so
    // the frame's shortcuts work whatever menu the bar shows.
    void keepShortcuts(QMenu* menu) {
        if (!menu || !bar_)
            return;
        QWidget* frame = bar_->window();
        for (QAction* a : menu->actions()) {
            if (a->menu())
                keepShortcuts(a->menu());
            else if (!a->shortcut().isEmpty() && !frame->actions().contains(a)) {
                frame->addAction(a);
                lent_.append(a);
            }
        }
    }

    QPointer<QMenuBar> bar_;
    QHash<QWidget*, QPointer<QMenu>> menus_;
    QList<QPointer<QAction>> hidden_;
    QList<QPointer<QAction>> lent_;
    QPointer<QAction> childAction_;
    QWidget* shownFor_ = nullptr; // only compared, never used
};

// Joins the window to its frame's switch once it has been placed in the frame and shown.
class JoinWhenShown : public QObject {
public:
    JoinWhenShown(QWidget* window, QMenu* menu) : QObject(window), window_(window), menu_(menu) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Show) {
            if (auto* sub = qobject_cast<QMdiSubWindow*>(window_->parentWidget()); sub && sub->mdiArea()) {
                if (FrameMenuSwitch* s = FrameMenuSwitch::of(sub->mdiArea()); s && menu_)
                    s->add(window_, menu_);
            }
            window_->removeEventFilter(this);
            deleteLater();
        }
        return false;
    }

private:
    QWidget* window_;
    QPointer<QMenu> menu_;
};
} // namespace

void ShowChildMenuInFrame(QWidget* window, QMenu* menu) {
    new JoinWhenShown(window, menu);
}
