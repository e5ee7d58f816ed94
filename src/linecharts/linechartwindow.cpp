/*
 * Builds the chart window around one LineChart, wires its pop-up command menu, and draws through
 * the profile's draw function both while the window is built and on DrawGraph. A failed draw
 * refuses the window during construction but only reports an error on a later redraw. showEvent
 * fits the enclosing MDI sub-window once, on the first show. RedrawOrOpenLineCharts walks the
 * three registered chart windows, redrawing those flagged open and opening the one whose mode was
 * asked for.
 */
#include "linecharts/linechartwindow.h"
#include "core/childmenu.h"
#include "core/childwindow.h"
#include "core/helpers.h"
#include "core/lockwait.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/openflag.h"
#include "core/printing.h"
#include "core/seams.h"
#include "core/windowregistry.h"
#include "linecharts/linechart.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QVBoxLayout>

LineChartWindow::LineChartWindow(LineChartProfile profile, QWidget* parent)
    : QWidget(parent), profile_(std::move(profile)) {
    setObjectName(profile_.name);
    setWindowTitle(profile_.caption);
    setMinimumSize(minimumWindowSize());
    setWindowFlags(windowFlags() & ~Qt::WindowMinimizeButtonHint);

    gra1_ = new LineChart(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(gra1_);

    m_pop_ = new QMenu(QStringLiteral("Comandi"), this);
    m_pop_->setObjectName(QStringLiteral("m_pop"));
    QAction* copy = m_pop_->addAction(QStringLiteral("Copia negli Appunti di Windows"), this,
                                      &LineChartWindow::m_copy_Click);
    copy->setObjectName(QStringLiteral("m_copy"));
    m_pop_->addSeparator()->setObjectName(QStringLiteral("m_sp1"));
    QAction* setup = m_pop_->addAction(QStringLiteral("Impostazione &Stampante ..."), this,
                                       &LineChartWindow::m_setup_Click);
    setup->setObjectName(QStringLiteral("m_setup"));
    QAction* print = m_pop_->addAction(profile_.printCaption, this, &LineChartWindow::m_print_Click);
    print->setObjectName(QStringLiteral("m_print"));
    connect(gra1_, &LineChart::rightButtonPressed, m_pop_, [this](const QPoint& at) { m_pop_->popup(at); });
    ShowChildMenuInFrame(this, m_pop_);

    if (profile_.openFlag)
        TrackWindowOpen(this, *profile_.openFlag);
    TrackWindowOpen(this, MManager::ChildWindowOpen);
    // Empty or in part, the chart would pass for what the file holds: it does not open.
    if (const Result drawn = draw(); !drawn)
        RefuseWindowLoad(this, unreadText(), drawn.error());
}

QSize LineChartWindow::minimumWindowSize() {
    // Twips to pixels at 15 twips per pixel, rounded up by the added 14: 4000 gives 267 and 2800
    // gives 187.
    return QSize((4000 + 14) / 15, (2800 + 14) / 15);
}

void LineChartWindow::DrawGraph() {
    if (const Result drawn = draw(); !drawn)
        ShowError(RereadRefusedText(unreadText(), drawn.error()));
}

Result LineChartWindow::draw() {
    // A profile without a draw function counts as drawn, so the window opens with whatever the
    // chart already holds.
    if (!profile_.draw)
        return Result::success();
    return profile_.draw(*this);
}

QString LineChartWindow::unreadText() const {
    return QStringLiteral("le quotazioni della finestra \"%1\"").arg(PlainCaption(profile_.caption));
}

void LineChartWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // placed_ limits the sizing to the first show; later shows keep the size the user gave the
    // window.
    if (placed_)
        return;
    placed_ = true;
    // Inside the frame the sub-window carries the frame: the minimum size and the buttons are its.
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget())) {
        sub->setWindowFlags(sub->windowFlags() & ~Qt::WindowMinimizeButtonHint);
        sub->setMinimumSize(minimumWindowSize());
        sub->show();
        // Most of the frame, so the legend and the date labels leave the plot the larger part.
        if (QMdiArea* area = sub->mdiArea()) {
            const QSize room = area->viewport()->size();
            // Nine tenths of the viewport: a 1000 × 600 area gives a 900 × 540 child.
            FitChildInFrame(this, QSize(room.width() * 9 / 10, room.height() * 9 / 10));
        }
    }
}

void LineChartWindow::m_copy_Click() {
    gra1_->copyToClipboard();
}

void LineChartWindow::m_setup_Click() {
    if (QPrinter* printer = MainPrinter())
        (void)Seams::dialogs().printerSetup(printer); // nothing is read back; a cancel changes nothing
}

void LineChartWindow::m_print_Click() {
    PrintWindow(this); // the colours come back whatever way the print ends
}

void RedrawOrOpenLineCharts(qint16 mode) {
    struct Chart {
        const char* name;
        qint16* flag;
        qint16 mode;
    };
    const Chart charts[] = {{Names::Study1Window, &MManager::Study1WindowOpen, 2},
                            {Names::Study2Window, &MManager::Study2WindowOpen, 3},
                            {Names::MultiChartWindow, &MManager::MultiChartWindowOpen, 4}};
    for (const Chart& c : charts) {
        // A chart whose name has no registered window is skipped, so it is neither redrawn nor
        // opened.
        const QString name = QLatin1String(c.name);
        if (!WindowRegistry::hasWindow(name))
            continue;
        // Flag 1 marks an open window, which is fetched and redrawn; if the fetched window is not
        // a LineChartWindow, nothing is drawn. A closed window is opened only when its own mode
        // matches: mode 3 opens the second study and leaves the others closed.
        if (*c.flag == 1) {
            if (auto* window = qobject_cast<LineChartWindow*>(OpenRegisteredWindow(name)))
                window->DrawGraph();
        } else if (mode == c.mode) {
            ExecRegisteredWindow(name);
        }
    }
}
