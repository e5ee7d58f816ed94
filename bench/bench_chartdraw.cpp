// A whole draw of the advanced chart, 8,000 visible bars plus the warm-up, into a 1850 x 1000
// offscreen picture with every switch on, for each indicator in turn; against filling the same
// size of picture with one QPainter::fillRect per bar, measured in the same run, the two in turns.

#include "benchtiming.h"
#include "core/mmanager.h"
#include "techchart/draw/chartscale.h"
#include "techchart/draw/drawgraph.h"
#include "techchart/draw/entitydrawing.h"
#include "techchart/window/area.h"
#include "techchart/chartfixture.h"

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char* argv[]) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const int repeats = argc > 1 ? std::max(1, atoi(argv[1])) : 7;

    TestHome home;
    home.openDatabases();
    AddChartSecurity(1, QStringLiteral("Bench"), QDate(1990, 1, 1), QDate(2024, 12, 31));
    sql(QStringLiteral("UPDATE Titoli SET AttivazioneMM1 = -1, AttivazioneMM2 = -1, AttivazioneMM3 = -1"));
    sql(QStringLiteral("INSERT INTO SLeTP (RNTitolo, Tipo, Valore, Attivo, Scattato) VALUES (1, '<=', 45, -1, 0)"));
    if (!UseSecurity(1))
        return 1; // the reason is in the output

    TechChart::ChartGeometry geometry;
    TechChart::ResizeGeometry(geometry, 1850 + TechChart::AreaLeftInset, 1000 + TechChart::AreaHeightInset);
    ChartArea area;
    area.resizeImage(1850, 1000);
    TechChart::ChartFrame frame;
    TechChart::DrawRequest request;
    request.securityRN = 1;
    request.security = &MManager::SecurityParams;
    request.mainCaption = QStringLiteral("Velantis");
    TechChart::ChartSwitches& s = request.switches;
    s.DateFrom = QStringLiteral("13/05/1994");
    s.DateTo = QStringLiteral("31/12/2024");
    s.PrimarySystem = s.SecondarySystem = s.Equity = s.Levels = s.Bollinger = s.Entities = true;

    // Reference: one fillRect per visible bar into a picture of the same size.
    QImage image(1850, 1000, QImage::Format_RGB32);
    const auto fillBars = [&image](int visible) {
        image.fill(Qt::white);
        QPainter p(&image);
        for (int i = 0; i < visible; ++i) {
            const double x = 35 + i * 1780.0 / visible;
            p.fillRect(QRectF(x, 300 + (i % 200), 1, 50 + (i % 100)), Qt::black);
        }
    };

    // Draws and fills take turns, so a change in the machine's load falls on both alike; each is
    // timed in the thread's own processor time.
    std::vector<double> draws, fills;
    for (int indicator = 0; indicator < 7; ++indicator) {
        s.Indicator = indicator;
        std::vector<double> times;
        for (int k = 0; k < repeats; ++k) {
            double start = threadMs();
            area.clear();
            TechChart::DrawChart(frame, geometry, TechChart::PaletteOfKind(1), request, area, [] {});
            (void)area.image(); // the picture finished
            times.push_back(threadMs() - start);
            start = threadMs();
            fillBars(frame.VisibleBarCount);
            fills.push_back(threadMs() - start);
        }
        draws.insert(draws.end(), times.begin(), times.end());
        std::printf("indicator %d: median %.2f ms\n", indicator, Median(times));
    }
    const int visible = frame.VisibleBarCount, loaded = frame.SlotCount - frame.RightMarginBars;

    // The share of loading and computing: the same draw on a plot too narrow to draw anything.
    TechChart::ChartGeometry narrow;
    TechChart::ResizeGeometry(narrow, 60 + TechChart::AreaLeftInset, 1000 + TechChart::AreaHeightInset);
    std::vector<double> computes;
    for (int k = 0; k < repeats * 7; ++k) {
        s.Indicator = k % 7;
        const double start = threadMs();
        TechChart::DrawChart(frame, narrow, TechChart::PaletteOfKind(1), request, area, [] {});
        computes.push_back(threadMs() - start);
    }

    const double draw = Median(draws), fill = Median(fills);
    std::printf("bars: %d visible, %d loaded\n", visible, loaded);
    std::printf("draw, every switch on: median %.2f ms\n", draw);
    std::printf("  of which loading and computing: median %.2f ms\n", Median(computes));
    std::printf("reference (one fillRect per bar): median %.2f ms\n", fill);
    std::printf("ratio: %.1f\n", draw / fill);

    // 300 stored entities of every kind over the shown bars, a third of them with break marks,
    // against the same redraw without entities, alternated in the same run.
    {
        const char* const kinds[] = {"LINE", "LALL", "LPSB", "LORI", "LVER", "TEXT", "LALM", "LATU",
                                     "LORT", "LVET", "RETT", "CIRC", "LPAR", "LABQ", "LPSM"};
        Transaction transaction(DataDatabase());
        QSqlQuery q(DataDatabase());
        q.prepare(QStringLiteral("INSERT INTO ElementiGrafici (RNTitolo, Tipo, DataP1, ValoreP1, DataP2, ValoreP2, "
                                 "DataP3, ValoreP3, Testo, Colore, Spessore, TipoVisualizzazione) "
                                 "VALUES (1, ?, ?, ?, ?, ?, ?, ?, ?, 255, 1, 0)"));
        const int first = loaded - visible + 1;
        for (int k = 0; k < 300; ++k) {
            const int bar = first + (k * 7919) % (visible - 40);
            const auto day = [&](int i) { return DbDate(frame.BarDates[i]); };
            const double low = frame.BarLow[bar];
            const QString text = k % 3 == 0   ? QStringLiteral("TRENDLINE")
                                 : k % 3 == 1 ? TrendlineText::Broken(k % 2, frame.BarDates[bar + 30])
                                              : QStringLiteral(" ");
            for (const QVariant& v : QVariantList{kinds[k % 15], day(bar), low, day(bar + 20), low * 1.05,
                                                  day(bar + 30), low * 1.1, text})
                q.addBindValue(v);
            if (!q.exec())
                return 1;
        }
        if (!transaction.commit().ok())
            return 1;
    }
    s.Indicator = 0;
    const TechChart::EntityChart chart{frame, geometry, 1, 0};
    std::vector<double> with, without;
    for (int k = 0; k < repeats * 2; ++k) {
        for (bool entities : {false, true}) {
            const double start = threadMs();
            area.clear();
            TechChart::DrawChart(frame, geometry, TechChart::PaletteOfKind(1), request, area, [&] {
                if (entities)
                    TechChart::RenderEntities(chart, area, true, [] {});
            });
            (void)area.image();
            (entities ? with : without).push_back(threadMs() - start);
        }
    }
    std::printf("redraw with 300 entities: median %.2f ms; without: median %.2f ms; ratio %.3f\n", Median(with),
                Median(without), Median(with) / Median(without));
    return 0;
}
