#pragma once
// A child window of the frame that has a menu of its own: while it is the frame's active child,
// the frame's menu bar shows that menu in place of the frame's own menus, and gets its own back
// when another child becomes active or the window goes. The same menu may also pop up over the
// window. The frame's own menu entries keep their shortcuts while its menus are hidden.

class QMenu;
class QWidget;

// `window` is the widget placed in the frame (its sub-window is found when it is shown); the menu
// belongs to the window. Without a frame (a window shown alone) nothing changes.
void ShowChildMenuInFrame(QWidget* window, QMenu* menu);
