#pragma once
// The lists of the alarms library: every stop-loss and take-profit level (f_sletp), the levels of one
// security (f_gridsl, alarms/f_gridsl.h) and the log of fired alarms (f_alist). Their queries and
// column tables are here, apart from the windows, so that tests read them as the windows do.

#include "archive/datagridwindow.h"

// Every level joined to its security; the key SLeTP.ID rides along hidden.
GridQuery LevelListQuery();
QList<GridColumn> LevelListColumns();
// Every fired alarm joined to its security, newest first; the key Allarmi.ID rides along hidden.
GridQuery AlarmListQuery();
QList<GridColumn> AlarmListColumns();

// The check every level grid makes of a typed operator: one of the four, refused with the shared
// message otherwise. The value's column is a single the row needs (GridColumn::single, required).
void CheckLevelCells(DataGridModel* model, int operatorColumn);

class f_sletp : public DataGridWindow {
    Q_OBJECT
public:
    explicit f_sletp(QWidget* parent = nullptr);
    void newrec_Click() override;
};

class f_alist : public DataGridWindow {
    Q_OBJECT
public:
    explicit f_alist(QWidget* parent = nullptr);
    QPushButton* eliminaall = nullptr;
    void eliminaall_Click();
};
