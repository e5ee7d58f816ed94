#include "core/quotechanges.h"
#include "core/datawork.h"
#include "core/securityparams.h"
#include "core/helpers.h"

#include <QStringList>

#include <memory>
#include <utility>

QuoteChanges& QuoteChanges::instance() {
    static QuoteChanges changes;
    return changes;
}

void AnnounceQuotesChanged(qint32 rnTitolo) {
    emit QuoteChanges::instance().changed(rnTitolo);
}

namespace {
// The account of this copy's deletion: open from its notice until the windows' follow work, queued
// before its closing, has run.
struct DeletionAccount {
    bool open = false;
    QStringList lines;
};
DeletionAccount& account() {
    static DeletionAccount a;
    return a;
}
} // namespace

void AnnounceSecuritiesDeleted() {
    // Whichever window made it current, a deleted security is not there for the next to open or show.
    ForgetDeletedCurrentSecurity();
    const bool opened = !std::exchange(account().open, true);
    emit QuoteChanges::instance().securitiesDeleted();
    if (!opened)
        return; // the account open already closes after these windows' work as well
    PostWhenDataFree(&QuoteChanges::instance(), [] {
        account().open = false;
        const QStringList lines = std::exchange(account().lines, {});
        if (!lines.isEmpty())
            ShowInformation(QStringLiteral("Eliminazione completata. Le finestre che mostravano un titolo eliminato:\n\n") +
                            lines.join(QLatin1Char('\n')));
    });
}

bool TellInDeletionAccount(const QString& window, const QString& text) {
    if (!account().open)
        return false;
    // The user asked for the deletion: each window is named, and its move is no error.
    QString line = text;
    line.replace(QLatin1String(": la finestra mostra ora "), QLatin1String(": ora mostra "))
        .replace(QLatin1String("; la finestra mostra ora "), QLatin1String("; ora mostra "));
    account().lines << QStringLiteral("- %1: %2").arg(window, line);
    return true;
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
