#pragma once
// Averages and indicators of the advanced chart, shared with the signals grid and the optimiser.
//
// Every rule works on a contiguous series of n bars, oldest first (bar 1 of the chart is index 0
// here), and writes into buffers the caller owns and sizes to n. No rule allocates. An output
// buffer must not be one of the rule's inputs unless the rule says it may be.
//
// Periods below 1 are not valid parameters. Where the chart gives a period of 0 a meaning (RSI 50,
// ROC 0) that meaning is kept; elsewhere an average, window or track period below 1 acts as 1, so
// nothing is ever read outside the series and no value is infinite or NaN.

#include <cstdint>

namespace TechChart {

// The value an average shows before its period is complete.
enum class AverageSeed {
    MeanOfFirst, // bar p holds the mean of the first p values (the chart's averages)
    FirstValue,  // bars 1..p all hold the first value; the recursion starts at p + 1 from it
};

// Bars 1..p-1 hold x[1]; bar p holds the mean of x[1..p] summed in double; later bars run the
// single-precision recursion x[i]*a + (1-a)*E[i-1] with a = 2/(p+1). With FirstValue bar p holds
// x[1] as well, as the cyclic track's price average of the chart does.
void ExponentialAverage(const float* x, int n, int p, float* out,
                        AverageSeed seed = AverageSeed::MeanOfFirst);

// Bars i >= p: mean of x[i-p+1..i], the double sum of that window as if summed afresh for every
// bar (a running sum is used only where it is bit for bit the same); bars before: x[1].
void SimpleAverage(const float* x, int n, int p, float* out);

// Bars i >= p: population deviation of x around the simple average s of each term's own bar k
// (not of bar i), summed afresh in double, times scale before it is stored. Bars before p hold 0.
void RollingDeviation(const float* x, const float* s, int n, int p, float* out, double scale = 1);

// Middle line = simple average; upper and lower = middle +/- width * deviation from bar p on,
// the middle line before it.
void BollingerBands(const float* close, int n, int p, float width, float* middle, float* upper, float* lower);

// The RSI value of a window from its sum of rises and its sum of falls (both >= 0).
float RelativeStrengthRatio(double up, double down);

// How the chart, the signals grid and the optimiser differ in their RSI.
struct RsiVariant {
    float warmUp = 50;        // value of bars 1..N: the chart and the optimiser 50, the grid 0
    bool doubleFalls = false; // falls summed in double (grid, optimiser) or single (chart)
};
inline constexpr RsiVariant ChartRsi{50.0f, false};
inline constexpr RsiVariant GridRsi{0.0f, true};
inline constexpr RsiVariant OptimiserRsi{50.0f, true};

// Not Wilder's smoothed RSI: plain sums of the N changes ending at each bar, taken afresh for
// every bar. Bars 1..N hold the warm-up value; a period of 0 or less leaves every window empty,
// so every later bar is 50.
void RelativeStrengthIndex(const float* close, int n, int period, float* out, RsiVariant variant = ChartRsi);

// Bars i > N: (C[i] - C[i-N]) * 100 / C[i-N] in single precision; bars 1..N and bars whose
// reference close is 0 hold 0. A negative period gives 0 everywhere.
void RateOfChange(const float* close, int n, int period, float* out);

// MACD line = 12-bar minus 26-bar exponential average of the close (fixed periods); the signal
// line is the average of the whole MACD line, so its mean seed includes the zeros of bars 1..11.
void Macd(const float* close, int n, int signalPeriod, float* average26, float* average12, float* macd,
          float* signal);

// Distance of the close from its own price average in percent of the close. The chart's price
// average has no mean seed (AverageSeed::FirstValue); the signals grid seeds it with the mean of
// the first closes (MeanOfFirst). Bars 1..p hold 0, as does a bar whose close is 0. The track may
// be written over the buffer that held the price average, so no extra buffer is needed.
void CyclicTrack(const float* close, int n, int p, int averagePeriod, float* track, float* average,
                 AverageSeed priceSeed = AverageSeed::FirstValue);

// A stochastic of closes only (highs and lows are not used). Bars 1..p are 50; the window's high
// starts from 0 and its low from 10,000,000; an unchanged window repeats the previous raw value.
// smooth = 3-bar average of raw; average = average of smooth over averagePeriod.
void CloseStochastic(const float* close, int n, int p, int averagePeriod, float* raw, float* smooth,
                     float* average);

// On-balance volume in millions of units, starting at 0 on bar 1.
void OnBalanceVolume(const float* close, const float* volume, int n, int averagePeriod, float* obv,
                     float* average);

// Rolling deviation of the daily percentage change around each bar's own simple average,
// annualised by sqrt(252); bars 1..p-1 show the simple average there, that is D[1].
void HistoricVolatility(const float* difference, int n, int p, int averagePeriod, float* simple,
                        float* volatility, float* average);

// Widens a pane's range by the values of bars max(1, n - visible) .. n: a value of exactly 0 never
// lowers the low bound.
void WidenRange(const float* v, int n, int visible, float& low, float& high);

// The symmetric scale of the ROC, MACD, cyclic-track and OBV panes: Track every series that is
// drawn (both lines), then Close once.
struct SymmetricIndicatorScale {
    double low = 1000000000.0;
    float high = 0;
    float perPixel = 0;

    // Looks at the bars from max(1, n - visible) to n; zeros never become the low.
    void Track(const float* v, int n, int visible);
    // Falls back to -5..5 when nothing but zeros was seen, makes the range symmetric about zero and
    // sets the units per pixel of a pane paneHeight pixels tall.
    void Close(int paneHeight);
};

} // namespace TechChart
