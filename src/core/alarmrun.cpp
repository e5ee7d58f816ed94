/*
 * Open runs stack through outer_: construction makes a run innermost, and destruction restores the
 * one it found.
 */
#include "core/alarmrun.h"

namespace {
AlarmTestRun* innermost = nullptr;
} // namespace

AlarmTestRun::AlarmTestRun() : outer_(innermost) { innermost = this; }

AlarmTestRun::~AlarmTestRun() { innermost = outer_; }

bool HandAlarmTestStop(const QString& text) {
    if (!innermost)
        return false;
    // A later stop overwrites an earlier text.
    innermost->stop_ = text;
    return true;
}
