#include "portfolio/f_fondip.h"
#include "portfolio/portfoliolists.h"
#include "portfolio/portfolionames.h"
#include "archive/datagridview.h"
#include "core/activeportfolio.h"
#include "core/chooser.h"
#include "core/helpers.h"
#include "core/mmanager.h"

namespace {
constexpr qint16 kAddMember = 19;

DataGridWindowSetup setup(qint32 portfolio) {
    DataGridWindowSetup s;
    s.objectName = PortfolioNames::SecuritiesList;
    s.caption = QStringLiteral("Modifica della Lista dei Titoli del Portafoglio ...");
    s.size = {11955 / 15, 3645 / 15};
    s.query = SecuritiesListQuery(portfolio);
    s.columns = SecuritiesListColumns();
    s.deleteTable = QStringLiteral("TitoliPortafoglio");
    s.rowTables = {QStringLiteral("TitoliPortafoglio"), QStringLiteral("Titoli")};
    s.deleteKeyColumn = s.deleteKeyField = QStringLiteral("RN");
    s.newRecordCaption = QStringLiteral("Aggiungi &Titolo");
    s.newRecordTip = QStringLiteral("Aggiungi un Titolo al Portafoglio");
    return s;
}
} // namespace

f_fondip::f_fondip(QWidget* parent)
    : DataGridWindow(setup(MManager::ActivePortfolioRN), parent), portfolio_(MManager::ActivePortfolioRN) {
    // The chooser's new member shows at once: every row again, in NP order.
    RegisterChooserReturn(kAddMember, this, [this] { requeryRecordSource(); });
    // A member is told by its security's name as read, as the row shows it: a row number would point at
    // another security once the list is read again. So is its security, once deleted.
    const auto security = [m = model()](int row) {
        const QString nome = m->readValue(row, m->columnOf(QStringLiteral("Nome"))).toString().simplified();
        return nome.isEmpty() ? QStringLiteral("il titolo") : QStringLiteral("il titolo %1").arg(nome);
    };
    NameListedPortfolioInRefusals(model(), portfolio_, security);
    model()->setRowName(security);
    // A member taken out of the portfolio leaves its security in the archive.
    model()->setRowsKeptIn(QStringLiteral("nel portafoglio"));
    Form_Load();
}

void f_fondip::newrec_Click() {
    if (!ConfirmDefaultYes(QStringLiteral("Aggiungere un altro Titolo alla Lista del Portafoglio Corrente ?")))
        return;
    // The list is read again once the member is stored: typed values a refused write kept are written
    // first, or given up only when the user says so.
    if (!grid->settleEdits(QStringLiteral("Aggiungere un titolo")) || CloseListOfGonePortfolio(this, portfolio_))
        return;
    // The new member goes to the portfolio listed here, one place after the rows shown.
    MManager::ChooserCallerCode = kAddMember;
    MManager::ChooserListedRows = model()->rowCount();
    MManager::ChooserListedPortfolioRN = portfolio_;
    ShowSecurityChooser(this);
    MManager::ChooserListedRows = MManager::ChooserListedPortfolioRN = 0;
}

void f_fondip::beforeDelete(int /*row*/) {
    // The column table is laid out again before the row goes.
    grid->RefrCol();
}
