#pragma once
// The database maintenance of the main window: its rules (plain functions over the data
// database, each one transaction of bound statements) and the ten commands that ask, refuse,
// pick and show the busy state around them ("m_copress" to "m_cancal").

#include "core/cascades.h"
#include "core/result.h"

#include <QDate>
#include <QSqlDatabase>
#include <functional>
#include <optional>

// The file rebuilt without its free pages, as SQLite's VACUUM does, in one transaction of the
// file; `progress`, when given, hears tenths of a percent, 0 to 999, as it goes (on the thread that
// runs it), and -1 from the last step on, whose length is unknown (the commit, then the removal of
// the compacted copy). What another connection commits while the compacted copy is made is kept:
// the compaction then starts again, and after a few tries fails, changing nothing.
Result CompactDatabase(QSqlDatabase db, const std::function<void(int permille)>& progress = {});
// Every row of one of the program's own tables (a name written in the code, never one from outside).
Result DeleteAllRowsOf(QSqlDatabase db, const char* table);
// The quotes of every security on that day.
Result DeleteQuotesOfDay(QSqlDatabase db, const QDate& day);
// The quotes of one security; the security and its other rows stay.
Result DeleteSecurityQuotes(QSqlDatabase db, qint32 rnTitolo);

// Runs `work` on a thread of its own and returns its result; meanwhile `wait` is called on the
// caller's thread about every 20 ms. For a step that would otherwise hold the caller's thread
// (and its window) for its whole length.
Result RunOffThread(const std::function<Result()>& work, const std::function<void()>& wait);
// The same with a connection of its own to the database file `path`, made and dropped on the
// worker: for a step that is one long statement (VACUUM, the emptying of a large table). The
// caller's own connection must be idle meanwhile, or the engine makes the work wait for it (at
// most `busyTimeoutMs`) and then fail. `wait` hears whether the worker is waiting for another
// holder of the file's lock: from the engine's first try for the lock until the step that waited
// returns, however late the worker wakes between its tries.
Result RunOnOwnConnection(const QString& path, const std::function<Result(QSqlDatabase)>& work,
                          const std::function<void(bool waitingForLock)>& wait, int busyTimeoutMs);

// The daily percentage change of a close from the previous calendar day's close (three days back
// from a Monday, one otherwise): DailyPercentChange, the number every writer stores; nothing when
// either close is missing or 0, or the change lies beyond single precision's range.
std::optional<float> DifferenceFromPrevious(float close, std::optional<float> previousClose);
// Recomputes Differenza of every quote in one pass over Valori by security and date, in one
// transaction; only rows whose stored value changes are written, and a quote with no change to
// compute keeps its stored value. `progress` hears tenths of a percent, 0 to 999, as rows go, often
// enough to keep a window painted and its bar moving. `written`, when given, receives the number of
// rows written. The opening count of the quotes and the pass over them run through `runner` when
// given (they use only the connection's engine handle, so it may run them on a worker while the
// caller's thread waits; `progress` is then called on that worker), here otherwise.
Result RecomputeAllDifferences(QSqlDatabase db, const std::function<void(int permille)>& progress = {},
                               qint64* written = nullptr, const StepRunner& runner = {});

// Registers the ten commands under their menu entries' names.
void RegisterMaintenanceCommands();
