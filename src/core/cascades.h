#pragma once
// Deletions that span several tables. Each runs in one transaction: it happens
// whole or not at all. Values are bound, so a basket with an apostrophe is just a name.

#include <QSqlDatabase>
#include <QString>

struct CascadeResult {
    bool ok = false;
    QString error;
};

// The security and every row that refers to it.
CascadeResult DeleteSecurityCascade(QSqlDatabase db, qint32 rn);
// Every security of the basket (compared without regard to case) with all their rows.
CascadeResult DeleteBasketCascade(QSqlDatabase db, const QString& basket);
// The portfolio, its memberships and its operations; no security and no quote.
CascadeResult DeletePortfolioCascade(QSqlDatabase db, qint32 rn);
// Every row of the nine data tables (the caller compacts afterwards).
CascadeResult EmptyDataDatabase(QSqlDatabase db);
