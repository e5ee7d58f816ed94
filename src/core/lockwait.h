#pragma once
// The one place where a database connection waits for another holder of its file's lock (another
// copy of the program at work): every statement of the connection, read or write, a transaction's
// begin and commit as much as a single statement, waits here up to the connection's busy time.

#include <QSqlDatabase>
#include <QString>


// Puts the wait on an open connection, with its busy time. A statement that finds the file held
// tries again until the lock is free or the busy time has passed, when it fails as refused by the
// lock. On the window's thread the window stays alive meanwhile: about every 20 ms its events run
// (TurnEvents, core/datawork.h: timers and deferred deletions held), input is refused with its
// beep and never runs afterwards, the window that is modal now takes no input either (its own work
// must not start again inside the wait), a window made modal meanwhile does; the first status panel
// says what the program waits for and the bar is busy, both as they were once the wait is over.
// Elsewhere the thread sleeps between tries.
void InstallLockWait(const QSqlDatabase& db, int busyMs);
// The connection's busy time, and a new one (a test need not wait seconds).
int LockWaitTime(const QSqlDatabase& db);
void SetLockWaitTime(const QSqlDatabase& db, int busyMs);
// Before the connection closes.
void RemoveLockWait(const QSqlDatabase& db);
// How many waits for another copy's lock have begun so far, on every connection and thread: a
// statement that found the file held and waited, however long; one refused at once is none. A test
// tells one wait from two by it, whatever the clock of a busy machine says.
int LockWaitsBegun();

// A glance at the file that must not hold the window: while it is open, a statement of the connection
// that finds the file held fails at once, and counts as no refusal of the step around it.
class NoLockWait {
public:
    explicit NoLockWait(const QSqlDatabase& db);
    ~NoLockWait();
    NoLockWait(const NoLockWait&) = delete;
    NoLockWait& operator=(const NoLockWait&) = delete;

private:
    QSqlDatabase db_;
};

// Several statements that make one step for the user (a window's load, a move to another record):
// once one of them was refused for another copy's lock, the rest of the step is refused at once,
// so the user waits one busy time, not one per statement, and the step can tell it was refused.
// On the window's thread; scopes nest, and a refusal counts for every scope open.
class LockRefusalScope {
public:
    LockRefusalScope();
    ~LockRefusalScope();
    LockRefusalScope(const LockRefusalScope&) = delete;
    LockRefusalScope& operator=(const LockRefusalScope&) = delete;
    // Whether a statement run inside the scope was refused for the lock.
    bool refused() const { return refused_; }
    // Counts a refusal the engine gave without waiting (a failure whose code IsLockRefusal).
    static void noteRefusal();
    // The event loop the step runs in: a box shown inside it runs one of its own, whose statements
    // belong to no step of this loop.
    int loopLevel() const { return loopLevel_; }

private:
    bool refused_ = false;
    bool counted_ = false;
    int loopLevel_ = 0;
};

// True for an engine code that says another connection held the lock.
bool IsLockRefusal(int code);

// What the first status panel says while the wait lasts.
QString WaitingForLockText();
// What a statement refused by another copy's lock says in place of the engine's text.
QString LockRefusalText();
// What a window whose load failed says: why (another copy's lock unless told), what it could not read
// ("le note di trading di ALFA"), and that it did not open.
QString LoadRefusedText(const QString& what, const QString& reason = QString());
// What a move whose read failed says: why (another copy's lock unless told), the record it could not
// show, and that the window stayed on the record it showed.
QString MoveRefusedText(const QString& target, const QString& reason = QString());
// What a write that failed says: why (another copy's lock unless told) and what was not stored ("le
// note di trading di ALFA"); `kept` when the window stays open with what was typed, for another try.
QString StoreRefusedText(const QString& what, const QString& reason = QString(), bool kept = false);
// What a window that read its content again and could not says: why (another copy's lock unless
// told), what it could not read again, and that it still shows what it had read before.
QString RereadRefusedText(const QString& what, const QString& reason = QString());
