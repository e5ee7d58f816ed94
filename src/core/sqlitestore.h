#pragma once
// SQLite's own interface on the handle of a Qt connection, for the bulk writes of an import:
// statements prepared once and bound without QVariant cost the engine's time only. They run on
// the same connection, inside the same transactions, as everything written through QtSql.

#include "core/result.h"

#include <QDate>
#include <QSqlDatabase>

struct sqlite3;
struct sqlite3_stmt;

// The handle of an open QSQLITE connection, or null.
sqlite3* SqliteHandle(const QSqlDatabase& db);

// The stored day "yyyy-MM-dd" read straight from the engine's text (the generic date parser costs
// more than reading the row); false for any other form, which the caller reads its own way.
bool ReadStoredDay(const unsigned char* text, int size, QDate& day);

// The engine's description of the handle's last error.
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
