#pragma once
// The purchases of the active portfolio with their portfolio and security: every shown field edited
// in place (each written to its own table when the row is left), the amount or the units computed
// again after an edit, purchases deleted with Del and added through the chooser. The list keeps the
// portfolio it was opened for.

#include "archive/datagridwindow.h"

class f_oper : public DataGridWindow {
    Q_OBJECT
public:
    explicit f_oper(QWidget* parent = nullptr);

    qint32 listedPortfolio() const { return portfolio_; }
    void newrec_Click() override;
    void grdDataGrid_AfterColEdit(int row, int column);

private:
    qint32 portfolio_ = 0;
};
