/*
 * Reads every portfolio from the data database, ordered by name, into a list of entries with key,
 * name and manager.
 */
#include "mainwindow/portfoliolist.h"
#include "core/database.h"
#include "core/statement.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

QList<PortfolioEntry> ListPortfolios(QString* failure) {
    QList<PortfolioEntry> list;
    QSqlQuery q(DataDatabase());
    const bool read = q.exec(QStringLiteral("SELECT Portafogli.Nome, Portafogli.RN, Portafogli.Gestore FROM Portafogli "
                                            "ORDER BY Portafogli.Nome"));
    while (read && q.next()) {
        if (q.value(0).isNull())
            continue;
        // The query selects name, key, manager, but the entry is filled in field order: key from
        // column 1, name from column 0, manager from column 2.
        list.append({q.value(1).toInt(), q.value(0).toString(), q.value(2).toString()});
    }
    // A query that fails partway through gives an empty list, never a partial one.
    if (!read || q.lastError().isValid()) {
        if (failure)
            *failure = StatementErrorText(q.lastError());
        return {};
    }
    return list;
}
