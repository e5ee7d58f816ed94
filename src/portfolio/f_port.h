#pragma once
// The portfolio archive: one Portafogli row at a time by name, with its planned allocation over six
// fund categories and the type word of its score. It makes the portfolio on screen the active one
// and opens the list of its securities. Moving to another record stores the fields the user changed
// as they stand; "&Aggiorna" stores them cleaned. A field another copy changed meanwhile is shown as
// stored then; one both changed stores nothing and is told.

#include "archive/recordwindow.h"
#include "portfolio/portfoliocard.h"

#include <array>

class PercentBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RecordNavigator;

class f_port : public RecordWindow {
    Q_OBJECT
public:
    explicit f_port(QWidget* parent = nullptr);

    std::array<QLineEdit*, 4> txtFields{}; // Nome, Gestore, Commento, Tipologia
    std::array<PercentBox*, 6> mask{};      // in the order of AllocationFields
    QLineEdit* t_rn = nullptr;              // hidden: the record's RN
    QLabel* l_tipop = nullptr;
    QPushButton* lista = nullptr;
    QPushButton* scegli = nullptr;
    QPushButton* cmdClose = nullptr;
    RecordNavigator* datPrimaryRS = nullptr;

    void cmdUpdate_Click() override;
    void cmdDelete_Click() override;
    // False when no portfolio was made active (none on screen, or another copy deleted it: told).
    bool scegli_Click();
    void lista_Click();
    void mask_Change();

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
    // Reads the card of a portfolio (0: none) for the next fillRecord; the screen is not touched.
    Result readCard(qint32 rn);
    void fillRecord(int row);
    // "il Portafoglio "Alfa"", as a message names the record on screen.
    QString portfolioNamed(const QString& name) const;
    void showCard(const PortfolioCard& card);
    // A new card stored whole, one read before by the fields the user changed (`cleaned`: the other
    // texts cleaned as stored now): a field another copy changed too meanwhile stores nothing and is
    // told (StoreEditedFields, core/editedfields.h).
    bool store(bool cleaned = false);
    // After the write (`t`: what was typed): a portfolio gone or a refusal told, else the card read back.
    bool afterStore(const StoredPortfolio& stored, const Typed& t);
    // Another copy deleted the portfolio on screen: says so, with what was not done (`notDone`), and
    // moves the card on (RecordCursor::dropGone).
    void tellGone(const QString& notDone);
    void datPrimaryRS_Reposition();

    Typed shown_;
    PortfolioCard read_;      // the card read for the next fill
    PortfolioCard shownRead_; // the card on screen as the file held it, to tell another copy's changes
};
