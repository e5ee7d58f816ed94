#include "mainwindow/portfoliolist.h"
#include "core/database.h"

#include <QSqlQuery>
#include <QVariant>

QList<PortfolioEntry> ListPortfolios() {
    QList<PortfolioEntry> list;
    QSqlQuery q(DataDatabase());
    if (!q.exec(QStringLiteral("SELECT Portafogli.Nome, Portafogli.RN, Portafogli.Gestore FROM Portafogli "
                               "ORDER BY Portafogli.Nome")))
        return list;
    while (q.next()) {
        if (q.value(0).isNull())
            continue;
        list.append({q.value(1).toInt(), q.value(0).toString(), q.value(2).toString()});
    }
    return list;
}
