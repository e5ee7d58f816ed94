#include "archive/f_gridtit.h"
#include "archive/dialogstyle.h"
#include "archive/datagridview.h"
#include "archive/frmtitoli.h"
#include "archive/securitycard.h"
#include "core/chooser.h"
#include "core/database.h"
#include "core/lockwait.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/openflag.h"
#include "core/quotechanges.h"
#include "core/windowregistry.h"

#include <QCloseEvent>
#include <algorithm>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

f_gridtit::f_gridtit(QWidget* parent) : QWidget(parent) {
    setObjectName(QLatin1String(Names::SecuritiesGrid));
    setWindowTitle(QStringLiteral("Griglia dell'Archivio Titoli ..."));
    setAttribute(Qt::WA_DeleteOnClose);
    TrackWindowOpen(this, MManager::ChildWindowOpen);

    // The columns and the rows are one read: refused, it waits once, and the window does not open,
    // since a grid without columns or rows would pass for the archive.
    const LockRefusalScope load;
    QString failure;
    const std::optional<QList<GridColumn>> columns = SecuritiesGridColumns(DataDatabase(), &failure);
    auto* model = new DataGridModel(DataDatabase(),
                                    {QStringLiteral("SELECT * FROM Titoli"), {}, {}, QLatin1String(ArchiveOrder)},
                                    columns.value_or(QList<GridColumn>{}));
    // A row is told by its security's name as read, as the row shows it.
    model->setRowName([model](int row) {
        const QString nome = model->readValue(row, model->columnOf(QStringLiteral("Nome"))).toString().simplified();
        return nome.isEmpty() ? QStringLiteral("la riga %1").arg(row + 1) : QStringLiteral("il titolo %1").arg(nome);
    });
    grid = new DataGridView(model, this);
    grid->setSortPrompt(QStringLiteral("Immettere il Nome della Colonna secondo cui Ordinare:"));
    grid->setLayoutHook([this] { RefrCol(); });

    QHBoxLayout* buttons = GridButtonRow(this, grid, &cmdRefresh, &cmdFilter, &CmdCFilt);
    QLabel* hint = SmallNote(
        QStringLiteral("Per Ordinare cliccare sulla Testata della Colonna (insieme a MAIUSC per l'ordine decrescente)"),
        this, true);
    buttons->insertWidget(0, hint);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(grid, 1);
    layout->addLayout(buttons);

    grid->rereadAfterSecurityChanges();
    ReadAgainAtActivation(this, model->fileReading(), [this] { grid->readAgainAfterAnotherCopy(); });
    // A row another copy deleted was told and left the grid: the rows again, and the other windows
    // learn the deletion the grid found.
    grid->setRowsGoneHook([this](const QString&) {
        grid->cmdRefresh_Click();
        AnnounceChangeFound(grid, true);
    });
    model->setAfterWriteHook([this, model](int, const QHash<int, QVariant>& written, QHash<int, QVariant>&) {
        const auto wrote = [&](const char* field) { return written.contains(model->columnOf(QLatin1String(field))); };
        // The chooser's tree lists the securities by name, basket and kind, and those flagged for trading.
        if (wrote("Nome") || wrote("Paniere") || wrote("Tipo") || wrote("FlagTrading"))
            DiscardSecurityChooser();
        // Every write changes a security's card: the windows that walk the archive read it again, and
        // one showing that security shows what it now holds in the fields its user has not typed.
        if (!written.isEmpty())
            AnnounceSecuritiesChanged(grid);
        return Result::success();
    });

    if (const Result r = columns ? model->select() : Result::failure(failure); !r)
        RefuseWindowLoad(this, QStringLiteral("l'archivio dei titoli"), r.error());
    grid->grdDataGrid->setColumnWidth(10, std::max(1500 / 15, grid->grdDataGrid->columnWidth(10)));
    setMinimumSize(760, 380); // room for the first columns and the button bar
    OpenWideEnoughForColumns(this, grid->grdDataGrid);
}

void f_gridtit::RefrCol() {
    // Widths in the window's own measure (twips / 15).
    static const int widths[] = {300, 3000, 1000, 2200, 2000, 1500, 1500, 1500, 1500, 1500};
    QTableView* view = grid->grdDataGrid;
    // Widened where the caption or a value would not fit.
    for (int c = 0; c < static_cast<int>(std::size(widths)); ++c)
        view->setColumnWidth(c, std::max({widths[c] / 15, view->horizontalHeader()->sectionSizeHint(c),
                                          static_cast<const QAbstractItemView*>(view)->sizeHintForColumn(c)}));
    view->setColumnHidden(0, true);
    unsetCursor();
}

void f_gridtit::closeEvent(QCloseEvent* event) {
    if (!grid->settleEdits(QStringLiteral("Chiudere la finestra"))) {
        event->ignore();
        return;
    }
    const int row = grid->currentRow();
    const qint32 rn = row >= 0 ? grid->model()->value(row, QStringLiteral("RN")).toInt() : 0;
    // An archive closed already (the frame closing every window) is gone with what it held: reading
    // it again would only store its card once more.
    auto* archive = qobject_cast<frmTitoli*>(OpenRegisteredWindow(QLatin1String(Names::SecuritiesArchive)));
    if (archive && !archive->isHidden())
        archive->reread(rn);
    event->accept();
}
