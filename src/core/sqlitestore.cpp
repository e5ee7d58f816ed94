#include "core/sqlitestore.h"
#include "core/datawork.h"
#include "core/lockwait.h"
#include "core/statement.h"

#include <cstring>
#include <QDate>
#include <QSqlDriver>
#include <sqlite3.h>

sqlite3* SqliteHandle(const QSqlDatabase& db) {
    if (!db.isOpen() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || std::strcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(v.constData());
}

bool ReadStoredDay(const unsigned char* text, int size, QDate& day) {
    if (!text || size != 10 || text[4] != '-' || text[7] != '-')
        return false;
    const auto digits = [&](int from, int count) {
        int n = 0;
        for (int i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return -1;
            n = n * 10 + (text[i] - '0');
        }
        return n;
    };
    const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
    if (y < 0 || m < 0 || d < 0)
        return false;
    day = QDate(y, m, d);
    return true;
}

QString SqliteError(sqlite3* db) {
    if (!db)
        return QStringLiteral("database non aperto");
    const int code = sqlite3_extended_errcode(db);
    const QString engineText = QString::fromUtf8(sqlite3_errmsg(db));
    if (!IsLockRefusal(code))
        qWarning("database error %d: %s (system error %d)", code, qPrintable(engineText), sqlite3_system_errno(db));
    return EngineFailureText(code, engineText, sqlite3_system_errno(db));
}

qint64 SqliteColumnDay(sqlite3_stmt* s, int column) {
    if (sqlite3_column_type(s, column) != SQLITE_TEXT)
        return 0;
    // The text first, then its length, as the engine asks.
    const auto* text = sqlite3_column_text(s, column);
    QDate day;
    if (!ReadStoredDay(text, sqlite3_column_bytes(s, column), day) || !day.isValid())
        return 0;
    return day.toJulianDay();
}

SqliteStatement::SqliteStatement(sqlite3* db, const char* sql) {
    if (db && sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(stmt_);
}

SqliteStatement& SqliteStatement::operator=(SqliteStatement&& other) noexcept {
    if (this != &other) {
        sqlite3_finalize(stmt_);
        stmt_ = other.stmt_;
        other.stmt_ = nullptr;
    }
    return *this;
}

SqliteTransaction::SqliteTransaction(sqlite3* db, const QString& name) : db_(db) {
    // Names only need to differ between guards that are open at once; a counter is enough.
    static quint64 counter = 0;
    QString quoted = name.isEmpty() ? QStringLiteral("transaction_%1").arg(++counter) : name;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    name_ = '"' + quoted.toUtf8() + '"';
    if (!db_) {
        begun_ = Result::failure(SqliteError(db_));
        return;
    }
    // Work that arrived through the event loop while other work holds the connection would nest
    // into that work's transaction and share its fate: it is refused, and can be tried again.
    if (InsideWorkTurn()) {
        begun_ = Result::failure(BusyWithOtherWorkText());
        return;
    }
    began_ = sqlite3_get_autocommit(db_) != 0;
    if (began_)
        work_ = std::make_unique<DataWorkScope>();
    open_ = began_ ? runTakingLock("BEGIN IMMEDIATE") : run("SAVEPOINT " + name_);
    if (!open_) {
        begun_ = Result::failure(SqliteError(db_));
        work_.reset();
    }
}

SqliteTransaction::~SqliteTransaction() {
    rollback();
}

Result SqliteTransaction::commit() {
    if (!open_)
        return Result::failure(begun_.ok() ? QStringLiteral("transazione già chiusa") : begun_.error());
    if (!(began_ ? runTakingLock("COMMIT") : run("RELEASE " + name_)))
        return Result::failure(SqliteError(db_)); // still open: the destructor rolls it back
    open_ = false;
    work_.reset();
    return Result::success();
}

void SqliteTransaction::rollback() {
    if (!open_)
        return;
    open_ = false;
    // Should the engine have rolled the whole transaction back already (a trigger's
    // RAISE(ROLLBACK)), these fail harmlessly. A savepoint is undone, then dropped.
    if (began_) {
        run("ROLLBACK");
        work_.reset();
        return;
    }
    run("ROLLBACK TO " + name_);
    run("RELEASE " + name_);
}

bool SqliteTransaction::run(const QByteArray& sql) {
    return sqlite3_exec(db_, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

// A refused COMMIT leaves the transaction open, so it can be tried again like the begin.
bool SqliteTransaction::runTakingLock(const QByteArray& sql) {
    const int rc = sqlite3_exec(db_, sql.constData(), nullptr, nullptr, nullptr);
    lockRefused_ = IsLockRefusal(rc);
    return rc == SQLITE_OK;
}

SqliteSavepoint::SqliteSavepoint(sqlite3* db, const char* name) : db_(db), name_(name) {
    begun_ = run("SAVEPOINT ");
    open_ = begun_.ok();
}

SqliteSavepoint::~SqliteSavepoint() {
    if (!open_)
        return;
    // As in the QtSql guard: undo, then drop the savepoint; both fail harmlessly when the engine
    // has already rolled the whole transaction back.
    (void)run("ROLLBACK TO ");
    (void)run("RELEASE ");
}

Result SqliteSavepoint::release() {
    if (!open_)
        return Result::failure(begun_.ok() ? QStringLiteral("transazione già chiusa") : begun_.error());
    Result r = run("RELEASE ");
    if (r.ok())
        open_ = false; // else still open: the destructor rolls it back
    return r;
}

Result SqliteSavepoint::run(const char* verb) {
    if (!db_)
        return Result::failure(SqliteError(db_));
    const QByteArray sql = QByteArray(verb) + '"' + name_ + '"';
    if (sqlite3_exec(db_, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return Result::failure(SqliteError(db_));
    return Result::success();
}
