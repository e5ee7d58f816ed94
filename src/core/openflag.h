#pragma once
// The "...WindowOpen" flags of MManager: a window installs its flag in one line, and the flag
// is set while the window is shown and whenever it comes to the front again (after a window
// opened above it has closed), and cleared when it is hidden or destroyed.

#include <QtGlobal>

class QWidget;

void TrackWindowOpen(QWidget* window, bool& flag);
// The numeric flags hold 1 while open and 0 otherwise.
void TrackWindowOpen(QWidget* window, qint16& flag);
