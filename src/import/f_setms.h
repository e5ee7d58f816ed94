#pragma once
// The MetaStock update options window.

#include <QDialog>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

class f_setms : public QDialog {
    Q_OBJECT
public:
    explicit f_setms(QWidget* parent = nullptr);

    QCheckBox* ch_window = nullptr;
    QLineEdit* t_dirms = nullptr;
    QPushButton* setdir = nullptr;
    QRadioButton* option1_0 = nullptr; // import everything
    QRadioButton* option1_1 = nullptr; // recent quotes only
    QGroupBox* recentFrame = nullptr;
    QComboBox* combo1 = nullptr;
    QCheckBox* ch_split = nullptr;
    QCheckBox* ch_new = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* annulla = nullptr;

    void option1_Click(int index);
    // False (after the message) when the period count was refused.
    bool combo1_LostFocus();
    void setdir_Click();
    void ok_Click();
    void annulla_Click();

    void reject() override; // Esc is Annulla

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    bool checking_ = false;
};
