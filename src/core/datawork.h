#pragma once
// One piece of work at a time on the data connection.
//
// The connection serves one piece of work at a time, but the window's thread turns its event loop
// inside work (a wait for another copy's lock, the bar's turns of a long import, a question): a
// queued call, a timer or a deferred deletion delivered there would run inside the work's
// transaction, and be rolled back with it or nest a write into it. So while work holds the
// connection, the program's own queued work waits and runs once the work has ended, and the turns
// of the event loop made inside work hold back timers and deferred deletions.

#include <functional>

class QObject;

// Work that holds the data connection on the window's thread: a transaction open, the connection
// lent to a worker. Scopes nest; elsewhere than on the window's thread they count nothing.
class DataWorkScope {
public:
    DataWorkScope();
    ~DataWorkScope();
    DataWorkScope(const DataWorkScope&) = delete;
    DataWorkScope& operator=(const DataWorkScope&) = delete;

private:
    bool counted_ = false;
};

// Whether work holds the data connection now: a scope open, or a long operation running (its
// transactions come and go, but what arrives meanwhile belongs after it).
bool DataWorkOpen();

// Runs `work` from the event loop once no work holds the data connection: once, in the order
// posted, and not at all when `context` is destroyed first.
void PostWhenDataFree(QObject* context, std::function<void()> work);

// Work that was held comes next: called as a scope or a long operation ends.
void DataWorkEnded();

// Runs the window's pending events. Inside open work (a scope) timers and deferred deletions are held
// meanwhile: a held timer fires at its next interval, a held deletion happens once the work has
// ended. The program's own event turns go through here.
void TurnEvents();

// Whether the events now running were turned inside open work (by TurnEvents or a lock wait): what
// runs there is another piece of work, which must not join the open work's transaction.
bool InsideWorkTurn();

// The refusal of a write made from such events; what it says also tells the user to try again.
QString BusyWithOtherWorkText();

// Whether the events now running were turned inside a wait for the data file's lock, where the
// engine must not be called on the waiting connection.
bool InsideLockWaitTurn();
// Marks such a turn (core/lockwait.cpp).
class LockWaitTurnMark {
public:
    LockWaitTurnMark();
    ~LockWaitTurnMark();
    LockWaitTurnMark(const LockWaitTurnMark&) = delete;
    LockWaitTurnMark& operator=(const LockWaitTurnMark&) = delete;
};
