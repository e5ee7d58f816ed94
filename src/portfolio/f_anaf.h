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
    // Fills the caption, the labels and the grid for the current security. When one of its reads fails
    // the window stays on the security it showed (one just opening does not open), and says so.
    void CalcQuoteFondo();

private:
    void scegli_Click();

    SecurityFields fields_;
    QLineEdit* l_ultdata_ = nullptr;
    QLineEdit* l_ultquota_ = nullptr;
    QTableWidget* fgrid_ = nullptr;
    bool filling_ = false;
    qint32 shownSecurity_ = 0; // the security the window shows, 0 before its load
};
