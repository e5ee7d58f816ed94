#pragma once
// Another copy of the program at a database file between two steps of the window under test: one
// statement on a connection of its own, on a thread of its own, finished before this returns.

#include "support/datarows.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>
#include <atomic>
#include <functional>
#include <thread>

// `work` on a connection of its own to `path`, opened (false when it could not be), on a thread of its own.
inline void AsAnotherCopy(const QString& path, const std::function<void(QSqlDatabase&, bool)>& work) {
    static std::atomic<int> serial{0};
    std::thread([&] {
        const QString name = QStringLiteral("another_copy_%1").arg(++serial);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            work(db, db.open());
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }).join();
}

// Whether the statement ran.
inline bool RunAsAnotherCopy(const QString& path, const QString& statement) {
    bool ran = false;
    AsAnotherCopy(path, [&](QSqlDatabase& db, bool open) { ran = open && QSqlQuery(db).exec(statement); });
    return ran;
}

// Every value of the rows a statement selects, as the file holds them for another copy (what this
// copy has not committed is not there).
inline QList<QVariantList> ReadAsAnotherCopy(const QString& path, const QString& statement) {
    QList<QVariantList> read;
    AsAnotherCopy(path, [&](QSqlDatabase& db, bool open) {
        QSqlQuery q(db);
        if (open && q.exec(statement))
            read = RowsOf(q);
    });
    return read;
}
