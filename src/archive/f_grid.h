#pragma once
// The quote editor: a security of the archive (navigation bar or chooser) above, its quotes below
// in a data grid, oldest first, the row for a new day current below the newest. A close or a day written, or a quote
// deleted, recomputes the daily change of that quote and of the stored days after its new and its old
// day; a new quote belongs to the security shown. Quotes changed by a command (a range
// adjustment, an import, a deletion) are read again, and so is the archive's list of securities after
// every change of it (one made, renamed, moved, deleted). A pick or a step to a security the list does
// not hold as the file does reads the list again; one the file no longer holds is told.

#include "archive/quoterules.h"
#include "archive/securitycard.h"
#include "core/filereading.h"

#include <QDate>
#include <QHash>
#include <QWidget>
#include <array>
#include <optional>
#include <utility>

class DataGridView;
class QLineEdit;
class QPushButton;
class RecordNavigator;

class f_grid : public QWidget {
    Q_OBJECT
public:
    explicit f_grid(QWidget* parent = nullptr);

    RecordNavigator* navigator = nullptr;
    std::array<QLineEdit*, 3> fields{}; // Nome, Paniere, Tipo (read-only)
    QPushButton* scegli = nullptr;
    DataGridView* grid = nullptr;

    void scegli_Click();
    // Shows the security at that place of the archive (0 first), its quotes from the oldest day. When
    // its quotes cannot be read the window stays on the security it showed, and says so: false.
    bool datPrimaryRS_Reposition(int row);
    // The chooser's pick: false when the window did not move (a security no longer in the archive is
    // told).
    bool moveToSecurity(qint32 rn);
    qint32 currentRN() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void grdDataGrid_AfterColEdit(int row, int column);
    // At the window's open, at each activation and after the chooser the focus is in the quotes grid,
    // on its current cell (the new day's row, as the window shows a security).
    void focusGrid();
    // The reading a command's change asked for (quotes changed, securities deleted), once the typed
    // values are settled; while the user keeps values that cannot be stored yet it waits for them.
    void followChanges();
    // Where the current cell stands: on a stored day, or (no day) on the row marked "*".
    struct QuotePlace {
        QVariant day; // as read from the file
        int column = -1; // the day's column when none
        int fromEnd = 0; // a day being typed: its row counted back from the last, as a reading again keeps them
        bool typed = false; // a stored day whose row holds typed values
        bool inView = false; // the cell showed: the view follows it
    };
    QuotePlace currentPlace() const;
    // The current cell put on the place's day, kept in view when it showed; the day gone or a day being
    // typed given up, on the "Data:" cell of the row marked "*", the view where it stood; a security
    // shown anew, on that cell with the newest day in view directly above it. Every laying out of the
    // rows anew ends here (at the model's reset).
    void showPlace(const QuotePlace& place);
    QuotePlace placeAtReset_;  // where the user stood as the rows began to be laid out anew
    bool newSecurity_ = false; // the rows laid out are another security's: the row marked "*"

    // The quotes of the security shown read again (a command or another copy changed them), the
    // current cell kept on its day.
    void rereadQuotes();
    // After a write found quotes or their security deleted, or a command deleted securities: the
    // archive and the quotes read again, the window moving to a security still there when the one
    // shown went. `ownerGone` is the refusal of a write for the security gone, told with the move.
    void rereadAfterRowsGone(const QString& ownerGone = QString());
    // The archive's list read again after securities were made, renamed or moved, the window on its
    // security; false when it could not be read (told). The security shown gone from it is left to
    // the reading after a deletion (archiveChanged_).
    bool readList();
    // A step or pick to the security at `row` of the list: checked against the file first, so that one
    // another copy renamed, moved or deleted makes the list be read again, and one deleted is told,
    // the window going on to the one now in its place.
    bool stepTo(int row);
    // "il titolo <nome> non è più nell'archivio: la finestra mostra ora <the one shown>."
    void tellNotInArchive(const QString& nome);
    // Says what a security's deletion did to the window; met at its own step, the other windows learn
    // it (TellSecurityGone).
    void tellGone(const QString& text);
    // After a step or pick read the list again: what another copy changed since `before` (a security
    // made, renamed, moved or deleted) is sent to the other windows (AnnounceChangeFound).
    void announceFound(const QList<ArchiveSecurity>& before);
    void RefrCol();
    int dateWidth() const;
    // The days the grid keeps as typed, not stored yet (new quotes told incomplete), but `except`.
    QList<TypedQuote> keptDays(int except) const;
    // Once kept days were stored or dropped: the change of each quote stored after one of them is
    // worked out again from the day before it now, and stored. One that cannot be stored is told and
    // owed (redoOwed_): tried again after the next write or deletion, and at the close, which waits for it.
    void redoAfterKept();
    // A stored quote's change worked out again from the day before it now (the days `kept` taken in)
    // and written, in the transaction under way: what was stored (none after a close of 0, or for a
    // change the archive cannot hold: it stays), and whether a kept day stands directly before it.
    struct Redone {
        Result result;
        std::optional<double> stored;
        bool afterTyped = false;
    };
    Redone redoChange(qint32 rn, const QuoteClose& quote, const QList<TypedQuote>& kept);
    // In the write or deletion under way: the change of the stored quote following each of `days`
    // (the quote `written` passed over) worked out again, shown and remembered once committed.
    Result redoFollowing(qint32 rn, const QList<QDate>& days, const QList<TypedQuote>& kept, qint64 written);
    // afterKept_ as a write found the quote `id`, once the write is committed (rememberNow: at once).
    void rememberAfterKept(qint64 id, qint32 rn, const QDate& day, bool afterTyped);
    void rememberNow(qint64 id, qint32 rn, const QDate& day, bool afterTyped);
    // The changes stored for these quotes (by number), shown in the rows the grid holds.
    void showRedone(const QHash<qint64, double>& redone);
    // From a write's hook: an owed redo is tried once the write is committed.
    void queueOwedRedo();
    // The archive's list as the file holds it now, or none with why (`failure`).
    std::optional<QList<ArchiveSecurity>> readArchive(QString* failure);
    // At an activation after another copy changed the file: the list read again as after a step when it
    // wrote the securities, what changed sent to the other windows; the quotes shown read again when it
    // added or deleted some (rereadQuotes), the typed and kept rows as typed.
    void readAgainAfterAnotherCopy(bool securities, bool quotes);

    QList<ArchiveSecurity> archive_;
    FileReading fileRead_; // the file as archive_ was read
    int row_ = -1;
    qint32 madeCurrent_ = 0; // the security the editor last made current
    bool rereadQueued_ = false;
    bool quotesChanged_ = false;  // a command changed the quotes shown: they are read again
    bool archiveChanged_ = false; // a command deleted securities: the archive is read again too
    bool listChanged_ = false;    // securities were made, renamed or moved: the list is read again
    qint32 askedGone_ = 0; // the security shown another copy deleted, whose values kept the user would not give up
    // The change the edit check worked out for a typed close (row, change), for the hook after it.
    std::optional<std::pair<int, double>> provisional_;
    // The quotes whose stored change was worked out while a day kept as typed stood directly before
    // them: worked out again once that day is stored or dropped.
    QHash<qint64, std::pair<qint32, QDate>> afterKept_; // by number: its security and day
    bool redoOwed_ = false;       // redoAfterKept could not store afterKept_'s changes
    bool owedRedoQueued_ = false;
    int redoFailures_ = 0;        // how many times it could not, for the close to tell one it just met
    // Counts the moves a settle made to another security (the one shown went): a move asked for
    // meanwhile stops.
    int archiveReads_ = 0;
};
