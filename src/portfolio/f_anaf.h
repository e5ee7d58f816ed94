#pragma once
// The returns of each purchase of one security in the active portfolio. Read-only.

#include "portfolio/analysisgrid.h"

#include <QWidget>

class QLineEdit;
class QTableWidget;

class f_anaf : public QWidget {
    Q_OBJECT
public:
    explicit f_anaf(QWidget* parent = nullptr);

    QTableWidget* grid() const { return fgrid_; }
    // Fills the caption, the labels and the grid for the current security.
    void CalcQuoteFondo();

private:
    void scegli_Click();

    SecurityFields fields_;
    QLineEdit* l_ultdata_ = nullptr;
    QLineEdit* l_ultquota_ = nullptr;
    QTableWidget* fgrid_ = nullptr;
    bool filling_ = false;
};
