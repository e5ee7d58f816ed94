#pragma once
// Writing and reading rows of the data database in a test: a statement with its bound values
// (a failure fails the test), and every value of the rows a query selects.

#include "core/database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

inline void sql(const QString& statement, const QVariantList& values = {}) {
    QSqlQuery q(DataDatabase());
    q.prepare(statement);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        QFAIL(qPrintable(q.lastError().text() + QStringLiteral(": ") + statement));
}

// Every value of the rows a statement selects, row by row.
inline QList<QVariantList> rows(const QString& statement) {
    QList<QVariantList> out;
    QSqlQuery q(DataDatabase());
    if (!q.exec(statement))
        return out;
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < q.record().count(); ++i)
            row << q.value(i);
        out << row;
    }
    return out;
}
