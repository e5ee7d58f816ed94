#include "core/statement.h"

#include "core/lockwait.h"

#include <QSqlError>

QString StatementErrorText(const QSqlError& error) {
    if (IsLockRefusal(error.nativeErrorCode().toInt()))
        return LockRefusalText();
    return error.text();
}

Result RunStatement(QSqlQuery& query, const QVariantList& values) {
    for (qsizetype i = 0; i < values.size(); ++i)
        query.bindValue(int(i), values[i]);
    return query.exec() ? Result::success() : Result::failure(StatementErrorText(query.lastError()));
}

Result RunStatement(QSqlDatabase db, const QString& sql, const QVariantList& values) {
    QSqlQuery q(db);
    q.prepare(sql);
    return RunStatement(q, values);
}
