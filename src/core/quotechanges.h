#pragma once
// Commands that change stored quotes say so here; a window that shows quotes listens and reads
// them again, so it never shows prices that are no longer stored. The same for the archive's
// securities and for the rows of the other tables the lists show.

#include <QObject>
#include <QStringList>
#include <functional>

class QuoteChanges : public QObject {
    Q_OBJECT
public:
    static QuoteChanges& instance();

signals:
    // The quotes of that security changed; 0: of any number of securities.
    void changed(qint32 rnTitolo);
    // Securities were deleted from the archive: a window that shows one or walks the archive reads
    // it again and moves to a security still stored, saying so. `from`: the window that found the
    // deletion and follows it already (AnnounceChangeFound), or none.
    void securitiesDeleted(QObject* from);
    // The archive's securities changed: one made, renamed or moved to another basket or kind, or a
    // field of its card written (`deleted` false), or some deleted (true, after securitiesDeleted).
    // `from`: the window that made the change and shows it already, or none.
    void securitiesChanged(bool deleted, QObject* from);
    // Rows of these tables were written, added or deleted by this copy. `from`: the window that made
    // the change and shows it already, or none.
    void rowsChanged(const QStringList& tables, QObject* from);
};

void AnnounceQuotesChanged(qint32 rnTitolo = 0);
// Sent by this copy's own deleting commands. It first makes a current security that is gone current no
// more (ForgetDeletedCurrentSecurity). The windows that follow it tell what it did to them through
// TellInDeletionAccount, and all of it is said in one message once they have followed.
void AnnounceSecuritiesDeleted();
// What a deletion did to a window named `window` ("Archivio Titoli"), in the words it would say on its
// own ("ALFA non è più nell'archivio: la finestra mostra ora GAMMA."). While the windows follow this
// copy's own deletion it becomes a line of that deletion's one message, as information, and true is
// returned; otherwise false, and the window says it itself (another copy's deletion, met later).
bool TellInDeletionAccount(const QString& window, const QString& text);
// Whether the windows are following a deletion this copy's own command made (not another copy's found).
bool FollowingOwnDeletion();
// A window's follow work under way (FollowSecurityDeletions puts one around each): the deletion's one
// message waits for its end, whatever the work's own boxes let run meanwhile.
class DeletionFollowScope {
public:
    DeletionFollowScope();
    ~DeletionFollowScope();
    DeletionFollowScope(const DeletionFollowScope&) = delete;
    DeletionFollowScope& operator=(const DeletionFollowScope&) = delete;
};
// Runs `work` for `window` after securities were deleted, from the event loop once the deletion's
// work has ended (a store or read inside it would join its transaction); several notices, one run.
// Nothing runs once `window` is destroyed, nor for a deletion `window` found itself (AnnounceChangeFound).
void FollowSecurityDeletions(QObject* window, std::function<void()> work);
// Sent by this copy's commands and windows that make a security, rename it or move it to another basket
// or kind (the card, the imports and downloads), by every write of the securities grid and by a list
// window's write of a security's field; `from` is the window that made it, which shows it already.
void AnnounceSecuritiesChanged(QObject* from = nullptr);
// A window of this copy (`finder`) found that another copy changed the archive's securities since it
// read them: one made, renamed or moved to another basket or kind (`deleted` false), or one deleted
// (true). It follows the change itself already; every other window learns it as it learns this copy's
// own changes (FollowSecurityChanges, and for a deletion FollowSecurityDeletions), and the chooser reads
// its tree again before its next use. What the other windows do about a deletion is said in one
// message after the finder's own. Sent while windows follow a notice, what that notice carried is not
// sent again: a change of names, baskets or kinds (every notice makes the windows that walk the archive
// read it again), and a deletion while a deletion's notice is followed (its lines are TellSecurityGone's).
// A deletion met while following another notice, or the quotes' change, is sent once that follow has
// ended, once.
void AnnounceChangeFound(QObject* finder, bool deleted);
// What a window (`finder`, named `window` in the messages) says of a security gone, `text` in the words
// of SecurityGoneText: while the windows follow a deletion, a line of its one message; otherwise the
// window's own message (`show`), after which the other windows learn the deletion it found.
void TellSecurityGone(QObject* finder, const QString& window, const QString& text,
                      const std::function<void(const QString&)>& show);
// The one way a window that walks a list of securities read at its open learns that the list changed:
// `work` runs for `window` after any change of the archive's securities, its own made through `from`
// excepted, as FollowSecurityDeletions runs (a deletion's follow work, once the work has ended, several
// notices one run). `deleted`: a deletion was among the changes since its last run.
void FollowSecurityChanges(QObject* window, std::function<void(bool deleted)> work);
// Sent by this copy's work that writes, adds or deletes rows of `tables` other than the quotes and the
// securities, which have notices of their own: the alarm tests, the menu's deletions of the levels and
// alarms, a purchase from the main window's entry, every write of a list window. `from` is the window
// that made it, which shows it already.
void AnnounceRowsChanged(const QStringList& tables, QObject* from = nullptr);
// `work` runs for `window` after this copy changed rows of any of `tables`, its own changes made
// through `from` excepted: from the event loop once the work has ended, several notices one run.
void FollowRowChanges(QObject* window, const QStringList& tables, std::function<void()> work);
