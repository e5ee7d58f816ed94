#pragma once
// Running one SQL statement and saying why it failed, the same way everywhere.

#include "core/result.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

// Runs a prepared statement, first binding `values` (when given) in their order: success, or the
// engine's error.
Result RunStatement(QSqlQuery& query, const QVariantList& values = {});
// Prepares `sql` on `db` and runs it so.
Result RunStatement(QSqlDatabase db, const QString& sql, const QVariantList& values = {});
