#pragma once
// Runs one statement on the data database with its values bound; fails the calling test when the
// engine refuses it.

#include "core/database.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

inline void TestSql(const QString& statement, const QVariantList& values = {}) {
    QSqlQuery q(DataDatabase());
    q.prepare(statement);
    for (const QVariant& v : values)
        q.addBindValue(v);
    if (!q.exec())
        QFAIL(qPrintable(q.lastError().text() + QStringLiteral(": ") + statement));
}
