#pragma once
// Another copy of the program changes a database file at a chosen point of a step: just as the
// program's connection begins the first statement whose text holds a given fragment, before that
// statement takes any lock. What the step read before it still stands; the statement meets the
// file as the other copy left it.

#include "core/sqlitestore.h"
#include "support/othercopy.h"

#include <QByteArray>
#include <QStringList>
#include <sqlite3.h>

class CopyAtStatement {
public:
    CopyAtStatement(const QSqlDatabase& db, const QString& path, QByteArray fragment, QStringList statements)
        : handle_(SqliteHandle(db)), path_(path), fragment_(std::move(fragment)), statements_(std::move(statements)) {
        sqlite3_trace_v2(handle_, SQLITE_TRACE_STMT, &CopyAtStatement::traced, this);
    }
    ~CopyAtStatement() { sqlite3_trace_v2(handle_, 0, nullptr, nullptr); }
    CopyAtStatement(const CopyAtStatement&) = delete;
    CopyAtStatement& operator=(const CopyAtStatement&) = delete;
    // Whether the other copy ran every statement.
    bool ran() const { return ran_; }

private:
    static int traced(unsigned, void* context, void*, void* sql) {
        auto* self = static_cast<CopyAtStatement*>(context);
        const char* text = static_cast<const char*>(sql);
        if (self->done_ || !text || !QByteArray(text).contains(self->fragment_))
            return 0;
        self->done_ = true;
        self->ran_ = true;
        for (const QString& statement : std::as_const(self->statements_))
            self->ran_ = RunAsAnotherCopy(self->path_, statement) && self->ran_;
        return 0;
    }

    sqlite3* handle_;
    QString path_;
    QByteArray fragment_;
    QStringList statements_;
    bool done_ = false, ran_ = false;
};
