#pragma once
// The signals grid fgrid: row 0 is the header (Qt's own header, so it stays in view), data rows
// count from 1 and columns from 0 as the grid's rules number them. Each cell keeps its picture
// slot in a user role; a delegate paints the picture with its alignment over the cell.

#include "signals/signalrules.h"

#include <QTableWidget>

class QPainter;

namespace Signals {

inline constexpr int SlotRole = Qt::UserRole;
inline constexpr int PictureAlignRole = Qt::UserRole + 1;

// Paints the 16 x 16 picture of a slot of the image list with its top-left corner there, on the
// back colour of the cells that show it; false, painting nothing, for a slot the grid does not use.
bool PaintSlotPicture(QPainter& painter, const QPoint& topLeft, int slot);

class SignalsGrid : public QTableWidget {
    Q_OBJECT
public:
    explicit SignalsGrid(QWidget* parent = nullptr);

    // The header row and the column layout, no data row.
    void clearGrid();
    // Data rows 1..count, empty.
    void setDataRows(int count);
    // Rows as the rules count them: the header row and the data rows.
    int rows() const { return rowCount() + 1; }
    void writeRow(int row, const GridRow& cells);
    QString text(int row, int col) const;
    int slot(int row, int col) const;
    // The current cell as the rules count it; row 0 when no data row is current.
    int gridRow() const { return currentRow() + 1; }
    int gridCol() const { return currentColumn(); }
    void setGridCell(int row, int col);

Q_SIGNALS:
    void keyReleased();

protected:
    void keyReleaseEvent(QKeyEvent* e) override;
};

} // namespace Signals
