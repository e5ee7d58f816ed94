#pragma once
// The frame on the screen and the advanced chart opened from it on a fixture security, a window of
// its own beside the frame, as the program opens it.

#include "../techchart/chartfixture.h"
#include "app/program.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/windowregistry.h"
#include "mainwindow/frmmain.h"
#include "techchart/window/f_grafse.h"

#include <QCoreApplication>
#include <QTest>

struct ChartBesideFrame {
    frmMain* frame = nullptr;
    f_grafse* chart = nullptr; // nullptr when the frame or the chart did not open

    // Shows the frame (the program's windows registered, the command tips off) and opens the chart
    // on security `rn`, which the test has stored.
    explicit ChartBesideFrame(qint32 rn) {
        RegisterProgram();
        MManager::HelpLevels.FlagLivello2 = false;
        MManager::HelpLevels.FlagLivello3 = false;
        frame = new frmMain;
        MManager::MainForm = frame;
        frame->show();
        if (!QTest::qWaitForWindowExposed(frame, 30000))
            return;
        if (!UseSecurity(rn))
            return; // no chart: the test's check of it fails
        ExecRegisteredWindow(QLatin1String(Names::AdvancedChart));
        chart = dynamic_cast<f_grafse*>(OpenRegisteredWindow(QLatin1String(Names::AdvancedChart)));
    }

    // Closes the frame, and the chart with it.
    bool close() {
        const bool closed = frame->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MManager::MainForm = nullptr;
        return closed;
    }
};
