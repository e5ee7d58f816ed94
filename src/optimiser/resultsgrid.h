#pragma once
// The rules of the optimisation results grid: its query and column table, the deletion of every
// result and the thinning to the best rows of each run, and the reading of a typed or stored
// parameter as the whole number the editor takes.

#include "archive/datagrid.h"
#include "core/result.h"

#include <QSqlDatabase>
#include <QString>

// The stored results of one security and system type, newest run first, best fitness first,
// keyed by DatiGenetico.ID (hidden).
GridQuery ResultsQuery(qint32 rn, qint16 tipoTSPr);
QList<GridColumn> ResultsColumns();

// "Elimina Tutti": every result of the security and system type, in one transaction.
Result DeleteAllResults(QSqlDatabase db, qint32 rn, qint16 tipoTSPr);
// "&Elimina Peggiori": keeps the `keep` best rows of each run (same run date and description), in
// one transaction; the other system type's rows are left alone.
Result KeepBestResults(QSqlDatabase db, qint32 rn, qint16 tipoTSPr, int keep = 10);

// A number as TypedOrLeadingNumber reads it ("62,5" and "62.5" alike, 0 when the text does not begin
// with one), rounded to the nearest whole number, halves to the even neighbour.
double WholeNumberOf(const QString& text);
// The same as the editor's box shows it ("62").
QString WholeNumberText(const QString& text);
