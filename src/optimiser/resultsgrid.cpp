/*
 * Holds the optimisation results grid's rules. The grid query joins DatiGenetico to Titoli for the
 * security's name and basket, and the column table refers to the query's aliases by name and by
 * position. The two deletions run in one transaction and return the first failing statement's
 * error without committing. The whole-number helpers read a typed or stored parameter as the
 * integer the editor shows.
 */
#include "optimiser/resultsgrid.h"
#include "core/statement.h"

#include "core/database.h"
#include "core/numbertext.h"
#include "core/typeddate.h"

#include <QSqlError>
#include <QSqlQuery>

#include <cmath>

GridQuery ResultsQuery(qint32 rn, qint16 tipoTSPr) {
    GridQuery q;
    // The parameter columns are aliased to TS... names, and ResultsColumns refers to these
    // aliases.
    q.select = QStringLiteral(
        "SELECT Titoli.Nome AS Nome, Titoli.Paniere AS Paniere, DatiGenetico.RNTitolo AS RNTitolo, "
        "DatiGenetico.TipoTSPr AS TipoTSPr, DatiGenetico.DataElaborazione AS DataElaborazione, "
        "DatiGenetico.Descrizione AS Descrizione, DatiGenetico.Iterazione AS Iterazione, "
        "DatiGenetico.Fitness AS Fitness, DatiGenetico.TSPrGGBaseRSI AS TSGiorniBaseRSI, "
        "DatiGenetico.TSPrSogliaRSI AS TSSogliaRSI, DatiGenetico.TSPrGGBaseROC AS TSGiorniBaseROC, "
        "DatiGenetico.TSPrGGMediaMROC AS TSGiorniMediaMROC, DatiGenetico.TSPrGGMediaM1 AS TSGiorniMediaM1, "
        "DatiGenetico.TSPrGGMediaM2 AS TSGiorniMediaM2, DatiGenetico.ID AS ID "
        "FROM Titoli INNER JOIN DatiGenetico ON Titoli.RN = DatiGenetico.RNTitolo");
    q.where = QStringLiteral("DatiGenetico.RNTitolo = ? AND DatiGenetico.TipoTSPr = ?");
    // Bound in placeholder order: the security first, then the system type.
    q.whereValues = {rn, tipoTSPr};
    // This order matches KeepBestResults, so a run's rows are adjacent and best first.
    q.defaultOrder = QStringLiteral("DataElaborazione DESC, Descrizione, Fitness DESC");
    return q;
}

QList<GridColumn> ResultsColumns() {
    const auto column = [](const char* field, int twips, ColumnKind kind, const char* caption = "") {
        GridColumn c;
        c.field = QString::fromLatin1(field);
        c.caption = QString::fromLatin1(caption);
        // Twips over 15 give pixels: 1800 becomes 120. The zero-width columns carry the parameters
        // without showing them.
        c.width = twips / 15;
        c.kind = kind;
        c.locked = true;
        return c;
    };
    QList<GridColumn> columns{
        column("Nome", 1800, ColumnKind::Text),
        column("Paniere", 1550, ColumnKind::Text),
        column("RNTitolo", 700, ColumnKind::Number),
        column("TipoTSPr", 800, ColumnKind::Number),
        column("DataElaborazione", 900, ColumnKind::Date, "Data Elab."),
        column("Descrizione", 6100, ColumnKind::Text),
        column("Iterazione", 800, ColumnKind::Number),
        column("Fitness", 900, ColumnKind::Number),
        column("TSGiorniBaseRSI", 0, ColumnKind::Number),
        column("TSSogliaRSI", 0, ColumnKind::Number),
        column("TSGiorniBaseROC", 0, ColumnKind::Number),
        column("TSGiorniMediaMROC", 0, ColumnKind::Number),
        column("TSGiorniMediaM1", 0, ColumnKind::Number),
        column("TSGiorniMediaM2", 0, ColumnKind::Number),
        column("ID", 0, ColumnKind::Number),
    };
    // The indices follow the list above: 4 is DataElaborazione, 9 TSSogliaRSI, and 2, 3 and 14 are
    // RNTitolo, TipoTSPr and ID. Reordering the list requires changing these indices.
    columns[4].format = DayMonthYearFormat.toString();
    // The threshold is kept in single precision: shown as it was, 63.27 and not 63.2700004577637.
    columns[9].format = QStringLiteral("G7");
    columns[2].hidden = columns[3].hidden = columns[14].hidden = true;
    return columns;
}

Result DeleteAllResults(QSqlDatabase db, qint32 rn, qint16 tipoTSPr) {
    Transaction t(db);
    if (!t.begun().ok())
        return t.begun();
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM DatiGenetico WHERE RNTitolo = ? AND TipoTSPr = ?"));
    q.addBindValue(rn);
    q.addBindValue(tipoTSPr);
    if (!q.exec())
        return Result::failure(StatementErrorText(q.lastError()));
    return t.commit();
}

Result KeepBestResults(QSqlDatabase db, qint32 rn, qint16 tipoTSPr, int keep) {
    Transaction t(db);
    if (!t.begun().ok())
        return t.begun();
    QSqlQuery q(db);
    q.setForwardOnly(true);
    // Ordered like the grid so that each run's rows come together, best fitness first.
    q.prepare(QStringLiteral("SELECT ID, DataElaborazione, Descrizione FROM DatiGenetico "
                             "WHERE RNTitolo = ? AND TipoTSPr = ? "
                             "ORDER BY DataElaborazione DESC, Descrizione, Fitness DESC"));
    q.addBindValue(rn);
    q.addBindValue(tipoTSPr);
    if (!q.exec())
        return Result::failure(StatementErrorText(q.lastError()));
    QList<qint64> doomed;
    QVariant previousDate, previousDescription;
    int counter = 0;
    bool first = true;
    while (q.next()) {
        const QVariant date = q.value(1), description = q.value(2);
        // A run is a stretch of rows with equal date and description. The counter counts the rows
        // after the run's first one.
        if (!first && date == previousDate && description.toString() == previousDescription.toString()) {
            ++counter;
            // With keep 10, the run's first row has counter 0 and the tenth has counter 9, so both
            // stay; from the eleventh on, rows are deleted. A run's first row is never deleted,
            // even when keep is 0.
            if (counter >= keep)
                doomed << q.value(0).toLongLong();
        } else {
            counter = 0;
            previousDate = date;
            previousDescription = description;
            first = false;
        }
    }
    QSqlQuery del(db);
    del.prepare(QStringLiteral("DELETE FROM DatiGenetico WHERE ID = ?"));
    // The ids are all gathered before any deletion, so the select is fully read first. Any failing
    // delete returns without committing.
    for (qint64 id : doomed) {
        del.addBindValue(id);
        if (!del.exec())
            return Result::failure(StatementErrorText(del.lastError()));
    }
    return t.commit();
}

double WholeNumberOf(const QString& text) {
    const double v = TypedOrLeadingNumber(text);
    if (!std::isfinite(v))
        return 0;
    // Text that is not finite gives 0. Adding 0.0 turns the -0 from "-0,4" into 0, and "62,5"
    // gives 62.
    return std::nearbyint(v) + 0.0; // no "-0"
}

QString WholeNumberText(const QString& text) {
    // With 0 decimals, the value 62 shows as "62".
    return QString::number(WholeNumberOf(text), 'f', 0);
}
