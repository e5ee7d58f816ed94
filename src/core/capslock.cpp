#include "core/capslock.h"

#include <QGuiApplication>

#ifdef VELANTIS_X11
#include <X11/XKBlib.h>
#endif

std::optional<bool> CapsLockState() {
#ifdef VELANTIS_X11
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return std::nullopt;
    // The indicator named by the keymap, not a fixed bit: keymaps number their indicators freely.
    const Atom name = XInternAtom(display, "Caps Lock", True);
    int on = 0;
    if (name == 0 || !XkbGetNamedIndicator(display, name, nullptr, &on, nullptr, nullptr))
        return std::nullopt;
    return on != 0;
#else
    return std::nullopt;
#endif
}
