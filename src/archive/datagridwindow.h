#pragma once
// The frame of the list windows that edit the rows of one query in the data grid (the portfolio's
// securities and operations, the alarm lists): the grid over the window, the button bar along the
// bottom ("&Rileggi", "Crea &Filtro", "&Annulla Filtro", the member's new-record button, the hidden
// "&Ordina" and "&Chiudi") with its hint, the column table laid out again after every query, and the
// member's hooks: its own layout after the table's, an action before a row is deleted, the new-record
// action. The grid itself is DataGridView over DataGridModel; this frame only puts a window round it.
//
// What this copy changes elsewhere (the alarm tests, the menu's commands, another list, the archive's
// securities) is read again as it happens, as another copy's changes are as the window comes forward;
// the list's own writes are told to the other windows.
//
// A query that fails shows "Errore:" + number + " " + description; a write the database or a column
// refuses shows the member's data-error prefix + text. Both are OK boxes without an icon, titled with
// the application's name; the rows shown stay.

#include "archive/datagrid.h"

#include <QSize>
#include <QWidget>

class DataGridView;
class QLabel;
class QPushButton;
class QTableView;

struct DataGridWindowSetup {
    const char* objectName = "";
    QString caption;
    QSize size;          // when first shown, pixels
    GridQuery query;     // the record source, with its values bound
    QList<GridColumn> columns;
    QString gridTip;
    // Del on a selected row deletes the record of this table whose key column holds the row's value
    // of the result column deleteKeyField; empty table: no delete.
    QString deleteTable;
    QString deleteKeyColumn;
    QString deleteKeyField;
    // Every table whose rows the list shows, joined ones too: this copy's change of any of them
    // (AnnounceRowsChanged; the securities' own notice for Titoli) reads the rows again, and so does
    // another copy's, met as the window comes forward.
    QStringList rowTables;
    QString newRecordCaption; // empty: no new-record button
    QString newRecordTip;
    QString dataErrorPrefix = QStringLiteral("Data error event hit err:");
};

class DataGridWindow : public QWidget {
    Q_OBJECT
public:
    explicit DataGridWindow(DataGridWindowSetup setup, QWidget* parent = nullptr);

    DataGridView* grid = nullptr;
    QTableView* grdDataGrid = nullptr;
    QPushButton* cmdRefresh = nullptr;
    QPushButton* cmdFilter = nullptr;
    QPushButton* CmdCFilt = nullptr;
    QPushButton* newrec = nullptr; // nullptr when the member has no new-record action
    QPushButton* cmdSort = nullptr;  // hidden
    QPushButton* cmdClose = nullptr; // hidden
    QLabel* Label2 = nullptr;

    DataGridModel* model() const;
    // The member's first size, which the frame gives a new child window.
    QSize sizeHint() const override;

    void cmdRefresh_Click();
    void cmdFilter_Click();
    void CmdCFilt_Click();
    void cmdSort_Click();
    // Runs the record source again: every row, without filter or sort (the return of a new record).
    void requeryRecordSource();

    // An OK box without an icon titled with the application's name.
    static void ShowApplicationMessage(const QString& text);

protected:
    // Opens the record source; members call it at the end of their constructor.
    void Form_Load();
    virtual void newrec_Click() {}
    // The member's own layout, after the column table's widths and hidden columns.
    virtual void RefrCol() {}
    // Before the current row is deleted.
    virtual void beforeDelete(int /*row*/) {}
    void closeEvent(QCloseEvent* event) override;

private:
    void applyColumns();
    QString dataErrorPrefix_;
    QSize firstSize_;
};
