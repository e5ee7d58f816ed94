#pragma once
// Bringing one MetaStock folder into the archive: each listed security is found by
// one of its ticker codes (or created), and its quotes are added or changed.

#include <optional>
#include <QString>
#include <QStringList>

// The last `depth` folder names of `path`, joined by one blank each.
QString BasketNameFromPath(const QString& path, int depth);

// The percentage change of a close from the previous close; none when there is no
// previous quote or its close is 0.
std::optional<double> DailyPercentChange(std::optional<float> previousClose, float close);

// Imports the folder and returns the number of entries its Master lists (0 without a
// Master; nothing is done then). Securities are sought and created by Ticker<tickerIndex>;
// a created one gets the last `basketDepth` folder names as its basket. With `recentOnly`,
// a series whose first stored day is unchanged gets only its last NumPeriodiAgg + 1 quotes.
// The whole folder is one transaction and each security a savepoint in it: an error rolls
// back the security being written, keeps the ones written before it, ends the folder and is
// described in `error`. A damaged or short file is imported up to its last readable record
// and named in `damagedFiles`.
int ImportMetaStockFolder(const QString& folder, int basketDepth, int tickerIndex, bool createNew,
                          bool recentOnly, QString* error = nullptr, QStringList* damagedFiles = nullptr);
