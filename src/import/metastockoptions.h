#pragma once
// The MetaStock update options as the options window and the tree update use them: the
// Preferenze fields (core/optionrows.h) and their copy in MManager::MetaStock.

#include <QString>

// Copies the options row into MManager::MetaStock; false when there is none or it cannot be read
// (`failure`, when given, then says why).
bool LoadMetaStockOptions(QString* failure = nullptr);
// Writes MManager::MetaStock into the options row.
bool SaveMetaStockOptions();
// The number of recent periods must be a whole number greater than 1.
bool IsValidPeriodCount(const QString& text);
