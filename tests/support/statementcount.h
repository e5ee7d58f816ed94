#pragma once
// Counts the statements the program's connection begins whose text holds a given fragment, for as
// long as it lives: what a step read, seen from the engine.

#include "core/sqlitestore.h"

#include <QByteArray>
#include <sqlite3.h>

class StatementCount {
public:
    StatementCount(const QSqlDatabase& db, QByteArray fragment) : handle_(SqliteHandle(db)), fragment_(std::move(fragment)) {
        sqlite3_trace_v2(handle_, SQLITE_TRACE_STMT, &StatementCount::traced, this);
    }
    ~StatementCount() { sqlite3_trace_v2(handle_, 0, nullptr, nullptr); }
    StatementCount(const StatementCount&) = delete;
    StatementCount& operator=(const StatementCount&) = delete;
    int count() const { return count_; }

private:
    static int traced(unsigned, void* context, void*, void* sql) {
        auto* self = static_cast<StatementCount*>(context);
        const char* text = static_cast<const char*>(sql);
        if (text && QByteArray(text).contains(self->fragment_))
            ++self->count_;
        return 0;
    }

    sqlite3* handle_;
    QByteArray fragment_;
    int count_ = 0;
};
