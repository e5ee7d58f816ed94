#pragma once
// The record filter: up to five conditions on the columns of MManager::FilterSourceRecordset,
// answered in MManager::FilterText (empty when cancelled or when row 1 has no field). Only its two
// buttons close it; each use starts blank.

#include <QDialog>
#include <array>

class QComboBox;
class QLineEdit;
class QPushButton;

class f_filtri : public QDialog {
    Q_OBJECT
public:
    explicit f_filtri(QWidget* parent = nullptr);

    static constexpr int Rows = 5;
    // Index 0 is row 1; row 1 has no joiner (tip[0] is null).
    std::array<QComboBox*, Rows> tip{};
    std::array<QComboBox*, Rows> lista{};
    std::array<QComboBox*, Rows> ope{};
    std::array<QLineEdit*, Rows> text{};
    QPushButton* ok = nullptr;
    QPushButton* chiudi = nullptr;

    void ok_Click();
    void chiudi_Click();

public Q_SLOTS:
    void reject() override {} // Esc and the title bar's close do nothing

private:
    void Form_Load();
};
