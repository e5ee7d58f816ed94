#pragma once
// The analysis, trading-system and alarm parameters of the security MManager::CurrentSecurityRN,
// with a navigation bar over every Titoli row. MManager::SecurityParams follows each row as it is
// left or saved; on closing it holds the row of CurrentSecurityRN again.

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RecordNavigator;

class frmParametriTitoli : public QDialog {
    Q_OBJECT
public:
    explicit frmParametriTitoli(QWidget* parent = nullptr);

    std::array<QCheckBox*, 22> chkFields{}; // null where no box has that number
    std::array<QLineEdit*, 30> txtFields{};
    QComboBox* combo1 = nullptr;
    QGroupBox* rsiRocSide = nullptr; // "Sistema su RSI/ROC:"
    QGroupBox* averagesSide = nullptr; // "Sistema su MM:"
    QPushButton* imposta = nullptr;
    QPushButton* consulta = nullptr;
    QPushButton* elabora = nullptr;
    QPushButton* cmdChiudi = nullptr;
    RecordNavigator* navigator = nullptr;

    void cmdChiudi_Click();
    void elabora_Click();
    void consulta_Click();
    void imposta_Click();
    // Moves to the row at that place (0 first), storing the row on screen first.
    bool moveTo(int row);
    qint32 shownRN() const;

public Q_SLOTS:
    void reject() override; // the close box saves too

private:
    void showRow(int row);
    bool saveRow();
    void setSides();
    QWidget* side(const QString& caption, QGroupBox** box, std::initializer_list<std::pair<const char*, int>> rows);

    QList<qint32> rows_;
    int row_ = -1;
};
