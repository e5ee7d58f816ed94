/*
 * Moves the MetaStock options between the options row and MManager::MetaStock, and checks a typed
 * count of recent periods.
 */
#include "import/metastockoptions.h"
#include "core/mmanager.h"
#include "core/optionrows.h"

bool LoadMetaStockOptions(QString* failure) {
    const std::optional<MetaStockOptions> row = ReadMetaStockOptions(failure);
    // When the row cannot be read, MManager::MetaStock keeps the values it already had.
    if (row)
        MManager::MetaStock = *row;
    return row.has_value();
}

bool SaveMetaStockOptions() { return WriteMetaStockOptions(MManager::MetaStock).ok(); }

bool IsValidPeriodCount(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    // Example: " 5 " trims to 5 and passes, while "1" or "abc" fail.
    return ok && n > 1;
}
