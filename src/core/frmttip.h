#pragma once
// The tip window that the command-tip gate shows in front of a command.

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;

class frmTTip : public QDialog {
    Q_OBJECT
public:
    frmTTip(qint64 tipRN, const QString& title, const QString& text, QWidget* parent = nullptr);

    QLabel* l_title = nullptr;
    QLabel* l_text = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* annulla = nullptr;
    QCheckBox* Check1 = nullptr;

    void cmdOK_Click();
    void annulla_Click();
    void Check1_Click();

protected:
    // Esc means Continua: the answer stays as it is.
    void reject() override;

private:
    qint64 tipRN_;
};
