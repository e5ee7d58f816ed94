#pragma once
// The rules of the portfolio signals grid, without widgets: the portfolio and quote queries, the
// per-security series, and the blocks that turn them into the cells of one grid row (text, colours,
// picture slot and alignments). The window only writes the cells it is given.

#include "core/result.h"
#include "techchart/draw/tradingsystems.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

struct SecurityParamsRecord;

namespace Signals {

inline constexpr int ColumnCount = 38;

// Columns the other parts of the window read by number.
enum Column {
    ColNP = 0, ColTitle = 1, ColKind = 2, ColDate = 3, ColValue = 4, ColChange = 5, ColChart = 6,
    ColRsiWord = 7, ColRocWord = 8, ColMacdWord = 9, ColTrackWord = 10, ColRN = 12,
    ColRsi = 16, ColRoc = 17, ColRocMin = 18, ColRocMax = 19, ColMacd = 20, ColMacdMin = 21, ColMacdMax = 22,
    ColTrack = 23, ColTrackMin = 24, ColTrackMax = 25, ColRsiAverage = 26, ColRocAverage = 27,
    ColMacdAverage = 28, ColTrackAverage = 29, ColHighest = 30, ColLowest = 31, ColLast = 32,
    ColRsiSignal = 33, ColRocSignal = 34, ColMacdSignal = 35, ColTrackSignal = 36, ColPrimarySignal = 37,
};

struct Rgb {
    int r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};
inline constexpr Rgb DarkBlue{0, 0, 128};
inline constexpr Rgb LightYellow{255, 255, 230};
inline constexpr Rgb LightGreen{187, 255, 187};
inline constexpr Rgb White{255, 255, 255};
inline constexpr Rgb LightRed{255, 200, 200};
inline constexpr Rgb LightCyan{200, 255, 255};

// Where a cell's text or picture sits.
enum class Align { Default, LeftCentre, CentreTop, CentreCentre, RightCentre };

// Picture slots of the grid's image list.
enum Slot {
    NoPicture = 0, ChartSlot = 1, IndicatorFell = 5, IndicatorRose = 6, IndicatorSame = 7,
    CloseFell = 8, CloseRose = 9, CloseSame = 10, SecondarySell = 19, SecondaryBuy = 20,
    PrimarySell = 21, PrimaryBuy = 22, PreferredSell = 23, PreferredBuy = 24,
};

// What a block writes into one cell; what it leaves unset stays as the grid's clearing left it.
struct GridCell {
    std::optional<QString> text;
    std::optional<Rgb> fore;
    std::optional<Rgb> back;
    int slot = NoPicture;
    Align align = Align::Default;
    Align pictureAlign = Align::Default;
};
struct GridRow {
    std::array<GridCell, ColumnCount> cells;
};

// The header row: texts (leading and doubled blanks kept), widths in twips (1 = hidden, still
// filled) and header alignment.
struct ColumnLayout {
    const char* header;
    int width;
    Align headerAlign;
};
const std::array<ColumnLayout, ColumnCount>& Columns();

// ---- Number and date texts (the user's regional settings) ----------------------------------------

QString Fixed2(double v);                 // "0.00"
QString Fixed0(double v);                 // "0"
QString Grouped(double v, int decimals);  // "#,##0" with that many decimals
QString ShortDate(const QDate& d);        // "dd/mm/yy"
// The number a cell's text holds, as the texts above write it; an empty or unreadable text is 0.
double CellNumber(const QString& text);

// ---- Queries -------------------------------------------------------------------------------------

struct PortfolioMember {
    qint32 np = 0;
    QString paniere, nome, tipo;
    qint32 rnTitolo = 0;
    qint16 flagTrading = 0;
};
struct PortfolioMembers {
    Result result;
    std::vector<PortfolioMember> members; // by NP
};
// Every member of the portfolio, read whole before the grid is built.
PortfolioMembers LoadPortfolioMembers(QSqlDatabase db, qint32 portfolioRN);

// The quotes of one security from today less three calendar years to today, both included.
struct QuoteWindow {
    Result result;
    std::vector<QDate> dates;
    std::vector<float> closes;
    std::vector<float> changes;
    int size() const { return int(closes.size()); }
};
QuoteWindow LoadQuoteWindow(QSqlDatabase db, qint32 securityRN, const QDate& today);

// ---- Blocks --------------------------------------------------------------------------------------

// A state word with its back colour and the direction picture of the indicator's last bar against
// the one before (no picture with a single bar).
struct StateWord {
    QString word;
    Rgb back;
    int slot = NoPicture;
    bool operator==(const StateWord&) const = default;
};
StateWord RsiStateWord(const float* rsi, int n);
// lo, hi: the running minimum and maximum of the indicator's own series.
StateWord RocStateWord(const float* roc, int n, float lo, float hi);
StateWord MacdStateWord(const float* macd, const float* signal, int n);
StateWord CyclicTrackStateWord(const float* track, int n, float lo, float hi);
// The word cell: dark blue, left; the picture right.
GridCell StateWordCell(const StateWord& word);

// The secondary system's cell of one indicator (columns 33 to 36): its background by whether the
// indicator is the preferred one, the buy or sell picture of a crossing at the last bar outside the
// band when the secondary system is on.
GridCell WriteSecondarySignalCell(TechChart::GridSecondary kind, const float* indicator, const float* average,
                                  int n, float threshold, float bandReference, const char* preferredName,
                                  const SecurityParamsRecord& params);

// The primary system's codes of every bar (the primary digit only); all 0 when it is switched off.
void ComputePrimarySignals(const float* close, int n, const SecurityParamsRecord& params,
                           const TechChart::PrimaryWork& work, int32_t* codes);
// Column 37 from the last bar's code, then "0.00" in columns 13, 14 and 15.
void WritePrimarySignalCell(GridRow& row, int32_t lastCode);

// The series of one security, kept by the window and sized afresh for each security.
struct SignalSeries {
    std::vector<float> indicator, average, work1, work2;
    std::vector<int32_t> codes;
    void resize(int n);
};

// Columns 0, 1, 2 and 12, and the chart cell.
GridRow IdentityRow(const PortfolioMember& member);
// The quote cells (3 to 5, 30 to 32) of a window of at least one quote.
void WriteQuoteCells(GridRow& row, const QuoteWindow& quotes);
// Every indicator and signal block, in the grid's order, over a window of at least one quote.
void WriteIndicatorBlocks(GridRow& row, const QuoteWindow& quotes, const SecurityParamsRecord& params,
                          SignalSeries& series);
// The whole row of one security: a security without quotes gets its identity cells alone.
GridRow BuildSecurityRow(const PortfolioMember& member, const QuoteWindow& quotes,
                         const SecurityParamsRecord& params, SignalSeries& series);

// The advanced chart's indicator for a preferred indicator: 0 to 3 for "RSI", "ROC", "MACD" and
// "Pista Ciclica" (exactly, case included); -1, the chart's own choice, for any other.
int ChartIndicatorOf(const QString& preferred);

} // namespace Signals
