/*
 * Builds the queries, column tables and window setups of the level list (f_sletp) and the
 * fired-alarm log (f_alist), each handed whole to DataGridWindow. f_sletp then adds a check of the
 * typed operator, a row name for messages, and a chooser return that requeries after a new level.
 * f_alist adds a button that empties the log. All widths and sizes are given in twips and turned
 * into pixels by dividing by 15.
 */
#include "alarms/alarmlists.h"
#include "archive/datagridview.h"
#include "core/chooser.h"
#include "core/commandtip.h"
#include "core/database.h"
#include "core/helpers.h"
#include "core/leveloperator.h"
#include "core/mmanager.h"
#include "core/numbertext.h"

#include <QBoxLayout>
#include <QLocale>
#include <QPushButton>
#include <QSqlQuery>

namespace {
// The same code is set as the chooser's caller in newrec_Click and registered in the constructor,
// which ties the chooser's return to this window's requery.
constexpr qint16 kNewLevel = 21;

GridColumn column(const char* field, int twips, ColumnKind kind = ColumnKind::Text) {
    GridColumn c;
    c.field = QLatin1String(field);
    // For example, 900 twips give 60 pixels, and the hidden key's 0 gives 0.
    c.width = twips / 15;
    c.kind = kind;
    return c;
}

// Takes and returns a copy, so the call nests inside the column lists.
GridColumn locked(GridColumn c) {
    c.locked = true;
    return c;
}

GridColumn hiddenKey() {
    // Both lists end with this column, so the row's ID is read with every row even though it is
    // never shown.
    GridColumn c = locked(column("ID", 0, ColumnKind::Number));
    c.hidden = true;
    return c;
}

// A cell written to `table`.`name` of the row whose ID the grid holds.
GridColumn writes(GridColumn c, const char* table, const char* name) {
    c.table = QLatin1String(table);
    c.column = QLatin1String(name);
    // The grid field and the key column are both ID, which is the name the select gives SLeTP.ID.
    c.keyField = c.keyColumn = QStringLiteral("ID");
    return c;
}
} // namespace

GridQuery LevelListQuery() {
    GridQuery q;
    q.select = QStringLiteral(
        "SELECT Titoli.Tipo AS Tipologia, Titoli.Paniere, Titoli.Nome, SLeTP.Tipo AS TipoAllarme, SLeTP.Valore, "
        "SLeTP.Note, SLeTP.Attivo, SLeTP.Scattato, SLeTP.ID FROM Titoli INNER JOIN SLeTP ON Titoli.RN = SLeTP.RNTitolo");
    // Among levels of equal value: inactive first (0 before -1), then not yet fired.
    q.defaultOrder = QStringLiteral("Tipologia, Paniere, Nome, Valore DESC, Attivo DESC, Scattato DESC");
    return q;
}

QList<GridColumn> LevelListColumns() {
    GridColumn valore = writes(column("Valore", 900, ColumnKind::Number), "SLeTP", "Valore");
    valore.format = QStringLiteral("G7");
    // Kept in single precision as the test reads it; a level without its value is no level.
    valore.single = valore.required = true;
    GridColumn attivo = writes(column("Attivo", 550, ColumnKind::YesNo), "SLeTP", "Attivo");
    GridColumn scattato = writes(column("Scattato", 700, ColumnKind::YesNo), "SLeTP", "Scattato");
    attivo.digits = scattato.digits = true;
    // The order is relied on by index: f_sletp checks column 3 (TipoAllarme) and names a row by
    // columns 4 (Valore) and 2 (Nome). Moving a column here shifts those indexes.
    return {locked(column("Tipologia", 800)),
            locked(column("Paniere", 1600)),
            locked(column("Nome", 2850)),
            writes(column("TipoAllarme", 950), "SLeTP", "Tipo"),
            valore,
            writes(column("Note", 3100), "SLeTP", "Note"),
            attivo,
            scattato,
            hiddenKey()};
}

GridQuery AlarmListQuery() {
    GridQuery q;
    q.select = QStringLiteral(
        "SELECT Titoli.Tipo AS Tipologia, Titoli.Paniere, Titoli.Nome, Allarmi.Data, Allarmi.Ora, Allarmi.Tipo AS "
        "TipoAllarme, Allarmi.Valore, Allarmi.Note, Allarmi.Letto, Allarmi.ID FROM Titoli INNER JOIN Allarmi ON "
        "Titoli.RN = Allarmi.RNTitolo");
    q.defaultOrder = QStringLiteral("Data DESC, Ora DESC, Tipologia, Paniere, Nome, Valore DESC");
    return q;
}

QList<GridColumn> AlarmListColumns() {
    // Unlike the level list, no column of the log is given a table to write to.
    GridColumn valore = locked(column("Valore", 1000, ColumnKind::Number));
    valore.format = QStringLiteral("G7");
    GridColumn letto = locked(column("Letto", 450, ColumnKind::YesNo));
    letto.hidden = true;
    // Nothing here is written to: the log changes only by deletion.
    return {locked(column("Tipologia", 900)),
            locked(column("Paniere", 1800)),
            locked(column("Nome", 2300)),
            column("Data", 800, ColumnKind::Date),
            column("Ora", 750),
            column("TipoAllarme", 1000),
            valore,
            column("Note", 3000),
            letto,
            hiddenKey()};
}

// Every edit passes through this check. Cells of other columns are accepted unchanged. The
// operator cell is replaced by what LevelOperator returns, and returning false refuses the edit
// after the shared message.
void CheckLevelCells(DataGridModel* model, int operatorColumn) {
    model->setEditCheck([operatorColumn](int, int column, QVariant& value) {
        if (column != operatorColumn)
            return true;
        const auto op = LevelOperator(value.toString());
        if (!op) {
            ShowRefusal(QLatin1String(LevelOperatorRefusal));
            return false;
        }
        value = *op;
        return true;
    });
}

namespace {
DataGridWindowSetup levelListSetup() {
    DataGridWindowSetup s;
    s.objectName = "f_sletp";
    s.caption = QStringLiteral("Impostazione di tutti i Segnali di Stop Loss e Take Profit ...");
    // 11955 / 15 gives 797 and 4305 / 15 gives 287 pixels.
    s.size = {11955 / 15, 4305 / 15};
    s.query = LevelListQuery();
    s.columns = LevelListColumns();
    // Deletions remove the SLeTP row by its ID, which the hidden key column carries.
    s.deleteTable = QStringLiteral("SLeTP");
    s.rowTables = {QStringLiteral("SLeTP"), QStringLiteral("Titoli")};
    s.deleteKeyColumn = s.deleteKeyField = QStringLiteral("ID");
    s.newRecordCaption = QStringLiteral("Nuovo &Segnale");
    s.newRecordTip = QStringLiteral("Crea un Nuovo Segnale TP o SL");
    return s;
}

DataGridWindowSetup alarmListSetup() {
    DataGridWindowSetup s;
    s.objectName = "f_alist";
    s.caption = QStringLiteral("Consultazione di tutti gli Allarmi scattati ...");
    // 12150 / 15 gives 810 pixels wide; the height is the same as the level list's.
    s.size = {12150 / 15, 4305 / 15};
    s.query = AlarmListQuery();
    s.columns = AlarmListColumns();
    s.deleteTable = QStringLiteral("Allarmi");
    s.rowTables = {QStringLiteral("Allarmi"), QStringLiteral("Titoli")};
    s.deleteKeyColumn = s.deleteKeyField = QStringLiteral("ID");
    s.dataErrorPrefix = QStringLiteral("Si è verificato il seguente errore: ");
    return s;
}
} // namespace

f_sletp::f_sletp(QWidget* parent) : DataGridWindow(levelListSetup(), parent) {
    // Column 3 is TipoAllarme, the operator column of LevelListColumns.
    CheckLevelCells(model(), 3);
    // A level is told by its value, as the list shows it, and its security's name.
    model()->setRowName([m = model()](int row) {
        // The value is narrowed to float, as the Valore column keeps it. It is written in the C
        // locale, and the name is trimmed of spaces.
        return QStringLiteral("il livello %1 di %2")
            .arg(SingleText(float(m->readValue(row, 4).toDouble()), QLocale::c()), m->readValue(row, 2).toString().trimmed());
    });
    // The chooser's new level shows at once: every row again, in the list's order.
    RegisterChooserReturn(kNewLevel, this, [this] { requeryRecordSource(); });
    Form_Load();
}

void f_sletp::newrec_Click() {
    if (!ConfirmDefaultYes(QStringLiteral("Aggiungere un altro Stop Loss o Take Profit alla Lista Corrente ?")))
        return;
    // A pending edit is written before the chooser opens and the list can be requeried.
    grid->commitPending();
    MManager::ChooserCallerCode = kNewLevel;
    ShowSecurityChooser(this);
    RefrCol();
}

f_alist::f_alist(QWidget* parent) : DataGridWindow(alarmListSetup(), parent) {
    eliminaall = new QPushButton(QStringLiteral("Elimina Tutti"), this);
    eliminaall->setObjectName(QStringLiteral("eliminaall"));
    eliminaall->setToolTip(QStringLiteral("Elimina tutti i Record"));
    QFont bold = eliminaall->font();
    bold.setBold(true);
    eliminaall->setFont(bold);
    // After "&Annulla Filtro", at the end of the bar.
    if (auto* bar = qobject_cast<QBoxLayout*>(CmdCFilt->parentWidget()->layout()->itemAt(1)->layout()))
        bar->insertWidget(bar->indexOf(CmdCFilt) + 1, eliminaall);
    connect(eliminaall, &QPushButton::clicked, this, &f_alist::eliminaall_Click);
    Form_Load();
}

void f_alist::eliminaall_Click() {
    // A zero answer from the tip ends the command before any question is asked.
    if (ShowCommandTip(2, QStringLiteral("4.3")) == 0)
        return;
    if (!ConfirmDefaultNo(QStringLiteral("Vuoi cancellare tutti gli Allarmi scattati ?")))
        return;
    // Every row of Allarmi goes, filtered or not, and no transaction is used.
    QSqlQuery q(DataDatabase());
    (void)q.exec(QStringLiteral("DELETE FROM Allarmi")); // a failure leaves the log as it was, shown as it is
    // The refresh shows an empty log after the delete, or the unchanged one if the delete failed.
    cmdRefresh_Click();
}
