#pragma once
// Running one SQL statement and saying why it failed, the same way everywhere.

#include "core/result.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

class QSqlError;

// A failed statement's description: the engine's, or for a refusal by another copy's lock the
// program's words (LockRefusalText, core/lockwait.h).
QString StatementErrorText(const QSqlError& error);
// Runs a prepared statement, first binding `values` (when given) in their order: success, or the
// engine's error.
Result RunStatement(QSqlQuery& query, const QVariantList& values = {});
// Prepares `sql` on `db` and runs it so.
Result RunStatement(QSqlDatabase db, const QString& sql, const QVariantList& values = {});
