#pragma once
// SQLite's own interface on the handle of a Qt connection, for the bulk writes of an import:
// statements prepared once and bound without QVariant cost the engine's time only. They run on
// the same connection, inside the same transactions, as everything written through QtSql.

#include "core/result.h"

#include <QDate>
#include <QSqlDatabase>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;
class DataWorkScope;

// The handle of an open QSQLITE connection, or null.
sqlite3* SqliteHandle(const QSqlDatabase& db);

// The stored day "yyyy-MM-dd" read straight from the engine's text (the generic date parser costs
// more than reading the row); false for any other form, which the caller reads its own way.
bool ReadStoredDay(const unsigned char* text, int size, QDate& day);

// The handle's last error in the program's words (EngineFailureText, core/statement.h); the
// engine's own go to the log.
QString SqliteError(sqlite3* db);

// The Julian day of a stored date read exactly as DbDate writes it ("yyyy-MM-dd"), else 0: a
// text in any other form is another key of kdt, which the engine alone compares.
qint64 SqliteColumnDay(sqlite3_stmt* statement, int column);

// One prepared statement, finalized with its owner. Null when the handle is null or the engine
// refuses the text (SqliteError then says why).
class SqliteStatement {
public:
    SqliteStatement() = default;
    SqliteStatement(sqlite3* db, const char* sql);
    ~SqliteStatement();
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    SqliteStatement(SqliteStatement&& other) noexcept : stmt_(other.stmt_) { other.stmt_ = nullptr; }
    SqliteStatement& operator=(SqliteStatement&& other) noexcept;

    sqlite3_stmt* get() const { return stmt_; }
    explicit operator bool() const { return stmt_ != nullptr; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// The transaction guard of core/database.h on a handle. Where the connection has no transaction
// open, it begins one that takes the write lock at once (BEGIN IMMEDIATE) and so waits the
// connection's busy time for another holder of the file: a transaction that read first would be
// refused at its first write without any wait, since the engine cannot wait there without risking a
// deadlock. That wait, and the commit's wait for readers of the file, keep the window alive
// (core/lockwait.h). While the transaction is open, other work waits for it (core/datawork.h).
// Inside an open transaction it is a savepoint that nests, and commit() only keeps its work for the
// outer one. Leaving the scope without commit() rolls the guard's work back. The name may come from
// data: it is quoted, so it stays a name.
class SqliteTransaction {
public:
    explicit SqliteTransaction(sqlite3* db, const QString& name = QString());
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;

    // Whether the guard could begin (the write lock taken, or the savepoint opened); else why not.
    const Result& begun() const { return begun_; }
    // Keeps the work. Fails when the guard never began, was already ended, or the engine refuses;
    // a refused commit is rolled back by the destructor.
    Result commit();
    // Undoes the work now instead of at the end of the scope.
    void rollback();
    // True when the begin or the commit failed because another connection held the file's lock
    // beyond the busy time.
    bool lockRefused() const { return lockRefused_; }

private:
    bool run(const QByteArray& sql);
    bool runTakingLock(const QByteArray& sql);

    sqlite3* db_;
    std::unique_ptr<DataWorkScope> work_; // while the connection's transaction is open
    QByteArray name_; // quoted identifier
    Result begun_;
    bool open_ = false;
    bool began_ = false; // began the connection's transaction: COMMIT or ROLLBACK ends it
    bool lockRefused_ = false;
};

// The savepoint guard of core/database.h on a handle: it nests inside whatever transaction is
// open on the connection, release() keeps the work for the outer one, and leaving the scope
// without it rolls the work back. `name` is the program's own identifier, never data.
class SqliteSavepoint {
public:
    SqliteSavepoint(sqlite3* db, const char* name);
    ~SqliteSavepoint();
    SqliteSavepoint(const SqliteSavepoint&) = delete;
    SqliteSavepoint& operator=(const SqliteSavepoint&) = delete;

    const Result& begun() const { return begun_; }
    Result release();

private:
    Result run(const char* verb);

    sqlite3* db_;
    const char* name_;
    Result begun_;
    bool open_ = false;
};
