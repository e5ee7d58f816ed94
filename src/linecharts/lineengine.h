#pragma once
// The rules of the line charts, without widgets: the look every drawing applies first, the
// security and its quotes, the calendar-day grid with its days without a quote, the moving
// averages, the thinning of the grid into chart rows, and the series of a single-security study.
// The two studies differ only by the values of a StudyInput; the multiple chart shares the look,
// the grid types, the quotes and the sampling.

#include "core/result.h"
#include "linecharts/linechartmodel.h"

#include <QDate>
#include <QVector>
#include <array>
#include <optional>
#include <vector>

struct ChartSettingsRecord;
struct ChartStyleSettingsRecord;
struct Study1SettingsRecord;
struct Study2SettingsRecord;

// ---- Look ----

// The ten values of the look that each chart takes from its own section.
struct ChartAxisSettings {
    bool legend = false;
    qint16 xValuesPerLabel = 0;
    qint16 xValuesPerTick = 0;
    qint16 yValuesPerLabel = 0;
    qint16 yValuesPerTick = 0;
    bool yAutomatic = false;
    float yMaximum = 0;
    float yMinimum = 0;
    qint16 yMajorDivisions = 0;
    qint16 yMinorDivisions = 0;
    bool operator==(const ChartAxisSettings&) const = default;
};
ChartAxisSettings Study1AxisSettings(const Study1SettingsRecord& s);
ChartAxisSettings Study2AxisSettings(const Study2SettingsRecord& s);

// Restyles the chart from [Grafici] and the chart's own ten values, fifty assignments in a fixed
// order; a refused colour keeps the one the chart had.
void ApplyChartStyle(ChartLook& look, const ChartStyleSettingsRecord& style, const ChartAxisSettings& axis);

// ---- Quotes and the day grid ----

// The kind of value drawn ("Dato"), compared upper-cased and untrimmed; None for any other word.
enum class DataKind { Value, TotalPercent, NetPercent, None };
DataKind DataKindFromWord(const QString& word);
// The rule for days without a quote ("Mancanti"); None for any other word.
enum class MissingRule { Zero, Carry, Interpolate, None };
MissingRule MissingRuleFromWord(const QString& word);

// The security of that name that comes first in name order (the name compared without regard to
// case, as the archive's index does), or none; a read that failed (another copy's lock among
// others) is a failure, never "none".
struct SecurityByName {
    Result result;
    std::optional<qint32> rn;
};
SecurityByName FindSecurityByName(const QString& name);

struct QuoteRow {
    QDate date;
    std::optional<float> close;      // Chiusura; none when Null
    std::optional<float> difference; // Differenza; none when Null
};
// The security's quotes from `from` to `to`, both whole days included, in date order; a read that
// failed, even part way, is a failure, never fewer quotes.
struct QuoteRows {
    Result result;
    std::vector<QuoteRow> rows;
};
QuoteRows LoadQuotes(qint32 securityRN, const QDate& from, const QDate& to);

// One value and one optional date per calendar day; day i is the grid's first day plus i days.
struct DayGrid {
    qint32 DayCount = 0;
    QVector<float> DayValues; // DayCount values
    QVector<QDate> DayDates;  // DayCount dates; an invalid date where none was set
};
// The studies' form: the grid runs from the first to the last quote, so every day without a quote
// lies between two quotes. A value that cannot be formed (a Null field, a first close of 0 for the
// total difference) is 0; an interpolated gap beside such a quote is 0 too. DataKind::None leaves
// every day 0 without a date; MissingRule::None leaves the days without a quote so.
//
// The multiple chart's form (`over` given): the grid runs over the two given dates whatever the
// quotes, and is empty when the end lies before the start or a date is invalid. Days before the
// first quote are 0 under every rule (dated unless the rule is None), days after the last quote
// carry its value under every rule, the total difference takes the first non-zero close as its
// base (that day and the days before it 0), and the net difference fills nothing, as None does.
// Either form moves on past a quote whose day it has already passed.
struct DayRange {
    QDate start;
    QDate end;
};
DayGrid FillMissingDays(const std::vector<QuoteRow>& quotes, DataKind kind, MissingRule rule,
                        const std::optional<DayRange>& over = std::nullopt);

// ---- Rows ----

// The step between plotted grid days: 1 below 1150 days, then 2 more for each further 730 days,
// up to 21.
int SamplingStep(qint32 dayCount);
// The plotted days: the day count divided by the step, rounded up.
qint32 RowCount(qint32 dayCount, int step);
// "dd-mm-yy", or empty for a day without a date.
QString RowLabel(const QDate& day);
// The plotted days' values and labels: grid days 0, step, 2 × step …
QVector<float> SampledDays(const QVector<float>& days, int step);
QStringList SampledLabels(const QVector<QDate>& days, int step);

// A series pen from its words: line ends, colour (a refused colour keeps the pen's), style, thickness.
ChartPenLook StyledPen(ChartPenLook pen, const QString& capWord, const RgbTriple& colour, const QString& styleWord,
                       qint16 thickness);

// ---- Moving averages and statistic lines ----

// Positions 0 to N−1 carry the first day's value, position N the mean of the N days before it,
// then E(i) = x(i)·a + E(i−1)·(1−a) with a = 2/(N+1) in single precision. N ≤ 0 gives all 0.
QVector<float> StudyExponentialAverage(const QVector<float>& x, int n);
// Positions 0 to N−1 carry the first day's value; from N on, the mean of the N days before each
// day (the day itself excluded), summed in double precision. N ≤ 0 gives all 0.
QVector<float> StudySimpleAverage(const QVector<float>& x, int n);

enum class AverageRule { Exponential, Simple };

// The statistic flags of the security's series: mean 4, regression 16, maximum 2, minimum 1,
// deviation 8, summed over the lines switched on.
qint16 StatisticFlags(const Study1SettingsRecord& s);
// "Media Mobile k a" and the period with a leading blank (its minus sign when negative), " gg".
QString AverageLegendText(int k, qint16 days);

// ---- The single-security studies ----

struct StudyAverage {
    bool on = false;
    qint16 days = 0;
    RgbTriple colour;
    QString style; // pen-style word
    qint16 thickness = 0;
};

// Everything one study drawing reads, taken from the settings.
struct StudyInput {
    QString captionPrefix; // "Studio Grafico 1:  "
    QString name;          // the security sought
    QString basket;        // shown only
    QDate start;
    QDate end;
    QString dataWord;    // "Dato"
    QString missingWord; // "Mancanti"
    QString capWord;     // the security's line ends, shared by the averages
    RgbTriple lineColour;
    QString lineStyle;
    qint16 lineThickness = 0;
    qint16 statisticFlags = 0;
    std::array<QString, 5> statisticStyles; // by StatisticIndex
    RgbTriple statisticColour;
    qint16 statisticThickness = 0;
    std::array<StudyAverage, 3> averages;
    AverageRule averageRule = AverageRule::Exponential;
    ChartAxisSettings axis;
};
StudyInput Study1Input(const ChartSettingsRecord& settings);
StudyInput Study2Input(const ChartSettingsRecord& settings);

// "<prefix><name>  [<basket>]".
QString StudyCaption(const StudyInput& in);
// "<basket> <name>  [<Dato>]", the words as stored.
QString StudyLegendText(const QString& basket, const QString& name, const QString& dataWord);

// Unread: a read failed (`failure` says why), and nothing of it may be shown.
enum class StudyOutcome { Drawn, NotFound, NoQuotes, Unread };
struct StudyDrawing {
    StudyOutcome outcome = StudyOutcome::NotFound;
    qint32 securityRN = 0; // the security found, 0 when none
    QString failure;
};
// What a drawing whose read failed gives.
StudyDrawing UnreadDrawing(const Result& read);
// Finds the security, reads its quotes and replaces `data` with the security's series and its
// moving averages on the sampled rows. On NotFound, NoQuotes and Unread `data` is left as it was.
StudyDrawing DrawStudySeries(ChartData& data, const StudyInput& in);

// The not-found message of the line charts.
QString SecurityNotFoundText();
