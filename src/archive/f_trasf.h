#pragma once
// The quote range adjustment of the security MManager::CurrentSecurityRN: the open, low, high and
// close of the quotes of a period divided by the euro value, by a typed value, or multiplied by a
// typed value. The window closes after "&Ok", but for an adjustment the file refused (another copy's
// lock, the disk), which leaves it open with what was typed; days that cannot be read do not open it.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class f_trasf : public QDialog {
    Q_OBJECT
public:
    explicit f_trasf(QWidget* parent = nullptr);

    QLabel* lab1 = nullptr;
    QLineEdit* t_datai = nullptr;
    QLineEdit* t_dataf = nullptr;
    QRadioButton* option1 = nullptr; // divide by the euro value
    QRadioButton* option2 = nullptr; // divide by a typed value
    QRadioButton* option3 = nullptr; // multiply by a typed value
    QLabel* lab2 = nullptr;
    QLineEdit* k_valore = nullptr;
    QPushButton* salva = nullptr;
    QPushButton* annulla = nullptr;

    void salva_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void warn(const QString& text);
};
