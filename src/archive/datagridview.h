#pragma once
// The window side of the data grid (datagrid.h): the table, its column layout after every query,
// sorting by a header click (Shift, Ctrl or Alt held: descending) or by a typed column name, the
// record filter, re-reading, and the writing of a changed row when the user leaves it. A window
// puts the view in its layout and wires its own buttons to the operations. Every failure is shown
// as "Errore:" + number + " " + description, and the rows shown stay; a typed value refused in words
// of its own (an emptied cell the row needs, a number the archive cannot hold) as those words.

#include "archive/activationclick.h"
#include "archive/datagrid.h"
#include "core/dialogbuttons.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

class QHBoxLayout;
class QPaintEvent;
class QPushButton;
class QTableView;

// Opens `window` (once, when it is first shown) wide enough for every column of `table`, within the
// frame; the height stays the window's own.
void OpenWideEnoughForColumns(QWidget* window, QTableView* table);
// The width at which `table` shows every shown column whole, with room for its vertical scroll bar.
int TableWidthForAllColumns(const QTableView* table);

class DataGridView : public QWidget {
    Q_OBJECT
public:
    // Takes the model over.
    explicit DataGridView(DataGridModel* model, QWidget* parent = nullptr);

    DataGridModel* model() const { return model_; }
    QTableView* grdDataGrid = nullptr;

    // The window's own layout of the columns (RefrCol), run after the column table's widths and
    // hidden columns are applied, after every query.
    void setLayoutHook(std::function<void()> hook) { layoutHook_ = std::move(hook); }
    // The prompt of the sort by a typed column name.
    void setSortPrompt(const QString& prompt) { sortPrompt_ = prompt; }
    // How failures reach the user: a query (re-read, sort, filter) or a write the database or the
    // column refused (a changed row, a delete, a typed value). By default both are ShowGridError.
    enum class Failure { Query, Write };
    void setFailureReporter(std::function<void(Failure, const QString&)> reporter) {
        reporter_ = std::move(reporter);
    }
    // Reads the file again after a write found rows another copy deleted (their values were told and
    // went), or found the security or portfolio of its rows gone; by default the rows again, with the
    // filters and sort in force. The hook is handed that last refusal (empty for none) to tell it
    // itself, together with what it did.
    void setRowsGoneHook(std::function<void(const QString& ownerGone)> hook) { rowsGone_ = std::move(hook); }
    // After every deletion of securities (QuoteChanges::securitiesDeleted) the rows are read again as
    // "&Rileggi" reads them, once the deletion's work has ended: no row of a deleted security stays.
    // When typed values that cannot be stored yet are kept (the user would not give them up), the
    // reading waits until they are stored or given up, then happens, whatever settled them.
    void rereadAfterDeletions();
    // The same after every change of the archive's securities (QuoteChanges::securitiesChanged: made,
    // renamed, moved to another basket, deleted), for a grid whose rows are the securities; the changes
    // this grid wrote itself are in its rows already. It writes none of its typed rows for them: those
    // stay as typed, the rest read again.
    void rereadAfterSecurityChanges();
    // After another copy changed the rows since they were read (met at the window's activation), or a
    // window of this copy wrote them elsewhere (a notice): the rows again as "&Rileggi" reads them,
    // typed rows kept as typed and the records drawn in place. What another copy changed in the
    // securities a grid of securities lists, met by its reading or by its "&Rileggi", is sent to the
    // other windows (AnnounceChangeFound).
    void readAgainAfterAnotherCopy();
    // At each activation of `window` (the window that holds the grid), once another copy wrote any of
    // `tables` (every table the rows show) since the rows were read: the rows again, as
    // readAgainAfterAnotherCopy reads them.
    void readAgainAtActivation(QWidget* window, QStringList tables);
    // The cell made current when the table takes the focus by the keyboard with none, and whenever
    // the rows change under the cursor without the user moving it (its row deleted, its record gone
    // at a reading or left out by a filter, a started record given up): where a key typed at once
    // starts a new record. By default the first typed cell of the row marked "*"; in a grid without
    // one, none, so that a key typed before the user picks a cell changes no record.
    void setStartCell(std::function<QModelIndex()> cell);
    // The current cell put where typing starts a new record (the start cell), or none; the view stays.
    void showNewRecordCell();
    // Every move of the cursor the user did not make goes through here: it writes no row, and the view
    // stays where it stood unless asked to bring the cell into view (a key typed there does that
    // itself). An invalid cell leaves none current.
    enum class ViewMove { Stay, IntoView };
    void putCursor(const QModelIndex& at, ViewMove move);
    // Whether the cell shows, wholly or in part.
    bool cellInView(const QModelIndex& at) const;
    // How a window keeps the current cell itself as the rows are laid out anew: `take` as the model is
    // about to be reset, `show` once it is. By default the cell stays on its record (its key), on the
    // row marked "*" or on a started record; with its record gone, on the start cell.
    void setPlaceKeeper(std::function<void()> take, std::function<void()> show);
    // Runs before the current row is deleted, with its row; it cannot stop the delete.
    void setBeforeDelete(std::function<void(int)> hook) { beforeDelete_ = std::move(hook); }

    // The operations behind the windows' buttons.
    void cmdRefresh_Click();
    void cmdFilter_Click();
    void CmdCFilt_Click();
    void cmdSort_Click();
    // Sorts by the column of the header clicked; descending when a modifier is held.
    void grdDataGrid_HeadClick(int column, Qt::KeyboardModifiers modifiers);
    // Deletes the current row (the model's delete); Del does it when the whole row is selected.
    void deleteCurrent();
    // Ends an edit in progress and writes the current row; false when the write was refused.
    bool commitPending();
    // Before a step that reads the rows again or leaves them (`step`, as the question names it: "Ordinare
    // la griglia", "Chiudere la finestra"): every row holding typed values is written. Values that a
    // refused write keeps are never dropped without a word: the user is asked whether to give them up
    // for the step. False when the step must not happen (the values stay for the next try), also when
    // the text of the cell being edited is refused as the edit ends (the refusal told, nothing asked).
    bool settleEdits(const QString& step);
    // The current row, or -1.
    int currentRow() const;

    // "Errore:" + text with an OK button, titled MainCaption.
    static void ShowGridError(const QString& text);
    // Lays the columns out by the column table (widths, hidden columns), then the window's own layout.
    void RefrCol();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void report(const Result& r, Failure kind = Failure::Query);
    // A query refused by the file says what did not happen ("la griglia non è stata ordinata").
    void reportQuery(const Result& r, const QString& notDone);
    // Writes the rows in their write order; the reason the first kept one was refused, if any.
    QString settleRows();
    // Once rows were found gone: the file read again, unless values kept in other rows would go.
    void afterRowsGone();
    // Drops a new record not stored yet (Escape, Del), the current cell kept in place.
    void abandonNewRow(int row);

    DataGridModel* model_;
    std::function<void()> layoutHook_;
    std::function<void(Failure, const QString&)> reporter_;
    std::function<void(int)> beforeDelete_;
    std::function<void(const QString&)> rowsGone_;
    // Writes the row left with the rows that hold values kept from earlier refusals, so that what is
    // worked out from the file sees every row as the user sees it; each refusal told once.
    Result writeRowLeft(int row);
    // The reading after a deletion of securities, once typed values are settled; while the user
    // keeps values it waits for them (DataGridModel::editsSettled).
    void followDeletions();
    // The waiting reading once kept values are settled, for either of the two above.
    void waitForSettledEdits();
    // The rows read again, the kept values settled; a failure told.
    void rereadRows();
    // Where the current cell stands, for its place as the rows are laid out anew.
    struct Place {
        bool current = false;
        QVariant key;    // its record's
        int fromEnd = 0; // the row marked "*" or a started record, counted back from the last
        int row = -1;
        int column = -1;
        bool inView = false;
    };
    Place currentPlace() const;
    Place placeOf(const QModelIndex& at) const;
    bool autoScrollHeld_ = false; // while the row under the cursor is taken out
    QModelIndex newRecordCell() const;
    bool currentRemoved_ = false; // the row under the cursor is being taken out
    void showPlace(const Place& place);
    Place placeAtReset_;
    QVariantList recordShown(int row) const;
    // The row that shows `record` now, looked for from `near`; -1 when none does.
    int rowOfRecord(const QVariantList& record, int near) const;
    // After a reading again: the top record shown back where it was drawn.
    void keepRowsDrawn(const QList<DrawnRow>& drawn);
    QList<DrawnRow> rowsAtReading_;
    // The click that brings the window forward, the gestures of the clicks on the rows, and the
    // messages held for them.
    ActivationClick* clicks_ = nullptr;
    // The room below the last row header painted as the header paints it; false when the paint asked
    // for reaches a header.
    bool paintRoomBelowHeaders(const QPaintEvent* paint) const;
    QVariantList selectedAtReset_; // the record of the row selected whole as the rows are laid out anew
    std::pair<int, int> removedAt_{-1, -1}; // the first row taken out, and the cursor's column
    // A cell being typed as the rows are laid out anew (a reading at the window's look, a notice of
    // another window's change): the view's reset would throw its editor and text away. Taken before,
    // opened again on its record after with the text as typed and the focus it had; its record gone,
    // the text typed is told gone as a write of it would tell it.
    struct OpenCell {
        Place place;
        int column = -1;
        QVariant value;
        bool typed = false;      // its text is not the value the cell opened on
        bool offCurrent = false; // a refused text open beside the current cell
        int cursor = 0, selectionStart = -1, selectionLength = 0;
        bool focused = false;
        QString goneText;
    };
    OpenCell takeOpenCell() const;
    void reopenCell(const OpenCell& cell);
    OpenCell openAtReset_;
    std::function<void()> takePlace_, showPlace_;
    bool deletionsToFollow_ = false;
    bool listsSecurities_ = false; // the rows are the archive's securities
    int quietMoves_ = 0; // moves of the current cell that leave no row (a row taken out of the grid)
    bool followQueued_ = false;
    QString sortPrompt_;
    QString pendingSort_;
    bool pendingDescending_ = false;
};

// The button row of a grid window: "&Rileggi", "Crea &Filtro" and "&Annulla Filtro", wired to the
// grid's operations, then the window's own buttons.
QHBoxLayout* GridButtonRow(QWidget* parent, DataGridView* grid, QPushButton** cmdRefresh, QPushButton** cmdFilter,
                           QPushButton** CmdCFilt, std::initializer_list<DialogButton> more = {});
