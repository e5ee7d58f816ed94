#pragma once
// The recalculation of a purchase in the operations list: an edited amount gives the units at the
// unit price, edited units or unit price give the amount. Cells are read as they are shown.

#include <QString>
#include <optional>

// The columns of the operations list that take part.
namespace OperationColumns {
inline constexpr int Importo = 13;
inline constexpr int Quote = 14;
inline constexpr int ValQuota = 15;
} // namespace OperationColumns

// A cell's text as a number: CleanNumberText, then the leading number ("" reads 0).
double OperationCellNumber(const QString& text);

struct OperationRecalc {
    int column = 0; // the cell to write
    double value = 0;
};
// What an edit of `editedColumn` recomputes, from the shown texts of the three cells; nothing for
// another column, a unit price of 0 under a division, or a result beyond the range of numbers.
std::optional<OperationRecalc> RecalculateOperation(int editedColumn, const QString& importo, const QString& quote,
                                                    const QString& valQuota);
