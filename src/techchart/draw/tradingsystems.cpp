/*
 * Keeps one decimal digit per trading system in a 32-bit code per bar, writes those codes for the
 * primary and secondary systems, and turns one system's digits into an equity line.
 * SecondaryTradingSystem adds its digit to codes that are already written, by PrimaryTradingSystem
 * when primaryRan is set. EquityLine reads the digits back through ReadSignal. PrimaryRule and
 * ComputePrimarySeries are shared by the chart and by SimulateTrading, which replays the rule
 * without codes. TradeCommission is the one fee formula used by both.
 */
#include "techchart/draw/tradingsystems.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace TechChart {

// ---- Signal code -------------------------------------------------------------------------------

int32_t SignalWeight(int system) {
    // One factor of 10 per index from 0: the primary (-1) gives 1, index 0 gives 10 and index 6
    // gives 10^7. The k < 7 cap holds any larger index at 10^7.
    int32_t weight = 1;
    for (int k = 0; k <= system && k < 7; ++k)
        weight *= 10;
    return weight;
}

Signal ReadSignal(int32_t code, int system) {
    if (code < 0)
        return Signal::NotStarted;
    // The division drops the lower systems' digits and % 10 drops the higher ones. Code 2001 reads
    // Buy for the primary (weight 1) and Sell for index 2 (weight 1000).
    switch ((code / SignalWeight(system)) % 10) {
    case 1:
        return Signal::Buy;
    case 2:
        return Signal::Sell;
    case NotStartedDigit:
        return Signal::NotStarted;
    default:
        return Signal::None;
    }
}

void FormatSignalCode(int32_t code, char (&text)[16]) {
    // The %08ld format pads to eight digits, so a code with a digit of weight 10^7 has exactly
    // eight. A negative code prints its magnitude after the sign.
    if (code < 0)
        std::snprintf(text, sizeof text, "-%08ld", -static_cast<long>(code));
    else
        std::snprintf(text, sizeof text, "%08ld", static_cast<long>(code));
}

// ---- Primary trading system --------------------------------------------------------------------

namespace {

// The buy and sell tests of the primary system on bar i (0-based, i >= 1), shared by the chart, the
// signals grid and the optimiser. For the two-average rule `first` and `second` are averages 1 and 2;
// for the RSI/ROC rule they are unused.
struct PrimaryRule {
    bool crossing;
    const float* close;
    const float* first;  // average 1
    const float* second; // average 2
    const float* rsi;
    const float* roc;
    const float* rocAverage;
    float threshold;

    bool Buy(int i) const {
        if (crossing)
            return first[i - 1] <= second[i - 1] && first[i] > second[i];
        return rsi[i] > threshold && roc[i] > rocAverage[i] && close[i] > close[i - 1];
    }
    bool Sell(int i) const {
        if (crossing)
            return first[i - 1] >= second[i - 1] && first[i] < second[i];
        // The RSI/ROC sell only needs the ROC below its average; the RSI and the close are not
        // looked at.
        return roc[i] < rocAverage[i];
    }
};

// Computes the series the rule reads, each whole before the next starts.
void ComputePrimarySeries(const float* close, int n, const PrimarySystemParams& params, RsiVariant variant,
                          float* first, float* second, float* rsi, float* roc, float* rocAverage) {
    if (params.type == 0) {
        ExponentialAverage(close, n, params.average1, first);
        ExponentialAverage(close, n, params.average2, second);
    } else {
        RelativeStrengthIndex(close, n, params.rsiPeriod, rsi, variant);
        RateOfChange(close, n, params.rocPeriod, roc);
        ExponentialAverage(roc, n, params.rocAveragePeriod, rocAverage);
    }
}

int Largest(int a, int b, int c) {
    return std::max(a, std::max(b, c));
}

} // namespace

int PrimaryStartBar(const PrimarySystemParams& params) {
    if (params.type == 0)
        return std::max(params.average1, params.average2);
    return Largest(params.rsiPeriod, params.rocPeriod, params.rocAveragePeriod);
}

void PrimaryTradingSystem(const float* close, int n, const PrimarySystemParams& params,
                          const PrimaryWork& work, int32_t* codes, RsiVariant rsi) {
    if (n <= 0)
        return;
    // work.a takes average 1 or the RSI. For a given type only one of the two is computed and
    // read.
    ComputePrimarySeries(close, n, params, rsi, work.a, work.b, work.a, work.c, work.d);
    const PrimaryRule rule{params.type == 0, close,  work.a, work.b,
                           work.a,           work.c, work.d, params.rsiThreshold};
    const int start = PrimaryStartBar(params);
    codes[0] = -1;
    int state = 0; // 0 no trade yet, 1 long, 2 flat after a sell
    for (int i = 1; i < n; ++i) {
        // Bars are numbered from 1, so bars up to S get -1. With S = 20, indices 0..19 are -1 and
        // the first decision is at index 20, which compares with index 19.
        if (i + 1 <= start) {
            codes[i] = -1;
            continue;
        }
        codes[i] = 0;
        // Buys are tested only out of position and sells only in position, so signals alternate
        // and the first one is a buy. State 2 buys like state 0.
        if (state != 1) {
            if (rule.Buy(i)) {
                codes[i] = 1;
                state = 1;
            }
        } else if (rule.Sell(i)) {
            codes[i] = 2;
            state = 2;
        }
    }
}

// ---- Secondary trading system ------------------------------------------------------------------

SecondaryBand BandOfIndicator(int indicator) {
    switch (indicator) {
    case 0:
    case 4:
        return SecondaryBand::AroundFifty;
    case 6:
        return SecondaryBand::None;
    default:
        return SecondaryBand::HalfRange;
    }
}

void SecondaryTradingSystem(const float* indicator, const float* average, int n,
                            const SecondarySystemParams& params, float indicatorHigh, bool primaryRan,
                            int32_t* codes) {
    const int32_t weight = SignalWeight(params.indicator);
    // With threshold 20 the band around fifty runs from 40 (lower) to 60 (upper).
    const float upper = 50 + params.threshold / 100.0f * 50;
    const float lower = 50 - params.threshold / 100.0f * 50;
    // The half-range band is threshold percent of the pane's half-range: 20 percent of 5 is 1.
    const float halfRange = params.threshold / 100.0f * indicatorHigh;
    int position = 0;
    for (int i = 1; i < n; ++i) {
        if (i + 1 <= params.startBar) {
            // Before this system's start. Where the primary system has started, only this system's
            // digit says so; the primary digit stays readable.
            if (!primaryRan || codes[i] < 0)
                codes[i] = -1;
            else
                codes[i] += NotStartedDigit * weight;
            continue;
        }
        // This system has started. Where the primary one has not, its digit says so, instead of a -1
        // under which this system's digit would be misread.
        if (codes[i] < 0)
            codes[i] = primaryRan ? NotStartedDigit : 0;
        if (indicator[i - 1] < average[i - 1] && indicator[i] > average[i]) {
            bool dropped = false;
            switch (params.band) {
            case SecondaryBand::AroundFifty:
                // A crossing inside the band is dropped. With threshold 20, an average of 55 and
                // an indicator of 56 drop the buy.
                dropped = std::fabs(average[i]) < upper && std::fabs(indicator[i]) > lower;
                break;
            case SecondaryBand::HalfRange:
                dropped = std::fabs(average[i]) < halfRange;
                break;
            case SecondaryBand::None:
                break;
            }
            // A buy is added whatever the position, so repeated up-crossings give repeated buys.
            if (!dropped) {
                codes[i] += weight;
                position = 1;
            }
            continue;
        }
        if (indicator[i - 1] > average[i - 1] && indicator[i] < average[i] && position == 1) {
            codes[i] += 2 * weight;
            position = 0;
        }
    }
}

Signal GridSecondarySignal(GridSecondary kind, const float* indicator, const float* average, int n,
                           float threshold, float bandReference) {
    if (n < 2)
        return Signal::None;
    const float x0 = indicator[n - 2], x1 = indicator[n - 1];
    const float m0 = average[n - 2], m1 = average[n - 1];
    bool up, down;
    if (kind == GridSecondary::Macd) {
        // A MACD line equal to its signal line counts as below it.
        up = x0 <= m0 && x1 > m1;
        down = x0 > m0 && x1 <= m1;
    } else {
        up = x0 < m0 && x1 > m1;
        down = x0 > m0 && x1 < m1;
    }
    if (!up && !down)
        return Signal::None;
    bool inside;
    if (kind == GridSecondary::Rsi) {
        const float upper = 50 + threshold / 100.0f * 50;
        const float lower = 50 - threshold / 100.0f * 50;
        // Up and down share this band test, so unlike the chart's rule the band drops sells too.
        inside = std::fabs(m1) < upper && std::fabs(x1) > lower;
    } else {
        // Threshold 10 and reference 4 give 0.4, so an average of 0.3 counts as inside and yields
        // None.
        inside = threshold / 100.0f * bandReference > std::fabs(m1);
    }
    if (inside)
        return Signal::None;
    return up ? Signal::Buy : Signal::Sell;
}

float GridBandReference(const float* indicator, const float* average, int n) {
    // The reference starts at 0, so an all-negative series gives 0, and then no crossing is ever
    // inside the band.
    float reference = 0;
    for (int i = 0; i < n; ++i)
        reference = std::max(reference, std::max(indicator[i], average[i]));
    return reference;
}

// ---- Equity line -------------------------------------------------------------------------------

double TradeCommission(double k, float fixed, float percent) {
    // 3000 with a fixed fee of 5 and 0.2 percent gives rest 2995, fee 5.99 and 2989.01. With 0
    // percent the fee is raised to 2, giving 2993.
    const double rest = k - fixed;
    double fee = rest / 100 * percent;
    if (fee < 2)
        fee = 2;
    return rest - fee;
}

void EquityLine(const int32_t* codes, const float* close, int n, int visible, int system, bool cumulative,
                const TradeFees& fees, float* equity, float& priceLow, float& priceHigh) {
    const int first = std::max(0, n - visible);
    for (int i = 0; i < first; ++i)
        equity[i] = NoEquityValue;
    // k is the capital and q the quantity held. s is the quantity 3000 buys at the first buy's
    // close, which scales the line. p is the simple line's offset from the close, and l the value
    // after the last sale.
    double k = 3000, q = 0, s = 0, p = 0, l = 0;
    int state = 0; // 0 no position yet, 1 long, 2 flat after a sell

    // A close of 0 cannot be divided by; those steps keep their previous values.
    const auto cumulativeValue = [&](float c, float& e) {
        if (s != 0)
            e = static_cast<float>(c * (q / s));
    };
    const auto cumulativeSell = [&](float c, float& e) {
        k = c * q;
        k = TradeCommission(k, fees.outFixed, fees.outPercent);
        if (c != 0)
            q = k / c;
        cumulativeValue(c, e);
        l = e;
        state = 2;
    };

    for (int i = first; i < n; ++i) {
        const float c = close[i];
        float& e = equity[i];
        e = 0;
        const Signal signal = ReadSignal(codes[i], system);
        if (signal == Signal::NotStarted) {
            e = NoEquityValue;
            // Not started resets the position but keeps k, q and s, so a later buy reinvests the
            // capital reached so far.
            state = 0;
            continue;
        }
        // A second buy while in position is a hold: nothing is reinvested and no fee is paid.
        const bool buy = signal == Signal::Buy && state != 1;
        const bool sell = signal == Signal::Sell;
        if (cumulative) {
            if (buy) {
                if (s == 0 && c != 0)
                    s = 3000 / c;
                k = TradeCommission(k, fees.inFixed, fees.inPercent);
                if (c != 0)
                    q = k / c;
                cumulativeValue(c, e);
                state = 1;
            } else if (sell) {
                if (state == 1)
                    cumulativeSell(c, e);
                else
                    e = NoEquityValue;
            } else if (state == 1) {
                cumulativeValue(c, e);
            } else {
                e = state == 2 ? static_cast<float>(l) : NoEquityValue;
            }
        } else {
            if (buy) {
                if (state == 0) {
                    // The first simple buy starts the line at the close less the entry percentage.
                    // Close 100 at 1 percent gives l 99 and p -1; the line then moves point for
                    // point with the close.
                    l = c - c / 100.0f * fees.inPercent;
                } else {
                    // A later buy carries on from the last sale's value. After a sale at 107.91, a
                    // buy at 90 gives p 17.91, then l 106.83 after 1 percent.
                    p = l - c;
                    l = (c + p) - (c + p) / 100 * fees.inPercent;
                }
                p = l - c;
                e = static_cast<float>(c + p);
                state = 1;
            } else if (sell) {
                if (state == 1) {
                    l = (c + p) - (c + p) / 100 * fees.outPercent;
                    p = l - c;
                    e = static_cast<float>(c + p);
                    l = e;
                    state = 2;
                } else {
                    e = NoEquityValue;
                }
            } else if (state == 1) {
                e = static_cast<float>(c + p);
            } else {
                e = state == 2 ? static_cast<float>(l) : NoEquityValue;
            }
        }
        // A position opened on the last loaded bar is closed on it at once, with the exit fees.
        if (i == n - 1 && buy) {
            if (cumulative) {
                cumulativeSell(c, e);
            } else {
                l = (c + p) - (c + p) / 100 * fees.outPercent;
                p = l - c;
                e = static_cast<float>(c + p);
            }
            state = 2;
        }
        if (e != 0 && e != NoEquityValue) {
            if (e < priceLow)
                priceLow = e;
            if (e > priceHigh)
                priceHigh = e;
        }
    }
}

// ---- Optimiser's simulated trading -------------------------------------------------------------

double SimulateTrading(const float* closes, int n, const PrimarySystemParams& trial, bool cumulative,
                       const TradeFees& fees, float initialCapital, const SimulationWork& work,
                       SimulationReport* report) {
    if (n <= 0)
        return initialCapital;
    // The buffers are shared. Type 0 writes average 1 to c and average 2 to a; otherwise the RSI
    // goes to a, the ROC to b and its average to c.
    ComputePrimarySeries(closes, n, trial, OptimiserRsi, work.c, work.a, work.a, work.b, work.c);
    return SimulateTrading(closes, n, trial, cumulative, fees, initialCapital,
                           SimulationSeries{work.c, work.a, work.a, work.b, work.c}, report);
}

double SimulateTrading(const float* closes, int n, const PrimarySystemParams& trial, bool cumulative,
                       const TradeFees& fees, float initialCapital, const SimulationSeries& series,
                       SimulationReport* report) {
    const float c0 = initialCapital;
    if (n <= 0)
        return c0;
    const PrimaryRule rule{trial.type == 0, closes,     series.first,      series.second,
                           series.rsi,      series.roc, series.rocAverage, trial.rsiThreshold};
    const int start = PrimaryStartBar(trial);

    int state = 0;
    float k = c0, q = 0, p = 0, q0 = 0, points = 0, barsInMarket = 0;
    const auto record = [&] {
        if (!report)
            return;
        // The return is in percent of the initial capital: 1050 from 1000 gives 5. A return of
        // exactly 0 counts as positive.
        const float r = c0 != 0 ? k / c0 * 100 - 100 : 0.0f;
        if (report->operationReturns)
            report->operationReturns[report->operationCount++] = r;
        if (k >= c0) {
            ++report->positiveCount;
            report->positiveSum += r;
        } else {
            ++report->negativeCount;
            report->negativeSum += r;
        }
    };
    const auto sell = [&](float c) {
        p = c;
        if (cumulative) {
            k = q * c;
            k = static_cast<float>(TradeCommission(k, fees.outFixed, fees.outPercent));
        } else {
            k = static_cast<float>(TradeCommission(q * c, fees.outFixed, fees.outPercent));
            record();
        }
    };

    // One bar later than the chart: the first bar that may trade follows the start bar.
    for (int i = std::max(1, start + 1); i < n; ++i) {
        const float c = closes[i];
        if (c == 0) {
            // A close of 0 is a missing price: nothing is bought or sold at it.
            if (state == 1)
                barsInMarket += 1;
            continue;
        }
        if (state != 1) {
            if (!rule.Buy(i))
                continue;
            barsInMarket += 1;
            // Cumulative buys reinvest the current capital; simple buys restart from
            // initialCapital each time.
            k = static_cast<float>(TradeCommission(cumulative ? k : c0, fees.inFixed, fees.inPercent));
            p = c;
            q = k / c;
            if (!cumulative && state == 0)
                q0 = q;
            state = 1;
        } else {
            barsInMarket += 1;
            if (rule.Sell(i)) {
                if (!cumulative)
                    points = points + c - c / 100 * fees.outPercent * 2 - p;
                sell(c);
                state = 2;
            }
        }
    }
    if (state == 1) {
        // Closed at the last real price: a position is never valued at a missing close of 0.
        int last = n - 1;
        // Trailing zero closes are skipped down to index 0, whose close is used whatever it holds.
        while (last > 0 && closes[last] == 0)
            --last;
        const float c = closes[last];
        if (!cumulative)
            points = points + c - c / 100 * (fees.inPercent + fees.outPercent) - p;
        sell(c);
    }
    if (!cumulative && q0 != 0)
        k = (c0 / q0 + points) * q0;
    if (report)
        report->barsInMarket = barsInMarket;
    return k;
}

} // namespace TechChart
