#include "archive/datagridview.h"
#include "core/waitpointer.h"
#include "core/childwindow.h"
#include "core/database.h"
#include "core/datawork.h"
#include "core/helpers.h"
#include "core/lockwait.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/quotechanges.h"
#include "core/securityparams.h"
#include "core/seams.h"
#include "core/statement.h"
#include "core/windowregistry.h"

#include <algorithm>
#include <utility>

#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QStyle>
#include <QStyleOption>
#include <QMetaProperty>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int kLongestTextColumn = 420; // pixels

// The style of the row headers: the grip that changes a row's height is a header's last pixel (the line
// drawn between two) and the first two of the next; a click there still selects a row (RowHeaderClicks).
class DividerGripStyle : public QProxyStyle {
public:
    explicit DividerGripStyle(QObject* owner) : QProxyStyle(QStyleFactory::create(QApplication::style()->name())) {
        setParent(owner);
    }
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr, const QWidget* widget = nullptr) const override {
        return metric == PM_HeaderGripMargin ? 2 : QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// The table, able to end an edit in progress (the editor has the focus while it is open).
class GridTable : public QTableView {
public:
    using QTableView::QTableView;
    std::function<void()> deleteRow; // Del with the whole current row selected
    std::function<bool(int)> abandonRow; // Escape on a row: true when it dropped a record not stored yet
    std::function<QModelIndex()> startCell; // current when the table takes the focus without one

    // The first cell of the row, in the columns' order, that takes typing.
    QModelIndex firstTypedCell(int row) const {
        const QHeaderView* header = horizontalHeader();
        for (int visual = 0; visual < header->count(); ++visual) {
            const int column = header->logicalIndex(visual);
            const QModelIndex at = model()->index(row, column);
            if (!isColumnHidden(column) && (at.flags() & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)))
                return at;
        }
        return {};
    }

protected:
    // Left to itself, a view taking the focus by the keyboard without a current cell makes the first
    // cell current, where the first key typed would change the first record. Typing starts where the
    // grid says (the row marked "*"), or, in a grid without one, nowhere until the user picks a cell
    // (a click, an arrow key). A click makes the cell clicked current, and the focus coming back to the
    // grid (a box closed, the window active again) finds it as the user left it: a click that picked
    // nothing leaves nothing current.
    void focusInEvent(QFocusEvent* event) override {
        const Qt::FocusReason reason = event->reason();
        const bool comingBack = std::exchange(leftWithoutCell_, false) &&
                                (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason);
        if (!currentIndex().isValid() && startCell && reason != Qt::MouseFocusReason && !comingBack)
            if (const QModelIndex at = startCell(); at.isValid())
                setCurrentIndex(at);
        // The view finds its first cell through moveCursor: none is offered.
        const QScopedValueRollback noFirstCell(focusingWithoutCell_, !currentIndex().isValid());
        QTableView::focusInEvent(event);
    }
    void focusOutEvent(QFocusEvent* event) override {
        leftWithoutCell_ = !currentIndex().isValid();
        QTableView::focusOutEvent(event);
    }

    // A key that opens a cell brings it into view: the cursor may stand out of view, where the rows
    // changing under it left it without moving the view.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override {
        if ((trigger == AnyKeyPressed || trigger == EditKeyPressed) && (index.flags() & Qt::ItemIsEditable) &&
            state() != EditingState)
            scrollTo(index);
        const bool editing = QTableView::edit(index, trigger, event);
        if (editing)
            afterDelete_ = QPersistentModelIndex();
        if (QWidget* editor = editing ? indexWidget(index) : nullptr)
            editor->installEventFilter(this); // after the delegate's, so before it
        return editing;
    }

    // The program left while a cell is open (another program in front, or a window manager taking the
    // focus a moment as it frames or moves a window): the delegate would hand the model what is typed
    // so far, half a date refused, and the keys that follow would start the cell anew. The cell stays
    // open with its text; the window gives it the focus back when it is active again. A window of the
    // program taking the activation still ends the cell, so that what it does reads the value typed.
    // The same when the focus goes from the cell to a window that holds the grid: a click on the child
    // window's own title bar gives it the focus, and no key typed there would reach the cell. The cell
    // takes the focus back at once, its text whole.
    // A menu taking the keys (a click on the menu bar, Alt) keeps the cell too, with its text and
    // caret: closed without a choice, the menu bar gives the keys back to it. An entry chosen ends it
    // as the focus comes back, which Qt does before it runs the entry: the command reads the value.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // The kept cell gone meanwhile (its window closed by the entry, its rows read again): the
        // program's events are watched no longer.
        if (watchingMenu_ && !keptUnderMenu_) {
            watchingMenu_ = false;
            entryChosen_ = false;
            qApp->removeEventFilter(this);
        }
        if (keptUnderMenu_ && watched != keptUnderMenu_ && menuInput(watched, event))
            return true;
        // An entry chosen with the mouse closes its menu before its command runs, and the focus the cell
        // kept may come back to it only later (the window system's activation on a busy machine): the
        // cell ends as the menu goes. From the keyboard the menu bar gives the focus back at once.
        if (keptUnderMenu_ && entryChosen_ && event->type() == QEvent::Hide && qobject_cast<QMenu*>(watched) &&
            QApplication::focusWidget() == keptUnderMenu_) {
            menuLetGo();
            return false;
        }
        if ((event->type() != QEvent::FocusOut && event->type() != QEvent::FocusIn) || !watched->isWidgetType() ||
            static_cast<QWidget*>(watched)->parentWidget() != viewport())
            return QTableView::eventFilter(watched, event);
        auto* editor = static_cast<QWidget*>(watched);
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (event->type() == QEvent::FocusIn) {
            if (keptUnderMenu_ == editor)
                menuLetGo();
            return QTableView::eventFilter(watched, event);
        }
        if (reason == Qt::ActiveWindowFocusReason && !QApplication::activeWindow() &&
            editor->window()->focusWidget() == editor) {
            static_cast<QObject*>(editor)->event(event); // its own handling, without the delegate's
            return true;
        }
        QWidget* to = QApplication::focusWidget();
        const bool toMenu = (reason == Qt::PopupFocusReason && qobject_cast<QMenu*>(QApplication::activePopupWidget())) ||
                            (reason == Qt::MenuBarFocusReason && qobject_cast<QMenuBar*>(to));
        if (toMenu) {
            keptUnderMenu_ = editor;
            entryChosen_ = false;
            qApp->installEventFilter(this); // the menu's keys and clicks, to tell a choice
            watchingMenu_ = true;
            static_cast<QObject*>(editor)->event(event);
            return true;
        }
        if (to && to != this && to->isAncestorOf(this)) {
            static_cast<QObject*>(editor)->event(event);
            QMetaObject::invokeMethod(
                editor,
                [this, editor] {
                    const QWidget* now = QApplication::focusWidget();
                    if (editor->isVisible() && (!now || (now != this && now->isAncestorOf(this))))
                        editor->setFocus(Qt::OtherFocusReason);
                },
                Qt::QueuedConnection);
            return true;
        }
        return QTableView::eventFilter(watched, event);
    }

private:
    // Notes whether a key or click given to a menu over the kept cell chooses one of its entries, as
    // QMenu decides it: a release on the entry under the mouse, Return or Enter on the one highlighted,
    // the mnemonic of one entry alone. The editor's own menu (cut, paste) acts on the cell. True when
    // the event is taken here: Escape in a menu of the menu bar opened by a click over the cell closes
    // it as a click elsewhere does, where Qt would leave the menu bar holding the keys typed next.
    bool menuInput(QObject* watched, QEvent* event) {
        const QEvent::Type type = event->type();
        if (type != QEvent::KeyPress && type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease)
            return false;
        if (qobject_cast<QMenuBar*>(watched)) {
            entryChosen_ = false;
            return false;
        }
        auto* menu = qobject_cast<QMenu*>(watched);
        if (!menu || menu->parentWidget() == keptUnderMenu_ || keptUnderMenu_->isAncestorOf(menu->parentWidget()))
            return false;
        const auto entry = [](const QAction* action) {
            return action && action->isEnabled() && !action->isSeparator() && !action->menu();
        };
        entryChosen_ = false;
        if (type == QEvent::MouseButtonRelease) {
            const QAction* at = menu->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint());
            entryChosen_ = at == menu->activeAction() && entry(at);
            return false;
        }
        if (type != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            const QList<QObject*> shownIn = menu->menuAction()->associatedObjects();
            if (QApplication::focusWidget() != keptUnderMenu_ ||
                std::none_of(shownIn.cbegin(), shownIn.cend(), [](QObject* in) { return qobject_cast<QMenuBar*>(in); }))
                return false;
            menu->hide();
            return true;
        }
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter ||
            (key->key() == Qt::Key_Space && menu->style()->styleHint(QStyle::SH_Menu_SpaceActivatesItem, nullptr, menu))) {
            entryChosen_ = entry(menu->activeAction());
            return false;
        }
        if (key->text().size() != 1 || (key->modifiers() & ~(Qt::AltModifier | Qt::ShiftModifier)))
            return false;
        const int typed = key->text().at(0).toUpper().unicode();
        const QAction* only = nullptr;
        int matching = 0;
        for (const QAction* action : menu->actions())
            if (action->isVisible() && (QKeySequence::mnemonic(action->text())[0].toCombined() & 0xffff) == typed) {
                only = action;
                ++matching;
            }
        entryChosen_ = matching == 1 && entry(only);
        return false;
    }

    // The kept cell has the keys again: a menu closed without a choice leaves it as it was.
    void menuLetGo() {
        keptUnderMenu_ = nullptr;
        watchingMenu_ = false;
        qApp->removeEventFilter(this);
        if (!std::exchange(entryChosen_, false) || finishEditing())
            return;
        // Refused, and told: the entry's command, which runs next, finds the cell refused without
        // telling it a second time.
        refusedForEntry_ = openEditor();
        QMetaObject::invokeMethod(this, [this] { refusedForEntry_ = nullptr; }, Qt::QueuedConnection);
    }

protected:

    // Qt's search by typed text would make current the first cell whose text starts with the key,
    // and the next key would open it: a key never picks the record it changes.
    void keyboardSearch(const QString&) override {}

    // The rows scroll by the pixel, so that the scroll bar's value is where the rows are drawn, all the
    // way to the end (by the row, the last one would align the rows with the bottom behind the value's
    // back); a wheel notch or an arrow of the scroll bar still moves whole rows.
    // The view scrolled to the end, a row taken out would pull the rows above it down by one, and the
    // row header clicked at the same place would be the record before the one taken out: the rows stay
    // where they are drawn, with room left below the last row, until the user scrolls back within the
    // rows. Only the scroll bar's range is widened for it: its value, and the pixels and headers that
    // follow the value, move as Qt moves them.
    void updateGeometries() override {
        const QScopedValueRollback laying(layingOut_, true);
        QScrollBar* bar = verticalScrollBar();
        // A view at the end of its rows stays there as the window or the rows grow or shrink: the last
        // row (the one marked "*") stays whole at the bottom. The room kept below the rows is for a
        // click at the same place; the view made higher or lower, the last row goes to the bottom, and
        // a view that holds every row shows them all from the first.
        const bool resized = std::exchange(viewportHeight_, viewport()->height()) != viewport()->height();
        const bool atEnd = (keptTop_ < 0 || resized) && bar->maximum() > 0 && bar->value() == bar->maximum();
        if (resized)
            keptTop_ = -1;
        QTableView::updateGeometries();
        if (atEnd)
            bar->setValue(bar->maximum());
        bar->setSingleStep(verticalHeader()->defaultSectionSize());
        naturalEnd_ = bar->maximum();
        if (keptTop_ < 0)
            return;
        if (keptTop_ <= naturalEnd_ || !wholeRecordBelow(keptTop_)) {
            keptTop_ = -1; // no room needed, or none of the records would show: the last ones fill the view
            return;
        }
        bar->setMaximum(keptTop_);
        bar->setValue(keptTop_);
    }

    // Whether a stored or started record lies whole in the view scrolled to `top`.
    bool wholeRecordBelow(int top) const {
        const QHeaderView* header = verticalHeader();
        const auto* grid = qobject_cast<const DataGridModel*>(model());
        int records = header->count();
        if (grid && grid->newRecordRow() >= 0)
            --records; // the row marked "*" is no record
        for (int row = std::max(0, header->logicalIndexAt(top - header->offset())); row >= 0 && row < records; ++row) {
            const int at = header->sectionPosition(row);
            if (at >= top)
                return at + header->sectionSize(row) <= top + viewport()->height();
        }
        return false;
    }

public:
    // Keeps the rows where they are drawn as the rows below the top one go.
    void keepTopRow() {
        keptTop_ = verticalScrollBar()->value();
    }
    // Scrolls so that `row` starts `y` pixels below the top of the view, leaving room below the last
    // row where the rows alone would not reach so far, as long as a whole record shows.
    void showRowAt(int row, int y) {
        keptTop_ = -1;
        updateGeometries();
        const int value = std::max(0, verticalHeader()->sectionPosition(row) - y);
        if (value > naturalEnd_) {
            keptTop_ = value;
            updateGeometries();
            if (keptTop_ >= 0)
                return;
        }
        verticalScrollBar()->setValue(std::min(value, verticalScrollBar()->maximum()));
    }
    // A cell brought into view from out of it ends the room kept below the rows.
    void releaseTopRow() {
        if (std::exchange(keptTop_, -1) >= 0)
            updateGeometries();
    }
    // The user's own scroll back within the rows ends the room kept below them; the scroll bar's range
    // changes only once its handle is let go.
    void scrolled(int value) {
        QScrollBar* bar = verticalScrollBar();
        if (layingOut_ || keptTop_ < 0 || value > naturalEnd_ || bar->isSliderDown())
            return;
        keptTop_ = -1;
        bar->setMaximum(naturalEnd_);
    }

protected:

    void keyPressEvent(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Delete && state() != EditingState && deleteRow && onlyCurrentRowSelected()) {
            deleteRow();
            return;
        }
        // Shift+Space selects the current row, as its header does, the cursor staying in its column; it
        // types nothing. Right after a delete it selects the record now standing where the deleted one was.
        if (event->key() == Qt::Key_Space && event->modifiers() == Qt::ShiftModifier && state() != EditingState) {
            if (const QModelIndex at = afterDelete_.isValid() ? QModelIndex(afterDelete_) : currentIndex(); at.isValid())
                selectWholeRow(at.row(), at.column());
            return;
        }
        if (event->key() == Qt::Key_Escape && state() != EditingState && abandonRow && currentIndex().isValid() &&
            abandonRow(currentIndex().row()))
            return;
        QTableView::keyPressEvent(event);
    }

    // An arrow or page key with the cell still open ends it first: a text the cell refuses keeps the
    // cell, open for the next keys, and text typed on the marked row starts a record, a marked row
    // then standing below it for Down to reach. Down from a record just started lands on that marked
    // row's first cell, where the next record starts with its first value.
    // Tab and Shift+Tab with no current cell leave the grid, as from any other field: they are keys of
    // typing a record, and would pick the first record for the keys that follow.
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        if (focusingWithoutCell_ || ((action == MoveNext || action == MovePrevious) && !currentIndex().isValid()))
            return {};
        const auto* grid = qobject_cast<const DataGridModel*>(model());
        if (state() == EditingState && !finishEditing())
            return currentIndex();
        // Right after a delete the keys move from the gap the deleted row left, though the cursor waits
        // where a key typed starts a new record: Up to the record right above it, Down to the one right
        // below it (the row marked "*" below the last), in the same column; the other keys as from the
        // record that followed, or at the end the one now last. With no current cell an arrow key picks
        // the first cell of the top row shown whole, where the user looks, and the other keys move from
        // it (a page down, to the end); Qt would start from the first record, out of view.
        if (afterDelete_.isValid() && (action == MoveUp || action == MoveDown) && (action == MoveUp) == gapBelow_)
            return afterDelete_;
        if (action != MoveNext && action != MovePrevious) {
            QModelIndex from = afterDelete_;
            if (!from.isValid() && !currentIndex().isValid()) {
                from = firstCellShown();
                if (action == MoveUp || action == MoveDown || action == MoveLeft || action == MoveRight)
                    return from;
            }
            if (from.isValid())
                return movedFrom(from, action, modifiers);
        }
        if ((action == MoveNext || action == MovePrevious) && currentIndex().isValid())
            if (const QModelIndex typed = nextTypedCell(action == MoveNext); typed.isValid())
                return typed;
        const QModelIndex to = QTableView::moveCursor(action, modifiers);
        if (action == MoveDown && grid && to.row() == grid->newRecordRow() && currentIndex().isValid() &&
            grid->isNewRow(currentIndex().row()))
            if (const QModelIndex first = firstTypedCell(to.row()); first.isValid())
                return first;
        return to;
    }

    // Qt's own move, as from `from`: the cell stands in for the current one while Qt works it out, unseen.
    QModelIndex movedFrom(const QModelIndex& from, CursorAction action, Qt::KeyboardModifiers modifiers) {
        QItemSelectionModel* cells = selectionModel();
        const QModelIndex current = cells->currentIndex();
        const QSignalBlocker quiet(cells);
        cells->setCurrentIndex(from, QItemSelectionModel::NoUpdate);
        const QModelIndex to = QTableView::moveCursor(action, modifiers);
        cells->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
        return to;
    }

    // Any move of the cursor after a delete ends its place: the keys start from the cursor again.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override {
        afterDelete_ = QPersistentModelIndex();
        QTableView::currentChanged(current, previous);
    }

    // Tab from a cell goes on to the next cell that takes typing, in the columns' order and on to the
    // next row: a column worked out by the program (a quote's change) is passed over, so that a whole
    // row can be typed with Tab alone.
    QModelIndex nextTypedCell(bool forward) const {
        const QHeaderView* header = horizontalHeader();
        const int columns = model()->columnCount(), rows = model()->rowCount();
        int row = currentIndex().row(), visual = header->visualIndex(currentIndex().column());
        for (int step = 0; step < rows * columns; ++step) {
            visual += forward ? 1 : -1;
            if (visual >= columns) {
                visual = 0;
                ++row;
            } else if (visual < 0) {
                visual = columns - 1;
                --row;
            }
            if (row < 0 || row >= rows)
                break;
            const int column = header->logicalIndex(visual);
            if (isColumnHidden(column))
                continue;
            const QModelIndex at = model()->index(row, column);
            if (at.flags() & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable))
                return at;
        }
        return {};
    }

    // A box shown while the cell was ending (a value refused, a write refused) took the focus from the
    // editor, and the window would give it back to the editor gone: the table takes it, for when its
    // window is active again, or the first key after the box is lost.
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override {
        const bool focused = editor && (editor->hasFocus() || window()->focusWidget() == editor);
        // A text the cell refused (told already) stays in the open cell, selected, so that the next
        // keys correct it: Tab and Return do not move on from it, nor do the following values land a
        // cell over. Left by the focus going elsewhere, the cell ends as it would.
        if (editor && editor == std::exchange(refusedEditor_, nullptr) && focused) {
            editor->setFocus(Qt::OtherFocusReason);
            if (auto* line = qobject_cast<QLineEdit*>(editor))
                line->selectAll();
            return;
        }
        QTableView::closeEditor(editor, hint);
        // Tab opened the next cell's editor: the focus is its (taken from it, the empty cell would be
        // handed to the model as typed).
        if (focused && !hasFocus() && isVisible() && state() != EditingState)
            setFocus(Qt::OtherFocusReason);
    }

    // Whoever hands the model the editor's text (Tab, Return, a move, the focus leaving) learns here
    // whether the model took it.
    void commitData(QWidget* editor) override {
        auto* grid = qobject_cast<DataGridModel*>(model());
        const int refusedBefore = grid ? grid->refusedValues() : 0;
        QTableView::commitData(editor);
        if (grid && grid->refusedValues() != refusedBefore)
            refusedEditor_ = editor;
    }

public:
    // The cell's editor while one is open, wherever the focus is: in another program, in another window
    // of this one (a cell kept open while another program was in front), or on the cell.
    QWidget* openEditor() const {
        if (state() != EditingState)
            return nullptr;
        if (QWidget* editor = indexWidget(currentIndex()))
            return editor;
        QWidget* focused = QApplication::activeWindow() ? QApplication::focusWidget() : window()->focusWidget();
        return focused && focused != this && isAncestorOf(focused) ? focused : nullptr;
    }

    // The whole current row, and nothing else, is selected: what Del deletes is what is shown selected.
    // Every cell shown counts; the hidden columns (a record's number) are never shown selected.
    bool onlyCurrentRowSelected() const {
        const QModelIndex current = currentIndex();
        if (!current.isValid())
            return false;
        const int row = current.row();
        bool shownCell = false;
        for (int column = 0; column < model()->columnCount(); ++column) {
            if (isColumnHidden(column))
                continue;
            shownCell = true;
            if (!selectionModel()->isSelected(model()->index(row, column)))
                return false;
        }
        const QItemSelection selected = selectionModel()->selection();
        return shownCell && std::all_of(selected.cbegin(), selected.cend(), [&](const QItemSelectionRange& range) {
            return range.top() == row && range.bottom() == row;
        });
    }

    // Selects the row alone, the cursor in `column`, or (a row header clicked) on its first cell in view,
    // as the view's own row selection puts it.
    void selectWholeRow(int row, int column = -1) {
        if (row < 0 || row >= model()->rowCount())
            return;
        afterDelete_ = QPersistentModelIndex();
        if (column < 0 || isColumnHidden(column))
            column = std::max(0, horizontalHeader()->logicalIndexAt(0));
        const QModelIndex at = model()->index(row, column);
        selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
        selectionModel()->select(at, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    // The first cell, in the columns' order, of the top row shown whole (else of the top row shown).
    QModelIndex firstCellShown() const {
        int row = rowAt(0);
        if (row >= 0 && rowViewportPosition(row) < 0 && row + 1 < model()->rowCount() &&
            rowViewportPosition(row + 1) + rowHeight(row + 1) <= viewport()->height())
            ++row;
        const QHeaderView* header = horizontalHeader();
        for (int visual = 0; row >= 0 && visual < header->count(); ++visual)
            if (const int column = header->logicalIndex(visual); !isColumnHidden(column))
                return model()->index(row, column);
        return {};
    }

    // Ends the edit in progress, its text handed to the model; false when the model refused it (and
    // said why): the cell keeps its value and stays open with what the user typed, selected.
    // Where the row the cursor stood on was deleted, for the keys that follow: the record that followed
    // it, or, the last record deleted, the one now last, the gap below it.
    void placeAfterDelete(const QModelIndex& at, bool gapBelow) {
        afterDelete_ = at;
        gapBelow_ = gapBelow;
    }

protected:
    void mousePressEvent(QMouseEvent* event) override {
        afterDelete_ = QPersistentModelIndex(); // the keys start from what the click picks
        QTableView::mousePressEvent(event);
    }

public:

    bool finishEditing() {
        QWidget* editor = openEditor();
        if (!editor)
            return true;
        if (editor == refusedForEntry_)
            return false;
        auto* grid = qobject_cast<DataGridModel*>(model());
        const int refusedBefore = grid ? grid->refusedValues() : 0;
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
        return !grid || grid->refusedValues() == refusedBefore;
    }

private:
    QWidget* refusedEditor_ = nullptr; // the editor whose text the model just refused
    QPointer<QWidget> keptUnderMenu_; // the cell kept open while a menu has the keys
    bool watchingMenu_ = false;       // the program's events pass here to tell a choice in that menu
    QWidget* refusedForEntry_ = nullptr; // the cell a menu entry just chosen ended, refused
    bool entryChosen_ = false;        // the last key or click given to that menu chose an entry
    bool focusingWithoutCell_ = false;
    bool leftWithoutCell_ = false; // the focus went to another window, or a box, with no current cell
    QPersistentModelIndex afterDelete_; // beside where the deleted row stood, until the cursor moves
    bool gapBelow_ = false;             // the deleted row stood below afterDelete_, not above it
    int viewportHeight_ = 0;
    int keptTop_ = -1;    // where the rows are kept drawn (the scroll bar's value), or -1
    int naturalEnd_ = 0;  // the end of the scroll the rows alone allow
    bool layingOut_ = false;
};

// A click on a row header selects its row wherever it falls, on the grip that changes a row's height
// too (the line between two headers and the pixels beside it, where the header would start a resize
// and select nothing): a press there is held until the mouse moves past the drag distance, which hands
// it to the header for the resize, or is let go, which selects the row holding the pixel pressed, alone
// whatever key is held. The second press of a double click there is a click too, not the header's fit
// of the row to its contents.
class RowHeaderClicks : public QObject {
public:
    RowHeaderClicks(GridTable* table) : QObject(table), table_(table) {
        table->verticalHeader()->viewport()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonDblClick && type != QEvent::MouseMove &&
            type != QEvent::MouseButtonRelease)
            return false;
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick) {
            held_.reset();
            if (mouse->button() != Qt::LeftButton || !onGrip(mouse->position().toPoint().y()))
                return false;
            held_ = Held{mouse->position(), mouse->scenePosition(), mouse->globalPosition(), mouse->modifiers(),
                         mouse->timestamp()};
            return true;
        }
        if (!held_)
            return false;
        if (type == QEvent::MouseButtonRelease) {
            if (mouse->button() != Qt::LeftButton)
                return true;
            const int row = table_->verticalHeader()->logicalIndexAt(held_->at.toPoint().y());
            held_.reset();
            if (row >= 0)
                table_->selectWholeRow(row);
            return true;
        }
        if (!(mouse->buttons() & Qt::LeftButton)) { // the release went elsewhere
            held_.reset();
            return false;
        }
        if ((mouse->position() - held_->at).manhattanLength() < QApplication::startDragDistance())
            return true;
        // A drag: the header takes the press where it was given, and the moves from there resize the row.
        const Held press = *held_;
        held_.reset();
        QMouseEvent handed(QEvent::MouseButtonPress, press.at, press.scene, press.global, Qt::LeftButton, Qt::LeftButton,
                           press.modifiers, mouse->pointingDevice());
        handed.setTimestamp(press.timestamp);
        headerEvent(&handed);
        return false;
    }

private:
    // Whether the header would take a press at `y` for a resize, as it finds its grip.
    bool onGrip(int y) const {
        const QHeaderView* header = table_->verticalHeader();
        const int row = header->logicalIndexAt(y);
        if (row < 0)
            return false;
        const int top = header->sectionViewportPosition(row);
        const int grip = header->style()->pixelMetric(QStyle::PM_HeaderGripMargin, nullptr, header);
        int resized = -1;
        if (y < top + grip)
            for (int visual = header->visualIndex(row) - 1; visual >= 0 && resized < 0; --visual)
                if (!header->isSectionHidden(header->logicalIndex(visual)))
                    resized = header->logicalIndex(visual);
        if (y > top + header->sectionSize(row) - grip)
            resized = row;
        return resized >= 0 && header->sectionResizeMode(resized) == QHeaderView::Interactive;
    }
    // The event handled by the header as its viewport's, past the viewport's filters, which saw the
    // press it stands for already.
    void headerEvent(QEvent* event) {
        struct Header : QHeaderView {
            using QHeaderView::viewportEvent;
        };
        QHeaderView* header = table_->verticalHeader();
        (header->*&Header::viewportEvent)(event);
    }

    struct Held {
        QPointF at, scene, global;
        Qt::KeyboardModifiers modifiers;
        quint64 timestamp = 0;
    };
    GridTable* table_;
    std::optional<Held> held_; // a press on the grip, neither a click nor a drag yet
};
} // namespace

DataGridView::DataGridView(DataGridModel* model, QWidget* parent) : QWidget(parent), model_(model) {
    model_->setParent(this);
    auto* table = new GridTable(this);
    table->deleteRow = [this] { deleteCurrent(); };
    // Only a new record that cannot be stored as typed: one that can is stored as the window leaves
    // it (a dialog's Escape stores what is pending).
    table->abandonRow = [this](int row) {
        if (!model_->newRowIncomplete(row))
            return false;
        abandonNewRow(row);
        return true;
    };
    // A row taken out of the grid moves the current cell without the user leaving a row: nothing is
    // written for it. Connected before the table's own selection follows the removal.
    connect(model_, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this](const QModelIndex&, int first, int last) {
        ++quietMoves_;
        const int row = currentRow();
        currentRemoved_ = row >= first && row <= last;
        removedAt_ = {first, grdDataGrid->currentIndex().column()};
        // The view's selection makes a neighbour current, and the view would scroll to it (the row
        // above the top one shown): the view stays where it stood.
        if (currentRemoved_ && grdDataGrid->hasAutoScroll()) {
            grdDataGrid->setAutoScroll(false);
            autoScrollHeld_ = true;
        }
        if (currentRemoved_)
            static_cast<GridTable*>(grdDataGrid)->keepTopRow();
    });
    connect(model_, &QAbstractItemModel::rowsRemoved, this, [this] { --quietMoves_; });
    grdDataGrid = table;
    grdDataGrid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    connect(grdDataGrid->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [table](int value) { table->scrolled(value); });
    connect(grdDataGrid->verticalScrollBar(), &QScrollBar::sliderReleased, this,
            [table] { table->scrolled(table->verticalScrollBar()->value()); });
    table->startCell = [this] { return newRecordCell(); };
    clicks_ = new ActivationClick(
        table,
        {[this](int row) { return recordShown(row); },
         [this](const QVariantList& record, int near) { return rowOfRecord(record, near); },
         [table](int row) { table->selectWholeRow(row); },
         [this](const QString& text) { report(Result::failure(text), Failure::Write); }},
        this);
    // Before the view's own filter, which sees a press first and may hand it on moved.
    new RowHeaderClicks(table);
    grdDataGrid->viewport()->installEventFilter(this);
    grdDataGrid->verticalHeader()->viewport()->installEventFilter(this);
    grdDataGrid->installEventFilter(this); // its keys
    grdDataGrid->setObjectName(QStringLiteral("grdDataGrid"));
    grdDataGrid->setModel(model_);
    // The row under the cursor taken out (deleted, found gone, a started record given up): the view
    // would make a neighbour current, a record the user never chose, which the next key typed would
    // change. Connected after the view's own handling of the removal.
    connect(model_, &QAbstractItemModel::rowsRemoved, this, [this] {
        if (std::exchange(currentRemoved_, false)) {
            showNewRecordCell();
            // The keys that follow start where the row stood: Shift+Space there selects the record that
            // followed it, Up and Down move to the records either side of the gap. The last record gone,
            // Shift+Space selects the one now last, so that Shift+Space, Canc deletes the records from the
            // end one after another.
            int place = removedAt_.first;
            const bool last = place >= model_->rowCount() || place == model_->newRecordRow();
            if (last)
                --place;
            if (place >= 0 && place < model_->rowCount() && place != model_->newRecordRow())
                static_cast<GridTable*>(grdDataGrid)->placeAfterDelete(model_->index(place, removedAt_.second), last);
        }
        if (std::exchange(autoScrollHeld_, false))
            grdDataGrid->setAutoScroll(true);
    });
    // A row header selects its row alone, Shift or Ctrl held or the mouse dragged over other headers:
    // Del deletes the row shown selected, never one of several.
    QHeaderView* rowHeader = grdDataGrid->verticalHeader();
    // A row's height changes by a drag on the line between two headers; the style's margin would take
    // the top and bottom quarters of every header for it, where a click then selects nothing.
    rowHeader->setStyle(new DividerGripStyle(this)); // outlives the header, which uses it as it goes
    disconnect(rowHeader, SIGNAL(sectionPressed(int)), grdDataGrid, nullptr);
    disconnect(rowHeader, SIGNAL(sectionEntered(int)), grdDataGrid, nullptr);
    connect(rowHeader, &QHeaderView::sectionPressed, table, [table](int row) { table->selectWholeRow(row); });
    grdDataGrid->setSelectionBehavior(QAbstractItemView::SelectItems);
    grdDataGrid->setTabKeyNavigation(true);
    grdDataGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                 QAbstractItemView::AnyKeyPressed);
    grdDataGrid->horizontalHeader()->setSectionsClickable(true);
    grdDataGrid->horizontalHeader()->setSortIndicatorShown(false);
    grdDataGrid->verticalHeader()->setDefaultSectionSize(grdDataGrid->fontMetrics().height() + 6);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(grdDataGrid);

    // A header click sorts; selecting the column would first move to the top row and write the row
    // left, a write of its own before the sort's.
    disconnect(grdDataGrid->horizontalHeader(), SIGNAL(sectionPressed(int)), grdDataGrid, SLOT(selectColumn(int)));
    disconnect(grdDataGrid->horizontalHeader(), SIGNAL(sectionEntered(int)), grdDataGrid, nullptr);
    connect(grdDataGrid->horizontalHeader(), &QHeaderView::sectionClicked, this,
            [this](int column) { grdDataGrid_HeadClick(column, QGuiApplication::keyboardModifiers()); });
    // The view closes its editor on the same signal before this runs, so the edit is in the model.
    connect(grdDataGrid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                if (previous.isValid() && current.row() != previous.row() && quietMoves_ == 0) {
                    (void)writeRowLeft(previous.row()); // each refusal told there
                    // A click that left the row is handled on the rows it was pressed on.
                    if (clicks_->clickUnderWay())
                        QMetaObject::invokeMethod(this, [this] { afterRowsGone(); }, Qt::QueuedConnection);
                    else
                        afterRowsGone();
                }
            });
    // However the rows are laid out anew (a sort, a filter, a reading again, typed values given up), the
    // current cell stays where the user stood: the view's reset leaves none, and its next focus would
    // make the first record's first cell current, where the first key typed would change that record.
    // A cell being typed as the rows are read again is a value left in its row: the reading keeps the
    // row while the file holds its record, a filter leaving it out or not.
    model_->setTypedCell([this] {
        const OpenCell cell = takeOpenCell();
        return cell.typed && cell.place.key.isValid() ? model_->index(cell.place.row, cell.column) : QModelIndex();
    });
    connect(model_, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        openAtReset_ = takeOpenCell();
        // The rows read again are the records the user sees: taken as drawn, to be put back there. What the
        // look at the window's activation reads was not on the screen when the click that brought the
        // window forward was pressed: what was drawn is kept for that press.
        const bool reading = model_->readingAgain();
        const quint64 look = ActivationLookUnderWay(this);
        const Drawing drawn = reading || look != 0 ? clicks_->drawing() : Drawing();
        rowsAtReading_ = reading ? drawn.rows : QList<DrawnRow>();
        clicks_->layingOutAtLook(look, drawn);
        const int current = currentRow();
        selectedAtReset_ = static_cast<GridTable*>(grdDataGrid)->onlyCurrentRowSelected() ? recordShown(current)
                                                                                           : QVariantList();
        // Rows laid out anew (maybe another security's) keep no room below the last row.
        static_cast<GridTable*>(grdDataGrid)->releaseTopRow();
        if (takePlace_)
            takePlace_();
        else
            placeAtReset_ = currentPlace();
    });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        keepRowsDrawn(std::exchange(rowsAtReading_, {}));
        if (showPlace_)
            showPlace_();
        else
            showPlace(placeAtReset_);
        reopenCell(std::exchange(openAtReset_, {}));
        // A row selected for Canc (its header clicked) stays selected on its record.
        if (const QVariantList selected = std::exchange(selectedAtReset_, {});
            !selected.isEmpty() && currentRow() >= 0 && recordShown(currentRow()) == selected)
            static_cast<GridTable*>(grdDataGrid)->selectWholeRow(currentRow(), grdDataGrid->currentIndex().column());
    });
    connect(model_, &DataGridModel::queried, this, &DataGridView::RefrCol);
    // A value typed or worked out (a change of 158.333 where 53.846 stood) is shown whole too.
    connect(model_, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& from, const QModelIndex& to) {
        // Only the cells changed are measured: the column only ever widens here.
        const QList<GridColumn>& columns = model_->columns();
        const int line = grdDataGrid->showGrid() ? 1 : 0;
        for (int c = from.column(); c <= to.column() && c < columns.size(); ++c) {
            if (columns[c].hidden)
                continue;
            int content = 0;
            for (int r = from.row(); r <= to.row(); ++r)
                content = std::max(content, grdDataGrid->sizeHintForIndex(model_->index(r, c)).width() + line);
            const int wanted = columns[c].kind == ColumnKind::Text ? std::min(content, kLongestTextColumn) : content;
            if (wanted > grdDataGrid->columnWidth(c))
                grdDataGrid->setColumnWidth(c, wanted);
        }
    });
    connect(model_, &DataGridModel::refused, this,
            [this](const QString& text) { report(Result::failure(text), Failure::Write); });
    connect(model_, &DataGridModel::valueRefused, this, [](const QString& message) { ShowRefusal(message); });
    RefrCol();
}

void DataGridView::ShowGridError(const QString& text) {
    Dialogs::Message m;
    m.text = ErrorBoxText(text);
    m.title = MManager::MainCaption;
    m.icon = Dialogs::Icon::None; // a plain box with its OK button
    Seams::dialogs().messageBox(m);
}

void DataGridView::report(const Result& r, Failure kind) {
    if (r || r.error().isEmpty()) // an empty text: the refusal was told already
        return;
    if (rowsGone_ && r.error() == model_->ownerGoneText())
        return; // the window tells it with where it moves
    // A write refused as a click leaves its row is told once the click has been handled: a box opening
    // in the middle of it would take its release, and the rows read again under it, the row it selects.
    if (kind == Failure::Write && clicks_->clickUnderWay()) {
        clicks_->hold(r.error());
        return;
    }

    if (reporter_)
        reporter_(kind, r.error());
    else
        ShowGridError(r.error());
}

void DataGridView::reportQuery(const Result& r, const QString& notDone) {
    if (r || r.error().isEmpty())
        return;
    if (!IsFileFailureText(r.error())) {
        report(r); // a fault of the query itself says what it is
        return;
    }
    const bool lock = r.error() == LockRefusalText();
    report(Result::failure(r.error() + QStringLiteral(": ") + notDone +
                           (lock ? QStringLiteral(". Riprovare al termine del suo lavoro.") : QStringLiteral("."))));
}

void DataGridView::afterRowsGone() {
    const QString ownerGone = model_->ownerGoneText();
    const GoneOwner owner = model_->goneOwner();
    if (!model_->takeRowsGone())
        return;
    if (rowsGone_ && !model_->hasEdits()) {
        rowsGone_(ownerGone); // the window tells it, and what it found, itself
        return;
    }
    if (model_->hasEdits())
        report(Result::failure(ownerGone), Failure::Write); // the rows are read again once those are settled
    else
        reportQuery(model_->requery(), QStringLiteral("la griglia non è stata riletta"));
    // A security another copy deleted, met by this list: the other windows of this copy learn it too
    // (a window with its own part tells it there).
    if (owner == GoneOwner::Security && !rowsGone_)
        AnnounceChangeFound(this, true);
}

void DataGridView::RefrCol() {
    const QList<GridColumn>& columns = model_->columns();
    for (int c = 0; c < columns.size(); ++c) {
        // The stored width (the view's default where none is stored), widened where this font's
        // caption or a value shown in it would not fit.
        const int stored = columns[c].width > 0 ? columns[c].width : grdDataGrid->horizontalHeader()->defaultSectionSize();
        int width = std::max(stored, grdDataGrid->horizontalHeader()->sectionSizeHint(c));
        // Values are shown whole: a text column grows to its longest text up to a limit, so that
        // one long note cannot push every other column out of the window.
        const int content = static_cast<const QAbstractItemView*>(grdDataGrid)->sizeHintForColumn(c);
        width = std::max(width, columns[c].kind == ColumnKind::Text ? std::min(content, kLongestTextColumn) : content);
        grdDataGrid->setColumnWidth(c, width);
        grdDataGrid->setColumnHidden(c, columns[c].hidden);
    }
    if (layoutHook_)
        layoutHook_();
}

int DataGridView::currentRow() const {
    const QModelIndex current = grdDataGrid->currentIndex();
    return current.isValid() ? current.row() : -1;
}

bool DataGridView::commitPending() {
    static_cast<GridTable*>(grdDataGrid)->finishEditing();
    const int row = currentRow();
    if (row < 0)
        return true;
    const Result r = writeRowLeft(row);
    afterRowsGone();
    return r.ok();
}

Result DataGridView::writeRowLeft(int row) {
    // Only a row with something to write takes the kept rows along (a move over the rows during
    // another copy's hold waits for nothing); a new record still being completed is no kept row: it is
    // written when it is left itself.
    QList<int> rows{row};
    const QList<int> edited = model_->editedRows();
    if (edited.contains(row))
        for (const int kept : edited)
            if (kept != row && !model_->isNewRow(kept))
                rows << kept;
    std::sort(rows.begin(), rows.end());
    const QList<Result> results = model_->commitRows(rows, false);
    QStringList told;
    for (const Result& r : results)
        if (!r && !r.error().isEmpty() && !told.contains(r.error())) {
            told << r.error();
            report(r, Failure::Write);
        }
    return results.value(rows.indexOf(row));
}

QString DataGridView::settleRows() {
    QString reason;
    const QList<int> rows = model_->editedRows();
    // Taken before the write: a refused new record leaves the grid, and the rows below it move up.
    QList<int> incomplete;
    for (const int row : rows)
        if (model_->newRowIncomplete(row))
            incomplete << row;
    const QList<Result> results = model_->commitRows(rows, true);
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const Result& r = results[i];
        if (r || r.error().isEmpty())
            continue;
        if (!r.error().endsWith(KeptForNowText()) && !incomplete.contains(rows[i])) {
            report(r, Failure::Write); // refused for the row itself: told as when the row is left
            continue;
        }
        if (reason.isEmpty()) {
            reason = r.error().endsWith(KeptForNowText()) ? r.error().chopped(KeptForNowText().size()) : r.error();
            if (reason.endsWith(QLatin1Char('.')))
                reason.chop(1); // the question goes on after it
        }
    }
    return reason;
}

bool DataGridView::settleEdits(const QString& step) {
    // A message held for the click that brought the window forward is told before the step: a close
    // would take it along untold.
    clicks_->tellNow();
    // A value typed in the open cell that the cell refuses (told already) stops the step, as a write
    // refused for its row does: the window stays with its rows as they are, so a close that would
    // drop what was just typed ends there, with that one refusal.
    QString reason;
    bool lockRefused = false;
    {
        // One step: once another copy's lock refused the open cell's check or a row, the rest is
        // refused at once.
        const LockRefusalScope settling;
        if (!static_cast<GridTable*>(grdDataGrid)->finishEditing())
            return false;
        reason = settleRows();
        lockRefused = settling.refused();
    }
    if (lockRefused && model_->hasEdits()) {
        // The file may have become free since the first refusal: the rows are tried once more, with
        // a short wait, before the user is asked, so that the question never blames a lock gone.
        const QSqlDatabase db = model_->database();
        const int busy = LockWaitTime(db);
        SetLockWaitTime(db, std::min(busy / 4, 250));
        const LockRefusalScope retry;
        reason = settleRows();
        SetLockWaitTime(db, busy);
    }
    afterRowsGone();
    const QList<int> kept = model_->editedRows();
    if (kept.isEmpty())
        return true;
    QStringList numbers;
    for (const int row : kept)
        numbers << QString::number(row + 1);
    const QString where = kept.size() == 1 ? QStringLiteral("nella riga %1").arg(numbers.first())
                                           : QStringLiteral("nelle righe %1").arg(numbers.join(QStringLiteral(", ")));
    Dialogs::Message m;
    // The reason is a sentence of its own, then what it means for the rows.
    m.text = QStringLiteral("Errore: %1%2i sono valori non memorizzati: quelli digitati %3 restano nella griglia.\n\n"
                            "%4 li farebbe perdere. Perdere i valori digitati e continuare?")
                 .arg(reason.isEmpty() ? QString() : reason + QStringLiteral(". "), reason.isEmpty() ? QStringLiteral("c") : QStringLiteral("C"),
                      where, step);
    m.title = MManager::MainCaption;
    m.icon = Dialogs::Icon::Question;
    m.buttons = QMessageBox::Yes | QMessageBox::No;
    m.defaultButton = QMessageBox::No;
    if (Seams::dialogs().messageBox(m) != QMessageBox::Yes)
        return false;
    model_->discardEdits();
    return true;
}

void DataGridView::rereadAfterDeletions() {
    FollowSecurityDeletions(this, [this] {
        deletionsToFollow_ = true;
        followDeletions();
    });
    waitForSettledEdits();
}

void DataGridView::rereadAfterSecurityChanges() {
    listsSecurities_ = true;
    FollowSecurityChanges(this, [this](bool) {
        deletionsToFollow_ = true;
        followDeletions();
    });
    waitForSettledEdits();
}

void DataGridView::waitForSettledEdits() {
    // Any reading of the rows serves; kept values settled by the user let the waiting one happen.
    connect(model_, &DataGridModel::queried, this, [this] { deletionsToFollow_ = false; });
    connect(model_, &DataGridModel::editsSettled, this, [this] {
        if (!deletionsToFollow_ || std::exchange(followQueued_, true))
            return;
        PostWhenDataFree(this, [this] {
            followQueued_ = false;
            followDeletions();
        });
    });
}

void DataGridView::followDeletions() {
    if (!deletionsToFollow_)
        return;
    // Another window's change never writes what the user typed here: the securities grid reads the
    // rest again, its typed rows kept as typed until the user leaves them.
    if (listsSecurities_ || settleEdits(QStringLiteral("Rileggere l'archivio")))
        reportQuery(model_->requery(), QStringLiteral("la griglia non è stata riletta"));
}

void DataGridView::cmdRefresh_Click() {
    // Typed values a refused write kept are written first, or given up only when the user says so.
    if (!settleEdits(QStringLiteral("Rileggere l'archivio")))
        return;
    rereadRows();
}

void DataGridView::readAgainAfterAnotherCopy() {
    rereadRows(); // typed rows kept as typed
}

void DataGridView::readAgainAtActivation(QWidget* window, QStringList tables) {
    // The file counts the writes of the tables the lists show: a commit that left them alone (a quote)
    // costs the look one small statement more, and reads nothing; none costs one statement.
    LookAtActivation(window, [this, tables = std::move(tables)] {
        if (model_->fileReading().changesElsewhere(DataDatabase()).wrote(tables))
            readAgainAfterAnotherCopy();
    });
}

namespace {
// What places each security of the rows in the archive's lists, by its number.
QMap<qint32, QVariantList> listedSecurities(const DataGridModel& model) {
    QMap<qint32, QVariantList> listed;
    for (int row = 0; row < model.rowCount(); ++row)
        if (!model.isNewRow(row))
            listed.insert(model.value(row, QStringLiteral("RN")).toInt(),
                          {model.value(row, QStringLiteral("Nome")), model.value(row, QStringLiteral("Paniere")),
                           model.value(row, QStringLiteral("Tipo"))});
    return listed;
}
} // namespace

void DataGridView::rereadRows() {
    // Read after another copy's change, the rows may show what no other window has learnt yet.
    const bool elsewhere = listsSecurities_ && model_->fileReading().changesElsewhere(DataDatabase()).securities;
    const QMap<qint32, QVariantList> before = elsewhere ? listedSecurities(*model_) : QMap<qint32, QVariantList>{};
    const Result r = model_->requery();
    reportQuery(r, QStringLiteral("la griglia non è stata riletta"));
    if (!elsewhere || !r)
        return;
    const QMap<qint32, QVariantList> now = listedSecurities(*model_);
    if (now == before)
        return;
    // A row a filter no longer takes is not gone: only one the file no longer holds is.
    bool deleted = false;
    for (auto it = before.cbegin(); !deleted && it != before.cend(); ++it)
        deleted = !now.contains(it.key()) && SecurityIsDeleted(it.key());
    AnnounceChangeFound(this, deleted);
}

void DataGridView::cmdFilter_Click() {
    if (!settleEdits(QStringLiteral("Filtrare la griglia")))
        return;
    MManager::FilterText = {};
    MManager::FilterSourceRecordset = model_->filterFields();
    ExecRegisteredWindow(QLatin1String(Names::RecordFilter), window());
    const FilterConditions conditions = MManager::FilterText;
    if (conditions.isEmpty())
        return;
    Result r = Result::success();
    {
        const WaitPointer busy(Qt::BusyCursor);
        r = model_->addFilter(conditions);
    }
    reportQuery(r, QStringLiteral("il filtro non è stato applicato"));
}

void DataGridView::CmdCFilt_Click() {
    if (!settleEdits(QStringLiteral("Annullare il filtro")))
        return;
    reportQuery(model_->cancelFilter(), QStringLiteral("il filtro non è stato annullato"));
}

void DataGridView::cmdSort_Click() {
    QString field = pendingSort_;
    bool descending = pendingDescending_;
    if (field.isEmpty()) {
        const std::optional<QString> typed =
            Seams::dialogs().inputBox(sortPrompt_, MManager::MainCaption, QString());
        if (!typed || typed->trimmed().isEmpty())
            return;
        field = *typed;
        descending = false;
    }
    if (!settleEdits(QStringLiteral("Ordinare la griglia")))
        return;
    Result r = Result::success();
    {
        const WaitPointer busy(Qt::BusyCursor);
        r = model_->sortBy(field, descending);
    }
    reportQuery(r, QStringLiteral("la griglia non è stata ordinata"));
}

void DataGridView::grdDataGrid_HeadClick(int column, Qt::KeyboardModifiers modifiers) {
    if (column < 0 || column >= model_->columns().size())
        return;
    pendingSort_ = model_->columns()[column].field;
    pendingDescending_ = (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) != 0;
    cmdSort_Click();
    pendingSort_.clear();
    pendingDescending_ = false;
}

DataGridView::Place DataGridView::currentPlace() const {
    return placeOf(grdDataGrid->currentIndex());
}

DataGridView::Place DataGridView::placeOf(const QModelIndex& at) const {
    if (!at.isValid())
        return {};
    // A grid read again while the user looks at other rows is not scrolled back to the current cell.
    Place place{true, QVariant(), 0, at.row(), at.column(), cellInView(at)};
    // A record started and not stored yet, or the row marked "*": counted back from the last, as a
    // reading again keeps the started records below the stored ones.
    if (at.row() == model_->newRecordRow() || model_->isNewRow(at.row()))
        place.fromEnd = model_->rowCount() - at.row();
    else
        place.key = model_->rowKey(at.row());
    return place;
}

void DataGridView::showPlace(const Place& place) {
    const int rows = model_->rowCount();
    if (!place.current || rows == 0)
        return; // the focus then finds the start cell
    int row = -1;
    if (place.fromEnd > 0) {
        // The row marked "*" or a started record still there, counted back from the last.
        if (const int typed = rows - place.fromEnd;
            typed >= 0 && (typed == model_->newRecordRow() || model_->isNewRow(typed)))
            row = typed;
    } else if (place.key.isValid()) {
        for (int other = 0; other < rows && row < 0; ++other)
            if (model_->rowKey(other) == place.key)
                row = other;
    } else {
        row = std::min(place.row, rows - 1); // rows without a key: where it stood
    }
    // Its record gone (deleted, left out by a filter) or given up: never the record now in its place.
    if (row < 0) {
        showNewRecordCell();
        return;
    }
    putCursor(model_->index(row, place.column), place.inView ? ViewMove::IntoView : ViewMove::Stay);
}

bool DataGridView::cellInView(const QModelIndex& at) const {
    return at.isValid() && grdDataGrid->viewport()->rect().intersects(grdDataGrid->visualRect(at));
}

void DataGridView::putCursor(const QModelIndex& at, ViewMove move) {
    // A move the user did not make leaves no row and writes nothing.
    const QScopedValueRollback quiet(quietMoves_, quietMoves_ + 1);
    if (!at.isValid()) {
        grdDataGrid->selectionModel()->clear();
        return;
    }
    if (move == ViewMove::IntoView) {
        if (!cellInView(at))
            static_cast<GridTable*>(grdDataGrid)->releaseTopRow();
        // A view not shown yet scrolls to its current cell once it shows.
        grdDataGrid->setCurrentIndex(at);
        grdDataGrid->scrollTo(at);
        return;
    }
    // Making a cell current would scroll to it: the view stays where it stood.
    const bool autoScroll = grdDataGrid->hasAutoScroll();
    grdDataGrid->setAutoScroll(false);
    grdDataGrid->setCurrentIndex(at);
    grdDataGrid->setAutoScroll(autoScroll);
}

QVariantList DataGridView::recordShown(int row) const {
    // The row marked "*" and a started record are known by their place from the last.
    if (row == model_->newRecordRow() || model_->isNewRow(row))
        return {QStringLiteral("*"), model_->rowCount() - row};
    return model_->rowRecord(row);
}

int DataGridView::rowOfRecord(const QVariantList& record, int near) const {
    const int rows = model_->rowCount();
    if (record.isEmpty() || rows == 0)
        return -1;
    if (record.first() == QStringLiteral("*")) {
        const int row = rows - record.value(1).toInt();
        return row >= 0 && row < rows && recordShown(row) == record ? row : -1;
    }
    // A reading moves a record by what came or went before it: looked for outward from where it stood,
    // it is found in a few steps wherever the list stands, at its end too.
    const QVariant& key = record.first();
    near = std::clamp(near, 0, rows - 1);
    for (int step = 0; near - step >= 0 || near + step < rows; ++step)
        for (const int row : {near - step, near + step}) {
            if (row < 0 || row >= rows || (step == 0 && row != near))
                continue;
            if (model_->rowKey(row) == key && model_->rowRecord(row) == record)
                return row;
        }
    return -1;
}

void DataGridView::keepRowsDrawn(const QList<DrawnRow>& drawn) {
    // The top record shown stays where it was drawn, whatever came or went above it; gone, the next one
    // shown that is still there.
    for (const DrawnRow& was : drawn)
        if (const int row = rowOfRecord(was.record, was.row); row >= 0) {
            static_cast<GridTable*>(grdDataGrid)->showRowAt(row, was.top);
            return;
        }
}

bool DataGridView::paintRoomBelowHeaders(const QPaintEvent* paint) const {
    // Asked to paint only the room below the last row, the header would paint every row's header from
    // the first, all clipped away: at the end of a long list, more than the rows cost to read.
    QHeaderView* header = grdDataGrid->verticalHeader();
    if (header->count() == 0)
        return false;
    const int last = header->logicalIndex(header->count() - 1);
    const int below = header->sectionViewportPosition(last) + header->sectionSize(last);
    if (paint->rect().top() < below)
        return false;
    QWidget* viewport = header->viewport();
    QPainter painter(viewport);
    painter.setClipRegion(paint->region());
    QStyleOption option;
    option.initFrom(header);
    option.state &= ~QStyle::State_Horizontal;
    option.rect = QRect(0, below, viewport->width(), viewport->height() - below);
    header->style()->drawControl(QStyle::CE_HeaderEmptyArea, &option, &painter, header);
    return true;
}

bool DataGridView::eventFilter(QObject* watched, QEvent* event) {
    if (clicks_->filter(watched, event))
        return true;
    if (event->type() == QEvent::Paint && watched == grdDataGrid->verticalHeader()->viewport() &&
        paintRoomBelowHeaders(static_cast<QPaintEvent*>(event)))
        return true;
    return QWidget::eventFilter(watched, event);
}

DataGridView::OpenCell DataGridView::takeOpenCell() const {
    auto* table = static_cast<GridTable*>(grdDataGrid);
    QWidget* editor = table->openEditor();
    if (!editor)
        return {};
    // The editor's own cell: a text the cell refused stays open there though a click made another
    // cell current.
    QModelIndex at = grdDataGrid->indexAt(editor->geometry().center());
    if (!at.isValid())
        at = grdDataGrid->currentIndex();
    if (!at.isValid())
        return {};
    OpenCell cell;
    cell.place = placeOf(at);
    cell.column = at.column();
    cell.offCurrent = at != grdDataGrid->currentIndex();
    const QMetaProperty typed = editor->metaObject()->userProperty();
    cell.value = typed.isValid() ? typed.read(editor) : QVariant();
    // A cell opened and left as it was holds nothing typed: the rows read again show the file's value.
    // One typed over with the value it held was typed all the same: its record gone, it is told.
    const auto* line = qobject_cast<const QLineEdit*>(editor);
    cell.typed = cell.value.isValid() && (cell.value.toString() != model_->data(at, Qt::EditRole).toString() ||
                                          (line && line->isModified()));
    if (line) {
        cell.cursor = line->cursorPosition();
        cell.selectionStart = line->selectionStart();
        cell.selectionLength = line->selectedText().size();
    }
    const QWidget* focused = QApplication::focusWidget();
    cell.focused = editor->hasFocus() || editor->window()->focusWidget() == editor ||
                   (focused && editor->isAncestorOf(focused));
    if (cell.typed && cell.place.key.isValid())
        cell.goneText = model_->typedValueGoneText(at.row(), at.column());
    return cell;
}

void DataGridView::reopenCell(const OpenCell& cell) {
    if (!cell.place.current)
        return;
    if (!cell.typed) {
        if (cell.focused)
            grdDataGrid->setFocus(Qt::OtherFocusReason);
        return;
    }
    // The cell's record is where the rows laid out anew put the cursor (the window's place keeper knows
    // a record by more than its key: a quote's number handed to another day is not its day): a stored
    // record by its key, the row marked "*" or a started record counted back from the last.
    const int rows = model_->rowCount();
    const auto isCellsRow = [&](int row) {
        if (row < 0 || row >= rows)
            return false;
        if (cell.place.key.isValid())
            return model_->rowKey(row) == cell.place.key;
        return cell.place.fromEnd > 0 && row == rows - cell.place.fromEnd &&
               (row == model_->newRecordRow() || model_->isNewRow(row));
    };
    int row = grdDataGrid->currentIndex().row();
    if (!isCellsRow(row))
        row = -1;
    // A refused text left open beside the current cell: its record by its key.
    for (int other = 0; cell.offCurrent && row < 0 && other < rows; ++other)
        if (isCellsRow(other))
            row = other;
    if (row < 0) {
        // Its record deleted meanwhile (by another copy; one the filters leave out keeps its row): what
        // was typed is told gone, as its write would tell it, once the reading has ended. The focus the
        // cell had stays in the grid, for the day typed next, rather than passing to the window's next
        // field as the cell goes.
        if (cell.focused)
            grdDataGrid->setFocus(Qt::OtherFocusReason);
        if (!cell.goneText.isEmpty())
            clicks_->hold(cell.goneText);
        return;
    }
    const QModelIndex at = model_->index(row, cell.column);
    if (grdDataGrid->currentIndex() != at)
        putCursor(at, ViewMove::Stay);
    grdDataGrid->edit(at);
    QWidget* editor = grdDataGrid->indexWidget(at);
    if (!editor)
        return;
    if (const QMetaProperty typed = editor->metaObject()->userProperty(); typed.isValid() && cell.value.isValid())
        typed.write(editor, cell.value);
    if (auto* line = qobject_cast<QLineEdit*>(editor)) {
        if (cell.selectionLength > 0)
            line->setSelection(cell.selectionStart, cell.selectionLength);
        else
            line->setCursorPosition(cell.cursor);
    }
    if (cell.focused)
        editor->setFocus(Qt::OtherFocusReason);
}

QModelIndex DataGridView::newRecordCell() const {
    return model_->canInsert() ? static_cast<const GridTable*>(grdDataGrid)->firstTypedCell(model_->newRecordRow())
                               : QModelIndex();
}

void DataGridView::showNewRecordCell() {
    // The view stays where it stood: the rows below a row taken out move up into its place, and the
    // key that types into the start cell brings it into view.
    const auto* table = static_cast<const GridTable*>(grdDataGrid);
    putCursor(table->startCell ? table->startCell() : QModelIndex(), ViewMove::Stay);
}

void DataGridView::setPlaceKeeper(std::function<void()> take, std::function<void()> show) {
    takePlace_ = std::move(take);
    showPlace_ = std::move(show);
}

void DataGridView::setStartCell(std::function<QModelIndex()> cell) {
    static_cast<GridTable*>(grdDataGrid)->startCell = std::move(cell);
}

void DataGridView::abandonNewRow(int row) {
    // The cursor goes to the start cell, as for any row taken out under it: a key typed at once
    // starts the next record with its first value.
    const QScopedValueRollback quiet(quietMoves_, quietMoves_ + 1);
    const bool underCursor = currentRow() == row;
    model_->abandonNewRow(row);
    if (underCursor)
        showNewRecordCell();
}

void DataGridView::deleteCurrent() {
    const int row = currentRow();
    if (!model_->canDelete() || row < 0)
        return;
    if (model_->isNewRow(row)) {
        abandonNewRow(row); // not stored yet: dropping it is the whole delete
        return;
    }
    if (beforeDelete_)
        beforeDelete_(row);
    // A refusal names the record as the user knows it (the window's row name).
    report(model_->deleteRecord(row), Failure::Write);
    afterRowsGone(); // a record another copy deleted first: the rows as the file holds them
}

QHBoxLayout* GridButtonRow(QWidget* parent, DataGridView* grid, QPushButton** cmdRefresh, QPushButton** cmdFilter,
                           QPushButton** CmdCFilt, std::initializer_list<DialogButton> more) {
    QList<DialogButton> buttons = {
        {cmdRefresh, QStringLiteral("&Rileggi"), QStringLiteral("Rileggi l'Archivio e Riaggiorna la Griglia"), false,
         "cmdRefresh"},
        {cmdFilter, QStringLiteral("Crea &Filtro"), QStringLiteral("Apri la Finestra dei Filtri sull'Archivio"), false,
         "cmdFilter"},
        {CmdCFilt, QStringLiteral("&Annulla Filtro"), QStringLiteral("Annulla il Filtro sui Record dell'Archivio"),
         false, "CmdCFilt"}};
    buttons.append(QList<DialogButton>(more));
    QHBoxLayout* row = DialogButtonRow(parent, buttons);
    QObject::connect(*cmdRefresh, &QPushButton::clicked, grid, &DataGridView::cmdRefresh_Click);
    QObject::connect(*cmdFilter, &QPushButton::clicked, grid, &DataGridView::cmdFilter_Click);
    QObject::connect(*CmdCFilt, &QPushButton::clicked, grid, &DataGridView::CmdCFilt_Click);
    return row;
}

int TableWidthForAllColumns(const QTableView* table) {
    int width = 2 * table->frameWidth() + table->verticalScrollBar()->sizeHint().width();
    if (!table->verticalHeader()->isHidden())
        width += std::max(table->verticalHeader()->width(), table->verticalHeader()->sizeHint().width());
    for (int c = 0; c < table->horizontalHeader()->count(); ++c)
        if (!table->isColumnHidden(c))
            width += table->columnWidth(c);
    return width;
}

namespace {
// Widens the window at its first show, when the frame has placed it and the columns are laid out.
class WideEnoughAtFirstShow : public QObject {
public:
    WideEnoughAtFirstShow(QWidget* window, QTableView* table) : QObject(window), window_(window), table_(table) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == window_ && event->type() == QEvent::Show) {
            window_->removeEventFilter(this);
            // What the window has besides the table (margins, side panels) stays as it is.
            const int besides = window_->width() - table_->width();
            const int wanted = besides + TableWidthForAllColumns(table_);
            if (wanted > window_->width())
                FitChildInFrame(window_, QSize(wanted, window_->height()));
            deleteLater();
        }
        return false;
    }

private:
    QWidget* window_;
    QTableView* table_;
};
} // namespace

void OpenWideEnoughForColumns(QWidget* window, QTableView* table) {
    new WideEnoughAtFirstShow(window, table);
}
