#pragma once
// A grid as a person uses it: a cell, a row's header or a button clicked through the platform window
// of the window that holds the grid (the frame, for a child window), and the row under the cursor
// taken away by a deletion, here or by another copy, or by a filter.

#include "core/mmanager.h"
#include "support/filterstandin.h"
#include "support/othercopy.h"
#include "support/typing.h"

#include <QHeaderView>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>
#include <QWindow>
#include <algorithm>
#include <functional>

inline void ClickCell(QTableView* table, const QModelIndex& cell) {
    QWidget* top = table->window();
    table->scrollTo(cell);
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {},
                      table->viewport()->mapTo(top, table->visualRect(cell).center()));
}

// The whole row selected, as for Del.
inline void ClickRowHeader(QTableView* table, int row) {
    QWidget* top = table->window();
    table->scrollTo(table->model()->index(row, 0));
    const QHeaderView* header = table->verticalHeader();
    const QPoint at(header->width() / 2, header->sectionViewportPosition(row) + header->sectionSize(row) / 2);
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, header->viewport()->mapTo(top, at));
}

inline void ClickButton(QPushButton* button) {
    QWidget* top = button->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, {}, button->mapTo(top, button->rect().center()));
}

// A button of the grid's button row ("cmdRefresh", "cmdFilter", ...) of the window that holds `table`.
inline QPushButton* GridButton(const QTableView* table, const char* name) {
    for (const QWidget* w = table->parentWidget(); w; w = w->parentWidget())
        if (auto* button = w->findChild<QPushButton*>(QLatin1String(name)))
            return button;
    return nullptr;
}

// How the row under the cursor leaves the grid without the user moving the cursor. A button clicked
// takes the focus: Shift+Tab, over the buttons before it, takes it back to the grid, as a user does
// to type there.
enum class RowGoes {
    DeletedHere,           // its header clicked, Del
    DeletedElsewhere,      // another copy deletes its record, "&Rileggi" clicked
    DeletedElsewhereFirst, // another copy deletes its record, its header clicked, Del
    FilteredOut,           // "Crea &Filtro" clicked, the record filter answering with the filter given
};
Q_DECLARE_METATYPE(RowGoes)

// Takes the current row of `table` away as `how` says: `deletion` is another copy's statement,
// `filter` the record filter's answer. False when another copy could not run the statement or the
// button did not keep the focus.
inline bool TakeCurrentRowAway(QTableView* table, RowGoes how, const QString& deletion, const FilterConditions& filter) {
    QWindow* window = table->window()->windowHandle();
    if ((how == RowGoes::DeletedElsewhere || how == RowGoes::DeletedElsewhereFirst) &&
        !RunAsAnotherCopy(MManager::DataDatabasePath, deletion))
        return false;
    if (how == RowGoes::DeletedHere || how == RowGoes::DeletedElsewhereFirst) {
        ClickRowHeader(table, table->currentIndex().row());
        QTest::keyClick(window, Qt::Key_Delete);
        return true;
    }
    if (how == RowGoes::FilteredOut)
        FilterStandIn::answers = {filter};
    QPushButton* button = GridButton(table, how == RowGoes::FilteredOut ? "cmdFilter" : "cmdRefresh");
    ClickButton(button);
    // The record filter's window closed, the focus goes back to the button once the window is active.
    if (!QTest::qWaitFor([button] { return button->hasFocus(); }))
        return false;
    for (int button = 0; button < 5 && !table->hasFocus(); ++button)
        QTest::keyClick(window, Qt::Key_Backtab, Qt::ShiftModifier);
    return true;
}

// The start of the first cell's text (the cell Qt's search by typed text would pick), then `text`,
// then Return, F2 and Space typed at once into `table` once it has the focus, before the user picks a
// cell: true when no cell was current before the keys nor after any of them, and none was opened.
inline bool TypedWithNoCell(QTableView* table, QStringView text) {
    QWindow* window = table->window()->windowHandle();
    const auto noCell = [table] {
        const QList<QWidget*> editors = table->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        return !table->currentIndex().isValid() &&
               std::none_of(editors.cbegin(), editors.cend(), [](const QWidget* e) { return e->isVisible(); });
    };
    if (!QTest::qWaitFor([table] { return table->hasFocus(); }) || !noCell())
        return false;
    // The first cell's text first: Qt's search takes the keys that follow at once as the rest of it.
    const QString first = table->model()->index(0, 0).data().toString().left(2);
    for (const QString& typed : {first, text.toString()}) {
        TypeInWindow(window, typed);
        if (!noCell())
            return false;
    }
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_F2, Qt::Key_Space}) {
        QTest::keyClick(window, key);
        if (!noCell())
            return false;
    }
    return true;
}

// One or more notches of the mouse wheel over the middle of the grid's rows, delivered to the window
// that holds the grid as the window system delivers them (positive: up, towards the first rows).
inline void TurnWheel(QTableView* table, int notches) {
    QWidget* top = table->window();
    const QPoint over = table->viewport()->mapTo(top, table->viewport()->rect().center());
    QWheelEvent event(over, top->mapToGlobal(over), QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(top->windowHandle(), &event);
}

// The vertical scroll bar's handle dragged by `dy` pixels with the mouse, through the window.
inline void DragScrollBar(QTableView* table, int dy) {
    QScrollBar* bar = table->verticalScrollBar();
    QWidget* top = table->window();
    QStyleOptionSlider option;
    option.initFrom(bar);
    option.orientation = bar->orientation();
    option.minimum = bar->minimum();
    option.maximum = bar->maximum();
    option.sliderPosition = bar->sliderPosition();
    option.sliderValue = bar->value();
    option.singleStep = bar->singleStep();
    option.pageStep = bar->pageStep();
    option.upsideDown = bar->invertedAppearance();
    const QRect handle = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar);
    const QPoint from = bar->mapTo(top, handle.center());
    QWindow* window = top->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, from);
    for (int step = 1; step <= 4; ++step)
        QTest::mouseMove(window, from + QPoint(0, dy * step / 4));
    QTest::mouseRelease(window, Qt::LeftButton, {}, from + QPoint(0, dy));
}

// Deletes from the keyboard, through the window, at the place of the current cell (a row below the top
// one shown, with rows after it): Shift+Space, Canc three times, which deletes the records that stood
// there one after another; right after the last delete Down, to the record that followed it, now at
// the place, and Shift+Space, Canc deletes that one; right after that Up, to the record right above
// the gap, and Shift+Space, Canc deletes that one too. Each Shift+Space selects the cursor's row alone,
// the cursor staying in its column; each Canc takes that record out of the grid and of the file
// (`stored`: the records the file holds) and the record that followed moves up into its place; the view
// stays where it stood. Empty when all went so, else the first step that went otherwise.
// At the end of the list (the cursor on the last record, `atTheEnd`) Shift+Space, Canc deletes the
// records from the end one after another, three times; right after that Up moves to the record now last,
// right above the gap, and Shift+Space, Canc deletes it; right after that Down moves to the row marked
// "*" below the last record, or where there is none stays on the record now last, in the same column.
inline QString RowsDeletedFromTheKeyboard(QTableView* table, const std::function<qint64()>& stored, bool atTheEnd = false) {
    QWindow* window = table->window()->windowHandle();
    const QAbstractItemModel* m = table->model();
    const QModelIndex start = table->currentIndex();
    // The last record: the row marked "*", where there is one, is none.
    const auto marked = [m] {
        const int last = m->rowCount() - 1;
        return last >= 0 && m->headerData(last, Qt::Vertical).toString() == QLatin1String("*");
    };
    const auto lastRecord = [m, marked] { return m->rowCount() - (marked() ? 2 : 1); };
    if (atTheEnd ? (!start.isValid() || start.row() != lastRecord() || start.row() < 6)
                 : (!start.isValid() || table->rowViewportPosition(start.row()) < table->rowHeight(start.row()) ||
                    start.row() + 6 > m->rowCount()))
        return atTheEnd ? QStringLiteral("the cursor is not on the last record")
                        : QStringLiteral("the cursor is not on a row below the top one shown with rows after it");
    int place = start.row();
    const int column = start.column();
    const int value = table->verticalScrollBar()->value(), across = table->horizontalScrollBar()->value();
    const auto texts = [m](int row) {
        QStringList shown;
        for (int c = 0; c < m->columnCount(); ++c)
            shown << m->index(row, c).data().toString();
        return shown;
    };
    const auto cursorAt = [&](int row) {
        const QModelIndex at = table->currentIndex();
        return at == m->index(row, column) ? QString()
                                           : QStringLiteral("the cursor on row %1, column %2, not on row %3, column %4")
                                                 .arg(at.row()).arg(at.column()).arg(row).arg(column);
    };
    // Shift+Space, Canc with the cursor on `row`: the record there goes, the one below it moving up (at
    // the end, the one above it now last).
    const auto deleteAt = [&](int row) -> QString {
        const qint64 before = stored();
        const QStringList next = texts(atTheEnd ? row - 1 : row + 1);
        QTest::keyClick(window, Qt::Key_Space, Qt::ShiftModifier);
        if (const QString wrong = cursorAt(row); !wrong.isEmpty())
            return QStringLiteral("Shift+Space: ") + wrong;
        const QModelIndexList selected = table->selectionModel()->selectedRows();
        if (selected.size() != 1 || selected.first().row() != row)
            return QStringLiteral("Shift+Space: row %1 is not selected alone").arg(row);
        QTest::keyClick(window, Qt::Key_Delete);
        if (stored() != before - 1)
            return QStringLiteral("Canc: %1 records stored, not %2").arg(stored()).arg(before - 1);
        if (atTheEnd && lastRecord() != row - 1)
            return QStringLiteral("Canc: the last record is on row %1, not %2").arg(lastRecord()).arg(row - 1);
        if (texts(atTheEnd ? row - 1 : row) != next)
            return atTheEnd ? QStringLiteral("Canc: the record before is not the last one")
                            : QStringLiteral("Canc: the record that followed is not in the place");
        if (table->verticalScrollBar()->value() != value)
            return QStringLiteral("Canc: the view moved from %1 to %2").arg(value).arg(table->verticalScrollBar()->value());
        return {};
    };
    for (int round = 1; round <= 3; ++round) {
        if (const QString wrong = deleteAt(place); !wrong.isEmpty())
            return QStringLiteral("delete %1, ").arg(round) + wrong;
        if (atTheEnd)
            --place;
    }
    // The record right beside the gap the delete left, then deleted in its turn.
    const auto keyThenDelete = [&](Qt::Key key, int row, int round) -> QString {
        const QString name = key == Qt::Key_Up ? QStringLiteral("Up") : QStringLiteral("Down");
        QTest::keyClick(window, key);
        if (const QString wrong = cursorAt(row); !wrong.isEmpty())
            return name + QStringLiteral(" after delete %1: ").arg(round - 1) + wrong;
        if (const QString wrong = deleteAt(row); !wrong.isEmpty())
            return QStringLiteral("delete %1 after %2, ").arg(round).arg(name) + wrong;
        return {};
    };
    if (atTheEnd) {
        if (const QString wrong = keyThenDelete(Qt::Key_Up, place, 4); !wrong.isEmpty())
            return wrong;
        --place;
        QTest::keyClick(window, Qt::Key_Down);
        if (const QString wrong = cursorAt(marked() ? place + 1 : place); !wrong.isEmpty())
            return QStringLiteral("Down after delete 4: ") + wrong;
    } else {
        if (const QString wrong = keyThenDelete(Qt::Key_Down, place, 4); !wrong.isEmpty())
            return wrong;
        if (const QString wrong = keyThenDelete(Qt::Key_Up, place - 1, 5); !wrong.isEmpty())
            return wrong;
    }
    if (table->horizontalScrollBar()->value() != across)
        return QStringLiteral("the view moved across from %1 to %2").arg(across).arg(table->horizontalScrollBar()->value());
    return {};
}
