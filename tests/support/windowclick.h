#pragma once
// Clicks given as a person gives them to the program's windows. On an X server the click goes through
// the server (xdotool), so that the window manager brings a window behind forward with the press, as
// a desktop does: the window is activated, then the press reaches it. Offscreen the same order is
// kept: the window activated, then the click.

#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QMdiSubWindow>
#include <QProcess>
#include <QScreen>
#include <QStyle>
#include <QStyleHints>
#include <QStyleOptionTitleBar>
#include <QTest>
#include <QWidget>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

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
// Offscreen, the window activated before a click, as a window manager does with the press.
inline bool activated(QWindow* window) {
    if (QGuiApplication::focusWindow() == window)
        return true;
    window->requestActivate();
    return QTest::qWaitForWindowActive(window);
}
// True once the window is active and has handed on `count` releases.
inline bool handedOn(const Releases& releases, QWindow* window, int count) {
    const bool clicked =
        QTest::qWaitFor([&] { return releases.seen >= count && QGuiApplication::focusWindow() == window; }, 30000);
    lastClick().start();
    return clicked;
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
        if (!windowclick_detail::activated(window))
            return false;
        for (int click = 0; click < clicks; ++click) {
            QTest::mousePress(window, Qt::LeftButton, {}, at);
            QTest::mouseRelease(window, Qt::LeftButton, {}, at);
            // QTest puts a double-click time after each release: the next press comes a moment later.
            if (click + 1 < clicks)
                QTest::lastMouseTimestamp -= QTest::mouseDoubleClickInterval;
        }
    }
    return windowclick_detail::handedOn(releases, window, clicks);
}

// What the hand does between two clicks.
enum class BetweenClicks { Nothing, WheelDown, PageDown };

// Two left clicks on the top-level window `top`, active or behind another: the first at `first`, the
// second at `second` `apartMs` after the first, with `between` done in that time (a wheel notch over the
// second place, or PageDown). On an X server the whole sequence goes through the server in one go, as a
// hand gives it, whatever the program is doing meanwhile. True once `top` is active and has handed on
// both releases.
inline bool TwoClicksThroughWindowSystem(QWidget* top, QPoint first, QPoint second, int apartMs,
                                         BetweenClicks between = BetweenClicks::Nothing) {
    QWindow* window = top->windowHandle();
    if (!window)
        return false;
    WaitOutDoubleClickTime();
    windowclick_detail::Releases releases(window);
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        const QPoint from = top->mapToGlobal(first), to = top->mapToGlobal(second);
        QStringList steps{QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                          QStringLiteral("click"), QStringLiteral("1")};
        const QString pause = QString::number(apartMs / 1000.0, 'f', 3);
        if (between == BetweenClicks::WheelDown)
            steps << QStringLiteral("mousemove") << QString::number(to.x()) << QString::number(to.y())
                  << QStringLiteral("click") << QStringLiteral("5");
        else if (between == BetweenClicks::PageDown)
            steps << QStringLiteral("key") << QStringLiteral("Next");
        steps << QStringLiteral("sleep") << pause << QStringLiteral("mousemove") << QString::number(to.x())
              << QString::number(to.y()) << QStringLiteral("click") << QStringLiteral("1");
        if (QProcess::execute(QStringLiteral("xdotool"), steps) != 0)
            return false;
    } else {
        QCursor::setPos(window->screen(), top->mapToGlobal(first));
        if (!windowclick_detail::activated(window))
            return false;
        QTest::mousePress(window, Qt::LeftButton, {}, first);
        QTest::mouseRelease(window, Qt::LeftButton, {}, first);
        if (between == BetweenClicks::WheelDown) {
            QWheelEvent wheel(second, top->mapToGlobal(second), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                              Qt::NoScrollPhase, false);
            QCoreApplication::sendEvent(window, &wheel);
        } else if (between == BetweenClicks::PageDown) {
            QTest::keyClick(window, Qt::Key_PageDown);
        }
        // QTest puts a double-click time after each release: the second press comes `apartMs` after.
        QTest::lastMouseTimestamp += apartMs - QTest::mouseDoubleClickInterval;
        QCursor::setPos(window->screen(), top->mapToGlobal(second));
        QTest::mousePress(window, Qt::LeftButton, {}, second);
        QTest::mouseRelease(window, Qt::LeftButton, {}, second);
    }
    return windowclick_detail::handedOn(releases, window, 2);
}

// A left click at `at` on the top-level window `top`, active or behind another, given while the program is
// busy for `busyMs` and the pointer moved on to `away` at once: the program handles the press after the
// pointer left. On an X server through the server, the program's thread held meanwhile; offscreen the
// pointer is at `away` as the click is delivered. True once `top` is active and has handed on the release.
inline bool ClickOnABusyProgram(QWidget* top, QPoint at, QPoint away, int busyMs) {
    QWindow* window = top->windowHandle();
    if (!window)
        return false;
    WaitOutDoubleClickTime();
    windowclick_detail::Releases releases(window);
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        const QPoint from = top->mapToGlobal(at), to = top->mapToGlobal(away);
        const std::string steps = QStringLiteral("xdotool mousemove %1 %2 click 1 mousemove %3 %4")
                                      .arg(from.x()).arg(from.y()).arg(to.x()).arg(to.y()).toStdString();
        int exit = -1;
        std::thread hand([&] { exit = std::system(steps.c_str()); });
        std::this_thread::sleep_for(std::chrono::milliseconds(busyMs)); // the program at work
        hand.join();
        if (exit != 0)
            return false;
    } else {
        if (!windowclick_detail::activated(window))
            return false;
        QCursor::setPos(window->screen(), top->mapToGlobal(away));
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        QTest::mouseRelease(window, Qt::LeftButton, {}, at);
    }
    return windowclick_detail::handedOn(releases, window, 1);
}

// The middle of the close button on the title bar of the child window `sub`, in `top`'s coordinates.
inline QPoint CloseButtonOf(QMdiSubWindow* sub, QWidget* top) {
    QStyleOptionTitleBar bar;
    bar.initFrom(sub);
    bar.subControls = QStyle::SC_All;
    bar.titleBarFlags = sub->windowFlags();
    bar.titleBarState = int(sub->windowState()) | QStyle::State_Active;
    bar.rect = QRect(0, 0, sub->width(), sub->style()->pixelMetric(QStyle::PM_TitleBarHeight, &bar, sub));
    return sub->mapTo(top, sub->style()->subControlRect(QStyle::CC_TitleBar, &bar, QStyle::SC_TitleBarCloseButton, sub).center());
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
