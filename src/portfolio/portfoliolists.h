#pragma once
// The record sources and column tables of the portfolio's two lists: the securities of a portfolio
// (TitoliPortafoglio joined with Titoli, in NP order) and its purchases (Operazioni joined with
// their portfolio and security). Each column says where its edits go.

#include "archive/datagrid.h"

GridQuery SecuritiesListQuery(qint32 portfolioRN);
QList<GridColumn> SecuritiesListColumns();

GridQuery OperationsListQuery(qint32 portfolioRN);
QList<GridColumn> OperationsListColumns();

// A refusal of a list's row for its portfolio gone names the portfolio (the active one as the list
// opens): by its name as active, or as it was when the list opened should this copy have learnt
// meanwhile that it is gone (it is then active no more). One for its security gone names the
// security as `securityOfRow` gives it for the row, when given.
void NameListedPortfolioInRefusals(DataGridModel* model, qint32 portfolioRN,
                                   std::function<QString(int)> securityOfRow = {});
