#pragma once
// Trading systems of the advanced chart and their signal code, the equity line and the trade
// commission; with the variants the signals grid (last-bar signals) and the optimiser (simulated
// trading) use. Series are contiguous, oldest first (bar 1 is index 0), in caller-owned buffers.

#include "techchart/draw/indicators.h"

#include <cstdint>

namespace TechChart {

// ---- Signal code -------------------------------------------------------------------------------
//
// One 32-bit code per bar holds a decimal digit per system: the units digit is the primary system,
// the digit of weight 10^(k+1) the secondary system on the indicator of list index k (0 RSI, 1 ROC,
// 2 MACD, 3 Pista Ciclica, 4 Stocastico, 5 OBV, 6 Volatilità Storica). A digit is 0 (no signal),
// 1 (buy), 2 (sell) or 9 (that system has not started on this bar). A code of -1 means that no
// system has started on the bar. Written as eight digits ("00000000"), the digit of index k is the
// character at position 7 - k and the primary one at position 8; only "1" and "2" are signals.

inline constexpr int PrimarySystem = -1; // system index of the primary trading system
inline constexpr int NotStartedDigit = 9;

enum class Signal { None = 0, Buy = 1, Sell = 2, NotStarted = 9 };

// 1 for the primary system, 10^(k+1) for the secondary system on indicator k.
int32_t SignalWeight(int system);
// The digit of one system; -1 reads as NotStarted for every system.
Signal ReadSignal(int32_t code, int system);
// The eight-digit text of a code ("00002001"; -1 gives "-00000001").
void FormatSignalCode(int32_t code, char (&text)[16]);

// ---- Primary trading system --------------------------------------------------------------------

struct PrimarySystemParams {
    int16_t type = 0;                   // TipoTSPr: 0 crossing of two averages, any other value RSI and ROC
    int16_t average1 = 0, average2 = 0; // TSPrGGMediaM1, TSPrGGMediaM2
    int16_t rsiPeriod = 0;              // TSPrGGBaseRSI
    float rsiThreshold = 0;             // TSPrSogliaRSI
    int16_t rocPeriod = 0, rocAveragePeriod = 0; // TSPrGGBaseROC, TSPrGGMediaMROC
};

// Working series of the primary system, each of n values: a = average 1 or the RSI, b = average 2,
// c = the ROC, d = the ROC's average.
struct PrimaryWork {
    float* a;
    float* b;
    float* c;
    float* d;
};

// The start bar S: the larger average period, or the largest of the RSI, ROC and ROC-average periods.
int PrimaryStartBar(const PrimarySystemParams& params);

// Writes every code: -1 on bar 1 and up to S, then 1 on a buy, 2 on a sell, 0 otherwise; signals
// alternate and start with a buy. The signals grid passes GridRsi (its RSI sums falls in double).
void PrimaryTradingSystem(const float* close, int n, const PrimarySystemParams& params,
                          const PrimaryWork& work, int32_t* codes, RsiVariant rsi = ChartRsi);

// ---- Secondary trading system ------------------------------------------------------------------

enum class SecondaryBand { AroundFifty, HalfRange, None };

struct SecondarySystemParams {
    int indicator = 0; // list index 0..6, selects the digit
    int startBar = 0;  // s: bars 2..s are before the start
    SecondaryBand band = SecondaryBand::None;
    float threshold = 0; // S, percent
};

// The band of each indicator (RSI and Stocastico around 50, Volatilità Storica none, the others half-range).
SecondaryBand BandOfIndicator(int indicator);

// Adds the secondary digit of one indicator to codes: a buy when the indicator crosses above its
// average outside the band (whatever the position), a sell when it crosses below after a buy.
// indicatorHigh is the pane's half-range after the scale was closed. When the primary system ran
// on the same codes (primaryRan), the bars before s are marked per system, so neither system's
// digits are lost or misread; otherwise they get -1 as a whole.
void SecondaryTradingSystem(const float* indicator, const float* average, int n,
                            const SecondarySystemParams& params, float indicatorHigh, bool primaryRan,
                            int32_t* codes);

// The signals grid's one-bar form for the RSI, ROC, MACD and Pista Ciclica columns: only the last
// two bars are compared, there is no position, the band applies to both directions, the half-range
// band scales with bandReference (GridBandReference), and the MACD counts equality as below.
enum class GridSecondary { Rsi, Roc, Macd, CyclicTrack };
Signal GridSecondarySignal(GridSecondary kind, const float* indicator, const float* average, int n,
                           float threshold, float bandReference);
// The largest of 0 and every value of the indicator and of its average.
float GridBandReference(const float* indicator, const float* average, int n);

// ---- Equity line -------------------------------------------------------------------------------

struct TradeFees {
    float inFixed = 0, inPercent = 0;   // TSCommissInFisse, TSCommissInPerc
    float outFixed = 0, outPercent = 0; // TSCommissOutFisse, TSCommissOutPerc
};

// K less the fixed fee, less the percentage of the rest, at least 2.
double TradeCommission(double k, float fixed, float percent);

inline constexpr float NoEquityValue = -1000000.0f;

// Simulates trading the signals of one system (PrimarySystem or an indicator index) over the last
// `visible` bars and writes the line; earlier bars hold NoEquityValue. cumulative: a capital of 3000
// is reinvested at every buy and the line is its value scaled to the first buy's close; otherwise a
// line in price points with percentage fees. A buy while already in position is a hold. Widens
// priceLow and priceHigh by the line's values.
void EquityLine(const int32_t* codes, const float* close, int n, int visible, int system, bool cumulative,
                const TradeFees& fees, float* equity, float& priceLow, float& priceHigh);

// ---- Optimiser's simulated trading -------------------------------------------------------------

// Statistics of a simulation, for the optimiser's report.
struct SimulationReport {
    int positiveCount = 0, negativeCount = 0;
    double positiveSum = 0, negativeSum = 0; // sums of the operations' returns in percent
    float barsInMarket = 0;
    // Simple mode: the return in percent of every sell and of the forced close, in order. When
    // given, the buffer holds n values; operationCount says how many were written.
    float* operationReturns = nullptr;
    int operationCount = 0;
};

// Work series of the simulation, each of n values (the RSI, the ROC and its average, or the two
// averages: a = average 2, c = average 1, as the optimiser's window shows them).
struct SimulationWork {
    float* a;
    float* b;
    float* c;
};

// Replays the primary system on closes with the trial periods and returns the final capital. Unlike
// the chart, the first bar that may trade is one after the start bar, the capital starts from
// initialCapital, and the simple mode restarts each purchase from it and charges both percentages
// at the sale. A close of 0 is no price: nothing is bought or sold on its bar, and a position left
// open is closed at the last close that is not 0. report, when given, is filled (verbose mode).
double SimulateTrading(const float* closes, int n, const PrimarySystemParams& trial, bool cumulative,
                       const TradeFees& fees, float initialCapital, const SimulationWork& work,
                       SimulationReport* report = nullptr);

// The series of one trial computed beforehand, each of n values, as the form above computes them
// (OptimiserRsi): the two averages of periods average1 and average2, or the RSI, the ROC and the
// ROC's average. Only the trial's system's series are read.
struct SimulationSeries {
    // All five named, so that a brace list of the three work buffers still means SimulationWork.
    SimulationSeries(const float* average1, const float* average2, const float* rsiSeries,
                     const float* rocSeries, const float* rocAverageSeries)
        : first(average1), second(average2), rsi(rsiSeries), roc(rocSeries), rocAverage(rocAverageSeries) {}
    const float* first;  // average of period average1
    const float* second; // average of period average2
    const float* rsi;
    const float* roc;
    const float* rocAverage;
};

// The same simulation over series the caller computed: the optimiser keeps one series per period
// for a whole run. Allocates nothing.
double SimulateTrading(const float* closes, int n, const PrimarySystemParams& trial, bool cumulative,
                       const TradeFees& fees, float initialCapital, const SimulationSeries& series,
                       SimulationReport* report = nullptr);

} // namespace TechChart
