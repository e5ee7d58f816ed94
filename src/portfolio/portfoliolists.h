#pragma once
// The record sources and column tables of the portfolio's two lists: the securities of a portfolio
// (TitoliPortafoglio joined with Titoli, in NP order) and its purchases (Operazioni joined with
// their portfolio and security). Each column says where its edits go.

#include "archive/datagrid.h"

GridQuery SecuritiesListQuery(qint32 portfolioRN);
QList<GridColumn> SecuritiesListColumns();

GridQuery OperationsListQuery(qint32 portfolioRN);
QList<GridColumn> OperationsListColumns();
