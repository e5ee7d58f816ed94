#pragma once
// The user preferences: the help levels, switching every command tip back on,
// and the two option windows of the data updates. Left only through Ok or Annulla.

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

class f_setpr : public QDialog {
    Q_OBJECT
public:
    explicit f_setpr(QWidget* parent = nullptr);

    // 3 FlagIntro, 0 FlagLivello1, 1 FlagLivello2, 2 FlagLivello3.
    QCheckBox* ch_flag[4] = {};
    QPushButton* tutto = nullptr;
    QPushButton* impostams = nullptr;
    QPushButton* imposta = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* annulla = nullptr;

    void ok_Click();
    void annulla_Click();
    void tutto_Click();
    void imposta_Click();
    void impostams_Click();

public Q_SLOTS:
    void reject() override {} // no way out but the two buttons

private:
    void Form_Load();
    qint64 rowRN_ = 0;
};
