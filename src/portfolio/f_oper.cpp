#include "portfolio/f_oper.h"
#include "portfolio/operations.h"
#include "portfolio/portfoliolists.h"
#include "portfolio/portfolionames.h"
#include "archive/chooserreturn.h"
#include "archive/datagridview.h"
#include "core/activeportfolio.h"
#include "core/chooser.h"
#include "core/commandtip.h"
#include "core/database.h"
#include "core/mmanager.h"

namespace {
constexpr qint16 kNewPurchase = 20;

DataGridWindowSetup setup(qint32 portfolio) {
    DataGridWindowSetup s;
    s.objectName = PortfolioNames::OperationsList;
    s.caption = QStringLiteral("Modifica/Inserimento delle Operazioni del Portafoglio corrente ...");
    s.size = {12120 / 15, 4305 / 15};
    s.query = OperationsListQuery(portfolio);
    s.columns = OperationsListColumns();
    s.deleteTable = QStringLiteral("Operazioni");
    // Each row shows its portfolio's manager, name, type and analysis too, and its security's basket
    // and name.
    s.rowTables = {QStringLiteral("Operazioni"), QStringLiteral("Portafogli"), QStringLiteral("Titoli")};
    s.deleteKeyColumn = QStringLiteral("RN");
    s.deleteKeyField = QStringLiteral("Operazioni.RN");
    s.gridTip = QStringLiteral("Griglia di tutte le Operazioni di Acquisto del Portafoglio");
    s.newRecordCaption = QStringLiteral("Nuova &Operazione");
    s.newRecordTip = QStringLiteral("Aggiungi una nuova Operazione di Acquisto");
    return s;
}
} // namespace

f_oper::f_oper(QWidget* parent)
    : DataGridWindow(setup(MManager::ActivePortfolioRN), parent), portfolio_(MManager::ActivePortfolioRN) {
    model()->setAfterEdit([this](int row, int column) { grdDataGrid_AfterColEdit(row, column); });
    RegisterChooserReturn(kNewPurchase, this, [this] { requeryRecordSource(); });
    NameListedPortfolioInRefusals(model(), portfolio_);
    // A purchase is told by its security and its day, as the list shows them.
    model()->setRowName([m = model()](int row) {
        return PurchaseName(m->readValue(row, m->columnOf(QStringLiteral("Nome"))).toString().trimmed(),
                            DateFromDb(m->readValue(row, m->columnOf(QStringLiteral("Data")))));
    });
    Form_Load();
}

void f_oper::grdDataGrid_AfterColEdit(int row, int column) {
    // The cells as they are shown, so a value reads as the user sees it.
    const auto shown = [&](int c) { return model()->data(model()->index(row, c)).toString(); };
    using namespace OperationColumns;
    if (const std::optional<OperationRecalc> r =
            RecalculateOperation(column, shown(Importo), shown(Quote), shown(ValQuota)))
        model()->setStoredValue(row, r->column, r->value);
}

void f_oper::newrec_Click() {
    if (ShowCommandTip(3, QStringLiteral("03.04.01.00")) != -1)
        return;
    // The list is read again once the purchase is stored: typed values a refused write kept are written
    // first, or given up only when the user says so.
    if (!grid->settleEdits(QStringLiteral("Aggiungere un'operazione")) || CloseListOfGonePortfolio(this, portfolio_))
        return;
    // The purchase goes to the portfolio listed here.
    MManager::ChooserCallerCode = kNewPurchase;
    MManager::ChooserListedPortfolioRN = portfolio_;
    ShowSecurityChooser(this);
    MManager::ChooserListedPortfolioRN = 0;
}
