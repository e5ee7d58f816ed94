#include "portfolio/analysisgrid.h"

#include "core/mmanager.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QTableWidget>

QString LimitedClipText(const QString& text)
{
    return text.size() > kGridClipLimit ? QString() : text;
}

QString SelectionClipText(const QTableWidget& grid)
{
    const auto ranges = grid.selectedRanges();
    if (ranges.isEmpty())
        return {};
    const auto& r = ranges.first();
    QStringList lines;
    for (int row = r.topRow(); row <= r.bottomRow(); ++row) {
        QStringList cells;
        for (int col = r.leftColumn(); col <= r.rightColumn(); ++col) {
            const auto* item = grid.item(row, col);
            cells << (item ? item->text() : QString());
        }
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\r'));
}

void SetUpAnalysisGrid(QTableWidget* grid, const QList<int>& widthsTwips, bool fixedFirstColumn)
{
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grid->verticalHeader()->setVisible(false);
    grid->horizontalHeader()->setVisible(false);
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 4);
    grid->setColumnCount(int(widthsTwips.size()));
    for (int c = 0; c < widthsTwips.size(); ++c)
        grid->setColumnWidth(c, std::max(1, widthsTwips[c] / 15));
    grid->setRowCount(1);
    // The caption row and column take the header's look; they are cells so that they print
    // and copy like the rest.
    Q_UNUSED(fixedFirstColumn);
}

void SetGridCell(QTableWidget* grid, int row, int column, const QString& text, const QColor& colour,
                 const QColor& background, Qt::Alignment alignment)
{
    auto* item = grid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        grid->setItem(row, column, item);
    }
    item->setText(text);
    item->setForeground(colour);
    if (background.isValid())
        item->setBackground(background);
    item->setTextAlignment(alignment | Qt::AlignVCenter);
}

void InstallGridClip(QTableWidget* grid, const bool* filling)
{
    QObject::connect(grid, &QTableWidget::itemSelectionChanged, grid, [grid, filling] {
        if (*filling)
            return;
        MManager::GridClipText = LimitedClipText(SelectionClipText(*grid));
        QApplication::clipboard()->setText(MManager::GridClipText);
    });
}
