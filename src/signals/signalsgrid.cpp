/*
 * Shows the signals grid as a QTableWidget whose cells come from GridRow values. writeRow copies
 * only the parts a GridCell sets into table items, and stores the picture slot and picture
 * alignment under SlotRole and PictureAlignRole. PictureDelegate reads those roles back to paint
 * the background, the text and a 16-pixel vector picture drawn by PaintSlotPicture. Row numbers in
 * the public calls are 1-based, with row 0 being the header, so each accessor subtracts one. The
 * expected call order is clearGrid, then setDataRows, then writeRow for each row.
 */
#include "signals/signalsgrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <optional>

namespace Signals {

namespace {
// Side of the square box each picture is drawn in; the shape coordinates below stay within 0 to
// 16.
constexpr int PicturePx = 16;

QColor ToColour(const Rgb& c) {
    return QColor(c.r, c.g, c.b);
}

// Default shares the left-centre alignment of LeftCentre.
Qt::Alignment ToAlignment(Align a) {
    switch (a) {
    case Align::LeftCentre:
        return Qt::AlignLeft | Qt::AlignVCenter;
    case Align::CentreTop:
        return Qt::AlignHCenter | Qt::AlignTop;
    case Align::CentreCentre:
        return Qt::AlignCenter;
    case Align::RightCentre:
        return Qt::AlignRight | Qt::AlignVCenter;
    case Align::Default:
        break;
    }
    return Qt::AlignLeft | Qt::AlignVCenter;
}

// Points up for a rise and down for a fall, in box coordinates.
void Triangle(QPainter& p, bool up, const QColor& colour) {
    QPainterPath path;
    if (up) {
        path.moveTo(8, 3);
        path.lineTo(14, 12);
        path.lineTo(2, 12);
    } else {
        path.moveTo(2, 4);
        path.lineTo(14, 4);
        path.lineTo(8, 13);
    }
    path.closeSubpath();
    p.fillPath(path, colour);
}

void EqualsSign(QPainter& p, const QColor& colour) {
    p.fillRect(3, 5, 10, 2, colour);
    p.fillRect(3, 9, 10, 2, colour);
}

// Shaft and head are closed into one filled outline.
void Arrow(QPainter& p, bool up, const QColor& colour) {
    QPainterPath path;
    if (up) {
        path.moveTo(8, 1);
        path.lineTo(14, 8);
        path.lineTo(10, 8);
        path.lineTo(10, 15);
        path.lineTo(6, 15);
        path.lineTo(6, 8);
        path.lineTo(2, 8);
    } else {
        path.moveTo(8, 15);
        path.lineTo(14, 8);
        path.lineTo(10, 8);
        path.lineTo(10, 1);
        path.lineTo(6, 1);
        path.lineTo(6, 8);
        path.lineTo(2, 8);
    }
    path.closeSubpath();
    p.fillPath(path, colour);
}

// Changes the painter's pen and brush, which PaintSlotPicture restores afterwards.
void ChartSymbol(QPainter& p) {
    p.setPen(QColor(0, 0, 0));
    p.setBrush(QColor(0, 255, 255));
    p.drawRect(1, 1, 13, 13);
    p.setPen(QPen(QColor(0, 0, 128), 1.5));
    const QPointF zigzag[] = {{3, 11}, {6, 6}, {8, 9}, {10, 4}, {13, 7}};
    p.drawPolyline(zigzag, 5);
}

// The back colour of a slot's picture, the colour of the cells that show it; none for a slot the
// grid does not use.
std::optional<QColor> SlotBack(int slot) {
    // Also acts as the list of drawable slots: nullopt makes the delegate paint normally and makes
    // PaintSlotPicture draw nothing. Slots 2 to 4 and 11 to 18 fall to the default.
    switch (slot) {
    case ChartSlot:
    case CloseFell:
    case CloseRose:
    case CloseSame:
        return ToColour(LightYellow);
    case IndicatorFell:
    case IndicatorRose:
    case IndicatorSame:
        return ToColour(White);
    case SecondarySell:
    case SecondaryBuy:
        return ToColour(LightCyan);
    case PrimarySell:
    case PrimaryBuy:
        return ToColour(LightGreen);
    case PreferredSell:
    case PreferredBuy:
        return ToColour(LightRed);
    default:
        return std::nullopt;
    }
}

class PictureDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        // Slots are stored by writeRow, and a missing role reads as 0, which is NoPicture.
        const int slot = index.data(SlotRole).toInt();
        if (!SlotBack(slot)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const Qt::Alignment align = Qt::Alignment(index.data(PictureAlignRole).toInt());
        const QVariant back = index.data(Qt::BackgroundRole);
        // The back is filled before the text, so the picture box and the cell share one colour.
        if (back.isValid())
            painter->fillRect(option.rect, back.value<QBrush>());
        // A picture on the right keeps the cell's text clear of it.
        QStyleOptionViewItem textOption = option;
        initStyleOption(&textOption, index);
        if (align & Qt::AlignRight) {
            // Reserves the picture's 16 pixels plus 2 more on the right.
            textOption.rect.adjust(0, 0, -(PicturePx + 2), 0);
            // The blanks that make room for the picture in the text are made by the rect here.
            while (textOption.text.endsWith(QLatin1Char(' ')))
                textOption.text.chop(1);
        }
        const QWidget* view = option.widget;
        QStyle* style = view ? view->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &textOption, painter, view);
        const QRect r = option.rect;
        // The picture goes left, right or centred horizontally. Example: a 60-pixel cell with
        // centred alignment gives x = left + 22.
        int x = r.left() + 1;
        if (align & Qt::AlignRight)
            x = r.right() - PicturePx - 1;
        else if (align & Qt::AlignHCenter)
            x = r.left() + (r.width() - PicturePx) / 2;
        // Vertically centred unless the alignment asks for the top.
        int y = r.top() + (r.height() - PicturePx) / 2;
        if (align & Qt::AlignTop)
            y = r.top() + 1;
        PaintSlotPicture(*painter, QPoint(x, y), slot);
    }
};
} // namespace

// Returns false and draws nothing for a slot without a back colour. Save and restore keep the
// translation and antialiasing off the caller's painter.
bool PaintSlotPicture(QPainter& p, const QPoint& topLeft, int slot) {
    const std::optional<QColor> back = SlotBack(slot);
    if (!back)
        return false;
    // Drawn in the window's units each time, so it is as sharp as the screen or the paper allows.
    p.save();
    p.translate(topLeft);
    // The box is filled before the shape so the picture has the cell's colour behind it.
    p.fillRect(QRect(0, 0, PicturePx, PicturePx), *back);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor red(255, 0, 0), darkRed(180, 0, 0), darkBlue(0, 0, 128), blue(0, 0, 255), midBlue(0, 0, 180),
        green(0, 160, 0);
    switch (slot) {
    case ChartSlot:
        ChartSymbol(p);
        break;
    case IndicatorFell:
    case CloseFell:
        Triangle(p, false, red);
        break;
    case IndicatorRose:
    case CloseRose:
        Triangle(p, true, darkBlue);
        break;
    case IndicatorSame:
    case CloseSame:
        EqualsSign(p, green);
        break;
    case SecondarySell:
    case PreferredSell:
        Arrow(p, false, darkRed);
        break;
    case SecondaryBuy:
    case PreferredBuy:
        Arrow(p, true, midBlue);
        break;
    case PrimarySell:
        Arrow(p, false, red);
        break;
    case PrimaryBuy:
        Arrow(p, true, blue);
        break;
    default:
        break;
    }
    p.restore();
    return true;
}

// clearGrid runs last so the headers and column widths exist before any data row.
SignalsGrid::SignalsGrid(QWidget* parent) : QTableWidget(parent) {
    setItemDelegate(new PictureDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    verticalHeader()->hide();
    horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    horizontalHeader()->setHighlightSections(false);
    // The header row is fixed: a click on it selects nothing.
    horizontalHeader()->setSectionsClickable(false);
    setWordWrap(false);
    clearGrid();
}

void SignalsGrid::clearGrid() {
    // clear() drops every item, header items included, so the headers are rebuilt each time.
    clear();
    setRowCount(0);
    setColumnCount(ColumnCount);
    const auto& columns = Columns();
    for (int c = 0; c < ColumnCount; ++c) {
        auto* header = new QTableWidgetItem(QString::fromUtf8(columns[c].header));
        header->setTextAlignment(columns[c].headerAlign == Align::CentreTop ? Qt::AlignHCenter | Qt::AlignTop
                                                                              : Qt::AlignLeft | Qt::AlignVCenter);
        setHorizontalHeaderItem(c, header);
        // One-twip columns hold values for the gauges and the export; they are never shown.
        if (columns[c].width <= 1) {
            setColumnHidden(c, true);
        } else {
            setColumnHidden(c, false);
            // Twips become pixels at 15 per pixel, but a column is never narrower than its header
            // needs: 2380 gives 158.
            setColumnWidth(c, std::max(columns[c].width / 15, horizontalHeader()->sectionSizeHint(c)));
        }
    }
}

// Each row is 295 twips, which is 19 pixels. Only column 0 gets an item here, with the button
// colour of a fixed column.
void SignalsGrid::setDataRows(int count) {
    setRowCount(count);
    for (int r = 0; r < count; ++r) {
        setRowHeight(r, 295 / 15);
        // The first column is the grid's fixed column.
        auto* np = new QTableWidgetItem;
        np->setBackground(palette().button());
        setItem(r, ColNP, np);
    }
}

// row is 1-based. A cell with nothing set is skipped and keeps its item as it is. Any other cell
// also has its alignment, slot and picture alignment overwritten.
void SignalsGrid::writeRow(int row, const GridRow& cells) {
    for (int c = 0; c < ColumnCount; ++c) {
        const GridCell& cell = cells.cells[c];
        if (!cell.text && !cell.fore && !cell.back && cell.slot == NoPicture)
            continue;
        QTableWidgetItem* it = item(row - 1, c);
        if (!it) {
            it = new QTableWidgetItem;
            setItem(row - 1, c, it);
        }
        if (cell.text)
            it->setText(*cell.text);
        if (cell.fore)
            it->setForeground(ToColour(*cell.fore));
        if (cell.back)
            it->setBackground(ToColour(*cell.back));
        it->setTextAlignment(ToAlignment(cell.align));
        it->setData(SlotRole, cell.slot);
        it->setData(PictureAlignRole, int(ToAlignment(cell.pictureAlign)));
    }
    // A long name or a large number widens its column rather than being cut; the grid scrolls
    // sideways.
    for (int c = 0; c < ColumnCount; ++c) {
        if (isColumnHidden(c) || !cells.cells[c].text)
            continue;
        // Adds one pixel for the grid line when it is shown. writeRow only ever widens columns.
        const int need = sizeHintForIndex(model()->index(row - 1, c)).width() + (showGrid() ? 1 : 0);
        if (need > columnWidth(c))
            setColumnWidth(c, need);
    }
}

QString SignalsGrid::text(int row, int col) const {
    // Row 0 is the header and gives an empty text, and so does a cell without an item.
    const QTableWidgetItem* it = row >= 1 ? item(row - 1, col) : nullptr;
    return it ? it->text() : QString();
}

int SignalsGrid::slot(int row, int col) const {
    // Uses the same mapping as text, and gives NoPicture where no item exists.
    const QTableWidgetItem* it = row >= 1 ? item(row - 1, col) : nullptr;
    return it ? it->data(SlotRole).toInt() : NoPicture;
}

void SignalsGrid::setGridCell(int row, int col) {
    // Row 0 and rows from rows() on are ignored.
    if (row >= 1 && row < rows())
        setCurrentCell(row - 1, col);
}

void SignalsGrid::keyReleaseEvent(QKeyEvent* e) {
    // The base handling runs first, so listeners of keyReleased see the grid after the key has
    // taken effect.
    QTableWidget::keyReleaseEvent(e);
    Q_EMIT keyReleased();
}

} // namespace Signals
