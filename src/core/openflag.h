#pragma once
// The "...WindowOpen" flags of MManager: a window installs its flag in one line, and the flag
// holds from the window's first showing until it is closed (hidden by its own code, or
// destroyed), minimised or not. A flag shared by several windows holds while any of them is
// open.

#include <QtGlobal>

class QWidget;

void TrackWindowOpen(QWidget* window, bool& flag);
// The numeric flags hold 1 while open and 0 otherwise.
void TrackWindowOpen(QWidget* window, qint16& flag);
