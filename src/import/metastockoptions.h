#pragma once
// The MetaStock update options: the one-row Preferenze table and its copy in MManager.

#include <QString>

// Copies the options row into MManager::MetaStock; false when the row cannot be read.
bool LoadMetaStockOptions();
// Writes MManager::MetaStock into the options row.
bool SaveMetaStockOptions();
// The number of recent periods must be a whole number greater than 1.
bool IsValidPeriodCount(const QString& text);
