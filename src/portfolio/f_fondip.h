#pragma once
// The securities of the active portfolio in their list order NP: positions edited in place,
// memberships removed with Del, securities added through the chooser. The list keeps the portfolio
// it was opened for.

#include "archive/datagridwindow.h"

class f_fondip : public DataGridWindow {
    Q_OBJECT
public:
    explicit f_fondip(QWidget* parent = nullptr);

    // The portfolio the list shows.
    qint32 listedPortfolio() const { return portfolio_; }
    void newrec_Click() override;

protected:
    void beforeDelete(int row) override;

private:
    qint32 portfolio_ = 0;
};
