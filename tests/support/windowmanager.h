#pragma once
// The window manager of an onscreen run done with what the program asked of it. It works in its own
// time, slower on a busy machine, and may move, frame or focus a window long after the program's
// request: a test checks the state it has left, not the state after a guessed wait. Needs X11::X11
// linked and VELANTIS_TEST_X11 defined; offscreen there is nothing to wait for.

#include <QGuiApplication>
#include <QRect>
#include <QTest>
#include <QWindow>

#ifdef VELANTIS_TEST_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace windowmanager_detail {
inline Display* XDisplay() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->display() : nullptr;
}

// The window's inner place on the screen as the X server holds it now.
inline QRect ServerGeometry(Display* display, const QWindow* window) {
    Window root = 0, child = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    const auto id = static_cast<Window>(window->winId());
    if (!XGetGeometry(display, id, &root, &x, &y, &width, &height, &border, &depth) ||
        !XTranslateCoordinates(display, id, root, 0, 0, &x, &y, &child))
        return {};
    return QRect(x, y, int(width), int(height));
}

// The program's window that has the X server's input focus, or null when none of them has it.
inline QWindow* ServerFocus(Display* display) {
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(display, &focus, &revert);
    for (QWindow* w : QGuiApplication::topLevelWindows())
        if (w->handle() && static_cast<Window>(w->winId()) == focus)
            return w;
    return nullptr;
}
} // namespace windowmanager_detail
#endif

// Waits until the window manager has handled every request the program made before the call (it
// answers a request for a new window's frame extents only after them), and Qt has caught up with
// what it did: each shown window where the X server has it, and the active window the one with the
// server's focus. False when that did not come within `timeoutMs`.
inline bool WindowManagerCaughtUp(int timeoutMs = 30000) {
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return true;
#ifdef VELANTIS_TEST_X11
    using namespace windowmanager_detail;
    Display* display = XDisplay();
    if (!display)
        return false;
    const Window root = DefaultRootWindow(display);
    const Window probe = XCreateSimpleWindow(display, root, -10, -10, 1, 1, 0, 0, 0);
    const Atom extents = XInternAtom(display, "_NET_FRAME_EXTENTS", False);
    XEvent request{};
    request.xclient.type = ClientMessage;
    request.xclient.window = probe;
    request.xclient.message_type = XInternAtom(display, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XFlush(display);
    const bool answered = QTest::qWaitFor(
        [&] {
            Atom type = None;
            int format = 0;
            unsigned long count = 0, left = 0;
            unsigned char* data = nullptr;
            const bool set = XGetWindowProperty(display, probe, extents, 0, 4, False, XA_CARDINAL, &type, &format,
                                                &count, &left, &data) == Success &&
                             count == 4;
            if (data)
                XFree(data);
            return set;
        },
        timeoutMs);
    XDestroyWindow(display, probe);
    XFlush(display);
    if (!answered)
        return false;
    return QTest::qWaitFor(
        [display] {
            for (QWindow* w : QGuiApplication::topLevelWindows())
                if (w->isVisible() && w->handle() && w->geometry() != ServerGeometry(display, w))
                    return false;
            QWindow* focus = ServerFocus(display);
            return !focus || QGuiApplication::focusWindow() == focus;
        },
        timeoutMs);
#else
    Q_UNUSED(timeoutMs);
    return false; // no X11 to ask
#endif
}
