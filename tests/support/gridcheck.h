#pragma once
// A frame of the program's size for list windows, and the check that a grid shows every column's
// header and values whole and within the window.

#include "core/childwindow.h"
#include "support/recordingmainform.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWindow>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QScrollBar>
#include <QStringList>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <functional>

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
    // The child window brought forward by a click on its title bar, through the frame's window; true
    // once it is the active one.
    bool clickTitleBar(QWidget* child) {
        QWidget* sub = child->parentWidget();
        QTest::mouseClick(frame.windowHandle(), Qt::LeftButton, {}, sub->mapTo(&frame, QPoint(sub->width() / 2, 8)));
        return QTest::qWaitFor([&] { return area->activeSubWindow() == sub; });
    }
    // With `other` in front of the active frame, `meanwhile` runs (another copy's change, say); then
    // `child` is brought forward, by a click on its title bar or made the active child window. The two
    // stand one above the other, each title bar in sight. False when `meanwhile` failed or `child` did
    // not come forward.
    bool bringForwardFrom(QWidget* other, QWidget* child, const std::function<bool()>& meanwhile, bool click) {
        child->parentWidget()->move(0, 0);
        other->parentWidget()->move(0, child->parentWidget()->height());
        frame.activateWindow();
        if (!QTest::qWaitForWindowActive(&frame))
            return false;
        area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(other->parentWidget()));
        if (area->activeSubWindow() != other->parentWidget() || !meanwhile())
            return false;
        if (click)
            return clickTitleBar(child);
        area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(child->parentWidget()));
        return area->activeSubWindow() == child->parentWidget();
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

// What the screen holds of `table` against a fresh drawing of it (its headers, rows and scroll bars):
// empty when they agree, else the band of rows where they differ. A scroll that moved the pixels one
// way and the rows another leaves rows drawn over each other on the screen, which a fresh drawing
// never shows. The paints pending are done first; nothing is repainted for the check.
inline QString ScreenDiffersFromDrawing(QTableView* table) {
    QWidget* top = table->window();
    QWindow* window = top->windowHandle();
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    const qreal ratio = window->devicePixelRatio();
    // The part of the table on the screen (a table wider than the frame, or a frame larger than the
    // screen, is cut at the edge).
    const QRect onScreen = window->screen()->geometry().translated(-top->mapToGlobal(QPoint(0, 0)));
    const QRect shownPart =
        QRect(table->mapTo(top, QPoint(0, 0)), table->size()).intersected(top->rect()).intersected(onScreen);
    const QRect part(table->mapFrom(top, shownPart.topLeft()), shownPart.size());
    QImage shown = window->screen()
                       ->grabWindow(window->winId(), shownPart.x(), shownPart.y(), shownPart.width(), shownPart.height())
                       .toImage()
                       .convertToFormat(QImage::Format_RGB32);
    QImage drawn = table->grab(part).toImage().convertToFormat(QImage::Format_RGB32);
    if (shown.size() != drawn.size())
        return QStringLiteral("the screen's %1x%2 against the drawing's %3x%4 (ratio %5)")
            .arg(shown.width()).arg(shown.height()).arg(drawn.width()).arg(drawn.height()).arg(ratio);
    // The rounded corners of a selected cell blend a unit apart painted whole or clipped.
    const auto samePixel = [](QRgb a, QRgb b) {
        return std::abs(qRed(a) - qRed(b)) <= 8 && std::abs(qGreen(a) - qGreen(b)) <= 8 && std::abs(qBlue(a) - qBlue(b)) <= 8;
    };
    int first = -1, last = -1, left = shown.width(), right = -1;
    for (int y = 0; y < shown.height(); ++y) {
        const auto* a = reinterpret_cast<const QRgb*>(shown.constScanLine(y));
        const auto* b = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        for (int x = 0; x < shown.width(); ++x)
            if (!samePixel(a[x], b[x])) {
                if (first < 0)
                    first = y;
                last = y;
                left = std::min(left, x);
                right = std::max(right, x);
            }
    }
    if (first < 0)
        return {};
    return QStringLiteral("pixels %1,%2 to %3,%4 of %5x%6 differ (rows %7 to %8 of the grid)")
        .arg(left / ratio).arg(first / ratio).arg(right / ratio).arg(last / ratio).arg(table->width()).arg(table->height())
        .arg(table->rowAt(int(first / ratio) - table->viewport()->y()))
        .arg(table->rowAt(int(last / ratio) - table->viewport()->y()));
}
