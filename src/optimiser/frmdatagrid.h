#pragma once
// frmDataGrid: the stored optimisation results of the current security and its primary system
// type, on the data grid: sort by header, stacked filters, Del, the deletion of every result or of
// all but each run's best 10, and the copy of a chosen row into the parameter editor (and into the
// optimiser's result boxes while it is open).

#include <QDialog>

class DataGridView;
class QPushButton;

class frmDataGrid : public QDialog {
    Q_OBJECT
public:
    explicit frmDataGrid(QWidget* parent = nullptr);

    DataGridView* grid = nullptr;
    QPushButton* cmdRefresh = nullptr;
    QPushButton* cmdFilter = nullptr;
    QPushButton* CmdCFilt = nullptr;
    QPushButton* eliminaall = nullptr;
    QPushButton* elimina = nullptr;
    QPushButton* scegli = nullptr;

    void eliminaall_Click();
    void elimina_Click();
    void scegli_Click();

private:
    void RefrCol();
    qint32 rn_ = 0;
    qint16 tipo_ = 0;
};
