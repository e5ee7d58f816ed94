#pragma once
// Waiting for another holder of a database file's lock (another copy of the program at work)
// without holding the window.

#include <QString>
#include <functional>

struct sqlite3;

// Runs `attempt`, a step on the connection `db` that takes a lock of its file (BEGIN IMMEDIATE,
// COMMIT, a first read), and returns the engine's code of its last try. While the step answers
// SQLITE_BUSY it is tried again, up to the connection's busy time. On the window's thread the
// engine's own busy wait, which sleeps, is off for each try, and between tries the window runs its
// events under the busy state (input refused with its beep, timers held, repaints), its status
// saying what it waits for and the bar busy; elsewhere the engine's own wait serves.
int RunWaitingForLock(sqlite3* db, const std::function<int()>& attempt);

// True for an engine code that says another connection held the lock.
bool IsLockRefusal(int code);

// What the first status panel says while the wait lasts.
QString WaitingForLockText();
