#pragma once
// The change dialog of the access password, opened from the main window.

#include <QDialog>

class QLineEdit;
class QPushButton;

class f_cha : public QDialog {
    Q_OBJECT
public:
    explicit f_cha(QWidget* parent = nullptr);

    QLineEdit* t_pwd = nullptr;
    QLineEdit* t_ver = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* annulla = nullptr;

    void ok_Click();
    void annulla_Click();
};
