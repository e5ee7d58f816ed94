#pragma once
// Another copy of the program takes a database file at a chosen point of a step: just as the
// program's connection begins the first statement whose text holds a given fragment. That statement
// and the rest of the step meet the lock, while what the step read before it passed.

#include "core/sqlitestore.h"
#include "support/lockholder.h"

#include <QByteArray>
#include <optional>
#include <sqlite3.h>

class LockAtStatement {
public:
    LockAtStatement(const QSqlDatabase& db, const QString& path, QByteArray fragment, int holdMs,
                    const char* begin = "BEGIN EXCLUSIVE")
        : handle_(SqliteHandle(db)), path_(path), fragment_(std::move(fragment)), holdMs_(holdMs), begin_(begin) {
        // A statement is traced as it begins to run, before it takes its lock on the file.
        sqlite3_trace_v2(handle_, SQLITE_TRACE_STMT, &LockAtStatement::traced, this);
    }
    ~LockAtStatement() { sqlite3_trace_v2(handle_, 0, nullptr, nullptr); }
    LockAtStatement(const LockAtStatement&) = delete;
    LockAtStatement& operator=(const LockAtStatement&) = delete;
    // Whether the other copy has taken the file.
    bool taken() const { return holder_.has_value(); }
    void release() { holder_.reset(); }

private:
    static int traced(unsigned, void* context, void*, void* sql) {
        auto* self = static_cast<LockAtStatement*>(context);
        const char* text = static_cast<const char*>(sql);
        if (!self->holder_ && text && QByteArray(text).contains(self->fragment_))
            self->holder_.emplace(self->path_, self->holdMs_, self->begin_);
        return 0;
    }

    sqlite3* handle_;
    QString path_;
    QByteArray fragment_;
    int holdMs_;
    const char* begin_;
    std::optional<LockHolder> holder_;
};
