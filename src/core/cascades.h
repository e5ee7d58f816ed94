#pragma once
// Deletions that span several tables. Each runs in one Transaction: it happens whole or not at
// all, and inside a caller's transaction it becomes part of that one. Values are bound, so a
// basket with an apostrophe is just a name. A failure carries the engine's description.

#include "core/result.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

// Runs a part of a step where it should run (on a worker, where the window must not wait for it)
// and returns its result.
using StepRunner = std::function<Result(const std::function<Result()>& part)>;

// The security and every row that refers to it.
Result DeleteSecurityCascade(QSqlDatabase db, qint32 rn);
// Every security of the basket with all their rows: the securities whose stored basket is this
// one, compared as the chooser groups baskets (without regard to case, blanks included: "Q " is
// not "Q", "   " is not ""). A Null `basket` is the securities without one (Null), never those
// of an empty or blank basket; any text, also a null QString, is that text. Of every kind.
// `onSecurity`, when given, hears each security's name (in name order) before its rows go, with
// the number of securities already deleted and of all those in the basket. Each security's rows
// go through `runSecurity` when given (the part then uses only the connection's engine handle, so
// it may run on another thread while this one waits), here otherwise.
Result DeleteBasketCascade(QSqlDatabase db, const QVariant& basket,
                           const std::function<void(const QString& nome, int done, int of)>& onSecurity = {},
                           const StepRunner& runSecurity = {});
// The basket of the security as stored, as the deletion matches it (blanks kept; Null when it has
// none); none when it could not be read or the security is no longer stored, and `failure`, when
// given, says which: a Null basket in its place would take every security without one.
std::optional<QVariant> BasketOfSecurity(qint32 rnTitolo, QString* failure = nullptr);
// The portfolio, its memberships and its operations; no security and no quote.
Result DeletePortfolioCascade(QSqlDatabase db, qint32 rn);
// Every row of the nine data tables (the caller compacts afterwards).
Result EmptyDataDatabase(QSqlDatabase db);
