/*
 * Turns the multiple chart's settings into a MultiChartInput and draws it through the studies'
 * shared routine, which runs DrawMultiChartSeries on a copy of the window's data. That function
 * looks up each used slot in slot order, builds one day grid per slot over the same two dates, and
 * samples every grid into one series per used slot.
 */
#include "linecharts/multichart.h"
#include "core/helpers.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/settingsfile.h"
#include "core/typeddate.h"
#include "linecharts/studies.h"

// The braces fill fields by position, so their order must follow ChartAxisSettings' field order;
// the integer and float members convert silently, and two swapped lines would still compile and
// assign the wrong value.
ChartAxisSettings MultiChartAxisSettings(const MultiChartSettingsRecord& s) {
    return {s.Legenda3,
            s.ValoriPerEtichettaAsseX3,
            s.ValoriPerLineaAsseX3,
            s.ValoriPerEtichettaAsseY3,
            s.ValoriPerLineaAsseY3,
            s.ScalaAsseYAutomatica3,
            s.ValoreMassimoScalaAsseY3,
            s.ValoreMinimoScalaAsseY3,
            s.NumeroDivisioniPrincipaliAsseY3,
            s.NumeroDivisioniSecondarieAsseY3};
}

// A QDateTime gives only its date part, and any other stored type is read as text, so a value that
// does not read gives an invalid date and with it an empty grid.
QDate MultiChartDate(const QVariant& stored) {
    if (stored.typeId() == QMetaType::QDate)
        return stored.toDate();
    if (stored.typeId() == QMetaType::QDateTime)
        return stored.toDateTime().date();
    return ReadTypedDate(stored.toString());
}

MultiChartInput MultiChartInputOf(const ChartSettingsRecord& settings) {
    const MultiChartSettingsRecord& s = settings.MultiChartSettings;
    MultiChartInput in;
    in.start = MultiChartDate(s.DataInizioGraficoMultiplo);
    in.end = MultiChartDate(s.DataFineGraficoMultiplo);
    in.dataWord = s.DatoGraficoMultiplo;
    in.missingWord = s.MancantiGraficoMultiplo;
    in.capWord = s.EstremiLineaTitoli;
    in.lineStyle = s.StileLineaTitoli;
    in.lineThickness = s.SpessoreLineaTitoli;
    // The array order is the column order of the drawing and decides which slot's security is
    // reported last.
    in.securities = {MultiChartSlot{s.NomeTitoloM1, s.GestoreTitoloM1, s.ColoreLineaTitoloM1},
                MultiChartSlot{s.NomeTitoloM2, s.GestoreTitoloM2, s.ColoreLineaTitoloM2},
                MultiChartSlot{s.NomeTitoloM3, s.GestoreTitoloM3, s.ColoreLineaTitoloM3},
                MultiChartSlot{s.NomeTitoloM4, s.GestoreTitoloM4, s.ColoreLineaTitoloM4},
                MultiChartSlot{s.NomeTitoloM5, s.GestoreTitoloM5, s.ColoreLineaTitoloM5},
                MultiChartSlot{s.NomeTitoloM6, s.GestoreTitoloM6, s.ColoreLineaTitoloM6},
                MultiChartSlot{s.NomeTitoloM7, s.GestoreTitoloM7, s.ColoreLineaTitoloM7},
                MultiChartSlot{s.NomeTitoloM8, s.GestoreTitoloM8, s.ColoreLineaTitoloM8},
                MultiChartSlot{s.NomeTitoloM9, s.GestoreTitoloM9, s.ColoreLineaTitoloM9},
                MultiChartSlot{s.NomeTitoloM10, s.GestoreTitoloM10, s.ColoreLineaTitoloM10},
                MultiChartSlot{s.NomeTitoloM11, s.GestoreTitoloM11, s.ColoreLineaTitoloM11},
                MultiChartSlot{s.NomeTitoloM12, s.GestoreTitoloM12, s.ColoreLineaTitoloM12}};
    in.axis = MultiChartAxisSettings(s);
    return in;
}

StudyDrawing DrawMultiChartSeries(ChartData& data, const MultiChartInput& in) {
    StudyDrawing drawing;
    const DataKind kind = DataKindFromWord(in.dataWord);
    const MissingRule rule = MissingRuleFromWord(in.missingWord);
    // The same range goes to every slot's grid, so every column has the same day count.
    const DayRange range{in.start, in.end};
    // The grid depends on the dates only; an empty one still looks every name up.
    const bool anyDay = in.start.isValid() && in.end.isValid() && in.start <= in.end;

    struct Column {
        const MultiChartSlot* slot;
        DayGrid grid;
    };
    std::vector<Column> columns;
    // With no used slot the loop adds no column, and `data` is replaced by an empty chart that
    // still counts as Drawn, with security 0.
    for (const MultiChartSlot& slot : in.securities) {
        if (slot.name.trimmed().isEmpty())
            continue;
        // What was computed so far is dropped when a security is missing or a read failed.
        const SecurityByName found = FindSecurityByName(slot.name);
        if (!found.result)
            return UnreadDrawing(found.result);
        // A default StudyDrawing is NotFound with security 0, so an earlier slot's security is not
        // reported.
        if (!found.rn)
            return StudyDrawing{};
        drawing.securityRN = *found.rn;
        QuoteRows quotes;
        // With no day in range the quotes are not read and the grid gets no rows.
        if (anyDay)
            quotes = LoadQuotes(*found.rn, in.start, in.end);
        if (!quotes.result)
            return UnreadDrawing(quotes.result);
        columns.push_back({&slot, FillMissingDays(quotes.rows, kind, rule, range)});
    }

    ChartData out;
    for (size_t c = 0; c < columns.size(); ++c) {
        const DayGrid& grid = columns[c].grid;
        const int step = SamplingStep(grid.DayCount);
        // Labels come from the first column only; the shared range gives every column the same day
        // count and step, so they fit all of them.
        if (c == 0)
            out.rowLabels = SampledLabels(grid.DayDates, step);
        // A series keeps what a refused setting does not replace: the look its column had before.
        ChartSeries series = qsizetype(c) < data.series.size() ? data.series[qsizetype(c)] : ChartSeries{};
        const MultiChartSlot& slot = *columns[c].slot;
        series.pen = StyledPen(series.pen, in.capWord, slot.colour, in.lineStyle, in.lineThickness);
        series.legendText = slot.basket + QStringLiteral(" ") + slot.name;
        // Cleared so that a column taken over from the earlier chart draws no statistic lines and
        // is not treated as an average.
        series.statisticFlags = 0;
        series.averageSeries = false;
        series.values = SampledDays(grid.DayValues, step);
        out.series.append(series);
    }
    // Series past the last used slot are dropped here, since `out` holds only the new columns.
    data = std::move(out);
    drawing.outcome = StudyOutcome::Drawn;
    return drawing;
}

Result DrawMultiChartGraph(LineChartWindow& window, const MultiChartInput& in) {
    // The lambda refers to `in`, which outlives it, because DrawLineChartGraph calls it only
    // before returning.
    return DrawLineChartGraph(window, QStringLiteral("Elaborazione del Grafico Multiplo ..."), in.axis,
                             [&in](ChartData& data) { return DrawMultiChartSeries(data, in); });
}

LineChartProfile MultiChartProfile() {
    // Because the lambda reads MManager::ChartSettings, each drawing takes the settings current at
    // that moment, not those from when the window was created.
    return {QLatin1String(Names::MultiChartWindow), QStringLiteral("Grafico Multiplo ..."),
            QStringLiteral("Stampa Grafico Multiplo"), &MManager::MultiChartWindowOpen, 4,
            [](LineChartWindow& w) { return DrawMultiChartGraph(w, MultiChartInputOf(MManager::ChartSettings)); }};
}
