#pragma once
// Commands that change stored quotes say so here; a window that shows quotes listens and reads
// them again, so it never shows prices that are no longer stored.

#include <QObject>
#include <functional>

class QuoteChanges : public QObject {
    Q_OBJECT
public:
    static QuoteChanges& instance();

signals:
    // The quotes of that security changed; 0: of any number of securities.
    void changed(qint32 rnTitolo);
    // Securities were deleted from the archive: a window that shows one or walks the archive reads
    // it again and moves to a security still stored, saying so.
    void securitiesDeleted();
};

void AnnounceQuotesChanged(qint32 rnTitolo = 0);
// Also makes a current security that is gone current no more (ForgetDeletedCurrentSecurity).
void AnnounceSecuritiesDeleted();
// Runs `work` for `window` after securities were deleted, from the event loop once the deletion's
// work has ended (a store or read inside it would join its transaction); several notices, one run.
// Nothing runs once `window` is destroyed.
void FollowSecurityDeletions(QObject* window, std::function<void()> work);
