#pragma once
// The About box: title, version, notice, the product's links and the system information tool.

#include <QDialog>

class QLabel;
class QPushButton;

class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget* parent = nullptr);

    QLabel* picIcon = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblDescription = nullptr;
    QLabel* lblDisclaimer = nullptr;
    QLabel* lblink1 = nullptr;
    QLabel* lblink2 = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdSysInfo = nullptr;

    void Form_Load();
    void cmdOK_Click();
    void cmdSysInfo_Click();
    void lblink1_Click();
    void lblink2_Click();
    void StartSysInfo();

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setUnderlined(QLabel* label, bool on);
};

// The settings store stands in for the system registry: true when the value exists and is not empty.
bool GetKeyValue(const QString& keyName, const QString& valueName, QString& value);
