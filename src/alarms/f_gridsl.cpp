#include "alarms/f_gridsl.h"
#include "alarms/alarmlists.h"
#include "archive/datagridview.h"
#include "archive/securitycard.h"
#include "core/database.h"
#include "core/dialogbuttons.h"
#include "core/fonts.h"
#include "core/helpers.h"
#include "core/leveloperator.h"
#include "core/mmanager.h"
#include "core/openflag.h"
#include "core/pictures.h"
#include "core/quotechanges.h"
#include "core/screenfit.h"
#include "core/windowregistry.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
enum Column { Tipo, RNTitolo, Valore, Note, Attivo, Scattato, Key };

GridColumn column(const char* field, const char* caption, int twips, ColumnKind kind = ColumnKind::Text) {
    GridColumn c;
    c.field = QLatin1String(field);
    c.caption = QLatin1String(caption);
    c.width = twips / 15;
    c.kind = kind;
    c.table = QStringLiteral("SLeTP");
    c.column = c.field;
    c.keyField = c.keyColumn = QStringLiteral("ID");
    return c;
}

QList<GridColumn> columns() {
    GridColumn rn = column("RNTitolo", "RN Titolo:", 300, ColumnKind::Number);
    rn.locked = rn.hidden = true;
    GridColumn valore = column("Valore", "Valore:", 900, ColumnKind::Number);
    valore.format = QStringLiteral("G7");
    // Kept in single precision as the test reads it; a level without its value is no level.
    valore.single = valore.required = true;
    GridColumn attivo = column("Attivo", "Attivo:", 600, ColumnKind::YesNo);
    GridColumn scattato = column("Scattato", "Scattato:", 750, ColumnKind::YesNo);
    attivo.digits = scattato.digits = true;
    GridColumn key = column("ID", "", 0, ColumnKind::Number);
    key.locked = key.hidden = true;
    GridColumn tipo = column("Tipo", "Tipo:", 600);
    tipo.centred = true;
    return {tipo, rn, valore, column("Note", "Note:", 3800), attivo, scattato, key};
}

GridQuery query(qint32 securityRN) {
    GridQuery q;
    q.select = QStringLiteral("SELECT Tipo, RNTitolo, Valore, Note, Attivo, Scattato, ID FROM SLeTP");
    q.where = QStringLiteral("RNTitolo = ?");
    q.whereValues = {securityRN};
    // Among levels of equal value: active first (-1 before 0), then fired.
    q.defaultOrder = QStringLiteral("Valore DESC, Attivo, Scattato");
    return q;
}

QLabel* coloured(const QString& text, const char* colour, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(QLatin1String(colour)));
    l->setTextFormat(Qt::PlainText);
    QFont small = l->font();
    small.setPointSizeF(7); // the whole legend fits the dialog's fixed width
    l->setFont(small);
    return l;
}
} // namespace

QString NoteForOperator(const QString& op) {
    if (op == QLatin1String(">"))
        return QStringLiteral("Perforazione al Rialzo della Resistenza");
    if (op == QLatin1String(">="))
        return QStringLiteral("Raggiungimento o Superamento della Resistenza");
    if (op == QLatin1String("<"))
        return QStringLiteral("Perforazione al Ribasso del Supporto");
    if (op == QLatin1String("<="))
        return QStringLiteral("Raggiungimento o Rottura del Supporto");
    return {};
}

f_gridsl::f_gridsl(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("f_gridsl"));
    setWindowTitle(QStringLiteral("Modifica/Inserimento degli Stop Loss e Take Profit del Titolo ..."));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    TrackWindowOpen(this, MManager::ChildWindowOpen);

    // The security whose levels the grid shows: another window may make another one current while
    // the grid is open, and a new level still belongs to the one shown.
    const qint32 shown = MManager::CurrentSecurityRN;
    auto* m = new DataGridModel(DataDatabase(), query(shown), columns());
    m->setDelete(QStringLiteral("SLeTP"), QStringLiteral("ID"), QStringLiteral("ID"));
    // A new level belongs to the security shown and is armed, as one added from the list.
    m->setInsert(QStringLiteral("SLeTP"), [shown] {
        return QVariantMap{{QStringLiteral("RNTitolo"), shown},
                           {QStringLiteral("Attivo"), -1},
                           {QStringLiteral("Scattato"), 0}};
    });
    m->setInsertCheck([](const QVariantMap& values) {
        if (LevelOperator(values.value(QStringLiteral("Tipo")).toString()))
            return true;
        ShowRefusal(QLatin1String(LevelOperatorRefusal));
        return false;
    });
    // A level typed for a security another copy deleted meanwhile is refused by the file; the
    // refusal names the security, read now while it is still there.
    const std::optional<ArchiveSecurity> security = ReadArchiveSecurity(DataDatabase(), shown);
    const QString nome = security ? security->nome.simplified() : QString();
    m->setOwnerName([nome](GoneOwner, int) {
        return nome.isEmpty() ? QStringLiteral("il titolo") : QStringLiteral("il titolo %1").arg(nome);
    });
    CheckLevelCells(m, Tipo);
    m->setAfterEdit([this](int row, int column) { grdDataGrid_AfterColEdit(row, column); });
    grid = new DataGridView(m, this);
    grdDataGrid = grid->grdDataGrid;
    // Another copy's changes of the levels, met as it comes forward.
    grid->readAgainAtActivation(this, {QStringLiteral("SLeTP")});
    // This copy's, as they happen (an alarm test run meanwhile); its own reach the list of every level.
    FollowRowChanges(this, {QStringLiteral("SLeTP")}, [this] { grid->readAgainAfterAnotherCopy(); });
    connect(m, &DataGridModel::stored, this,
            [this](const QStringList& tables) { AnnounceRowsChanged(tables, this); });
    grdDataGrid->setMinimumSize(7305 / 15, 3645 / 15);

    auto* frame = new QVBoxLayout;
    frame->addWidget(grid, 1);
    auto* legend = new QGridLayout;
    legend->setVerticalSpacing(1);
    const auto group = [&](const char* heading, QStringList lines) {
        const int top = legend->rowCount();
        legend->addWidget(coloured(QString::fromUtf8(heading), "#c00000", this), top, 0, Qt::AlignTop);
        for (int i = 0; i < lines.size(); ++i)
            legend->addWidget(coloured(lines[i], "#0000c0", this), top + i, 1);
    };
    group("Tipo di Allarme:",
          {QStringLiteral("<     --->  Allarme Stop Loss se il Prezzo è minore del Valore impostato"),
           QStringLiteral("<=   --->  Allarme Stop Loss se il Prezzo è minore o uguale al Valore impostato"),
           QStringLiteral(">     --->  Allarme Take Profit se il Prezzo è maggiore del Valore impostato"),
           QStringLiteral(">=   --->  Allarme Take Profit se il Prezzo è maggiore o uguale al Valore impostato")});
    group("Allarme Attivo:",
          {QStringLiteral("0     --->  Allarme disattivato (digitare 1 per attivare l'Allarme)"),
           QStringLiteral("1     --->  Allarme attivo (digitare 0 per disattivare l'Allarme)")});
    group("Allarme Scattato:",
          {QStringLiteral("0     --->  Allarme non ancora scattato"),
           QStringLiteral("1     --->  Allarme già scattato (digitare 0 per ripristinare l'Allarme)")});
    frame->addLayout(legend);
    auto* hint = coloured(
        QStringLiteral("Per Ordinare cliccare sulla Testata della Colonna (insieme a MAIUSC per l'ordine decrescente)"
                       "     Per eliminare un Record selezionare tutta la Riga cliccando sulla testata grigia e "
                       "premere CANC  Per creare un nuovo Record digitare in corrispondenza dell'asterisco"),
        "#0000c0", this);
    hint->setWordWrap(true);
    QFont smaller = hint->font();
    smaller.setPointSizeF(SmallestReadablePoints);
    hint->setFont(smaller);
    auto* hintPicture = new QLabel(this);
    hintPicture->setObjectName(QStringLiteral("hintPicture"));
    hintPicture->setPixmap(ThemeIcon("dialog-information").pixmap(16, 16));
    auto* hintRow = new QHBoxLayout;
    hintRow->addWidget(hintPicture, 0, Qt::AlignTop);
    hintRow->addWidget(hint, 1);
    frame->addLayout(hintRow);

    QHBoxLayout* buttons = DialogButtonRow(
        this, {{&cmdChiudi, QStringLiteral("&Chiudi"), QStringLiteral("Salvataggio delle modifiche ed uscita"), true,
                "cmdChiudi"}});
    cmdChiudi->setIcon(ThemeIcon("window-close"));
    connect(cmdChiudi, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(frame, 1);
    layout->addLayout(buttons);
    setFixedSize(7605 / 15, 7245 / 15);
    CentreOnScreen(this);

    if (const Result r = m->select(); !r)
        RefuseWindowLoad(this, QStringLiteral("gli Stop Loss e Take Profit del titolo"), r.error());
    grdDataGrid->setFocus();
}

DataGridModel* f_gridsl::model() const {
    return grid->model();
}

void f_gridsl::done(int result) {
    // "&Chiudi", Esc and the close box all store what is pending; values a refused write keeps go
    // only when the user gives them up, else the window stays.
    if (!grid->settleEdits(QStringLiteral("Chiudere la finestra")))
        return;
    QDialog::done(result);
}

void f_gridsl::grdDataGrid_AfterColEdit(int row, int column) {
    if (column != Tipo)
        return;
    if (const QString note = NoteForOperator(model()->value(row, Tipo).toString()); !note.isEmpty())
        model()->setStoredValue(row, Note, note);
}
