#include "archive/f_grid.h"
#include "core/datawork.h"
#include "core/lockwait.h"
#include "core/windowregistry.h"
#include "archive/dialogstyle.h"
#include "archive/datagridview.h"
#include "archive/quoterules.h"
#include "archive/recordnavigator.h"
#include "archive/securitycard.h"
#include "core/childwindow.h"
#include "core/chooser.h"
#include "core/database.h"
#include "core/helpers.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/openflag.h"
#include "core/quotechanges.h"
#include "core/securityparams.h"
#include "core/statement.h"
#include "core/typeddate.h"

#include <QCloseEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// The window as messages name it.
constexpr char kWindowName[] = "Modifica/Inserimento di tutti i Valori";

enum Column { ID, Data, RNTitolo, Chiusura, Differenza, Apertura, Minimo, Massimo, Volume };

QList<GridColumn> quoteColumns() {
    const auto column = [](const char* field, const char* caption, int twips, const char* format, ColumnKind kind,
                           bool locked) {
        GridColumn c;
        c.field = QLatin1String(field);
        c.caption = QString::fromUtf8(caption);
        c.width = twips / 15;
        c.format = QLatin1String(format);
        c.kind = kind;
        c.locked = locked;
        if (!locked) {
            c.table = QStringLiteral("Valori");
            c.column = c.field;
            c.keyField = QStringLiteral("ID");
        }
        return c;
    };
    QList<GridColumn> columns = {
        column("ID", "", 0, "", ColumnKind::Number, true),
        column("Data", "Data:", 800, "", ColumnKind::Date, false),
        column("RNTitolo", "RN Titolo:", 300, "", ColumnKind::Number, true),
        column("Chiusura", "Val./Close:", 1050, "#,##0.000", ColumnKind::Number, false),
        column("Differenza", "Diff. %:", 750, "0.000", ColumnKind::Number, true),
        column("Apertura", "Apertura:", 1050, "#,##0.000", ColumnKind::Number, false),
        column("Minimo", "Minimo:", 1050, "#,##0.000", ColumnKind::Number, false),
        column("Massimo", "Massimo:", 1050, "#,##0.000", ColumnKind::Number, false),
        column("Volume", "Volume:", 1100, "#,##0", ColumnKind::Number, false),
    };
    columns[ID].hidden = columns[RNTitolo].hidden = true;
    // A quote needs its day and each of its numbers: none of the typed cells may be emptied.
    for (const Column c : {Chiusura, Apertura, Minimo, Massimo, Volume})
        columns[c].single = columns[c].required = true;
    columns[Data].required = true;
    for (const Column c : {Chiusura, Apertura, Minimo, Massimo})
        columns[c].price = true;
    // The change is computed, but written with the row like a typed cell.
    columns[Differenza].table = QStringLiteral("Valori");
    columns[Differenza].column = QStringLiteral("Differenza");
    columns[Differenza].keyField = QStringLiteral("ID");
    return columns;
}
} // namespace

f_grid::f_grid(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("f_grid"));
    setWindowTitle(QStringLiteral("Modifica/Inserimento di tutti i Valori ..."));
    setWindowFlags(FixedChildWindowFlags);
    setAttribute(Qt::WA_DeleteOnClose);
    TrackWindowOpen(this, MManager::ChildWindowOpen);

    auto* master = new QGroupBox(QStringLiteral("Selezione Titolo:"), this);
    auto* form = new QFormLayout(master);
    navigator = new RecordNavigator(master);
    form->addRow(QStringLiteral("Scelta Titolo:"), navigator);
    const char* labels[] = {"Nome:", "Paniere:", "Tipo:"};
    for (int i = 0; i < 3; ++i) {
        fields[i] = new QLineEdit(master);
        fields[i]->setReadOnly(true);
        form->addRow(QLatin1String(labels[i]), fields[i]);
    }
    scegli = new QPushButton(QStringLiteral("&Scegli dalla Lista"), master);
    scegli->setObjectName(QStringLiteral("scegli"));
    scegli->setToolTip(QStringLiteral("Scelta del Titolo o Indice dalla Lista"));
    form->addRow(QString(), scegli);

    auto* detail = new QGroupBox(QStringLiteral("Valori del Titolo Corrente:"), this);
    auto* model = new DataGridModel(
        DataDatabase(),
        {QStringLiteral("SELECT ID, Data, RNTitolo, Chiusura, Differenza, Apertura, Minimo, Massimo, Volume FROM Valori"),
         QStringLiteral("RNTitolo = ?"), {0}, QStringLiteral("Data")},
        quoteColumns());
    // A new quote belongs to the security on screen, whatever other windows did to CurrentSecurityRN.
    model->setInsert(QStringLiteral("Valori"), [this] { return QVariantMap{{QStringLiteral("RNTitolo"), currentRN()}}; });
    model->setDelete(QStringLiteral("Valori"), QStringLiteral("ID"), QStringLiteral("ID"));
    // A quote's number is handed out again once deleted: a row is its security's quote of its day.
    model->setRowIdentity({QStringLiteral("RNTitolo"), QStringLiteral("Data")});
    // A typed close, or the day of a typed close changed: its change worked out from one read of the
    // close before its day, the quote itself left out (the file still holds it at its old day). One
    // whose change the archive cannot hold is refused, the message naming the change; one whose
    // previous close cannot be read is kept, and told, as a refused write keeps it: no change is ever
    // worked out from a read that failed.
    model->setEditCheck([this, model](int row, int column, QVariant& value) {
        provisional_.reset();
        if (column != Chiusura && !(column == Data && model->cellChanged(row, Chiusura)))
            return true;
        const QDate day = DateFromDb(column == Data ? value : model->value(row, Data));
        if (!day.isValid())
            return true;
        const float close = static_cast<float>((column == Chiusura ? value : model->value(row, Chiusura)).toDouble());
        const CloseChange c =
            ChangeOfClose(DataDatabase(), currentRN(), day, close, model->readValue(row, ID).toLongLong(), keptDays(row));
        if (!c.read) {
            model->keepForNow(row, c.read.error());
            return true;
        }
        if (c.unstorable) {
            ShowRefusal(NotHeldInSingleText(ColumnShownName(model->columns()[Differenza]), *c.unstorable));
            return false;
        }
        if (c.change)
            provisional_ = std::make_pair(row, *c.change);
        return true;
    });
    model->setAfterEdit([this](int row, int column) { grdDataGrid_AfterColEdit(row, column); });
    // What is written with a close, or with a day changed, is its change from the close of the day
    // before as the file holds it once every row of the write is in place (a quote moved, an earlier
    // close typed and stored with it), or as typed in a day the grid keeps before it, not as it was
    // when the cell was left. The day before changed for the stored days after the quote's new day and
    // after its old one too: theirs are worked out again in the same write. The quote's own close is
    // the file's too (another copy may have corrected it since the grid read it), and the row shows
    // the quote as stored once the write is kept.
    model->setAfterWriteHook([this, model](int row, const QHash<int, QVariant>& written, QHash<int, QVariant>& more) {
        queueOwedRedo();
        const qint64 id = model->readValue(row, ID).toLongLong();
        const QuoteFieldsRead read = QuoteFieldsOf(DataDatabase(), id);
        if (!read.read)
            return read.read;
        if (!read.fields)
            return Result::failure(model->rowName(row) + QStringLiteral(" non è più nell'archivio"));
        QHash<int, QVariant> stored;
        for (auto it = read.fields->cbegin(); it != read.fields->cend(); ++it)
            if (const int column = model->columnOf(it.key()); column >= 0)
                stored.insert(column, it.value());
        model->whenCommitted([model, row, stored, written] {
            for (auto it = stored.cbegin(); it != stored.cend(); ++it)
                if (!written.contains(it.key()))
                    model->showStored(row, it.key(), it.value());
        });
        if (!written.contains(Chiusura) && !written.contains(Data))
            return Result::success();
        const QDate day = DateFromDb(stored.value(Data));
        if (!day.isValid())
            return Result::success();
        const auto close = static_cast<float>(stored.value(Chiusura).toDouble());
        const qint32 rn = currentRN();
        const QList<TypedQuote> kept = keptDays(row);
        const CloseChange c = ChangeOfClose(DataDatabase(), rn, day, close, id, kept);
        if (!c.read)
            return c.read;
        if (c.unstorable)
            return Result::failure(NotHeldInSingleText(ColumnShownName(model->columns()[Differenza]), *c.unstorable));
        rememberAfterKept(id, rn, day, c.afterTyped);
        if (c.change)
            more.insert(Differenza, StoredDifference(*c.change));
        else if (written.contains(Differenza)) // after a close of 0 the change keeps its value (a new quote's, 0)
            more.insert(Differenza, model->readValue(row, Differenza).isNull() ? QVariant(0.0) : model->readValue(row, Differenza));
        QList<QDate> after{day};
        // A new quote's row holds no day as read.
        if (const QDate old = DateFromDb(model->readValue(row, Data)); written.contains(Data) && old.isValid() && old != day)
            after << old;
        return redoFollowing(rn, after, kept, id);
    });
    // A quote deleted: the stored day after it has another day before it now.
    model->setAfterDeleteHook([this, model](int row) {
        queueOwedRedo();
        const QDate day = DateFromDb(model->readValue(row, Data));
        if (!day.isValid())
            return Result::success();
        return redoFollowing(currentRN(), {day}, keptDays(row), model->readValue(row, ID).toLongLong());
    });
    model->setRowName([model](int row) {
        return QStringLiteral("la quotazione del %1").arg(DateFromDb(model->readValue(row, Data)).toString(DayMonthYearFormat));
    });
    grid = new DataGridView(model, detail);
    // However the rows are laid out anew (a security shown, a reading again, a sort, typed values given
    // up), the current cell stays where the user stood: on the same day, or on the row marked "*". The
    // view's own reset leaves none, and its next focus would make the first stored day's cell current,
    // where a day typed at once would replace that day.
    grid->setPlaceKeeper([this] { placeAtReset_ = newSecurity_ ? QuotePlace{} : currentPlace(); },
                         [this] { showPlace(placeAtReset_); });
    grid->setStartCell([model] { return model->index(model->newRecordRow(), Data); });
    grid->setSortPrompt(QStringLiteral("Immettere il Nome della Colonna secondo cui Ordinare:"));
    grid->grdDataGrid->setTabKeyNavigation(false);
    grid->setLayoutHook([this] { RefrCol(); });
    grid->setRowsGoneHook([this](const QString& ownerGone) { rereadAfterRowsGone(ownerGone); });
    model->setOwnerName([this](GoneOwner, int) { return fields[0]->text().trimmed(); });
    // A day the file holds already (another copy's, maybe not listed here): the security and the day.
    model->setNewRecordRefusal([this](const QVariantMap& values, const QString& reason) {
        if (reason != DayQuotedAlreadyText())
            return reason;
        return QStringLiteral("il titolo %1 ha già una quotazione del %2")
            .arg(fields[0]->text().trimmed(), DateFromDb(values.value(QStringLiteral("Data"))).toString(DayMonthYearFormat));
    });
    int width = grid->grdDataGrid->verticalHeader()->sizeHint().width() + 24;
    for (const GridColumn& c : model->columns())
        width += c.hidden ? 0 : std::max(c.width, dateWidth());
    grid->setMinimumWidth(width);
    QLabel* note = SmallNote(
        QStringLiteral("Per Ordinare cliccare sulla Testata della Colonna (insieme a MAIUSC per l'ordine decrescente)"
                       "     Per eliminare un Record selezionare tutta la Riga cliccando sulla testata grigia e "
                       "premere CANC  Per creare un nuovo Record digitare in corrispondenza dell'asterisco"),
        detail, true);
    auto* detailLayout = new QVBoxLayout(detail);
    detailLayout->addWidget(grid, 1);
    detailLayout->addWidget(note);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(master);
    layout->addWidget(detail, 1);
    resize(std::max(640, minimumSizeHint().width()), 560);
    OpenWideEnoughForColumns(this, grid->grdDataGrid);

    connect(navigator, &RecordNavigator::moveRequested, this, [this](int row) {
        const qint32 target = row >= 0 && row < archive_.size() ? archive_[row].rn : 0;
        const int reads = archiveReads_;
        if (!grid->settleEdits(QStringLiteral("Passare a un altro titolo")))
            return;
        followChanges(); // a reading that waited for the values, before the move
        if (reads != archiveReads_)
            return;
        // Settling may have read the archive again: the security asked for, where it stands now.
        if (const int at = IndexOfSecurity(archive_, target); at >= 0)
            stepTo(at);
    });
    connect(scegli, &QPushButton::clicked, this, &f_grid::scegli_Click);
    RegisterChooserReturn(11, this, [this] { moveToSecurity(MManager::CurrentSecurityRN); });
    // Once the work that changed the quotes has ended (the re-read stores the row being typed, which
    // must not become part of that work); several changes, one re-read.
    // A change of the archive's securities reads the archive too, so the window and its arrows reach
    // those made and move on from those deleted. A reading after a deletion that must wait for typed
    // values the user kept happens once they are stored or given up.
    const auto queueReread = [this] {
        if (std::exchange(rereadQueued_, true))
            return;
        PostWhenDataFree(this, [this] {
            rereadQueued_ = false;
            const DeletionFollowScope following; // its move is a line of a deletion's one message
            followChanges();
        });
    };
    connect(&QuoteChanges::instance(), &QuoteChanges::changed, this, [this, queueReread](qint32 rn) {
        if (rn != 0 && rn != currentRN())
            return;
        quotesChanged_ = true;
        queueReread();
    });
    FollowSecurityChanges(this, [this](bool deleted) {
        (deleted ? archiveChanged_ : listChanged_) = true;
        followChanges();
    });
    connect(model, &DataGridModel::startedRecordsLeft, this, &f_grid::redoAfterKept);
    connect(grid->model(), &DataGridModel::editsSettled, this, [this, queueReread] {
        if (quotesChanged_ || archiveChanged_)
            queueReread();
    });
    // The quotes shown are marked as the file holds them (QuotesMark): another copy's day added,
    // deleted or stored in a freed number, and its value changed in place, are met at the look.
    // A reading marks them from the rows it read: a pick or a sort reads them once.
    model->setRowsMark([model](const QSqlDatabase& db) { return QuotesMark(db, model->whereValues().value(0).toInt()); });
    model->setReadRowsMark([](const QList<QVariantList>& rows) -> std::optional<QVariantList> {
        return QuotesMarkOf(rows, {ID, Data, Apertura, Minimo, Massimo, Chiusura, Volume, Differenza});
    });
    LookAtActivation(this, [this, model] {
        // The list and the quotes are read at different times: each against its own reading.
        const OtherCopysChanges list = fileRead_.changesElsewhere(DataDatabase());
        const OtherCopysChanges quotes = model->fileReading().changesElsewhere(DataDatabase());
        if (list.securities || quotes.rows)
            readAgainAfterAnotherCopy(list.securities, quotes.rows);
    });
    // Left to the frame, the focus of a child brought forward goes to the first button of the bar, or
    // back to the last control that had it: the user types quotes at once.
    WhenBroughtForward(this, [this] { focusGrid(); });

    // One wait for the whole load; a window that could not read the archive or the quotes does not open.
    const LockRefusalScope load;
    QString failure;
    const std::optional<QList<ArchiveSecurity>> archive = readArchive(&failure);
    if (archive)
        archive_ = *archive;
    if (archive && !load.refused() && !datPrimaryRS_Reposition(archive_.isEmpty() ? -1 : 0))
        return;
    if (!archive || load.refused())
        RefuseWindowLoad(this, QStringLiteral("l'archivio dei titoli"), failure);
}

int f_grid::dateWidth() const {
    return fontMetrics().horizontalAdvance(QStringLiteral("00/00/0000")) + 12;
}

void f_grid::RefrCol() {
    // The day shown whole in the desktop's font.
    QTableView* view = grid->grdDataGrid;
    view->setColumnWidth(Data, std::max(view->columnWidth(Data), dateWidth()));
    unsetCursor();
}

qint32 f_grid::currentRN() const {
    return row_ >= 0 && row_ < archive_.size() ? archive_[row_].rn : 0;
}

bool f_grid::datPrimaryRS_Reposition(int row) {
    unsetCursor();
    const ArchiveSecurity shown = row >= 0 && row < archive_.size() ? archive_[row] : ArchiveSecurity{};
    // The quotes first: until they are read, the card, the current security, the rows and the bar
    // stay on the security shown, so a Delete or a typed quote never reaches another's rows.
    DataGridModel* model = grid->model();
    const QVariantList before = model->whereValues();
    model->setWhereValues({shown.rn});
    // A new security drops the sort. The row marked "*" is current, the newest day above it: a day
    // typed at once is a new day, and a stored one changes only once the user moves onto it.
    const QScopedValueRollback fresh(newSecurity_, true);
    if (const Result r = model->select(); !r) {
        model->setWhereValues(before);
        const QString target = QStringLiteral("le quotazioni di %1").arg(shown.nome.trimmed());
        if (row_ < 0) {
            RefuseWindowLoad(this, target, r.error());
            return false;
        }
        // A pick from the chooser set the current security already: it is the one shown again.
        if (currentRN() != 0)
            MManager::CurrentSecurityRN = currentRN();
        DataGridView::ShowGridError(MoveRefusedText(target, r.error()));
        return false;
    }
    row_ = row;
    fields[0]->setText(shown.nome);
    fields[1]->setText(shown.paniere);
    fields[2]->setText(shown.tipo);
    // The security the editor moves to becomes current; the same one read again (a change followed)
    // is no pick, and leaves current what another window made current since.
    if (shown.rn != 0 && shown.rn != std::exchange(madeCurrent_, shown.rn))
        MManager::CurrentSecurityRN = shown.rn;
    // No security, no quotes to type.
    grid->setEnabled(shown.rn != 0);
    navigator->showPosition(row, static_cast<int>(archive_.size()));
    return true;
}

void f_grid::followChanges() {
    // The list alone is read at once, as it touches no typed value; the security shown gone from it
    // is followed as after a deletion.
    if (std::exchange(listChanged_, false) && !archiveChanged_)
        readList();
    if (!archiveChanged_ && !quotesChanged_)
        return;
    const qint32 rn = currentRN();
    // Asked once for the deletion of the security shown: the reading waits for the values kept, which
    // the user stores or gives up.
    if (archiveChanged_ && rn != 0 && rn == askedGone_ && grid->model()->hasEdits())
        return;
    const bool goneElsewhere = archiveChanged_ && rn != 0 && grid->model()->hasEdits() && !FollowingOwnDeletion() &&
                               SecurityIsDeleted(rn);
    const QString nome = fields[0]->text().trimmed();
    const QString step =
        goneElsewhere ? QStringLiteral("Rileggere l'archivio nella finestra %1, il cui titolo %2 è stato eliminato da "
                                       "un'altra copia del programma,")
                            .arg(QLatin1String(kWindowName), nome)
        : archiveChanged_ ? QStringLiteral("Rileggere l'archivio, da cui un comando ha eliminato dei titoli,")
                          : QStringLiteral("Rileggere le quotazioni, che un comando ha cambiato nell'archivio,");
    if (!grid->settleEdits(step)) {
        if (goneElsewhere) {
            askedGone_ = rn;
            // The deletion's one message names this window too; met by this window's own look, the
            // others learn it.
            if (!TellInDeletionAccount(QLatin1String(kWindowName),
                                       QStringLiteral("il titolo %1 non è più nell'archivio: la finestra lo mostra "
                                                      "ancora, con i valori digitati non memorizzati.")
                                           .arg(nome)))
                AnnounceChangeFound(this, true);
        }
        return; // it waits for the values kept
    }
    quotesChanged_ = false;
    if (std::exchange(archiveChanged_, false))
        rereadAfterRowsGone();
    else
        rereadQuotes();
}

void f_grid::rereadQuotes() {
    // The rows read again hold more or fewer days above the current one: its place is its day, kept
    // as the rows are laid out anew.
    if (const Result r = grid->model()->requery(); !r)
        DataGridView::ShowGridError(
            RereadRefusedText(QStringLiteral("le quotazioni di %1").arg(fields[0]->text().trimmed()), r.error()));
}

f_grid::QuotePlace f_grid::currentPlace() const {
    const QModelIndex current = grid->grdDataGrid->currentIndex();
    const DataGridModel* model = grid->model();
    if (!current.isValid())
        return {};
    // A day typed and not stored yet is no stored day: its place is with the rows typed, by "*", which a
    // reading again keeps below the stored ones, in their order.
    const int row = current.row();
    const bool inView = grid->cellInView(current);
    if (row == model->newRecordRow() || model->isNewRow(row))
        return {QVariant(), current.column(), model->rowCount() - row, false, inView};
    return {model->readValue(row, Data), current.column(), 0, model->rowChanged(row), inView};
}

void f_grid::showPlace(const QuotePlace& place) {
    const DataGridModel* model = grid->model();
    int row = -1;
    if (const int typed = model->rowCount() - place.fromEnd; place.day.isNull() && place.fromEnd > 0 && typed >= 0 &&
                                                            (typed == model->newRecordRow() || model->isNewRow(typed)))
        row = typed;
    if (!place.day.isNull()) {
        // The day as the file holds it, compared as read: a sort of thousands of days parses none.
        int sameDay = -1; // the day stored again by another copy, beside the row typed on
        for (int r = 0; r < model->rowCount(); ++r) {
            if (r == model->newRecordRow() || model->isNewRow(r) || model->readValue(r, Data) != place.day)
                continue;
            if (!place.typed || model->rowChanged(r)) {
                sameDay = r;
                break;
            }
            if (sameDay < 0)
                sameDay = r;
        }
        row = sameDay;
    }
    // The day gone (deleted, by this copy or another), a day being typed given up, or a security shown
    // anew: the "Data:" cell of the row marked "*", where a day typed at once is a new day, never a
    // day now in its place.
    const bool stays = row >= 0;
    const bool shownAnew = place.day.isNull() && place.fromEnd == 0;
    if (!stays)
        row = model->newRecordRow();
    if (row < 0)
        return;
    const QModelIndex at = model->index(row, stays && place.column >= 0 ? place.column : int(Data));
    grid->putCursor(at, shownAnew || (stays && place.inView) ? DataGridView::ViewMove::IntoView
                                                             : DataGridView::ViewMove::Stay);
}

std::optional<QList<ArchiveSecurity>> f_grid::readArchive(QString* failure) {
    fileRead_.begin(DataDatabase());
    std::optional<QList<ArchiveSecurity>> archive = ListArchiveSecurities(DataDatabase(), failure);
    if (archive)
        fileRead_.done();
    return archive;
}

void f_grid::readAgainAfterAnotherCopy(bool securities, bool quotes) {
    if (securities) {
        const QList<ArchiveSecurity> before = archive_;
        if (!readList())
            return;
        if (archiveChanged_) {
            // The security shown went: the window follows that as after a deletion, and says so.
            followChanges();
            return;
        }
        announceFound(before);
    }
    // Another copy's quotes of the security shown: read again, the typed and kept rows as typed.
    if (quotes)
        rereadQuotes();
}

bool f_grid::readList() {
    const LockRefusalScope step;
    QString failure;
    const std::optional<QList<ArchiveSecurity>> archive = readArchive(&failure);
    if (!archive) {
        DataGridView::ShowGridError(RereadRefusedText(QStringLiteral("l'archivio dei titoli"), failure));
        return false;
    }
    const qint32 rn = currentRN();
    const int at = IndexOfSecurity(*archive, rn);
    if (rn != 0 && at < 0) {
        archiveChanged_ = true; // read again with the move, once typed values are settled
        return true;
    }
    archive_ = *archive;
    row_ = at;
    if (at >= 0) {
        fields[0]->setText(archive_[at].nome);
        fields[1]->setText(archive_[at].paniere);
        fields[2]->setText(archive_[at].tipo);
    }
    navigator->showPosition(row_, static_cast<int>(archive_.size()));
    return true;
}

void f_grid::tellNotInArchive(const QString& nome) {
    const QString now = currentRN() == 0 ? QString() : fields[0]->text().trimmed();
    tellGone(SecurityGoneText(
        nome.trimmed().isEmpty() ? QStringLiteral("il titolo") : QStringLiteral("il titolo %1").arg(nome.trimmed()),
        currentRN() == 0 || !now.isEmpty() ? now : QStringLiteral("un titolo senza nome")));
}

void f_grid::tellGone(const QString& text) {
    // Following a deletion, a line of its one message; else the window's own error, and the other
    // windows learn what the editor found.
    TellSecurityGone(this, QLatin1String(kWindowName), text,
                     [](const QString& told) { DataGridView::ShowGridError(told); });
}

void f_grid::announceFound(const QList<ArchiveSecurity>& before) {
    if (before == archive_)
        return;
    const bool deleted = std::any_of(before.cbegin(), before.cend(),
                                     [this](const ArchiveSecurity& s) { return IndexOfSecurity(archive_, s.rn) < 0; });
    AnnounceChangeFound(this, deleted);
}

bool f_grid::stepTo(int row) {
    const ArchiveSecurity target = archive_[row];
    const LockRefusalScope step; // one wait for the security and its quotes
    QString failure;
    const std::optional<ArchiveSecurity> stored = ReadArchiveSecurity(DataDatabase(), target.rn, &failure);
    if (!failure.isEmpty()) {
        if (currentRN() != 0)
            MManager::CurrentSecurityRN = currentRN();
        DataGridView::ShowGridError(MoveRefusedText(QStringLiteral("le quotazioni di %1").arg(target.nome.trimmed()), failure));
        return false;
    }
    if (stored && stored->nome == target.nome && stored->paniere == target.paniere && stored->tipo == target.tipo)
        return datPrimaryRS_Reposition(row);
    // Renamed, moved or deleted by another copy since the list was read: the list again.
    const QList<ArchiveSecurity> before = archive_;
    if (!readList())
        return false;
    if (archiveChanged_) {
        // The security shown went too: the window follows that first, and the step ends there.
        followChanges();
        return false;
    }
    if (const int at = IndexOfSecurity(archive_, target.rn); at >= 0) {
        announceFound(before);
        return datPrimaryRS_Reposition(at);
    }
    // Gone: the window goes on to the one now in its place, and says so.
    const ArchiveStep inPlace = ArchiveSecurityInPlace(DataDatabase(), target);
    const int to = inPlace.result && inPlace.rn != 0 ? IndexOfSecurity(archive_, inPlace.rn) : -1;
    if (to >= 0 && !datPrimaryRS_Reposition(to))
        return false;
    tellNotInArchive(target.nome);
    return false;
}

bool f_grid::moveToSecurity(qint32 rn) {
    const auto place = [this, rn] { return IndexOfSecurity(archive_, rn); };
    // Made since the list was read (by another copy): the list again.
    if (place() < 0) {
        const QList<ArchiveSecurity> before = archive_;
        if (!readList())
            return false;
        if (place() < 0 && !archiveChanged_) {
            tellNotInArchive(ListedSecurityName(rn));
            return false;
        }
        if (!archiveChanged_) // else the move from the security shown, gone, tells it
            announceFound(before);
    }
    if (!grid->settleEdits(QStringLiteral("Passare a un altro titolo")))
        return false;
    followChanges();
    // Settling may have read the archive again (a security another copy deleted).
    if (const int row = place(); row >= 0)
        return stepTo(row);
    tellNotInArchive(ListedSecurityName(rn));
    return false;
}

void f_grid::rereadAfterRowsGone(const QString& ownerGone) {
    const QString name = fields[0]->text().trimmed();
    const qint32 rn = currentRN();
    const LockRefusalScope step; // one wait for the archive and the quotes
    QString failure;
    const std::optional<QList<ArchiveSecurity>> archive = readArchive(&failure);
    if (!archive) {
        DataGridView::ShowGridError(RereadRefusedText(QStringLiteral("le quotazioni di %1").arg(name), failure));
        return;
    }
    const int at = IndexOfSecurity(*archive, rn);
    const int before = row_;
    // The security as the archive listed it, to find the one now in its place should it be gone.
    const std::optional<ArchiveSecurity> listed =
        before >= 0 && before < archive_.size() && archive_[before].rn == rn ? std::optional(archive_[before]) : std::nullopt;
    archive_ = *archive;
    if (at >= 0) {
        row_ = at;
        navigator->showPosition(row_, static_cast<int>(archive_.size()));
        if (!ownerGone.isEmpty())
            DataGridView::ShowGridError(ownerGone);
        rereadQuotes();
        return;
    }
    // The whole security went: the window moves to the one now in its place, or shows none, and a
    // move asked for meanwhile stops there.
    ++archiveReads_;
    int to = archive_.isEmpty() ? -1 : std::min(std::max(before, 0), static_cast<int>(archive_.size()) - 1);
    if (listed)
        if (const ArchiveStep step = ArchiveSecurityInPlace(DataDatabase(), listed); step.result && step.rn != 0)
            if (const int inPlace = IndexOfSecurity(archive_, step.rn); inPlace >= 0)
                to = inPlace;
    row_ = std::max(to, 0); // the window stays open whatever the read below does
    if (!datPrimaryRS_Reposition(to)) {
        if (!ownerGone.isEmpty())
            DataGridView::ShowGridError(ownerGone);
        return;
    }
    // One message: what was not stored for it, if anything, and where the window is now (the part of
    // the move's text after the name, which may hold ": " itself).
    const QString now = to < 0 ? QString() : archive_[to].nome.trimmed();
    const QString moved = SecurityGoneText(name, now);
    const QString told = ownerGone.isEmpty() ? moved
                                             : ownerGone.chopped(ownerGone.endsWith(QLatin1Char('.')) ? 1 : 0) +
                                                   QStringLiteral("; ") +
                                                   moved.mid(moved.indexOf(QLatin1String(": "), name.size()) + 2);
    tellGone(told);
}

void f_grid::scegli_Click() {
    MManager::ChooserCallerCode = 11;
    ShowSecurityChooser(this);
    // A pick that was cancelled, could not be read or did not move the window leaves it on its security.
    if (currentRN() != 0)
        MManager::CurrentSecurityRN = currentRN();
    focusGrid();
}

void f_grid::focusGrid() {
    QTableView* view = grid->grdDataGrid;
    // Back from another program, a cell being typed keeps the focus, and its text.
    const QWidget* now = window()->focusWidget();
    if (now && (now == view || view->isAncestorOf(now)))
        return;
    view->setFocus(Qt::ActiveWindowFocusReason);
}

QList<TypedQuote> f_grid::keptDays(int except) const {
    const DataGridModel* model = grid->model();
    QList<TypedQuote> kept;
    for (int row = 0; row < model->rowCount(); ++row) {
        // A started record holds its number once stored, in the write that stores it too.
        if (row == except || !model->isNewRow(row) || !model->readValue(row, ID).isNull())
            continue;
        const QVariant close = model->value(row, Chiusura);
        kept.append({DateFromDb(model->value(row, Data)),
                     close.isNull() ? std::nullopt : std::optional(static_cast<float>(close.toDouble()))});
    }
    return kept;
}

f_grid::Redone f_grid::redoChange(qint32 rn, const QuoteClose& quote, const QList<TypedQuote>& kept) {
    const CloseChange c = ChangeOfClose(DataDatabase(), rn, quote.day, quote.close, quote.id, kept);
    Redone out{c.read, std::nullopt, c.afterTyped};
    // After a close of 0, or beyond what the archive holds, the change stays as it is, as the
    // recompute command leaves it.
    if (!c.read || !c.change)
        return out;
    QSqlQuery write(DataDatabase());
    write.prepare(QStringLiteral("UPDATE Valori SET Differenza = ? WHERE ID = ?"));
    write.addBindValue(StoredDifference(*c.change));
    write.addBindValue(quote.id);
    if (!write.exec())
        out.result = Result::failure(StatementErrorText(write.lastError()));
    else
        out.stored = StoredDifference(*c.change);
    return out;
}

Result f_grid::redoFollowing(qint32 rn, const QList<QDate>& days, const QList<TypedQuote>& kept, qint64 written) {
    QSet<qint64> seen{written};
    QHash<qint64, double> redone;
    QHash<qint64, std::pair<QDate, bool>> remembered; // by number: its day, and whether a kept day stands before it
    for (const QDate& day : days) {
        const QuoteCloseRead next = NextStoredQuote(DataDatabase(), rn, day);
        if (!next.read)
            return next.read;
        if (!next.quote || seen.contains(next.quote->id))
            continue;
        seen.insert(next.quote->id);
        const Redone d = redoChange(rn, *next.quote, kept);
        if (!d.result)
            return d.result;
        remembered.insert(next.quote->id, {next.quote->day, d.afterTyped});
        if (d.stored)
            redone.insert(next.quote->id, *d.stored);
    }
    grid->model()->whenCommitted([this, rn, redone, remembered] {
        for (auto it = remembered.cbegin(); it != remembered.cend(); ++it)
            rememberNow(it.key(), rn, it.value().first, it.value().second);
        showRedone(redone);
    });
    return Result::success();
}

void f_grid::rememberAfterKept(qint64 id, qint32 rn, const QDate& day, bool afterTyped) {
    // Only once the write is kept: a number given up with a write rolled back is no quote to redo.
    grid->model()->whenCommitted([this, id, rn, day, afterTyped] { rememberNow(id, rn, day, afterTyped); });
}

void f_grid::rememberNow(qint64 id, qint32 rn, const QDate& day, bool afterTyped) {
    if (afterTyped)
        afterKept_.insert(id, {rn, day});
    else
        afterKept_.remove(id);
}

void f_grid::showRedone(const QHash<qint64, double>& redone) {
    DataGridModel* model = grid->model();
    for (int row = 0; row < model->rowCount() && !redone.isEmpty(); ++row)
        if (const auto at = redone.constFind(model->readValue(row, ID).toLongLong()); at != redone.constEnd())
            model->showStored(row, Differenza, *at);
}

void f_grid::queueOwedRedo() {
    // A write or deletion kept shows the file can be written again: the redo that could not be stored
    // is tried once it is done.
    if (!redoOwed_)
        return;
    grid->model()->whenCommitted([this] {
        if (std::exchange(owedRedoQueued_, true))
            return;
        PostWhenDataFree(this, [this] {
            owedRedoQueued_ = false;
            if (redoOwed_)
                redoAfterKept();
        });
    });
}

void f_grid::redoAfterKept() {
    if (afterKept_.isEmpty()) {
        redoOwed_ = false;
        return;
    }
    // Events turned inside other work: the data is that work's.
    if (InsideWorkTurn()) {
        PostWhenDataFree(this, [this] { redoAfterKept(); });
        return;
    }
    const QList<TypedQuote> kept = keptDays(-1);
    QHash<qint64, std::pair<qint32, QDate>> still;
    QHash<qint64, double> redone;
    const LockRefusalScope step;
    Transaction transaction(DataDatabase());
    Result r = transaction.begun();
    for (auto it = afterKept_.cbegin(); r && it != afterKept_.cend(); ++it) {
        QSqlQuery q(DataDatabase());
        q.prepare(QStringLiteral("SELECT RNTitolo, Data, Chiusura FROM Valori WHERE ID = ?"));
        q.addBindValue(it.key());
        if (!q.exec() || (!q.next() && q.lastError().isValid())) {
            r = Result::failure(StatementErrorText(q.lastError()));
            break;
        }
        // Deleted meanwhile, or its number, given up with a write rolled back, handed to another quote.
        if (!q.isValid() || std::pair(q.value(0).toInt(), DateFromDb(q.value(1))) != it.value())
            continue;
        const qint32 rn = q.value(0).toInt();
        const Redone d = redoChange(rn, {it.key(), DateFromDb(q.value(1)), static_cast<float>(q.value(2).toDouble())},
                                    rn == currentRN() ? kept : QList<TypedQuote>());
        r = d.result;
        if (d.afterTyped)
            still.insert(it.key(), it.value());
        if (d.stored)
            redone.insert(it.key(), *d.stored);
    }
    if (r)
        r = transaction.commit();
    if (!r) {
        // Kept, to be worked out again at the next write or close, or when the next kept day is stored or
        // dropped; the window does not close meanwhile.
        redoOwed_ = true;
        ++redoFailures_;
        DataGridView::ShowGridError(
            r.error() + QStringLiteral(": la variazione dei giorni memorizzati dopo un giorno non ancora memorizzato "
                                       "non è stata calcolata di nuovo; lo sarà alla prossima scrittura o alla "
                                       "chiusura della finestra."));
        return;
    }
    redoOwed_ = false;
    afterKept_ = still;
    showRedone(redone);
}

void f_grid::grdDataGrid_AfterColEdit(int row, int column) {
    // The change the edit check worked out, shown until the row is written, which works it out again.
    const std::optional<std::pair<int, double>> change = std::exchange(provisional_, std::nullopt);
    if ((column == Chiusura || column == Data) && change && change->first == row)
        grid->model()->setStoredValue(row, Differenza, StoredDifference(change->second));
}

void f_grid::closeEvent(QCloseEvent* event) {
    unsetCursor();
    const int failures = redoFailures_;
    if (!grid->settleEdits(QStringLiteral("Chiudere la finestra"))) {
        event->ignore();
        return;
    }
    // Changes that could not be worked out again after a kept day are tried once more, unless the
    // settle just tried and told; while they fail the window stays open with them.
    if (redoOwed_ && failures == redoFailures_)
        redoAfterKept();
    if (redoOwed_) {
        event->ignore();
        return;
    }
    event->accept();
}
