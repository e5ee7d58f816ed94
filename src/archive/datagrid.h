#pragma once
// The data grid every list window of the program shows (the securities grid, the quote editor,
// the portfolio and alarm lists, the optimiser's results): a model over one SELECT, which may join
// tables, with the window's fixed conditions and default order, its column table, sorting by one
// of its own columns, stacked record filters, and the writing of a changed row to the tables its
// columns come from. The model knows no widget; DataGridView (datagridview.h) shows it.
//
// Failures come back as Result whose text is the error number, a blank and the description, the
// form the grids report through ErrorBoxText (core/helpers.h).

#include "core/filereading.h"
#include "core/recordfilter.h"
#include "core/result.h"
#include "core/statement.h"

#include <QAbstractTableModel>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <functional>
#include <optional>

// One column of a grid.
struct GridColumn {
    QString field;   // the SELECT's result column: the name the filter and the sort use
    QString caption; // the header; the field when empty
    int width = 0;   // pixels; 0 for the view's default
    QString format;  // numbers: "0.00" and the like (digits after the point); dates: a QDate format
    ColumnKind kind = ColumnKind::Text;
    bool locked = false;
    bool hidden = false;
    // A yes/no column shown and typed as 1 and 0 (stored -1 and 0) in place of a check box.
    bool digits = false;
    bool centred = false; // text centred in its cell
    // A number the table keeps in single precision: a typed value is stored rounded as the table
    // holds it, so typing the value shown over it changes nothing; one beyond its range, or one not 0
    // that it would hold as 0, is refused.
    bool single = false;
    // A whole number the table keeps in a long integer: a fraction is not of the column's kind, and
    // one beyond the long's range is refused as a number the archive cannot hold.
    bool whole = false;
    // A value the row needs: emptying the cell is refused with its own message and the cell keeps
    // its value (an empty text typed into a cell that holds none changes nothing).
    bool required = false;
    // A price: below 1 it shows the digits its single holds that tell it apart (0.0435, 0.00203),
    // never fewer decimals than the format's; from 1 up the format alone.
    bool price = false;
    // Where an edit of the column goes: UPDATE table SET column = ? WHERE keyColumn = the row's value
    // of the result column keyField (keyColumn empty: the same name). Empty table: not editable.
    QString table;
    QString column;
    QString keyField;
    QString keyColumn;
    bool editable() const { return !locked && !table.isEmpty(); }
};

struct GridQuery {
    QString select;     // "SELECT ... FROM ... [JOIN ...]", without WHERE and ORDER BY
    QString where;      // fixed conditions with "?" placeholders (say, the active portfolio); may be empty
    QVariantList whereValues;
    QString defaultOrder; // result column names, "Tipo, Paniere, Nome"; also the order within a sort
};

// A column as the user sees it named, in messages: its header without the trailing colon
// ("Val./Close" for "Val./Close:"), the result column where it has none.
QString ColumnShownName(const GridColumn& column);

// What a write refused for now adds to its reason: the row's typed values stay in the grid.
QString KeptForNowText();

// A typed date read day first ("31/01/2035", "31-1-2035", "31.01.2035"), as stored ("yyyy-MM-dd").
std::optional<QString> GridDate(const QString& text);
// A typed yes/no ("-1", "0", "True", "False", "Vero", "Falso", "Sì", "No") as stored (-1 or 0).
std::optional<int> GridYesNo(const QString& text);

// The SQL of a filter over these columns: names from the columns only, values bound. Conditions
// join as chosen without brackets (And before Or). A value that is not of its column's kind, or a
// column the grid does not have, fails.
struct FilterSql {
    Result result;
    QString sql;
    QVariantList values;
};
FilterSql BuildFilterSql(const FilterConditions& conditions, const QList<GridColumn>& columns);

class DataGridModel : public QAbstractTableModel {
    Q_OBJECT
public:
    DataGridModel(QSqlDatabase db, GridQuery query, QList<GridColumn> columns, QObject* parent = nullptr);

    const QList<GridColumn>& columns() const { return columns_; }
    int columnOf(const QString& field) const; // -1 when the grid has no such column
    // The columns for the record filter (MManager::FilterSourceRecordset).
    FilterFields filterFields() const;

    // Runs the base query, dropping every filter and sort.
    Result select();
    // Runs the query again with the filters and sort in force ("&Rileggi"). Rows holding typed values
    // not stored yet stay as typed, the rest of each read again: a stored record on its row where the
    // file still lists it, by its key and the identity fields it was typed on (else where it stood, told
    // gone when its user leaves it), the records started below the others.
    Result requery();
    // The cell being typed, its text not handed to the model yet (invalid for none). A reading again
    // keeps its row as a row holding typed values while the file still holds the record the cell
    // writes to, though the filters now leave it out: its text is then settled as one left in the row.
    void setTypedCell(std::function<QModelIndex()> cell) { typedCell_ = std::move(cell); }
    // A cheap mark of the rows the query reads, compared by a look at another copy's commit.
    void setRowsMark(FileReading::RowsMark mark) { fileRead_.setRowsMark(std::move(mark)); }
    // The same mark taken from the rows a reading without filters reads (every row of the query, in
    // the model's columns, in the order read), which spares that reading the mark's own read of them.
    using ReadRowsMark = std::function<std::optional<QVariantList>(const QList<QVariantList>&)>;
    void setReadRowsMark(ReadRowsMark mark) { readRowsMark_ = std::move(mark); }
    // The file as the rows shown were read.
    const FileReading& fileReading() const { return fileRead_; }
    // Sorts by one of the grid's columns, keeping the filters; an unknown name fails.
    Result sortBy(const QString& field, bool descending);
    // Adds a filter on top of those in force; an empty one changes nothing.
    Result addFilter(const FilterConditions& conditions);
    // Back to the base query ("&Annulla Filtro").
    Result cancelFilter() { return select(); }

    // Writes the row's changed cells in one transaction; nothing when it has none. A write refused by
    // the file (another copy's lock, a file that cannot be written) keeps the typed values for another
    // try; one refused for the row itself puts the stored values back in the row, its refusal naming
    // the row (`setRowName`) and saying its typed values were not stored. A row the file no longer
    // holds (another copy deleted it) is a failure naming it: its typed values go, and the row leaves
    // the grid at takeRowsGone(). A new row that lacks a value of a `required` column is refused
    // before anything is written, and stays to be completed.
    Result commitRow(int row) { return commitRows({row}, false).value(0); }
    // Writes these rows in one transaction, each row's result in their order: the values worked out
    // after the write (setAfterWriteHook) come from the file with every one of them in place. Settling
    // (`settling`) is a step of its own: rows kept for now and values a held check refused do not stop
    // the rows' other typed values.
    QList<Result> commitRows(const QList<int>& rows, bool settling);
    bool rowChanged(int row) const { return edits_.contains(row); }
    // Whether the cell holds a typed value not stored yet.
    bool cellChanged(int row, int column) const { return edits_.contains(row) && edits_[row].contains(column); }
    // The rows whose typed values are not stored yet, in the grid's order.
    QList<int> editedRows() const;
    // How a message names a row ("la quotazione del 23/02/2026"); by default "la riga N".
    void setRowName(std::function<QString(int)> name) { rowName_ = std::move(name); }
    QString rowName(int row) const;
    // What a write says of a value typed on the row once its record is found gone from the file ("la
    // quotazione del 23/02/2026 non è più nell'archivio: il valore digitato non è stato memorizzato."):
    // asked of the file as it is now, a record gone with its security or portfolio names that instead.
    QString typedValueGoneText(int row, int column) const;
    // Where the grid's records are kept, as its messages say it: "nell'archivio" unless set. A row whose
    // record went is told as no longer there ("il titolo BETA non è più nel portafoglio: ..."), one whose
    // deletion was refused as still there.
    void setRowsKeptIn(QString place) { rowsKeptIn_ = std::move(place); }
    // How a refusal names the security or portfolio of the row being written ("ALFA"), when the write
    // finds it gone; by default "il titolo", "il portafoglio".
    void setOwnerName(std::function<QString(GoneOwner, int)> name) { ownerName_ = std::move(name); }
    // Takes out of the grid the rows a write found gone from the file; true when there were any, or
    // when a write found the security or portfolio of its rows gone, and the window should read the
    // file again.
    bool takeRowsGone();
    // The refusal of the last write that found the rows' security or portfolio gone, or empty.
    const QString& ownerGoneText() const { return ownerGone_; }
    // Whose absence that refusal tells: the rows' security or their portfolio.
    GoneOwner goneOwner() const { return ownerGone_.isEmpty() ? GoneOwner::None : goneOwner_; }
    // A hook could not read what it needs for the row's typed value (why: `reason`) and keeps it: the
    // user is told as for a refused write, and the row's leave by the same action (the click or key
    // that ended the cell) does not write it, which would wait for the same holder again. A later
    // leave, or a settle, does.
    void keepForNow(int row, const QString& reason);
    QSqlDatabase database() const { return db_; }
    // Gives up the typed values not stored yet: the cells show what the file holds.
    void discardEdits();

    // Insert: a last row marked "*" takes a new record; the first edit in it starts the record with
    // the window's defaults (table column to value, asked for at that moment), a new marked row
    // standing below it at once, and leaving it adds the record to `table`. A refused record is
    // dropped, the rows below moving up; one lacking a required value stays to be completed.
    void setInsert(QString table, std::function<QVariantMap()> defaults);
    bool canInsert() const { return !insertTable_.isEmpty(); }
    // Typed values not stored yet (kept after a write refused for now).
    bool hasEdits() const { return !edits_.isEmpty(); }
    // The marked row for a new record (always the last), or -1.
    int newRecordRow() const { return canInsert() ? static_cast<int>(rows_.size()) : -1; }
    // Whether the row is a started record that is not stored yet.
    bool isNewRow(int row) const { return newRows_.contains(row); }
    // The last started record that is not stored yet, or -1.
    int pendingNewRow() const;
    // Delete: the table, its key column and the result column that holds the key's value.
    void setDelete(QString table, QString keyColumn, QString keyField);
    // Fields whose values, as the grid read or wrote them, name a row together with its key, for a
    // table whose numbers the file hands out again after a deletion (the quotes): a row another copy
    // deleted, its number since given to another, is then told gone instead of changed or deleted.
    void setRowIdentity(QStringList fields) { identity_ = std::move(fields); }
    // The stored record a row shows, by the key its deletion or its edits go by; none for a new row
    // or a grid that changes nothing.
    QVariant rowKey(int row) const;
    // The stored record a row shows as the user knows it: its key with the identity fields as read; none
    // for a row without a key. Equal in two readings exactly when they show the same record.
    QVariantList rowRecord(int row) const;
    // True while a reading again (requery) lays the rows out anew: the same records, as the file holds
    // them now, which the view keeps where they were drawn.
    bool readingAgain() const { return readingAgain_; }
    bool canDelete() const { return !deleteTable_.isEmpty(); }
    // Deletes the row's record in one transaction with what the after-delete hook does. A record the
    // file no longer holds as read (another copy deleted it, its number maybe given to another since) is
    // a failure naming it, nothing deleted: the row leaves the grid at takeRowsGone().
    Result deleteRecord(int row);
    // Runs inside a deletion's transaction once the row's record is deleted (the row, its values as
    // read still in the grid): it may write what follows from the deletion, say the change of the
    // quote after the day deleted. A failure keeps the record, and is the deletion's.
    void setAfterDeleteHook(std::function<Result(int)> hook) { afterDelete_ = std::move(hook); }
    // Changes a cell as the program computes it (locked columns too); written with the row.
    void setStoredValue(int row, int column, const QVariant& value);
    // Shows a value the window itself stored in the file for the row: nothing to write.
    void showStored(int row, int column, const QVariant& value);
    // The fixed conditions' values (another security, say); select() runs the query with them.
    void setWhereValues(QVariantList values) { query_.whereValues = std::move(values); }
    const QVariantList& whereValues() const { return query_.whereValues; }
    // Runs after a cell is changed (row, column), before the row is written.
    void setAfterEdit(std::function<void(int, int)> hook) { afterEdit_ = std::move(hook); }
    // Runs before a typed value is kept (row, column, the value as the column stores it): it may change
    // the value; false refuses it, the hook having told the user, and the cell keeps its value. Both
    // hooks may read the data: for a value handed over inside another work's turn of the events they
    // run as the row is written instead.
    void setEditCheck(std::function<bool(int, int, QVariant&)> hook) { editCheck_ = std::move(hook); }
    // Runs once the rows of a write are all written, inside the same transaction, for each of them
    // (row, the values written): it gives values worked out from what the file then holds (column to
    // value, in `more`), written too, say a quote's change from the close before its day. A failure of
    // the file refuses the whole write, the typed values kept; another failure refuses that row alone.
    using AfterWriteHook = std::function<Result(int, const QHash<int, QVariant>&, QHash<int, QVariant>& more)>;
    void setAfterWriteHook(AfterWriteHook hook) { afterWrite_ = std::move(hook); }
    // From an after-write or after-delete hook: `then` runs once the write or deletion under way is
    // committed (say, showing what the hook stored in other rows), and never when it is rolled back.
    void whenCommitted(std::function<void()> then) { committed_.append(std::move(then)); }
    // Drops a started record that is not stored yet (Escape on its row); the rows below move up.
    void abandonNewRow(int row);
    // The row is a started record that lacks a value of a `required` column, and cannot be stored as typed.
    bool newRowIncomplete(int row) const;
    // Runs before a new record is added (table column to value): false drops the record, the hook
    // having told the user.
    void setInsertCheck(std::function<bool(const QVariantMap&)> hook) { insertCheck_ = std::move(hook); }
    // The file's refusal of a new record for itself (its reason, as the engine's failure is told) in the
    // window's words, which may name the record by its values (table column to value).
    void setNewRecordRefusal(std::function<QString(const QVariantMap&, const QString&)> words) {
        newRecordRefusal_ = std::move(words);
    }

    // The value of a cell as the grid read it from the file, whatever was typed over it.
    QVariant readValue(int row, int column) const;
    // The stored value of a cell (the pending edit, when there is one).
    QVariant value(int row, int column) const;
    QVariant value(int row, const QString& field) const { return value(row, columnOf(field)); }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // Takes a typed text by the column's kind (a number as ReadTypedNumber reads it, the comma as
    // decimal separator); text that does not fit the kind is refused and reported through refused(),
    // an emptied cell the row needs or a number the archive cannot hold through valueRefused().
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // How many typed values setData has refused, each told (by refused(), valueRefused() or the
    // window's check): whoever hands the model an editor's text tells by it whether it was taken.
    int refusedValues() const { return refusedValues_; }

Q_SIGNALS:
    // After every query that changed the rows: the window lays out its columns again.
    void queried();
    // A typed value the column does not take, or a write the database refused (the text as Result's).
    void refused(const QString& text);
    // A typed value refused for a reason of its own, in the words every writer of the field uses
    // ("Chiusura 1e+39: valore che l'archivio non può contenere"): the whole message.
    void valueRefused(const QString& message);
    // The typed values not stored yet are all settled: stored, given up, or gone with their rows.
    // Emitted inside the write or query that settled them.
    void editsSettled();
    // Started records that waited were stored, or dropped (abandoned, refused, given up, read over).
    // Emitted once the write or the step that did it is done.
    void startedRecordsLeft();
    // A write or a deletion of the grid's own was committed: the tables its statements changed (what
    // an after-write or after-delete hook writes is the hook's to tell). Emitted once it is done.
    void stored(const QStringList& tables);

private:
    // One row of a write (commitRows).
    struct Write {
        qsizetype at; // in the rows written
        int row;
        QHash<int, QVariant> changes;
        QVariantMap values; // a new record's
        QHash<int, QVariant> more; // worked out after the write
        bool adding = false;
        bool gone = false;
        bool done = false; // refused for the row itself: not tried again
    };
    Result run(const QList<FilterSql>& filters, const QString& sortField, bool descending, bool keepTyped = false);
    // Places the typed rows among `rows` read again (requery), with the row of the cell being typed
    // (`typing`): each typed row's new number.
    QHash<int, int> placeTyped(QList<QVariantList>& rows, const QModelIndex& typing) const;
    // Whether the file still holds the record the row's cell in `column` writes to; a file that cannot
    // tell is taken to.
    bool recordStored(int row, int column) const;
    int keyColumn() const; // the column of the key rowKey gives, or -1
    QString displayText(const GridColumn& column, const QVariant& v) const;
    void startNewRow();
    // Runs the hooks held for the row's values typed during other work; false when a check refused one.
    bool runHeldHooks(int row);

    QSqlDatabase db_;
    bool readingAgain_ = false;
    FileReading fileRead_;
    ReadRowsMark readRowsMark_;
    std::function<QModelIndex()> typedCell_;
    GridQuery query_;
    QList<GridColumn> columns_;
    QList<QVariantList> rows_;
    QHash<int, QHash<int, QVariant>> edits_; // row -> column -> value to store
    QHash<int, QSet<int>> heldHooks_;        // row -> columns typed during other work, not yet checked
    QList<FilterSql> filters_;
    QString sortField_;
    bool descending_ = false;
    QString insertTable_;
    std::function<QVariantMap()> insertDefaults_;
    QString deleteTable_;
    QStringList identity_;
    QString deleteKeyColumn_;
    QString deleteKey_;
    std::function<void(int, int)> afterEdit_;
    std::function<bool(int, int, QVariant&)> editCheck_;
    std::function<bool(const QVariantMap&)> insertCheck_;
    std::function<QString(const QVariantMap&, const QString&)> newRecordRefusal_;
    AfterWriteHook afterWrite_;
    std::function<Result(int)> afterDelete_;
    QList<std::function<void()>> committed_; // what the hooks of the write under way left for its commit
    // Runs what the hooks left for the commit, once it succeeded.
    void runCommitted();
    std::function<QString(int)> rowName_;
    int refusedValues_ = 0;
    QSet<int> keptForNow_; // rows the leave of the current action passes over (keepForNow)
    QSet<int> gone_;       // rows the file no longer holds, still in rows_
    QString ownerGone_;    // a write found the rows' owner gone: what the user is told
    GoneOwner goneOwner_ = GoneOwner::None;
    std::function<QString(GoneOwner, int)> ownerName_;
    QString rowsKeptIn_ = QStringLiteral("nell'archivio");
    // The started records not stored yet, by row, with the window's defaults they started with.
    QHash<int, QVariantMap> newRows_;
    Result requiredGiven(const QVariantMap& values) const;
    // A new record's values (the window's defaults and what was typed), checked before the write.
    QVariantMap newRowValues(int row, const QHash<int, QVariant>& edits) const;
    Result typedRequired(const QVariantMap& values) const;
    Result insertNewRow(int row, const QVariantMap& values);
    int newKeyColumn() const; // where the grid shows a new record's key, or -1
    void clearNewKey(int row);
    // The values just written for the row shown where other rows show the same field of the same record
    // (the portfolio's manager on each of its purchases), as the file now holds them.
    void showInRowsOfSameRecord(int row, const QHash<int, QVariant>& written);
    // UPDATEs the row's record, one per table and key; `gone` tells a record the file no longer holds.
    // `identity` false: the row was written by this same write, its identity fields maybe changed by it.
    Result updateRow(int row, const QHash<int, QVariant>& values, bool* gone, bool identity = true);
    // The identity fields' condition and values, for a row's UPDATE or DELETE.
    QString identityCondition() const;
    void bindIdentity(QSqlQuery& query, int row) const;
    QString goneText(int row, const QHash<int, QVariant>& changes) const;
    // What became of a row's typed values that were not stored ("il valore digitato non è stato
    // memorizzato"), naming the row when `ofRow` is given.
    QString notStoredText(const QHash<int, QVariant>& changes, const QString& ofRow = QString()) const;
    // The file refused the row for itself (`reason`): the refusal names the row and says its typed
    // values went.
    Result rowRefused(const Write& w, const Result& reason) const;
    // A write found the rows' security or portfolio gone: the refusal naming it, kept for the window.
    Result ownerGoneFailure(GoneOwner owner, int row, const QHash<int, QVariant>& changes);
    // Whether the file still holds the security and portfolio the row's record in `table` belongs to
    // (OwnersStored, by the values read).
    Result ownersStored(int row, const QString& table) const;
    // How a refusal names the row's security or portfolio gone ("il titolo ALFA").
    QString ownerNameOf(GoneOwner owner, int row) const;
    // Takes a row out of the grid, the rows below moving up with their typed values.
    void removeShownRow(int row);
    // What a step began with, for what it tells at its end.
    struct Held {
        bool edits;
        qsizetype started;
    };
    Held held() const;
    // editsSettled() when there were typed values and none is left; startedRecordsLeft() when fewer
    // started records wait than at the step's start.
    void tellIfSettled(Held had);
};
