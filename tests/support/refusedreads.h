#pragma once
// A read of the program's made to fail: while it lives, the engine refuses to prepare a SELECT on
// the connection that reads the named column of a table (any of its columns when none is named),
// as a damaged file or a failing disk would refuse it. Writes, and the reads a write makes of its
// own row, go on.

#include "core/sqlitestore.h"

#include <QSqlDatabase>
#include <QString>
#include <sqlite3.h>

class RefusedReads {
public:
    RefusedReads(const QSqlDatabase& db, const char* table, const char* column = nullptr)
        : db_(SqliteHandle(db)), table_(QString::fromLatin1(table)),
          column_(column ? QString::fromLatin1(column) : QString()) {
        sqlite3_set_authorizer(db_, &RefusedReads::authorize, this);
    }
    ~RefusedReads() { sqlite3_set_authorizer(db_, nullptr, nullptr); }
    RefusedReads(const RefusedReads&) = delete;
    RefusedReads& operator=(const RefusedReads&) = delete;
    // How many statements were refused.
    int refused() const { return refused_; }

private:
    static int authorize(void* self, int action, const char* a, const char* b, const char*, const char*) {
        auto* r = static_cast<RefusedReads*>(self);
        switch (action) {
        case SQLITE_SELECT:
        case SQLITE_INSERT:
        case SQLITE_UPDATE:
        case SQLITE_DELETE:
            r->statement_ = action; // the statement's kind comes before the columns it reads
            return SQLITE_OK;
        case SQLITE_READ:
            if (r->statement_ == SQLITE_SELECT && r->table_.compare(QLatin1String(a), Qt::CaseInsensitive) == 0 &&
                (r->column_.isEmpty() || r->column_.compare(QLatin1String(b), Qt::CaseInsensitive) == 0)) {
                ++r->refused_;
                return SQLITE_DENY;
            }
            return SQLITE_OK;
        default:
            return SQLITE_OK;
        }
    }

    sqlite3* db_;
    QString table_, column_;
    int statement_ = 0;
    int refused_ = 0;
};
