#pragma once
// The composition advisor: three pages of advice built from the planned and actual percentages
// of the open composition window's grid. Modal, closed only by "&OK", Enter or Esc.

#include "portfolio/advisor.h"

#include <QDialog>

class QLabel;
class QPushButton;

class frmTip : public QDialog {
    Q_OBJECT
public:
    explicit frmTip(QWidget* parent = nullptr);

    qint16 AdviceIndex = 0;
    const AdvicePages& pages() const { return pages_; }
    QLabel* l_title = nullptr;
    QLabel* l_text = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdNextTip = nullptr;
    QPushButton* preced = nullptr;

    void cmdNextTip_Click();
    void preced_Click();
    void cmdOK_Click();

public Q_SLOTS:
    // Esc presses "&OK".
    void reject() override { cmdOK_Click(); }

private:
    void showPage();

    AdvicePages pages_;
};
