#pragma once
// A child window of the frame with a fixed border: minimise and close, no maximise, and no
// resizing by its edges (the fixed-size hint is what keeps a sub-window's size). The frame gives a
// child that names its own buttons those buttons.

#include <QWidget>

#include <functional>

inline constexpr Qt::WindowFlags FixedChildWindowFlags =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint;

// The flags the frame gives the sub-window of `window`: its own buttons when it names them, else
// none (the frame's usual set).
inline Qt::WindowFlags ChildFrameFlags(const QWidget* window) {
    if (!(window->windowFlags() & Qt::CustomizeWindowHint))
        return {};
    return (window->windowFlags() & ~Qt::WindowType_Mask) | Qt::SubWindow;
}

// Gives the sub-window of `window` the size that shows `wanted` of the window, as far as the
// frame's visible area allows (never below the window's minimum size), and moves it so that it
// lies wholly inside that area, or starts at its top left when it is larger. A window
// outside a frame is resized to `wanted` itself, as far as its screen allows.
void FitChildInFrame(QWidget* window, QSize wanted);

// Runs `work` each time `child`, a window of the frame, is brought forward: its sub-window made active,
// which the child itself never hears of, and as it is shown already active (the frame activates a
// child before it shows it). The child may be put in its sub-window after this is called.
void WhenBroughtForward(QWidget* child, std::function<void()> work);

class QMdiSubWindow;
// A press on `sub`'s title bar reaches the button under the pointer even when no move told the
// sub-window where the pointer is: a box shown meanwhile (a close answered with Escape) made it
// forget, and the next click on its close button, the pointer not moved, would do nothing.
void PressTitleBarWherePointed(QMdiSubWindow* sub);

// Ctrl+F4 closes `sub` while it is the child in front, on every platform, as its close button
// does (the close of its system menu takes the key, the entry then showing it). Qt gives that
// close the platform's keys for closing a document: on X11 Ctrl+W alone, which is also the key of
// the frame's wizard entry, so that neither ran; Ctrl+F4 only under the Windows key scheme.
void CloseWithCtrlF4(QMdiSubWindow* sub);
