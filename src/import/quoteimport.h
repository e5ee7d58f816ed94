#pragma once
// The frame of an import into the quotes that keeps what it stored before an error (a MetaStock
// folder, an ASCII file): one transaction on the data database and the quote store writing in it.
// The import checks begun() before it writes, and ends with finish(), which commits either way.

#include "core/database.h"
#include "core/quotestore.h"
#include "core/result.h"

#include <QSqlDatabase>

class QuoteImport {
public:
    explicit QuoteImport(const QString& name);

    QSqlDatabase db;
    Transaction transaction;
    QuoteStore store;

    const Result& begun() const { return transaction.begun(); }
    // Commits what was stored: the commit's failure, else the import's own `failure` (empty: none).
    Result finish(const QString& failure);
};
