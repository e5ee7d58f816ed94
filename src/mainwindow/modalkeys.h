#pragma once
// While a modal box is shown, no shortcut of a window it blocks acts. Qt tries a key's shortcut
// before it asks whether a modal box blocks the window the key came to, and it matches the
// shortcut against the active window, which stays the frame until the window manager activates the
// box: keys typed right after the one that opened the box (Ctrl+F4, a menu key, Alt+letter) would
// act on the window behind it. The key is claimed here for the widget that has the focus, so no
// shortcut runs; the key itself then meets the box's block and goes nowhere, as it does once the box
// is active. Installed by the frame after its other key filters, so that it sees keys first.

#include <QObject>

class ModalBoxTakesKeys : public QObject {
public:
    explicit ModalBoxTakesKeys(QObject* parent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
