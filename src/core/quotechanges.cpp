#include "core/quotechanges.h"
#include "core/datawork.h"
#include "core/securityparams.h"

#include <memory>
#include <utility>

QuoteChanges& QuoteChanges::instance() {
    static QuoteChanges changes;
    return changes;
}

void AnnounceQuotesChanged(qint32 rnTitolo) {
    emit QuoteChanges::instance().changed(rnTitolo);
}

void AnnounceSecuritiesDeleted() {
    // Whichever window made it current, a deleted security is not there for the next to open or show.
    ForgetDeletedCurrentSecurity();
    emit QuoteChanges::instance().securitiesDeleted();
}

void FollowSecurityDeletions(QObject* window, std::function<void()> work) {
    auto queued = std::make_shared<bool>(false);
    QObject::connect(&QuoteChanges::instance(), &QuoteChanges::securitiesDeleted, window,
                     [window, queued, work = std::move(work)] {
                         if (std::exchange(*queued, true))
                             return;
                         PostWhenDataFree(window, [queued, work] {
                             *queued = false;
                             work();
                         });
                     });
}
