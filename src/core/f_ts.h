#pragma once
// The access password prompt of start-up. It can be left only through Ok with
// the right password or through Annulla: Esc and the title bar do nothing.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// A password box as the program shows it: "#" for each character, at most 12.
void SetUpPasswordBox(QLineEdit* box);

class f_ts : public QDialog {
    Q_OBJECT
public:
    explicit f_ts(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* Label2[2] = {};
    QLineEdit* text_1 = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* annulla = nullptr;

    void ok_Click();
    void annulla_Click();

public Q_SLOTS:
    void reject() override {} // Esc and the title-bar close must not pass the prompt

private:
    void Form_Load();
};
