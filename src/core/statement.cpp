#include "core/statement.h"

#include <QSqlError>

Result RunStatement(QSqlQuery& query, const QVariantList& values) {
    for (qsizetype i = 0; i < values.size(); ++i)
        query.bindValue(int(i), values[i]);
    return query.exec() ? Result::success() : Result::failure(query.lastError().text());
}

Result RunStatement(QSqlDatabase db, const QString& sql, const QVariantList& values) {
    QSqlQuery q(db);
    q.prepare(sql);
    return RunStatement(q, values);
}
