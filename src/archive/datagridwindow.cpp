#include "archive/datagridwindow.h"
#include "core/windowregistry.h"
#include "archive/datagridview.h"
#include "archive/dialogstyle.h"
#include "core/chooser.h"
#include "core/database.h"
#include "core/helpers.h"
#include "core/mmanager.h"
#include "core/openflag.h"
#include "core/productinfo.h"
#include "core/quotechanges.h"
#include "core/seams.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

DataGridWindow::DataGridWindow(DataGridWindowSetup setup, QWidget* parent)
    : QWidget(parent), dataErrorPrefix_(std::move(setup.dataErrorPrefix)), firstSize_(setup.size) {
    setObjectName(QLatin1String(setup.objectName));
    setWindowTitle(setup.caption);
    setAttribute(Qt::WA_DeleteOnClose);
    TrackWindowOpen(this, MManager::ChildWindowOpen);

    auto* model = new DataGridModel(DataDatabase(), std::move(setup.query), std::move(setup.columns));
    if (!setup.deleteTable.isEmpty())
        model->setDelete(setup.deleteTable, setup.deleteKeyColumn, setup.deleteKeyField);
    grid = new DataGridView(model, this);
    grdDataGrid = grid->grdDataGrid;
    // Its rows refer to securities: a deletion of securities takes some of them.
    grid->rereadAfterDeletions();
    // Another copy's changes of what it shows are met as the window is brought forward.
    grid->readAgainAtActivation(this, setup.rowTables);
    // This copy's are read as they happen, typed rows kept as typed; a deletion of securities is read
    // as above.
    FollowRowChanges(this, setup.rowTables, [this] { grid->readAgainAfterAnotherCopy(); });
    FollowSecurityChanges(this, [this](bool deleted) {
        if (!deleted)
            grid->readAgainAfterAnotherCopy();
    });
    // What the list wrote, the other windows learn: a security's field is a change of the archive's
    // securities, whose names the chooser's tree lists, and which has its own notice.
    connect(model, &DataGridModel::stored, this, [this](QStringList tables) {
        const bool securities = tables.removeAll(QStringLiteral("Titoli")) > 0;
        if (!tables.isEmpty())
            AnnounceRowsChanged(tables, this);
        if (securities) {
            ChooserTreeOutdated();
            AnnounceSecuritiesChanged(this);
        }
    });
    grdDataGrid->setToolTip(setup.gridTip);
    grdDataGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    // The arrows move between cells; Tab goes on to the buttons.
    grdDataGrid->setTabKeyNavigation(false);
    grdDataGrid->setStyleSheet(QStringLiteral("QTableView { gridline-color: #404040; }"));
    grid->setSortPrompt(QStringLiteral("Immettere il Nome della Colonna secondo cui Ordinare:"));
    grid->setLayoutHook([this] { applyColumns(); });
    grid->setBeforeDelete([this](int row) { beforeDelete(row); });
    grid->setFailureReporter([this](DataGridView::Failure kind, const QString& text) {
        ShowApplicationMessage(kind == DataGridView::Failure::Write ? dataErrorPrefix_ + text : ErrorBoxText(text));
    });

    QHBoxLayout* bar = GridButtonRow(this, grid, &cmdRefresh, &cmdFilter, &CmdCFilt,
                                     {{&newrec, setup.newRecordCaption, setup.newRecordTip, false, "newrec"}});
    if (setup.newRecordCaption.isEmpty()) {
        // The row is not on the window yet, so it would keep an item for the deleted button.
        bar->removeWidget(newrec);
        delete newrec;
        newrec = nullptr;
    }
    Label2 = SmallNote(QStringLiteral("Per Ordinare cliccare sulla Testata della Colonna (insieme a MAIUSC per "
                                      "l'ordine decrescente)      Per eliminare un Record selezionare tutta la "
                                      "Riga cliccando sulla testata grigia e premere CANC"),
                       this, true);
    Label2->setObjectName(QStringLiteral("Label2"));
    // Narrow enough to leave the buttons their room in a small frame; it wraps onto more lines there.
    Label2->setMinimumWidth(Label2->fontMetrics().horizontalAdvance(Label2->text()) / 6);
    // The hint takes the row's free width in place of the row's leading stretch, so it wraps less.
    delete bar->takeAt(0);
    bar->insertWidget(0, Label2, 1);
    QFont bold = font();
    bold.setBold(true);
    for (QPushButton* b : {cmdRefresh, cmdFilter, CmdCFilt, newrec})
        if (b)
            b->setFont(bold);
    // Kept as the family has them; the user sorts by a header and closes with the close box.
    cmdSort = new QPushButton(QStringLiteral("&Ordina"), this);
    cmdSort->setObjectName(QStringLiteral("cmdSort"));
    cmdSort->setToolTip(QStringLiteral("Digitazione della Colonna secondo cui Ordinare"));
    cmdSort->hide();
    cmdClose = new QPushButton(QStringLiteral("&Chiudi"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));
    cmdClose->hide();

    // The grid takes every change of height; the bar keeps its own.
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->addWidget(grid, 1);
    layout->addLayout(bar);

    connect(cmdSort, &QPushButton::clicked, this, &DataGridWindow::cmdSort_Click);
    connect(cmdClose, &QPushButton::clicked, this, &QWidget::close);
    if (newrec)
        connect(newrec, &QPushButton::clicked, this, [this] { newrec_Click(); });
    if (firstSize_.isValid())
        resize(firstSize_);
    OpenWideEnoughForColumns(this, grdDataGrid);
}

QSize DataGridWindow::sizeHint() const {
    return firstSize_.isValid() ? firstSize_ : QWidget::sizeHint();
}

DataGridModel* DataGridWindow::model() const {
    return grid->model();
}

void DataGridWindow::ShowApplicationMessage(const QString& text) {
    Dialogs::Message m;
    m.text = text;
    m.title = QString::fromUtf8(ProductInfo::Title);
    Seams::dialogs().messageBox(m);
}

void DataGridWindow::Form_Load() {
    // An empty list would pass for the file's content: a window that cannot read its rows does not open.
    if (const Result r = model()->select(); !r)
        RefuseWindowLoad(this, QStringLiteral("le righe della finestra \"%1\"").arg(PlainCaption(windowTitle())),
                         r.error());
}

void DataGridWindow::applyColumns() {
    RefrCol();
    unsetCursor();
}

void DataGridWindow::cmdRefresh_Click() {
    grid->cmdRefresh_Click();
}

void DataGridWindow::cmdFilter_Click() {
    grid->cmdFilter_Click();
}

void DataGridWindow::CmdCFilt_Click() {
    grid->CmdCFilt_Click();
}

void DataGridWindow::cmdSort_Click() {
    grid->cmdSort_Click();
}

void DataGridWindow::requeryRecordSource() {
    if (!grid->settleEdits(QStringLiteral("Rileggere l'archivio")))
        return;
    if (const Result r = model()->select(); !r)
        ShowApplicationMessage(ErrorBoxText(r.error()));
}

void DataGridWindow::closeEvent(QCloseEvent* event) {
    // The rows typed in are written as the window goes; values a refused write keeps go only when the
    // user gives them up, else the window stays.
    if (!grid->settleEdits(QStringLiteral("Chiudere la finestra"))) {
        event->ignore();
        return;
    }
    unsetCursor();
    event->accept();
}
