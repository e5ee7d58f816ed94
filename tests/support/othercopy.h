#pragma once
// Another copy of the program changing a database file between two steps of the window under test:
// one statement on a connection of its own, on a thread of its own, finished before this returns.

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <atomic>
#include <thread>

// Whether the statement ran.
inline bool RunAsAnotherCopy(const QString& path, const QString& statement) {
    static std::atomic<int> serial{0};
    bool ran = false;
    std::thread([&] {
        const QString name = QStringLiteral("another_copy_%1").arg(++serial);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(path);
            ran = db.open() && QSqlQuery(db).exec(statement);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }).join();
    return ran;
}
