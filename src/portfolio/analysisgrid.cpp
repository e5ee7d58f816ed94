/*
 * Helpers shared by the analysis windows: grid set-up and column fitting in twips at 15 a pixel,
 * cell writing, the clipboard copy of the selection, and a one-time widening of a window at its
 * first showing. It also builds the frames, fields and security texts around the grids. A window
 * sets a grid up, fills it with SetGridCell while its filling flag keeps InstallGridClip's handler
 * quiet, and then fits the columns. WidenForGridColumns, called once the grid is filled, waits for
 * the first Show to widen the window by what those columns need.
 */
#include "portfolio/analysisgrid.h"
#include "core/fonts.h"

#include "core/childwindow.h"
#include "core/database.h"
#include "core/helpers.h"
#include "core/lockwait.h"
#include "core/mmanager.h"
#include "core/statement.h"
#include "core/windowregistry.h"

#include <QApplication>
#include <QClipboard>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScreen>
#include <QSqlError>
#include <QSqlQuery>
#include <QStyle>
#include <QVariant>
#include <QTableWidget>

QString LimitedClipText(const QString& text)
{
    // Text over kGridClipLimit characters is dropped entirely, not cut.
    return text.size() > kGridClipLimit ? QString() : text;
}

QString SelectionClipText(const QTableWidget& grid)
{
    const auto ranges = grid.selectedRanges();
    if (ranges.isEmpty())
        return {};
    // Only the first selected range is copied; the ContiguousSelection mode set in
    // SetUpAnalysisGrid allows a single range.
    const auto& r = ranges.first();
    QStringList lines;
    for (int row = r.topRow(); row <= r.bottomRow(); ++row) {
        QStringList cells;
        for (int col = r.leftColumn(); col <= r.rightColumn(); ++col) {
            const auto* item = grid.item(row, col);
            // A cell never written copies as an empty field, so every line keeps the range's
            // column count.
            cells << (item ? item->text() : QString());
        }
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\r'));
}

void SetUpAnalysisGrid(QTableWidget* grid, const QList<int>& widthsTwips, bool fixedFirstColumn)
{
    // The grid's own small font, in which the layout's column widths hold their number texts.
    grid->setFont(ProgramFont(8.25));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grid->verticalHeader()->setVisible(false);
    grid->horizontalHeader()->setVisible(false);
    grid->horizontalHeader()->setMinimumSectionSize(1);  // the layout's empty one-twip columns
    grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 4);
    grid->setColumnCount(int(widthsTwips.size()));
    for (int c = 0; c < widthsTwips.size(); ++c)
        grid->setColumnWidth(c, std::max(1, widthsTwips[c] / 15));
    grid->setRowCount(1);
    // The caption row and column take the header's look; they are cells so that they print
    // and copy like the rest.
    Q_UNUSED(fixedFirstColumn);
}

void FitGridColumns(QTableWidget* grid, const QList<int>& widthsTwips)
{
    // Every text whole, the largest amounts and the longest names included: a column takes the
    // layout's width or what its texts need, and the grid scrolls sideways when they need more
    // than its width.
    for (int c = 0; c < widthsTwips.size(); ++c) {
        const int base = std::max(1, widthsTwips[c] / 15);
        // The layout's empty one-twip columns stay at their single pixel and are never fitted to
        // contents.
        if (widthsTwips[c] <= 15) {
            grid->setColumnWidth(c, base);
            continue;
        }
        grid->resizeColumnToContents(c);
        // The contents width plus 4 pixels of room, but never under the layout's width: a
        // 2000-twip column stays at least 133 pixels wide.
        grid->setColumnWidth(c, std::max(grid->columnWidth(c) + 4, base));
    }
}

namespace {
// Moves right by `dx` what lies right of `cut` (in `parent`'s coordinates) and widens what lies
// across it, and the same inside each widened one.
void StretchAcross(QWidget* parent, int cut, int dx)
{
    for (QWidget* child : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child->isWindow())
            continue;
        const QRect at = child->geometry();
        if (at.right() < cut)
            continue;
        if (at.left() > cut) {
            child->move(at.x() + dx, at.y());
            continue;
        }
        // A child with equal minimum and maximum width would clamp the resize, so its fixed width
        // is raised first.
        if (child->minimumWidth() == child->maximumWidth())
            child->setFixedWidth(at.width() + dx);
        child->resize(at.width() + dx, at.height());
        // The cut is passed in the child's own coordinates, so whatever lies inside the child
        // moves and widens the same way.
        StretchAcross(child, cut - at.x(), dx);
    }
}

class WidenAtFirstShow : public QObject {
public:
    WidenAtFirstShow(QWidget* window, QTableWidget* grid, int cut)
        : QObject(window), window_(window), grid_(grid), cut_(cut)
    {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != window_ || event->type() != QEvent::Show)
            return false;
        // The filter is removed and scheduled for deletion at the first Show, so later showings
        // never widen again. The window, as its parent, also deletes it if it never shows.
        window_->removeEventFilter(this);
        deleteLater();
        int columns = 0;
        for (int c = 0; c < grid_->columnCount(); ++c)
            columns += grid_->isColumnHidden(c) ? 0 : grid_->columnWidth(c);
        // A vertical scroll bar, present when the rows are taller than the viewport, takes width
        // from the columns, so its extent is added.
        if (grid_->verticalHeader()->length() > grid_->maximumViewportSize().height())
            columns += grid_->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid_);
        // Example: columns of 820 pixels in a 770-pixel viewport give dx 50, before the frame's
        // limit applies.
        int dx = columns - grid_->maximumViewportSize().width();
        // No wider than the frame shows: beyond it the grid scrolls.
        if (auto* sub = qobject_cast<QMdiSubWindow*>(window_->parentWidget()); sub && sub->mdiArea())
            dx = std::min(dx, sub->mdiArea()->viewport()->width() - sub->width());
        else if (const QScreen* screen = window_->screen())
            dx = std::min(dx, screen->availableGeometry().width() - window_->frameGeometry().width());
        // No widening when the columns already fit or the frame has no room left.
        if (dx <= 0)
            return false;
        StretchAcross(window_, cut_, dx);
        window_->setFixedSize(window_->width() + dx, window_->height());
        FitChildInFrame(window_, window_->size());
        return false;
    }

private:
    QWidget* window_;
    QTableWidget* grid_;
    int cut_;
};
} // namespace

void WidenForGridColumns(QWidget* window, QTableWidget* grid, int cut)
{
    // The filter's parent is the window, which owns it.
    new WidenAtFirstShow(window, grid, cut);
}

QString GridCellText(const QTableWidget* grid, int row, int column)
{
    const auto* item = grid->item(row, column);
    return item ? item->text() : QString();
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
    // An invalid colour leaves the cell's background as it was.
    if (background.isValid())
        item->setBackground(background);
    // Vertical centring is always added to the horizontal alignment.
    item->setTextAlignment(alignment | Qt::AlignVCenter);
}

void InstallGridClip(QTableWidget* grid, const bool* filling)
{
    QObject::connect(grid, &QTableWidget::itemSelectionChanged, grid, [grid, filling] {
        // While the owner fills the grid, selection changes are ignored, leaving GridClipText and
        // the clipboard as they were.
        if (*filling)
            return;
        MManager::GridClipText = LimitedClipText(SelectionClipText(*grid));
        QApplication::clipboard()->setText(MManager::GridClipText);
    });
}

QRect TwipsRect(int x, int y, int w, int h)
{
    // Integer division: 255 twips give 17 pixels, and anything under 15 gives 0.
    return {x / 15, y / 15, w / 15, h / 15};
}

QGroupBox* AnalysisFrame(QWidget* parent, const QString& title, const QColor& colour, const QRect& at)
{
    auto* frame = new QGroupBox(title, parent);
    frame->setGeometry(at);
    frame->setFont(ProgramFont(8.25, true));
    // The title stands at the frame's top edge, as the layout places its controls just under it.
    frame->setStyleSheet(QStringLiteral("QGroupBox { color: %1; } QGroupBox::title { subcontrol-origin: margin; "
                                        "subcontrol-position: top left; left: 6px; top: 0px; padding: 0px 2px; }")
                             .arg(colour.name()));
    return frame;
}

QLineEdit* AnalysisField(QWidget* parent, const QRect& at)
{
    auto* f = new QLineEdit(parent);
    f->setReadOnly(true);
    f->setGeometry(at);
    f->setFont(QApplication::font());
    QPalette pal = f->palette();
    pal.setColor(QPalette::Base, pal.color(QPalette::ToolTipBase));
    f->setPalette(pal);
    return f;
}

QLabel* AnalysisCaption(QWidget* parent, const QString& text, const QRect& at)
{
    auto* l = new QLabel(text, parent);
    l->move(at.topLeft());
    return l;
}

void SecurityFields::create(QWidget* frame, int fieldWidthTwips, int rowTwips)
{
    const QStringList captions{QStringLiteral("Nome:"), QStringLiteral("Paniere:"), QStringLiteral("Tipo:")};
    QLineEdit** fields[] = {&nome, &paniere, &tipo};
    for (int i = 0; i < 3; ++i) {
        // Each row is rowTwips lower, and the field starts 45 twips above its caption: with 270,
        // captions sit at 300, 570 and 840, fields at 255, 525 and 795.
        AnalysisCaption(frame, captions[i], TwipsRect(120, 300 + i * rowTwips, 0, 0));
        *fields[i] = AnalysisField(frame, TwipsRect(930, 255 + i * rowTwips, fieldWidthTwips, 285));
    }
}

SecurityNamesRead ReadSecurityNames(QSqlDatabase db, qint32 securityRN)
{
    QString failure;
    SecurityNamesRead read;
    read.names = ReadArchiveSecurity(db, securityRN, &failure);
    // An empty failure text leaves the default result. The names may still be absent when no such
    // security exists.
    if (!failure.isEmpty())
        read.result = Result::failure(failure);
    return read;
}

void RefuseSecurityAnalysis(QWidget* window, bool loading, qint32 shownSecurity, const QString& what,
                            const QString& reason)
{
    if (loading) {
        RefuseWindowLoad(window, what, reason);
        return;
    }
    // Zero means the window shows no security yet, so there is nothing to restore.
    if (shownSecurity != 0)
        MManager::CurrentSecurityRN = shownSecurity;
    ShowError(MoveRefusedText(what, reason));
}

QString ActivePortfolioWords()
{
    const QString name = MManager::ActivePortfolioName.trimmed();
    return name.isEmpty() ? QStringLiteral("del Portafoglio attivo")
                          : QStringLiteral("del Portafoglio ") + name;
}

QString SecurityNamesRead::words(const QString& shownName) const
{
    // A name that was read wins even when it is empty after trimming; the shown name is then not
    // consulted.
    const QString name = names ? names->nome.trimmed() : shownName.trimmed();
    return name.isEmpty() ? QStringLiteral("del titolo scelto") : QStringLiteral("di ") + name;
}

void SecurityFields::show(const std::optional<ArchiveSecurity>& names)
{
    if (!names)
        return;
    nome->setText(names->nome);
    paniere->setText(names->paniere);
    tipo->setText(names->tipo);
    // A name longer than its box reads from its start.
    for (QLineEdit* box : {nome, paniere, tipo})
        box->setCursorPosition(0);
}
