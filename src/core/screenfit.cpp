#include "core/screenfit.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {
const char kScrolled[] = "velantisScreenFitScroll";
// Set from a window's showing until the window manager has framed it.
const char kFramePending[] = "velantisScreenFitFramePending";
// Set by CentreOnScreen: 1 until the window's first showing, then 2 until it has been framed.
const char kCentre[] = "velantisScreenFitCentre";

// The frame as the window system measures it now. QWidget keeps the frame it saw at the window's
// last move or resize, which may be from before the window manager had built it.
QMargins DecorationOf(const QWidget* w) {
    if (const QWindow* handle = w->windowHandle())
        return handle->frameMargins();
    const QRect frame = w->frameGeometry(), inner = w->geometry();
    return {inner.left() - frame.left(), inner.top() - frame.top(), frame.right() - inner.right(),
            frame.bottom() - inner.bottom()};
}

// While the window manager builds the frame, the window system can tell of one it will not keep:
// a side less than nothing, or the window still in the frame's top-left corner. Only a frame the
// window stands inside, away from that corner, counts.
bool Framed(const QWidget* w) {
    const QMargins m = DecorationOf(w);
    return m.left() >= 0 && m.top() >= 0 && m.right() >= 0 && m.bottom() >= 0 && (m.left() > 0 || m.top() > 0);
}

// Moves the window so that its frame of `decoration` stands at `at`. Not framed yet, the window
// itself goes where it is moved and the frame around it; and QWidget::move counts with the frame
// QWidget last saw: the window is moved by where it stands.
void MoveFrameTo(QWidget* window, const QPoint& at, const QMargins& decoration) {
    const QPoint inner = at + QPoint(decoration.left(), decoration.top());
    window->move(window->pos() + inner - window->geometry().topLeft());
}

// The window manager's frame: the window's own once it has been shown, else that of another shown
// window (the frame window opens first), else a title bar as the style draws one.
QMargins ExpectedDecoration(const QWidget* window) {
    if (Framed(window))
        return DecorationOf(window);
    for (const QWidget* w : QApplication::topLevelWidgets())
        if (w != window && w->isVisible() && Framed(w))
            return DecorationOf(w);
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return {};
    return {0, window->style()->pixelMetric(QStyle::PM_TitleBarHeight), 0, 0};
}

// Moves what the window shows into a scroll area that fills it; the contents keep the size they
// had, and the window may now be as small as the screen asks. The window widens by the scroll
// bar that its height will need (and the other way round), so one bar does not bring the other.
void ScrollContents(QWidget* window, const QSize& room) {
    const QSize natural = window->size().expandedTo(window->minimumSize());
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("screenFitContent"));
    if (QLayout* layout = window->layout()) {
        content->setLayout(layout); // takes the layout and its widgets along
    } else {
        for (QWidget* child : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (child->isWindow())
                continue;
            const bool shown = !child->isHidden();
            const QRect at = child->geometry();
            child->setParent(content);
            child->setGeometry(at);
            child->setVisible(shown);
        }
    }
    content->setMinimumSize(natural);
    auto* area = new QScrollArea;
    area->setObjectName(QStringLiteral("screenFitScroll"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setWidget(content);
    auto* outer = new QVBoxLayout(window);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(area);
    const int bar = window->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
    window->setMinimumSize(natural.boundedTo(QSize(200, 150)));
    window->setMaximumSize(natural + QSize(bar, bar));
    window->resize(natural + QSize(natural.height() > room.height() ? bar : 0, natural.width() > room.width() ? bar : 0));
    window->setProperty(kScrolled, true);
}

// FitWindowToScreen; with `mayMove` false the window keeps its place and is only made small
// enough.
void Fit(QWidget* window, const QMargins& decoration, bool mayMove) {
    const Qt::WindowType type = window->windowType();
    if ((type != Qt::Window && type != Qt::Dialog) ||
        (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)))
        return;
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    const QSize room = available.size().shrunkBy(decoration);
    const QSize least = window->minimumSize();
    if ((least.width() > room.width() || least.height() > room.height()) && !qobject_cast<QMainWindow*>(window) &&
        !window->property(kScrolled).toBool())
        ScrollContents(window, room);
    // Not framed yet, the window stands where its frame is to stand.
    const QPoint at = window->geometry().topLeft() -
                      (Framed(window) ? QPoint(decoration.left(), decoration.top()) : QPoint());
    const QRect frame(at, window->size().grownBy(decoration));
    const QRect fitted = FitFrameInArea(frame, available);
    if (fitted.size() != frame.size())
        window->resize(fitted.size().shrunkBy(decoration));
    if (mayMove && fitted.topLeft() != frame.topLeft())
        MoveFrameTo(window, fitted.topLeft(), decoration);
}

// Moves the window so that its frame stands in the middle of the available area, within it.
// Before the window manager has framed it, Qt places the window itself where the frame is asked
// for, and the frame goes around it: the window goes in by the frame it will get.
void Centre(QWidget* window, const QMargins& decoration) {
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect available = screen->availableGeometry();
    QRect frame(QPoint(0, 0), window->size().grownBy(decoration));
    frame.moveCenter(available.center());
    MoveFrameTo(window, FitFrameInArea(frame, available).topLeft(), decoration);
}

// Once the window manager has framed the window: fitted, and centred, with the title bar and
// borders as they are, not as expected.
void WhenFramed(QWidget* w) {
    if (!w->property(kFramePending).toBool())
        return;
    w->setProperty(kFramePending, QVariant());
    FitWindowToScreen(w, DecorationOf(w));
    if (w->property(kCentre).toInt() == 2) {
        w->setProperty(kCentre, QVariant());
        Centre(w, DecorationOf(w));
    }
}

// A window manager may frame a window without moving it, so no move tells of it, and may move it
// more than once while it builds the frame: for a while after its showing, a window on the screen
// is fitted again with the frame it has. Maximised or restored meanwhile, the window is the window
// manager's to place: fitted then, with the size it had before the change, a restored window would
// be given back the whole screen.
void WatchForFrame(QWidget* w) {
    auto* poll = new QTimer(w);
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, w, [w, poll, tries = 0, shownAs = w->windowState()]() mutable {
        if (w->windowState() != shownAs) {
            poll->deleteLater();
            return;
        }
        const QWindow* handle = w->windowHandle();
        if (handle && handle->isExposed() && Framed(w)) {
            if (w->property(kFramePending).toBool())
                WhenFramed(w);
            else
                FitWindowToScreen(w, DecorationOf(w));
        }
        if (++tries >= 100 || !w->isVisible())
            poll->deleteLater();
    });
    poll->start();
}

class ScreenFitFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if ((type != QEvent::Show && type != QEvent::Move) || !watched->isWidgetType())
            return false;
        auto* w = static_cast<QWidget*>(watched);
        if (!w->isWindow())
            return false;
        // Shown by the program, not given back by the window manager after a minimise.
        if (type == QEvent::Show && !event->spontaneous()) {
            // Sized by now. A dialog without a place of its own is placed next by Qt, over its
            // owner and within the screen; it is not moved here from the place it has before that,
            // which would stop Qt's placement and leave it in the screen's corner.
            const QMargins decoration = ExpectedDecoration(w);
            Fit(w, decoration, !qobject_cast<QDialog*>(w) || w->testAttribute(Qt::WA_Moved));
            w->setProperty(kFramePending, true);
            if (w->property(kCentre).toInt() == 1) {
                w->setProperty(kCentre, 2);
                Centre(w, decoration);
            }
            const Qt::WindowType kind = w->windowType();
            if ((kind == Qt::Window || kind == Qt::Dialog) && !decoration.isNull() && !Framed(w))
                WatchForFrame(w);
        } else if (type == QEvent::Move && Framed(w)) {
            WhenFramed(w);
        }
        return false;
    }
};
} // namespace

QRect FitFrameInArea(const QRect& frame, const QRect& available) {
    QRect fitted(frame.topLeft(), frame.size().boundedTo(available.size()));
    fitted.moveLeft(std::clamp(fitted.left(), available.left(), available.right() + 1 - fitted.width()));
    fitted.moveTop(std::clamp(fitted.top(), available.top(), available.bottom() + 1 - fitted.height()));
    return fitted;
}

void FitWindowToScreen(QWidget* window, const QMargins& decoration) { Fit(window, decoration, true); }

void InstallScreenFit() {
    static ScreenFitFilter* filter = nullptr;
    if (filter || !qApp)
        return;
    filter = new ScreenFitFilter(qApp);
    qApp->installEventFilter(filter);
}

void CentreOnScreen(QWidget* window) { window->setProperty(kCentre, 1); }

void OpenMaximised(QWidget* window, const QSize& normal) {
    // Made first, so that a move places the window itself, as at a showing, and not its frame.
    (void)window->winId();
    const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (screen) {
        const QMargins decoration = ExpectedDecoration(window);
        const QRect frame(QPoint(0, 0), normal.grownBy(decoration));
        window->resize(FitFrameInArea(frame, screen->availableGeometry()).size().shrunkBy(decoration));
        Centre(window, decoration);
    }
    // Qt tells the window system where a hidden window stands only at its showing, maximised by
    // then: told now, the window system has the place to restore the window to.
    if (QWindow* handle = window->windowHandle())
        handle->setGeometry(window->geometry());
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
}
