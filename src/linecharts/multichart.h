#pragma once
// The multiple chart "Grafico Multiplo" (f_graph3): up to twelve securities as lines on one grid of
// calendar days between two configured dates. The line-chart window with its own profile, and the
// drawing's rules, which reuse the studies' look, quotes, day grid and sampling.

#include "linecharts/lineengine.h"
#include "linecharts/linechartwindow.h"

#include <QVariant>

struct MultiChartSettingsRecord;

inline constexpr int MultiChartSlotCount = 12;

struct MultiChartSlot {
    QString name;   // sought as stored; blank after trimming means the slot is not used
    QString basket; // shown only
    RgbTriple colour;
};

// Everything one multiple-chart drawing reads, taken from the settings.
struct MultiChartInput {
    QDate start; // invalid when the stored date does not read
    QDate end;
    QString dataWord;    // "Dato Grafico Multiplo"
    QString missingWord; // "Mancanti Grafico Multiplo"
    QString capWord;     // shared by every slot
    QString lineStyle;
    qint16 lineThickness = 0;
    std::array<MultiChartSlot, MultiChartSlotCount> securities; // M1 to M12
    ChartAxisSettings axis;
};
ChartAxisSettings MultiChartAxisSettings(const MultiChartSettingsRecord& s);
// A stored date of the multiple chart: a date as it is, a text as a person types it.
QDate MultiChartDate(const QVariant& stored);
MultiChartInput MultiChartInputOf(const ChartSettingsRecord& settings);

// Looks up every used slot in order and, when all are found, replaces `data` with one column per
// used slot on the sampled rows of the grid of the two dates. The first slot not found stops the
// drawing with `data` as it was (NotFound, security 0); otherwise the security is the last slot's.
StudyDrawing DrawMultiChartSeries(ChartData& data, const MultiChartInput& in);

LineChartProfile MultiChartProfile();
// One drawing on the window: busy state, look, series; the not-found message after the busy state
// has ended; CurrentSecurityRN becomes the last security looked up (0 when not found). A read
// that failed (another copy's lock among others) changes nothing and is the failure.
Result DrawMultiChartGraph(LineChartWindow& window, const MultiChartInput& in);
