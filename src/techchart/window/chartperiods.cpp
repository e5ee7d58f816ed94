#include "techchart/window/chartperiods.h"

#include "techchart/window/f_grafse.h"

#include "core/commandtip.h"
#include "core/typeddate.h"
#include "techchart/draw/drawgraph.h"

#include <QComboBox>
#include <QLineEdit>

#include <array>

namespace TechChart {
namespace {

struct PeriodRow {
    const char* name;
    int months;      // start = end minus this many months
    int shiftMonths; // the shift, in months ...
    int shiftDays;   // ... or in days ("1 Mese" moves by two weeks)
};

constexpr std::array<PeriodRow, 18> kPeriods{{
    {"1 Mese", 1, 0, 14},    {"2 Mesi", 2, 1, 0},     {"3 Mesi", 3, 1, 0},    {"4 Mesi", 4, 2, 0},
    {"5 Mesi", 5, 2, 0},     {"6 Mesi", 6, 3, 0},     {"7 Mesi", 7, 3, 0},    {"8 Mesi", 8, 4, 0},
    {"9 Mesi", 9, 4, 0},     {"10 Mesi", 10, 5, 0},   {"1 Anno", 12, 6, 0},   {"2 Anni", 24, 12, 0},
    {"3 Anni", 36, 12, 0},   {"4 Anni", 48, 24, 0},   {"5 Anni", 60, 24, 0},  {"6 Anni", 72, 36, 0},
    {"8 Anni", 96, 48, 0},   {"10 Anni", 120, 60, 0},
}};

const PeriodRow* RowOf(const QString& period) {
    for (const PeriodRow& row : kPeriods)
        if (period == QLatin1String(row.name))
            return &row;
    return nullptr;
}

} // namespace

const QStringList& PeriodNames() {
    static const QStringList names = [] {
        QStringList list;
        for (const PeriodRow& row : kPeriods)
            list << QLatin1String(row.name);
        return list;
    }();
    return names;
}

// QDate::addMonths already takes a day past the month's end to its last day.
std::optional<QDate> PeriodStart(const QString& period, const QDate& end) {
    const PeriodRow* row = RowOf(period);
    if (!row || !end.isValid())
        return std::nullopt;
    return end.addMonths(-row->months);
}

std::optional<QDate> ShiftedEnd(const QString& period, const QDate& end, bool forward) {
    const PeriodRow* row = RowOf(period);
    if (!row || !end.isValid())
        return std::nullopt;
    const int sign = forward ? 1 : -1;
    return row->shiftDays != 0 ? end.addDays(sign * row->shiftDays) : end.addMonths(sign * row->shiftMonths);
}

} // namespace TechChart

namespace {

QString BoxText(const QDate& date) {
    return date.toString(DayMonthYearFormat);
}

} // namespace

void f_grafse::combo2_click() {
    if (frame.ChartReady != 0 && ShowCommandTip(3, QStringLiteral("06.03.01.00")) != -1)
        return;
    const QString from = t_data1->text(), to = t_data2->text();
    if (const auto start = TechChart::PeriodStart(combo2->currentText(), TechChart::ChartDate(t_data2->text())))
        t_data1->setText(BoxText(*start));
    if (frame.ChartReady != 0)
        redrawFromDates(from, to);
}

void f_grafse::Shift_Click(int Index) {
    const QString period = combo2->currentText();
    const QString from = t_data1->text(), to = t_data2->text();
    // An end date that cannot be read leaves both dates; the tip and the redraw still follow.
    if (const auto end = TechChart::ShiftedEnd(period, TechChart::ChartDate(t_data2->text()), Index == 1)) {
        t_data2->setText(BoxText(*end));
        // The start is rebuilt from the end as the box now reads, so the span is the period again.
        if (const auto start = TechChart::PeriodStart(period, TechChart::ChartDate(t_data2->text())))
            t_data1->setText(BoxText(*start));
    }
    if (frame.ChartReady == 0)
        return;
    if (ShowCommandTip(3, QStringLiteral("06.03.24.00")) != -1)
        return;
    redrawFromDates(from, to);
}
