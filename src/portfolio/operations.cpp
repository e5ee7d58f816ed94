/*
 * Reads the three shown cells as numbers and returns which cell to overwrite and with what value.
 * It returns nothing when the edit is to no recalculated column or the result cannot be used.
 */
#include "portfolio/operations.h"
#include "core/helpers.h"
#include "core/numbertext.h"

#include <cmath>

double OperationCellNumber(const QString& text) {
    return LeadingNumber(CleanNumberText(text));
}

std::optional<OperationRecalc> RecalculateOperation(int editedColumn, const QString& importo, const QString& quote,
                                                    const QString& valQuota) {
    using namespace OperationColumns;
    const double price = OperationCellNumber(valQuota);
    OperationRecalc out;
    if (editedColumn == Importo) {
        if (price == 0)
            return std::nullopt;
        out = {Quote, OperationCellNumber(importo) / price};
    } else if (editedColumn == Quote || editedColumn == ValQuota) {
        // Example: 10 units at 2.5 give an amount of 25.
        out = {Importo, OperationCellNumber(quote) * price};
    } else {
        return std::nullopt;
    }
    if (!std::isfinite(out.value))
        return std::nullopt;
    return out;
}
