#pragma once
// The import of the downloaded pages: which file of the download folder goes to which parser,
// the files too small to hold a table skipped, one transaction for the whole import.

#include "core/pagetable.h"
#include "core/result.h"

#include <functional>
#include <QString>
#include <QStringList>

// Told after each file position, parsed or skipped, by how much the progress bar moves on.
using PageImportProgress = std::function<void(int advance)>;

// What an import stored: a failure when its transaction could not begin or commit, or a read of
// the archive failed, and then nothing at all; `lockRefused` when that was another copy holding the data file. The import says
// nothing of such a failure itself (its caller says what else it did not do); it says the lines
// it refused.
struct PageImportOutcome {
    Result stored;
    bool lockRefused = false;
};

// The three stock pages, the two index pages (each when larger than 6000 bytes) and the files of
// page slots 8 to 22 (larger than 1000 bytes) in `folder`, names found without regard to case;
// progress 4 per position. A slot whose name is no plain file name is skipped, and so is a name
// of `passedOver` (any case): a page whose text could not be made today, its earlier text left.
PageImportOutcome PageImport(const QString& folder, const PageTableSlots& pageSlots, const PageImportProgress& progress,
                             const QStringList& passedOver = {});
// The five fund pages "F_24OP1.TXT" to "F_24OP5.TXT" (larger than 6000 bytes); progress 15 per position.
PageImportOutcome PageImportF(const QString& folder, const PageImportProgress& progress,
                              const QStringList& passedOver = {});
