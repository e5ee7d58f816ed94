#pragma once
// Bringing one MetaStock folder into the archive: each listed security is found by
// one of its ticker codes (or created), and its quotes are added or changed.

#include "core/result.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The last `depth` folder names of `path`, joined by one blank each.
QString BasketNameFromPath(const QString& path, int depth);

// How a folder is imported; the tree update passes the stored MetaStock options.
struct MetaStockImportOptions {
    int basketDepth = 1;  // a created security's basket: the last basketDepth folder names
    int tickerIndex = 1;  // securities are sought and created by Ticker<tickerIndex>
    bool createNew = false; // create a security that no ticker matches
    // A series whose first stored day is unchanged gets only its last NumPeriodiAgg + 1 quotes.
    bool recentOnly = false;
    QString NumPeriodiAgg;
    // Told after each Master entry: the entries done and listed, so a bar moves inside a folder
    // of many securities instead of only between folders.
    std::function<void(qsizetype done, qsizetype listed)> entryDone;
};

struct MetaStockFolderImport {
    int listed = 0;           // the entries the Master's header claims; 0 without a Master
    Result result;            // the error that ended the folder, if any
    bool lockRefused = false; // another copy held the data file beyond the busy time: nothing stored
    QStringList damagedFiles; // read only up to their last readable record
    // Master entries left out as damaged (a symbol with control characters, a first or last date
    // that is no date, a data file an earlier entry already read): "<Master path>, voce <n>", n
    // counted from 1.
    QStringList skippedEntries;
    // Data files that gave no quote, so their entries created no security: "<data file path>
    // (<symbol>): <reason>".
    QStringList refusedFiles;
};

// Imports the folder; without a Master nothing is done. `showStatus`, when given, is told the
// security being written. The whole folder is one Transaction and each security a Savepoint in
// it: an error rolls back the security being written, keeps the ones written before it and ends
// the folder. Inside a caller's transaction nothing is stored until the caller commits.
MetaStockFolderImport ImportMetaStockFolder(const QString& folder, const MetaStockImportOptions& options,
                                            const std::function<void(const QString& status)>& showStatus = {});
