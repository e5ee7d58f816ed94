#include "import/metastockoptions.h"
#include "core/database.h"
#include "core/mmanager.h"

#include <QSqlQuery>

bool LoadMetaStockOptions() {
    QSqlQuery q(ConfigDatabase());
    if (!q.exec(QStringLiteral("SELECT DirMs, FlagWindowMS, FlagImportAll, NumPeriodiAgg, FlagVerSplit, "
                               "FlagCreaNuovi FROM Preferenze ORDER BY RN LIMIT 1")) ||
        !q.next())
        return false;
    MetaStockOptions& o = MManager::MetaStock;
    o.DirMs = q.value(0).toString();
    o.FlagWindowMS = q.value(1).toInt() != 0;
    o.FlagImportAll = q.value(2).toInt() != 0;
    o.NumPeriodiAgg = q.value(3).toString();
    o.FlagVerSplit = q.value(4).toInt() != 0;
    o.FlagCreaNuovi = q.value(5).toInt() != 0;
    return true;
}

bool SaveMetaStockOptions() {
    const MetaStockOptions& o = MManager::MetaStock;
    QSqlQuery q(ConfigDatabase());
    q.prepare(QStringLiteral("UPDATE Preferenze SET DirMs = ?, FlagWindowMS = ?, FlagImportAll = ?, "
                             "NumPeriodiAgg = ?, FlagVerSplit = ?, FlagCreaNuovi = ? "
                             "WHERE RN = (SELECT MIN(RN) FROM Preferenze)"));
    q.addBindValue(o.DirMs);
    q.addBindValue(o.FlagWindowMS ? 1 : 0);
    q.addBindValue(o.FlagImportAll ? 1 : 0);
    q.addBindValue(o.NumPeriodiAgg);
    q.addBindValue(o.FlagVerSplit ? 1 : 0);
    q.addBindValue(o.FlagCreaNuovi ? 1 : 0);
    return q.exec();
}

bool IsValidPeriodCount(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok && n > 1;
}
