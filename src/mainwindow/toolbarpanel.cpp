/*
 * Lays out the toolbar's buttons, separators and other widgets in a flow that wraps onto new rows.
 * The panel owns a private layout that keeps its items in adding order and places them row by row
 * at each geometry change. On every resize the panel asks that layout for the height the current
 * width needs and fixes itself to it. The toolbar therefore grows or shrinks by whole rows.
 */
#include "mainwindow/toolbarpanel.h"

#include <QFrame>
#include <QLayout>
#include <QToolButton>

namespace {
// Lays its items out left to right and starts a new row when one is full.
class FlowLayout : public QLayout {
public:
    // The layout installs itself on the parent widget. It has no margins and leaves one pixel
    // between items, both across and down.
    explicit FlowLayout(QWidget* parent) : QLayout(parent) {
        setContentsMargins(0, 0, 0, 0);
        setSpacing(1);
    }
    // The layout owns its items and deletes them when it goes; widgets stay owned by their parent.
    ~FlowLayout() override { qDeleteAll(items_); }
    void addItem(QLayoutItem* item) override { items_.append(item); }
    int count() const override { return static_cast<int>(items_.size()); }
    QLayoutItem* itemAt(int i) const override { return items_.value(i); }
    // An index out of range returns null rather than touching the list, as QLayout's takeAt
    // contract expects.
    QLayoutItem* takeAt(int i) override { return i >= 0 && i < items_.size() ? items_.takeAt(i) : nullptr; }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    // Runs the same placement as setGeometry but moves nothing, so the reported height always
    // matches the real layout.
    int heightForWidth(int width) const override { return place(QRect(0, 0, width, 0), false); }
    void setGeometry(const QRect& r) override {
        QLayout::setGeometry(r);
        place(r, true);
    }
    // The width of everything on one row, spacing included, and the tallest item's height.
    QSize sizeHint() const override {
        int w = 0, h = 0;
        for (QLayoutItem* item : items_) {
            w += item->sizeHint().width() + spacing();
            h = qMax(h, item->sizeHint().height());
        }
        return {w, h};
    }
    // Never smaller than the largest single item, so one item always fits on a row.
    QSize minimumSize() const override {
        QSize s;
        for (QLayoutItem* item : items_)
            s = s.expandedTo(item->sizeHint());
        return s;
    }

private:
    // Returns the height the items need at that width; moves them when asked.
    int place(const QRect& r, bool move) const {
        int x = r.x(), y = r.y(), rowHeight = 0;
        for (QLayoutItem* item : items_) {
            const QSize s = item->sizeHint();
            // Wraps when the item would pass the right edge, unless it is the first on its row. In
            // a 100-pixel rect with 40-pixel items, the first sits at x 0 and the second at 41.
            // The third would start at 82 and end at 122, so it moves to the next row. An item
            // wider than the whole rect still gets a row of its own instead of leaving an empty
            // row above it.
            if (x + s.width() > r.right() + 1 && x > r.x()) {
                x = r.x();
                y += rowHeight + spacing();
                rowHeight = 0;
            }
            if (move)
                item->setGeometry(QRect(QPoint(x, y), s));
            x += s.width() + spacing();
            rowHeight = qMax(rowHeight, s.height());
        }
        // Two rows of 22-pixel items give 22 + 1 + 22 = 45.
        return y + rowHeight - r.y();
    }
    QList<QLayoutItem*> items_;
};
} // namespace

ToolbarPanel::ToolbarPanel(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tbToolBarPanel"));
    // The flow layout makes itself this widget's layout, which the add methods and items() reach
    // through layout().
    new FlowLayout(this);
    // Takes the toolbar's whole width and wraps inside it, never shrinking below one item.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ToolbarPanel::addButton(QAction* action) {
    auto* b = new QToolButton(this);
    b->setDefaultAction(action);
    b->setAutoRaise(true);
    b->setIconSize(QSize(16, 16));
    b->setToolButtonStyle(Qt::ToolButtonIconOnly);
    b->setFocusPolicy(Qt::NoFocus);
    // The button joins the end of the flow, after any items added before.
    layout()->addWidget(b);
}

void ToolbarPanel::addSeparator() {
    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("separator"));
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    // A fixed 6 by 22 pixel vertical line, laid out like any other item.
    line->setFixedSize(6, 22);
    layout()->addWidget(line);
}

void ToolbarPanel::addItemWidget(QWidget* widget) {
    // Reparents the widget so that the panel owns and shows it.
    widget->setParent(this);
    layout()->addWidget(widget);
}

QList<QWidget*> ToolbarPanel::items() const {
    QList<QWidget*> out;
    // Every item is added as a widget, so widget() gives each one in adding order.
    for (int i = 0; i < layout()->count(); ++i)
        out.append(layout()->itemAt(i)->widget());
    return out;
}

void ToolbarPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int h = layout()->heightForWidth(width());
    // Zero means nothing to place, such as an empty panel, and the height is left alone.
    if (h > 0 && h != height())
        setFixedHeight(h); // the toolbar grows or shrinks by whole rows
}
