#include "core/quotechanges.h"
#include "core/chooser.h"
#include "core/datawork.h"
#include "core/securityparams.h"
#include "core/helpers.h"
#include "core/statement.h"

#include <QPointer>
#include <QStringList>

#include <algorithm>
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
// before its closing, has run, and none is still under way (one may be asking the user a question,
// whose box runs the queue on meanwhile).
struct DeletionAccount {
    bool open = false;
    QString heading; // whose deletion the windows followed
    QStringList lines;
    int following = 0;        // windows' follow work under way
    bool closeWaiting = false; // the closing came while some was
    int closings = 0;          // closings queued, one after each notice's follow work
    // Another copy's deletion a window met while following a notice that carried none: sent once the
    // follow work has ended, from the window that met it.
    bool foundWaiting = false;
    QPointer<QObject> foundBy;
};
DeletionAccount& account() {
    static DeletionAccount a;
    return a;
}

void closeAccount() {
    DeletionAccount& a = account();
    // A notice sent while the account was open (a window following one met another deletion) queued
    // its windows' work after the first closing: the last closing ends it.
    if (a.closings > 0 && --a.closings > 0)
        return;
    if (a.following > 0) {
        a.closeWaiting = true;
        return;
    }
    a.open = false;
    const QStringList lines = std::exchange(a.lines, {});
    if (!lines.isEmpty())
        ShowInformation(std::exchange(a.heading, {}) + QStringLiteral("\n\n") + lines.join(QLatin1Char('\n')));
}

// The notice of a deletion, `from` the window that found it (another copy's) or none (this copy's own).
void announceDeletion(QObject* from, const QString& heading) {
    account().foundWaiting = false; // this notice carries it
    // Whichever window made it current, a deleted security is not there for the next to open or show.
    ForgetDeletedCurrentSecurity();
    const bool opened = !std::exchange(account().open, true);
    if (opened) {
        account().heading = heading;
        account().closings = 0;
    }
    emit QuoteChanges::instance().securitiesDeleted(from);
    emit QuoteChanges::instance().securitiesChanged(true, from);
    ++account().closings; // after these windows' work, also when the account was open already
    PostWhenDataFree(&QuoteChanges::instance(), closeAccount);
}

const QString& anotherCopysDeletion() {
    static const QString heading =
        QStringLiteral("Un'altra copia del programma ha eliminato dei titoli. Le altre finestre che ne mostravano uno:");
    return heading;
}

void sendFoundDeletion() {
    if (account().following > 0 || !account().foundWaiting)
        return; // sent at the end of a later follow, or carried by a notice since
    announceDeletion(account().foundBy, anotherCopysDeletion());
}
} // namespace

DeletionFollowScope::DeletionFollowScope() {
    ++account().following;
}

DeletionFollowScope::~DeletionFollowScope() {
    if (--account().following > 0)
        return;
    if (std::exchange(account().closeWaiting, false))
        PostWhenDataFree(&QuoteChanges::instance(), closeAccount);
    // After the follow work already queued, so the windows that follow the same notice read first.
    if (account().foundWaiting)
        PostWhenDataFree(&QuoteChanges::instance(), sendFoundDeletion);
}

void AnnounceSecuritiesDeleted() {
    announceDeletion(nullptr, QStringLiteral("Eliminazione completata. Le finestre che mostravano un titolo eliminato:"));
}

void AnnounceChangeFound(QObject* finder, bool deleted) {
    ChooserTreeOutdated(); // it lists the securities as they were
    if (account().following > 0) {
        // Every notice makes the windows that walk the archive read it again, and a deletion's the
        // windows on a security look whether it is stored: what the notice carried, they meet too. A
        // deletion met while none was followed is sent once the follow has ended, once.
        if (deleted && !account().open && !account().foundWaiting) {
            account().foundWaiting = true;
            account().foundBy = finder;
        }
        return;
    }
    if (deleted)
        announceDeletion(finder, anotherCopysDeletion());
    else
        emit QuoteChanges::instance().securitiesChanged(false, finder);
}

void TellSecurityGone(QObject* finder, const QString& window, const QString& text,
                      const std::function<void(const QString&)>& show) {
    if (TellInDeletionAccount(window, text))
        return;
    // Met at the window's own step: the others learn it once it is said.
    show(text);
    AnnounceChangeFound(finder, true);
}

bool TellInDeletionAccount(const QString& window, const QString& text) {
    if (!account().open)
        return false;
    // The user asked for the deletion: each window is named, and its move is no error.
    account().lines << QStringLiteral("- %1: %2").arg(window, QString(text).replace(QLatin1String(WindowShowsNow),
                                                                                   QLatin1String("ora mostra ")));
    return true;
}

bool FollowingOwnDeletion() {
    return account().open && account().heading != anotherCopysDeletion();
}

void FollowSecurityDeletions(QObject* window, std::function<void()> work) {
    auto queued = std::make_shared<bool>(false);
    QObject::connect(&QuoteChanges::instance(), &QuoteChanges::securitiesDeleted, window,
                     [window, queued, work = std::move(work)](QObject* from) {
                         if (from == window || std::exchange(*queued, true))
                             return;
                         PostWhenDataFree(window, [queued, work] {
                             *queued = false;
                             const DeletionFollowScope following;
                             work();
                         });
                     });
}

void AnnounceSecuritiesChanged(QObject* from) {
    emit QuoteChanges::instance().securitiesChanged(false, from);
}

void FollowSecurityChanges(QObject* window, std::function<void(bool deleted)> work) {
    struct Pending {
        bool queued = false;
        bool deleted = false;
    };
    auto pending = std::make_shared<Pending>();
    QObject::connect(&QuoteChanges::instance(), &QuoteChanges::securitiesChanged, window,
                     [window, pending, work = std::move(work)](bool deleted, QObject* from) {
                         if (from == window)
                             return;
                         pending->deleted |= deleted;
                         if (std::exchange(pending->queued, true))
                             return;
                         PostWhenDataFree(window, [pending, work] {
                             pending->queued = false;
                             const DeletionFollowScope following;
                             work(std::exchange(pending->deleted, false));
                         });
                     });
}

void AnnounceRowsChanged(const QStringList& tables, QObject* from) {
    emit QuoteChanges::instance().rowsChanged(tables, from);
}

void FollowRowChanges(QObject* window, const QStringList& tables, std::function<void()> work) {
    auto queued = std::make_shared<bool>(false);
    QObject::connect(&QuoteChanges::instance(), &QuoteChanges::rowsChanged, window,
                     [window, tables, queued, work = std::move(work)](const QStringList& changed, QObject* from) {
                         if (from == window ||
                             std::none_of(changed.cbegin(), changed.cend(),
                                          [&tables](const QString& t) { return tables.contains(t); }) ||
                             std::exchange(*queued, true))
                             return;
                         PostWhenDataFree(window, [queued, work] {
                             *queued = false;
                             work();
                         });
                     });
}
