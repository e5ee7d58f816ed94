#pragma once
// What the tests of the advanced chart under a long command or another copy's lock share: the
// chart's caption, where a click lands in its window, another copy holding the file, a window whose
// load is refused and a catcher of modal windows.

#include "chartwindowfixture.h"
#include "core/cascades.h"
#include "core/chooser.h"
#include "core/helpers.h"
#include "core/lockwait.h"
#include "core/mmanager.h"
#include "mainwindow/frmmain.h"
#include "mainwindow/maintenance.h"
#include "support/chooserstandin.h"
#include "support/lockholder.h"
#include "techchart/draw/charttools.h"
#include "techchart/window/area.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QtTest/qtestspontaneevent.h>
#include <QWindow>

namespace {

QString Caption(const QString& nome, const QString& basket = QStringLiteral("Prova")) {
    return QStringLiteral("Analisi Tecnica Avanzata del Titolo  ") + nome + QStringLiteral("  [") + basket +
           QLatin1Char(']');
}

// A point of `w` in its window's coordinates, where the window system places a click.
QPoint inWindow(const QWidget* w, QPoint local) { return w->mapTo(w->window(), local); }
QPoint centreInWindow(const QWidget* w) { return inWindow(w, w->rect().center()); }

// The middle of the price pane, 20 bars before the last: where a one-click tool is clicked.
QPoint midPriceInWindow(const f_grafse* w) {
    const TechChart::EntityChart chart = w->entityChart();
    const QPoint at(qRound(chart.barX(chart.lastBar() - 20)),
                    w->area->height() -
                        qRound(w->geometry.PricePaneBottom + w->geometry.PricePaneHeight / 2));
    return inWindow(w->area, at);
}

// Another copy holds the file for `holdMs`, with the busy time shortened to one second. The lock
// tests use it; the busy tests, which share this header, do not.
constexpr int kBusyMs = 1000;
[[maybe_unused]] LockHolder* HoldFile(int holdMs, const char* begin = "BEGIN EXCLUSIVE") {
    SetLockWaitTime(DataDatabase(), kBusyMs);
    return new LockHolder(MManager::DataDatabasePath, holdMs, begin);
}

// A window whose load is refused, where the chart opens the stop-loss grid.
class RefusedGrid : public QDialog {
public:
    explicit RefusedGrid(QWidget* parent) : QDialog(parent) {
        RefuseWindowLoad(this, QStringLiteral("gli Stop Loss e Take Profit del titolo"));
    }
};

// Closes every modal window that opens while it lives and keeps their class names: a tip or a
// box opened by a command's input would otherwise hold the test.
struct ModalCatcher {
    QStringList opened;
    QTimer timer;
    ModalCatcher() {
        timer.setInterval(20);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            if (QWidget* modal = QApplication::activeModalWidget()) {
                opened << QString::fromLatin1(modal->metaObject()->className());
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->reject();
                else
                    modal->close();
            }
        });
        timer.start();
    }
};

} // namespace
