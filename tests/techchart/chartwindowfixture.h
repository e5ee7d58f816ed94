#pragma once
// The advanced chart window opened on a fixture security, for the window's tests; a pick in the
// chooser and the chart brought forward, as the user does them.

#include "archive/f_scegli2.h"
#include "chartfixture.h"
#include "core/chooser.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/windowregistry.h"
#include "techchart/window/f_grafse.h"
#include "techchart/window/registertechchart.h"

#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QWindow>

inline void AddSecurities() {
    AddChartSecurity(1, QStringLiteral("Alfa"), QDate(2025, 1, 2), QDate(2026, 12, 11));
    AddChartSecurity(2, QStringLiteral("Beta"), QDate(2025, 1, 2), QDate(2026, 12, 11), 200, QStringLiteral("MACD"));
}

inline f_grafse* OpenChart() {
    RegisterTechChart();
    ExecRegisteredWindow(QLatin1String(Names::AdvancedChart));
    return dynamic_cast<f_grafse*>(OpenRegisteredWindow(QLatin1String(Names::AdvancedChart)));
}

// Both securities in a fresh data folder and the chart open on security 1, its first chart
// drawn; nullptr when any of it failed.
inline f_grafse* ChartOnAlfa(TestHome& home) {
    if (!home.openDatabases())
        return nullptr;
    AddSecurities();
    if (!UseSecurity(1))
        return nullptr;
    f_grafse* w = OpenChart();
    if (!w || !QTest::qWaitFor([w] { return w->isVisible() && w->drawnAtItsSize(); }))
        return nullptr;
    return w;
}

inline int PixelsOf(const QImage& image, QRgb colour, int fromRow, int toRow) {
    int count = 0;
    for (int y = std::max(0, fromRow); y < std::min(image.height(), toRow); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += image.pixel(x, y) == colour;
    return count;
}

// Security `rn` picked at node `index` of the tree published now, as the chooser leaves a pick
// made elsewhere: the node counts in that reading.
inline void PickedAt(qint32 rn, qint32 index) {
    MManager::CurrentSecurityRN = rn;
    MManager::ChosenNodeIndex = index;
    MManager::ChosenNodeReading = ChooserTreeReading();
}

// The next chooser shown picks the node at `index` and closes with Ok, as the user does.
inline void PickInChooser(qint32 index) {
    WhenModalShows([index](QWidget* chooser) {
        auto* c = qobject_cast<f_scegli2*>(chooser);
        QVERIFY(c);
        c->tree->setCurrentItem(c->node(index));
        c->ok->click();
    });
}

// Another window active first, then the chart brought forward, as a click on it does; its
// activation's work, held back as it came forward, done.
inline bool BringForward(f_grafse* w) {
    QWidget other;
    other.show();
    other.activateWindow();
    if (!QTest::qWaitForWindowActive(&other))
        return false;
    w->windowHandle()->requestActivate();
    if (!QTest::qWaitFor([w] { return w->isActiveWindow(); }, 5000))
        return false;
    QTest::qWait(50);
    return true;
}
