#pragma once
// Deletions that span several tables. Each runs in one Transaction: it happens whole or not at
// all, and inside a caller's transaction it becomes part of that one. Values are bound, so a
// basket with an apostrophe is just a name. A failure carries the engine's description.

#include "core/result.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>

// The security and every row that refers to it.
Result DeleteSecurityCascade(QSqlDatabase db, qint32 rn);
// Every security of the basket (compared without regard to case) with all their rows.
// `onSecurity`, when given, hears each security's name (in name order) before its rows go, with
// the number of securities already deleted and of all those in the basket.
Result DeleteBasketCascade(QSqlDatabase db, const QString& basket,
                           const std::function<void(const QString& nome, int done, int of)>& onSecurity = {});
// The portfolio, its memberships and its operations; no security and no quote.
Result DeletePortfolioCascade(QSqlDatabase db, qint32 rn);
// Every row of the nine data tables (the caller compacts afterwards).
Result EmptyDataDatabase(QSqlDatabase db);
