#pragma once
// A busy pointer (the hourglass unless told) over every window of the program for the length of a
// scope, put back on every way out. Set only when no other pointer is forced already, so guards never stack.

#include <QCursor>
#include <QGuiApplication>

class WaitPointer {
public:
    explicit WaitPointer(Qt::CursorShape shape = Qt::WaitCursor)
        : set_(QGuiApplication::overrideCursor() == nullptr) {
        if (set_)
            QGuiApplication::setOverrideCursor(shape);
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
