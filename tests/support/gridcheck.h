#pragma once
// A frame of the program's size for list windows, and the check that a grid shows every column's
// header and values whole and within the window.

#include "core/childwindow.h"
#include "support/recordingmainform.h"

#include <QHeaderView>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QStringList>
#include <QTableView>

// The frame's child windows go into a real multiple-document area of 1280 x 900 pixels.
class FrameMainForm : public RecordingMainForm {
public:
    QMainWindow frame;
    QMdiArea* area = new QMdiArea;
    FrameMainForm() {
        frame.setCentralWidget(area);
        frame.resize(1280, 900);
        frame.show();
    }
    QWidget* widget() override { return &frame; }
    void addChildWindow(QWidget* window) override {
        QMdiSubWindow* sub = area->addSubWindow(window);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        PressTitleBarWherePointed(sub); // as the program's frame
        CloseWithCtrlF4(sub);
        sub->show();
    }
};

// What is cut in `table`: a shown header or a value wider than its column, or (when `inView`) a
// column past the right edge of the visible table. Empty when nothing is.
inline QString CutColumns(const QTableView* table, bool inView = true) {
    QStringList cut;
    const QHeaderView* header = table->horizontalHeader();
    const auto* view = static_cast<const QAbstractItemView*>(table);
    for (int c = 0; c < header->count(); ++c) {
        if (table->isColumnHidden(c))
            continue;
        const QString name = table->model()->headerData(c, Qt::Horizontal).toString();
        const int width = table->columnWidth(c);
        if (!header->isHidden() && header->sectionSizeHint(c) > width)
            cut << name + QStringLiteral(": header");
        bool written = false; // a column left empty holds no value to cut
        for (int r = 0; r < table->model()->rowCount() && !written; ++r)
            written = !table->model()->index(r, c).data().toString().isEmpty();
        if (written && view->sizeHintForColumn(c) > width)
            cut << name + QStringLiteral(": values (%1 > %2)").arg(view->sizeHintForColumn(c)).arg(width);
        if (inView && header->sectionViewportPosition(c) + width > table->viewport()->width())
            cut << name + QStringLiteral(": past the edge");
    }
    return cut.join(QStringLiteral("; "));
}
