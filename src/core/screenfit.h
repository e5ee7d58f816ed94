#pragma once
// Every window opens within the available area of its screen (the screen less the desktop's
// panels): a window taller or wider than that area is cut down to it and its contents scroll; a
// window that would stand partly off the area is moved onto it. The program installs the filter
// once, so each window, dialog and message box is fitted when it is shown, without a call of its own.

#include <QMargins>
#include <QRect>
#include <QSize>

class QWidget;

// Where a window whose frame (title bar and borders included) is `frame` stands once fitted into
// `available`: no larger than the area, and moved the least that puts it wholly inside.
QRect FitFrameInArea(const QRect& frame, const QRect& available);

// Fits `window` (a top-level window) into its screen's available area as above. `decoration` is the
// window manager's frame around the window when it is not known yet (before the first showing).
// When the window cannot become as small as the area, its contents move into a scroll area.
void FitWindowToScreen(QWidget* window, const QMargins& decoration = {});

// Fits every top-level window at each showing. Idempotent.
void InstallScreenFit();

// Opens `window` (a top-level window) centred on its screen's available area, its frame
// included, at its first showing, once its layout has given it its size; and again once the
// window manager has framed it, with the frame as it is. A later showing leaves it where the user
// put it. Needs the filter of InstallScreenFit; without it the window opens where Qt puts it.
void CentreOnScreen(QWidget* window);

// Maximises `window` (a top-level window not shown yet) with a normal place to be restored to:
// `normal`, cut down to its screen's available area with the frame the window manager is expected
// to give it, and centred there. Maximised without one, a window is restored at whatever size Qt
// gave it, down to 100 x 30 pixels in the screen's corner.
void OpenMaximised(QWidget* window, const QSize& normal);
