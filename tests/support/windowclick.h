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

namespace windowclick_detail {
inline QElapsedTimer& lastClick() {
    static QElapsedTimer last;
    return last;
}
} // namespace windowclick_detail

// Waits until a click now would not make a double click with the last one given here, as a person's
// next click would not.
inline void WaitOutDoubleClickTime() {
    const QElapsedTimer& last = windowclick_detail::lastClick();
    if (last.isValid())
        QTest::qWait(std::max(0, QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50 - int(last.elapsed())));
}

// A left click at `at` (in `top`'s coordinates) on the top-level window `top`, active or behind
// another: true once `top` is active and has handed on the release. `clicks` 2 is a double click, 3 a
// triple one, each press within the double-click time of the one before.
inline bool ClickThroughWindowSystem(QWidget* top, QPoint at, int clicks = 1) {
    QWindow* window = top->windowHandle();
    if (!window)
        return false;
    // Two clicks of these within the double-click time would make a double click of the second.
    WaitOutDoubleClickTime();
    windowclick_detail::Releases releases(window);
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        const QPoint global = top->mapToGlobal(at);
        if (QProcess::execute(QStringLiteral("xdotool"),
                              {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y()),
                               QStringLiteral("click"), QStringLiteral("--repeat"), QString::number(clicks),
                               QStringLiteral("--delay"), QStringLiteral("120"), QStringLiteral("1")}) != 0)
            return false;
    } else {
        // The pointer goes over the place first, as a person's does (xdotool's move).
        QCursor::setPos(window->screen(), top->mapToGlobal(at));
        if (QGuiApplication::focusWindow() != window) {
            window->requestActivate();
            if (!QTest::qWaitForWindowActive(window))
                return false;
        }
        for (int click = 0; click < clicks; ++click) {
            QTest::mousePress(window, Qt::LeftButton, {}, at);
            QTest::mouseRelease(window, Qt::LeftButton, {}, at);
            // QTest puts a double-click time after each release: the next press comes a moment later.
            if (click + 1 < clicks)
                QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
        }
    }
    const bool clicked =
        QTest::qWaitFor([&] { return releases.seen >= clicks && QGuiApplication::focusWindow() == window; }, 30000);
    windowclick_detail::lastClick().start();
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
