#pragma once
// The portfolio archive: one Portafogli row at a time by name, with its planned allocation over six
// fund categories and the type word of its score. It makes the portfolio on screen the active one
// and opens the list of its securities. Moving to another record stores the controls as they
// stand; "&Aggiorna" stores them cleaned.

#include "portfolio/portfoliocard.h"

#include <QWidget>
#include <array>

class PercentBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RecordNavigator;

class f_port : public QWidget {
    Q_OBJECT
public:
    explicit f_port(QWidget* parent = nullptr);

    std::array<QLineEdit*, 4> txtFields{}; // Nome, Gestore, Commento, Tipologia
    std::array<PercentBox*, 6> mask{};      // in the order of AllocationFields
    QLineEdit* t_rn = nullptr;              // hidden: the record's RN
    QLabel* l_tipop = nullptr;
    QPushButton* lista = nullptr;
    QPushButton* cmdAdd = nullptr;
    QPushButton* cmdDelete = nullptr;
    QPushButton* cmdUpdate = nullptr;
    QPushButton* scegli = nullptr;
    QPushButton* cmdClose = nullptr;
    RecordNavigator* datPrimaryRS = nullptr;

    void cmdAdd_Click();
    void cmdUpdate_Click();
    void cmdDelete_Click();
    void scegli_Click();
    void lista_Click();
    void mask_Change();

    // Moves to a record (0 first), storing the record on screen first; stays when that is refused.
    bool moveTo(int row);
    int currentRow() const { return row_; }
    int recordCount() const { return static_cast<int>(rns_.size()); }
    // The RN of the record on screen; 0 for none or a new one.
    qint32 currentRN() const;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    struct Typed {
        std::array<QString, 4> texts;
        std::array<QString, 6> percentages;
        QString analisi;
        bool operator==(const Typed&) const = default;
    };
    Typed typed() const;
    void showRecord(int row);
    void showCard(const PortfolioCard& card);
    bool store();
    bool storeIfChanged();
    void datPrimaryRS_Reposition();

    QList<qint32> rns_;
    int row_ = -1;
    bool adding_ = false;
    Typed shown_;
};
