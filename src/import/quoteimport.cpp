#include "import/quoteimport.h"
#include "core/quotechanges.h"

QuoteImport::QuoteImport(const QString& name) : db(DataDatabase()), transaction(db, name), store(db) {}

Result QuoteImport::finish(const QString& failure) {
    // What was stored before an error stays: the transaction commits either way.
    const Result committed = transaction.commit();
    if (!committed.ok())
        return committed; // still open: rolled back with this import, so nothing changed
    AnnounceQuotesChanged();
    if (!failure.isEmpty())
        return Result::failure(failure);
    return Result::success();
}
