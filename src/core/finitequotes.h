#pragma once
// The one rule by which every reader of quotes takes a stored row: a row holding a value that single
// precision cannot hold as a finite number (an infinity, or a number beyond its range, written before
// such values were refused) is left out, as a day without a quote, since one such value voids every
// scale, average and sum it enters. An empty field reads as 0 and passes. The charts, the signals
// grid, the optimiser, the alarms, the analyses and the export all read through this condition, so
// they agree on the days a security has. The quote editor shows every row, so that such a row can be
// mended or deleted.

#include <QString>

// The condition, in SQL, that a row of Valori meets when it is read. `table` qualifies the columns
// (a query that joins another table); empty leaves them bare.
QString FiniteQuoteCondition(const QString& table = {});
