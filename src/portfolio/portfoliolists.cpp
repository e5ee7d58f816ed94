#include "portfolio/portfoliolists.h"
#include "core/activeportfolio.h"
#include "core/statement.h"

namespace {
struct Col {
    const char* field;
    const char* caption;
    int twips;
    ColumnKind kind;
    bool hidden;
    bool locked;
    const char* table;  // where an edit goes, with its column, the result field of its key and the key
    const char* column;
    const char* keyField;
    const char* format;
};

QList<GridColumn> columns(std::initializer_list<Col> table) {
    QList<GridColumn> out;
    for (const Col& c : table) {
        GridColumn g;
        g.field = QLatin1String(c.field);
        g.caption = QString::fromUtf8(c.caption);
        g.width = c.twips / 15;
        g.kind = c.kind;
        g.hidden = c.hidden;
        g.locked = c.locked;
        g.table = QLatin1String(c.table);
        g.column = QLatin1String(c.column);
        g.keyField = QLatin1String(c.keyField);
        g.keyColumn = QStringLiteral("RN");
        g.format = QLatin1String(c.format);
        out << g;
    }
    return out;
}

GridColumn& columnNamed(QList<GridColumn>& columns, const char* field) {
    for (GridColumn& c : columns)
        if (c.field == QLatin1String(field))
            return c;
    Q_UNREACHABLE();
}

constexpr auto Text = ColumnKind::Text;
constexpr auto Number = ColumnKind::Number;
constexpr auto Date = ColumnKind::Date;
} // namespace

GridQuery SecuritiesListQuery(qint32 portfolioRN) {
    return {QStringLiteral("SELECT TitoliPortafoglio.NP AS NP, Titoli.Paniere AS Paniere, Titoli.Nome AS Nome, "
                           "Titoli.Tipo AS Tipo, TitoliPortafoglio.RNPortafoglio AS RNPortafoglio, "
                           "TitoliPortafoglio.RNTitolo AS RNTitolo, TitoliPortafoglio.RN AS RN "
                           "FROM Titoli INNER JOIN TitoliPortafoglio ON Titoli.RN = TitoliPortafoglio.RNTitolo"),
            QStringLiteral("TitoliPortafoglio.RNPortafoglio = ?"),
            {portfolioRN},
            QStringLiteral("NP, RN")};
}

QList<GridColumn> SecuritiesListColumns() {
    const char* tp = "TitoliPortafoglio";
    QList<GridColumn> out = columns({
        {"NP", "NP", 600, Number, false, false, tp, "NP", "RN", ""},
        {"Paniere", "Paniere", 2400, Text, false, true, "", "", "", ""},
        {"Nome", "Nome Titolo", 4000, Text, false, true, "", "", "", ""},
        {"Tipo", "Tipo Titolo", 1200, Text, false, true, "", "", "", ""},
        {"RNPortafoglio", "RNPortafoglio", 100, Number, true, false, tp, "RNPortafoglio", "RN", ""},
        {"RNTitolo", "RNTitolo", 100, Number, true, false, tp, "RNTitolo", "RN", ""},
        {"RN", "RN", 100, Number, true, false, "", "", "", ""},
    });
    // The position orders the members wherever the portfolio is listed and the signals grid shows
    // it: every member has one, a whole number as the table keeps it.
    GridColumn& np = columnNamed(out, "NP");
    np.required = np.whole = true;
    // Every reader finds a member by its portfolio and security: without either it is in no list.
    for (const char* field : {"RNPortafoglio", "RNTitolo"})
        columnNamed(out, field).required = true;
    return out;
}

GridQuery OperationsListQuery(qint32 portfolioRN) {
    // Titoli.RN and Operazioni.RN keep their table in their names, as two fields of one name would.
    return {QStringLiteral(
                "SELECT Portafogli.Gestore AS GestorePortafoglio, Portafogli.Nome AS NomePortafoglio, "
                "Portafogli.Tipologia AS Tipologia, Portafogli.Analisi AS Analisi, Titoli.RN AS \"Titoli.RN\", "
                "Titoli.Paniere AS Paniere, Titoli.Nome AS Nome, Operazioni.RN AS \"Operazioni.RN\", "
                "Operazioni.Data AS Data, Operazioni.RNPortafoglio AS RNPortafoglio, "
                "Operazioni.RNTitolo AS RNTitolo, Operazioni.Tipo AS Tipo, Operazioni.Descrizione AS Descrizione, "
                "Operazioni.Importo AS Importo, Operazioni.Quote AS Quote, Operazioni.ValQuota AS ValQuota, "
                "Operazioni.DtQuota AS DtQuota, Operazioni.RNOperazione AS RNOperazione, "
                "Operazioni.DtAcquisto AS DtAcquisto, Operazioni.TipoAcquisto AS TipoAcquisto "
                "FROM Portafogli INNER JOIN (Titoli INNER JOIN Operazioni ON Titoli.RN = Operazioni.RNTitolo) "
                "ON Portafogli.RN = Operazioni.RNPortafoglio"),
            QStringLiteral("Operazioni.RNOperazione = 0 AND Operazioni.RNPortafoglio = ?"),
            {portfolioRN},
            QStringLiteral("GestorePortafoglio, NomePortafoglio, DtQuota, \"Operazioni.RN\"")};
}

QList<GridColumn> OperationsListColumns() {
    const char* p = "Portafogli";
    const char* t = "Titoli";
    const char* o = "Operazioni";
    const char* pk = "RNPortafoglio";
    const char* tk = "Titoli.RN";
    const char* ok = "Operazioni.RN";
    const char* amount = "#,##0.000";
    QList<GridColumn> out = columns({
        {"GestorePortafoglio", "Gestore Portafoglio", 1800, Text, false, false, p, "Gestore", pk, ""},
        {"NomePortafoglio", "Nome Portafoglio", 2500, Text, false, false, p, "Nome", pk, ""},
        {"Tipologia", "Tipologia", 1000, Text, false, false, p, "Tipologia", pk, ""},
        {"Analisi", "Analisi", 1200, Text, false, false, p, "Analisi", pk, ""},
        {"Titoli.RN", "RN", 300, Number, true, true, "", "", "", ""},
        {"Paniere", "Paniere Titolo", 2200, Text, false, false, t, "Paniere", tk, ""},
        {"Nome", "Nome Titolo", 2100, Text, false, false, t, "Nome", tk, ""},
        {"Operazioni.RN", "RN", 300, Number, true, true, "", "", "", ""},
        {"Data", "Data", 900, Date, false, false, o, "Data", ok, ""},
        {"RNPortafoglio", "RN Portafoglio", 300, Number, true, true, "", "", "", ""},
        {"RNTitolo", "RN Titolo", 300, Number, true, true, "", "", "", ""},
        {"Tipo", "Tipo", 500, Text, true, false, o, "Tipo", ok, ""},
        {"Descrizione", "Descrizione", 2700, Text, false, false, o, "Descrizione", ok, ""},
        {"Importo", "Importo", 1100, Number, false, false, o, "Importo", ok, amount},
        {"Quote", "N. Quote", 1000, Number, false, false, o, "Quote", ok, amount},
        {"ValQuota", "Valore Quota", 1100, Number, false, false, o, "ValQuota", ok, amount},
        {"DtQuota", "Data Quota", 1000, Date, true, false, o, "DtQuota", ok, ""},
        {"RNOperazione", "RN Operazione", 300, Number, true, true, "", "", "", ""},
        {"DtAcquisto", "Data Acquisto", 900, Date, true, false, o, "DtAcquisto", ok, ""},
        {"TipoAcquisto", "Tipo Acquisto", 1000, Text, true, false, o, "TipoAcquisto", ok, ""},
    });
    // The analyses read the amount, the units and the unit price of every purchase, where a Null
    // would count as 0, order the purchases by their date and take the first day from it, and count
    // the days held from the unit price's date, where a Null would be no day held: none may be
    // emptied. The purchase's own date (DtAcquisto) is read by nothing and may stay empty. The unit
    // price is a single, as the table keeps it.
    for (const char* field : {"Data", "Importo", "Quote", "ValQuota", "DtQuota"})
        columnNamed(out, field).required = true;
    columnNamed(out, "ValQuota").single = true;
    // A penny fund's unit price shows the digits that tell it apart, and the amount is computed
    // from what the cell shows.
    columnNamed(out, "ValQuota").price = true;
    return out;
}

void NameListedPortfolioInRefusals(DataGridModel* model, qint32 portfolioRN, std::function<QString(int)> securityOfRow) {
    model->setOwnerName([portfolioRN, named = ActivePortfolioNamed(portfolioRN),
                         securityOfRow = std::move(securityOfRow)](GoneOwner owner, int row) {
        if (owner == GoneOwner::Security)
            return securityOfRow ? securityOfRow(row) : QString();
        const QString now = ActivePortfolioNamed(portfolioRN);
        return owner != GoneOwner::Portfolio ? QString() : now.isEmpty() ? named : now;
    });
}
