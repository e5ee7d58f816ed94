#pragma once
// The securities archive: one Titoli row at a time in the archive's order, with its name, basket,
// kind, comment and six tickers. Moving to another record stores the controls as they stand;
// "&Aggiorna" stores them cleaned. MManager::CurrentSecurityRN follows the record on screen.

#include "archive/recordwindow.h"
#include "archive/securitycard.h"

#include <array>

class QComboBox;
class QDataWidgetMapper;
class QLabel;
class QLineEdit;
class QPushButton;
class QSqlTableModel;
class RecordNavigator;

class frmTitoli : public RecordWindow {
    Q_OBJECT
public:
    explicit frmTitoli(QWidget* parent = nullptr);

    std::array<QLineEdit*, 8> txtFields{};
    QComboBox* combo1 = nullptr; // Tipo
    QComboBox* combo2 = nullptr; // Paniere
    QPushButton* parametri = nullptr;
    QPushButton* note = nullptr;
    QPushButton* griglia = nullptr;
    QPushButton* scegli = nullptr;
    QPushButton* cmdClose = nullptr;
    RecordNavigator* navigator = nullptr; // the data control's bar, "Record: n di m"

    void cmdUpdate_Click() override;
    void cmdDelete_Click() override;
    void griglia_Click();
    void note_Click();
    void parametri_Click();
    void scegli_Click();

    // Moves to the security; false when it is not among the records.
    bool moveToSecurity(qint32 rn);
    // Reads the archive again and shows the security (the first record when it is gone or 0).
    void reread(qint32 rn);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    SecurityCard typedCard() const;
    void showCard(const SecurityCard& card);
    void fillRecord(int row);
    bool store(const SecurityCard& card);
    void datPrimaryRS_Reposition();
    QList<qint32> readKeys();

    QSqlTableModel* model_ = nullptr;
    QDataWidgetMapper* mapper_ = nullptr;
    SecurityCard shown_; // the card as shown, to tell whether the user changed it
};
