/*
 * Shows the stored optimisation results of one security and one primary system kind in a data
 * grid, and acts on them. The constructor reads the security's parameters and opens the results
 * query under a single lock wait, keeping the key and kind for later deletions. A failed read
 * refuses the window. The two delete buttons clear every result or all but each run's best, then
 * refresh the grid. Choosing a row copies its parameters into the editor and, when it is open,
 * into the genetic optimiser's result boxes.
 */
#include "optimiser/frmdatagrid.h"

#include "optimiser/frmgenetico.h"
#include "optimiser/resultsgrid.h"

#include "archive/datagridview.h"
#include "archive/dialogstyle.h"
#include "archive/parameterrow.h"
#include "core/database.h"
#include "core/helpers.h"
#include "core/lockwait.h"
#include "core/mmanager.h"
#include "core/openflag.h"
#include "core/seams.h"
#include "core/securityparams.h"
#include "core/windowregistry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

frmDataGrid::frmDataGrid(QWidget* parent) : QDialog(parent) {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // Registers the dialog as an open child window for the shared flag.
    TrackWindowOpen(this, MManager::ChildWindowOpen);
    // The parameters and the results in one wait: parameters that could not be read would leave
    // another system's kind in force, and "Elimina Tutti" would delete that kind's results.
    const LockRefusalScope read;
    const Result params = LoadSecurityParams();
    // The key and kind are fixed here, and every later query and deletion uses these copies, not
    // the shared values.
    rn_ = MManager::CurrentSecurityRN;
    tipo_ = MManager::SecurityParams.TipoTSPr;
    auto* model = new DataGridModel(DataDatabase(), ResultsQuery(rn_, tipo_), ResultsColumns());
    // Rows deleted from the grid are removed from DatiGenetico by their ID column.
    model->setDelete(QStringLiteral("DatiGenetico"), QStringLiteral("ID"), QStringLiteral("ID"));
    grid = new DataGridView(model, this);
    // The grid calls RefrCol after each layout, which restores the title and the cursor.
    grid->setLayoutHook([this] { RefrCol(); });
    QHBoxLayout* buttons = GridButtonRow(
        this, grid, &cmdRefresh, &cmdFilter, &CmdCFilt,
        {{&eliminaall, QStringLiteral("Elimina Tutti"), QStringLiteral("Elimina tutti i Record"), false, "eliminaall"},
         {&elimina, QStringLiteral("&Elimina Peggiori"),
          QStringLiteral("Elimina i Record Peggiori lasciando i Migliori 10"), false, "elimina"},
         {&scegli, QStringLiteral("&Seleziona"),
          QStringLiteral("Scegli il Record Corrente per il TS corrente e Chiudi la Finestra"), false, "scegli"}});
    QLabel* hint = SmallNote(
        QStringLiteral("Per Ordinare cliccare sulla Testata della Colonna (insieme a MAIUSC per decrescente)      "
                       "Per eliminare un Record selezionare tutta la Riga cliccando sulla testata e premere CANC"),
        this, true);
    // Bold 8.25-point text on every button, 330 / 15 = 22 pixels high.
    for (QPushButton* b : {cmdRefresh, cmdFilter, CmdCFilt, eliminaall, elimina, scegli}) {
        QFont bold = b->font();
        bold.setBold(true);
        bold.setPointSizeF(8.25);
        b->setFont(bold);
        b->setFixedHeight(330 / 15);
    }
    // Here the buttons start at the left and the hint takes the rest of the strip.
    delete buttons->takeAt(0);
    buttons->addWidget(hint, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid, 1);
    layout->addLayout(buttons);
    connect(eliminaall, &QPushButton::clicked, this, &frmDataGrid::eliminaall_Click);
    connect(elimina, &QPushButton::clicked, this, &frmDataGrid::elimina_Click);
    connect(scegli, &QPushButton::clicked, this, &frmDataGrid::scegli_Click);
    connect(grid->grdDataGrid, &QTableView::doubleClicked, this, [this] { scegli_Click(); });
    setWindowTitle(QStringLiteral("Griglia di tutte le Elaborazioni dell'Algoritmo Genetico ..."));
    // 14000 / 15 by 9500 / 15 gives 933 by 633 pixels, then widened if the columns need more.
    resize(14000 / 15, 9500 / 15);
    OpenWideEnoughForColumns(this, grid->grdDataGrid);
    // A refused lock wait or unread parameters refuses the window before any results are selected.
    // The parameter error is passed only when the parameters themselves failed.
    if (read.refused() || !params) {
        RefuseWindowLoad(this, QStringLiteral("i risultati dell'algoritmo genetico del titolo"),
                         params ? QString() : params.error());
        return;
    }
    // The select can also meet a refused lock, which is treated like the refusal above rather than
    // as an error.
    if (const Result r = model->select(); !r) {
        if (read.refused()) {
            RefuseWindowLoad(this, QStringLiteral("i risultati dell'algoritmo genetico del titolo"));
            return;
        }
        // Results that cannot be read leave nothing to choose: told, and the window goes.
        Dialogs::Message m;
        m.text = QStringLiteral("Error:") + r.error();
        Seams::dialogs().messageBox(m);
        // The constructor has not yet returned, so the close is queued. It runs once the event
        // loop, such as the dialog's exec, takes over.
        QTimer::singleShot(0, this, &QDialog::reject);
    }
}

// Called by the grid after each layout.
void frmDataGrid::RefrCol() {
    setWindowTitle(QStringLiteral("Griglia di tutte le Elaborazioni dell'Algoritmo Genetico ..."));
    unsetCursor();
}

// The prompt defaults to No. The grid refreshes even after a failed deletion, so it shows what is
// really stored.
void frmDataGrid::eliminaall_Click() {
    if (!ConfirmDefaultNo(QStringLiteral("Cancellare tutti i record dei Risultati di ogni Elaborazione ?")))
        return;
    if (const Result r = DeleteAllResults(DataDatabase(), rn_, tipo_); !r)
        DataGridView::ShowGridError(r.error());
    grid->cmdRefresh_Click();
}

void frmDataGrid::elimina_Click() {
    if (!ConfirmDefaultNo(
            QStringLiteral("Cancellare tutti i record dei Risultati tranne i primi 10 di ogni Elaborazione ?")))
        return;
    // Deletes for the key and kind fixed at load; the prompt describes the result as keeping each
    // run's first 10.
    if (const Result r = KeepBestResults(DataDatabase(), rn_, tipo_); !r)
        DataGridView::ShowGridError(r.error());
    grid->cmdRefresh_Click();
}

void frmDataGrid::scegli_Click() {
    const int row = grid->currentRow();
    // With no rows or no current row the dialog stays open.
    if (grid->model()->rowCount() == 0 || row < 0)
        return;
    // Whatever the answer, the dialog then closes as accepted; only a Yes copies values.
    if (ConfirmDefaultYes(QStringLiteral("Vuoi sovrascrivere i Parametri correnti del Titolo con quelli di questa riga ?"))) {
        const bool rsiRoc = tipo_ != 0;
        // A nonzero kind is the RSI/ROC system with four parameters; kind 0 is the two moving
        // averages. The values keep this field order.
        const QStringList fields = rsiRoc ? QStringList{QStringLiteral("TSGiorniBaseRSI"), QStringLiteral("TSSogliaRSI"),
                                                        QStringLiteral("TSGiorniBaseROC"), QStringLiteral("TSGiorniMediaMROC")}
                                          : QStringList{QStringLiteral("TSGiorniMediaM1"), QStringLiteral("TSGiorniMediaM2")};
        QList<double> values;
        for (const QString& f : fields)
            values << WholeNumberOf(grid->model()->value(row, f).toString());
        // The editor's boxes first, then the optimiser's.
        SetPrimarySystemBoxes(values);
        // The flag alone is not enough: openInstance can still give null, so both are checked.
        if (MManager::GeneticWindowOpen) {
            if (frmGenetico* optimiser = frmGenetico::openInstance()) {
                // The optimiser numbers its boxes 0 to 3 for RSI/ROC and 4 and 5 for the moving
                // averages. For example, the second moving average goes to box 5.
                const int first = rsiRoc ? 0 : 4;
                for (int j = 0; j < values.size(); ++j)
                    optimiser->t_parres[first + j]->setText(QString::number(values[j], 'f', 0));
            }
        }
    }
    done(QDialog::Accepted);
}
