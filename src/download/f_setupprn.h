#pragma once
// The download options window.

#include "download/downloadoptions.h"

#include <array>
#include <QComboBox>
#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPushButton;

// An editable list of fund companies whose opening first passes the command tip.
class FundCompanyCombo : public QComboBox {
public:
    using QComboBox::QComboBox;
    void showPopup() override;
};

class f_setupprn : public QDialog {
    Q_OBJECT
public:
    explicit f_setupprn(QWidget* parent = nullptr);

    std::array<QCheckBox*, kDownloadFlagCount> ch_flag{};
    // combo1, Combo2, ..., Combo5.
    std::array<FundCompanyCombo*, 5> combo{};
    QPushButton* tutto = nullptr;
    QPushButton* niente = nullptr;
    QLineEdit* t_min = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* annulla = nullptr;

    void tutto_Click();
    void niente_Click();
    void ok_Click();
    void annulla_Click();

    void reject() override; // Esc is Annulla

private:
    void Form_Load();
};
