#pragma once
// The hourglass pointer over every window of the program for the length of a scope, put back on
// every way out. Set only when no other pointer is forced already, so guards never stack.

#include <QGuiApplication>

class WaitPointer {
public:
    WaitPointer() : set_(QGuiApplication::overrideCursor() == nullptr) {
        if (set_)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~WaitPointer() {
        if (set_)
            QGuiApplication::restoreOverrideCursor();
    }
    WaitPointer(const WaitPointer&) = delete;
    WaitPointer& operator=(const WaitPointer&) = delete;

private:
    bool set_;
};
