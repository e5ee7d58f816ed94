#include "core/quotechanges.h"

QuoteChanges& QuoteChanges::instance() {
    static QuoteChanges changes;
    return changes;
}

void AnnounceQuotesChanged(qint32 rnTitolo) {
    emit QuoteChanges::instance().changed(rnTitolo);
}

void AnnounceSecuritiesDeleted() {
    emit QuoteChanges::instance().securitiesDeleted();
}
