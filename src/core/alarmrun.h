#pragma once
// The alarm tests that follow an import or a download run one after the other. A test that stops
// on an alarm it cannot store (another copy's lock, a refused write) ends the run there: the tests
// after it would write on top of it, and wait for the same lock. The run says it once, with the
// tests it left out.

#include <QString>

// Open while the tests of one run go on; the innermost open run takes a stop.
class AlarmTestRun {
public:
    AlarmTestRun();
    ~AlarmTestRun();
    AlarmTestRun(const AlarmTestRun&) = delete;
    AlarmTestRun& operator=(const AlarmTestRun&) = delete;

    bool stopped() const { return !stop_.isEmpty(); }
    // What the test that stopped would have said; empty while none stopped.
    const QString& stopText() const { return stop_; }

private:
    friend bool HandAlarmTestStop(const QString& text);
    AlarmTestRun* outer_;
    QString stop_;
};

// Called by a test that stopped: true when an open run takes its message, to say it with the tests
// left out; false when no run is open and the test says it itself.
bool HandAlarmTestStop(const QString& text);
