#pragma once
// The import/export wizard: five pages that collect the operation (MetaStock folder import, ASCII
// file import, ASCII export), the ASCII field sequence, date format, reference ticker and
// options, then run it; the choices can be kept in and loaded from model files.

#include "import/wizardstate.h"

#include <QWidget>
#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QStackedWidget;

class f_wizard : public QWidget {
    Q_OBJECT
public:
    explicit f_wizard(QWidget* parent = nullptr);

    QLabel* picIcon = nullptr;
    QLabel* lblink1 = nullptr;
    QLabel* lblink2 = nullptr;
    QStackedWidget* pages = nullptr;
    std::array<QWidget*, 5> pictframe{};
    QLabel* l_nscheda = nullptr;
    QPushButton* indietro = nullptr;
    QPushButton* avanti = nullptr;
    QPushButton* annulla = nullptr;
    QPushButton* help = nullptr;
    std::array<QLabel*, 22> l_text{};
    QPushButton* carica = nullptr;
    std::array<QRadioButton*, 3> opti1{};
    std::array<QLabel*, 13> Label2{};
    std::array<QComboBox*, 11> combo{};
    QLabel* l_head = nullptr;
    QComboBox* combod = nullptr;
    QComboBox* combot = nullptr;
    QCheckBox* ch_creatit = nullptr;
    QCheckBox* ch_expall = nullptr;
    QCheckBox* ch_test = nullptr;
    QPushButton* importa = nullptr;
    QPushButton* salva = nullptr;

    // The choices as the controls hold them now.
    WizardState choices() const;

    void avanti_Click();
    void indietro_Click();
    void opti1_Click(int index);
    void ch_expall_Click();
    void combo_Click(int index);
    void carica_Click();
    void salva_Click();
    void importa_Click();
    void annulla_Click();
    void help_Click();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Shows `state_` in the controls.
    void refresh();
    void setLinkUnderlined(QLabel* link, bool underlined);

    WizardState state_;
};
