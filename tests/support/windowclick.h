#pragma once
// Clicks given as a person gives them to the program's windows. On an X server the click goes through
// the server (xdotool), so that the window manager brings a window behind forward with the press, as
// a desktop does: the window is activated, then the press reaches it. Offscreen the same order is
// kept: the window activated, then the click.

#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QStyleHints>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <algorithm>

namespace windowclick_detail {
// Counts the button releases the window has handed on.
class Releases : public QObject {
public:
    explicit Releases(QWindow* window) { window->installEventFilter(this); }
    int seen = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease)
            ++seen;
        return false;
    }
};
} // namespace windowclick_detail

// A left click at `at` (in `top`'s coordinates) on the top-level window `top`, active or behind
// another: true once `top` is active and has handed on the release.
inline bool ClickThroughWindowSystem(QWidget* top, QPoint at) {
    QWindow* window = top->windowHandle();
    if (!window)
        return false;
    // Two clicks of these within the double-click time would make a double click of the second.
    static QElapsedTimer lastClick;
    if (lastClick.isValid())
        QTest::qWait(std::max(0, QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50 - int(lastClick.elapsed())));
    windowclick_detail::Releases releases(window);
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        const QPoint global = top->mapToGlobal(at);
        if (QProcess::execute(QStringLiteral("xdotool"),
                              {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                               QStringLiteral("click"), QStringLiteral("1")}) != 0)
            return false;
    } else {
        // The pointer goes over the place first, as a person's does (xdotool's move).
        QCursor::setPos(window->screen(), top->mapToGlobal(at));
        if (QGuiApplication::focusWindow() != window) {
            window->requestActivate();
            if (!QTest::qWaitForWindowActive(window))
                return false;
        }
        QTest::mouseClick(window, Qt::LeftButton, {}, at);
    }
    const bool clicked = QTest::qWaitFor([&] { return releases.seen > 0 && QGuiApplication::focusWindow() == window; }, 30000);
    lastClick.start();
    return clicked;
}

// The pointer moved to `at` (in `top`'s coordinates), through the X server where there is one, and left
// there.
inline bool PointerRestsAt(QWidget* top, QPoint at) {
    const QPoint global = top->mapToGlobal(at);
    if (QGuiApplication::platformName() == QLatin1String("xcb"))
        return QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(global.x()),
                                                            QString::number(global.y())}) == 0 &&
               QTest::qWaitFor([&] { return QCursor::pos() == global; }, 30000);
    QCursor::setPos(top->windowHandle()->screen(), global);
    return true;
}

// `top` brought forward without a click, as the keys (Alt+Tab) or a task bar do: on an X server through
// the window manager (xdotool), offscreen by the platform. True once it is active.
inline bool BringForwardWithoutClick(QWidget* top) {
    QWindow* window = top->windowHandle();
    if (!window)
        return false;
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        if (QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("windowactivate"), QString::number(window->winId())}) != 0)
            return false;
    } else {
        window->requestActivate();
    }
    return QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == window; }, 30000);
}

// Another window of the program, in front of the others once clicked, beside `beside` (to its right
// on a screen wide enough, else over its right part): the window the user was working in.
struct WindowInFront {
    QWidget window;
    explicit WindowInFront(const QWidget* beside) {
        window.setWindowTitle(QStringLiteral("Altra finestra"));
        window.resize(240, 200);
        window.move(beside->frameGeometry().right() - 120, beside->y() + 40);
        window.show();
    }
    bool bringForward() {
        return QTest::qWaitForWindowExposed(&window) && ClickThroughWindowSystem(&window, window.rect().center());
    }
};
