#pragma once
// The advanced chart window opened on a fixture security, for the window's tests.

#include "chartfixture.h"
#include "core/names.h"
#include "core/windowregistry.h"
#include "techchart/window/f_grafse.h"
#include "techchart/window/registertechchart.h"

#include <QImage>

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
