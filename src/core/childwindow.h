#pragma once
// Title-bar buttons of a child window of the frame with a fixed border: minimise and close, no
// maximise. The frame gives a child that names its own buttons those buttons.

#include <Qt>

inline constexpr Qt::WindowFlags FixedChildWindowFlags =
    Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
    Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
