/*
 * Speeds up the optimiser's fitness. prepare keeps the closes pointer, sizes one or two tables of
 * indicator series by period range within a byte cap, and sizes the scratch buffers. evaluate
 * fetches each period's series, computing it on its first use and keeping it when its table holds
 * that period. It then runs SimulateTrading. prepare must run before evaluate, and the closes must
 * outlive both.
 */
#include "optimiser/simulationcache.h"

#include "techchart/draw/indicators.h"

#include <algorithm>
#include <cmath>

using namespace TechChart;

PeriodRange PeriodRange::OfBounds(double a, double b) {
    // A bound that is not finite gives 0. Bounds are clamped to 16 bits before rounding, so (60.6,
    // 3.2) gives {3, 61}.
    const auto whole = [](double v) {
        if (!std::isfinite(v))
            return 0;
        return static_cast<int>(std::nearbyint(std::clamp(v, -32768.0, 32767.0)));
    };
    const int x = whole(a), y = whole(b);
    return {std::min(x, y), std::max(x, y)};
}

void SimulationCache::size(Table& table, PeriodRange range, std::size_t cap) {
    table = Table{};
    // An empty range or no closes leaves the table empty, and holds() then is false for every
    // period.
    if (range.high < range.low || n_ <= 0)
        return;
    const std::size_t count = std::size_t(range.high - range.low + 1);
    // Periods 3 to 61 over 1000 closes need 59*1000*4 = 236000 bytes. A table above its cap is not
    // kept, and its series go to scratch at each evaluation.
    if (count * std::size_t(n_) * sizeof(float) > cap)
        return;
    table.low = range.low;
    table.high = range.high;
    // Not cleared: a period's series is written whole before it is first read.
    table.values.reset(new float[count * std::size_t(n_)]);
    table.ready.assign(count, 0);
}

void SimulationCache::prepare(const float* closes, int n, bool crossing, PeriodRange first, PeriodRange second,
                              std::size_t capBytes) {
    closes_ = closes;
    n_ = std::max(0, n);
    crossing_ = crossing;
    // The two-average system gets one table with the whole cap. RSI and ROC split the cap in
    // halves.
    if (crossing) {
        // Both averages are averages of the closes: one table serves the two genes.
        const PeriodRange both{std::min(first.low, second.low), std::max(first.high, second.high)};
        size(first_, both, capBytes);
        second_ = Table{};
    } else {
        size(first_, first, capBytes / 2);
        size(second_, second, capBytes / 2);
    }
    // The scratch buffers hold series outside the tables and the ROC's average, one value per
    // close.
    scratchA_.assign(std::size_t(n_), 0);
    scratchB_.assign(std::size_t(n_), 0);
    scratchC_.assign(std::size_t(n_), 0);
}

void SimulationCache::compute(Kind kind, int period, float* out) const {
    switch (kind) {
    case Kind::Average:
        ExponentialAverage(closes_, n_, period, out);
        break;
    case Kind::Rsi:
        RelativeStrengthIndex(closes_, n_, period, out, OptimiserRsi);
        break;
    case Kind::Roc:
        RateOfChange(closes_, n_, period, out);
        break;
    }
}

const float* SimulationCache::series(Table& table, Kind kind, int period, float* scratch) {
    // Each caller passes its own scratch buffer, so a second uncached series does not overwrite
    // the first.
    if (!table.holds(period)) {
        compute(kind, period, scratch);
        return scratch;
    }
    const std::size_t slot = std::size_t(period - table.low);
    float* out = table.values.get() + slot * std::size_t(n_);
    if (!table.ready[slot]) {
        compute(kind, period, out);
        table.ready[slot] = 1;
    }
    return out;
}

double SimulationCache::evaluate(const PrimarySystemParams& trial, bool cumulative, const TradeFees& fees,
                                 float initialCapital, SimulationReport* report) {
    // With no closes, the initial capital comes back unchanged.
    if (n_ <= 0)
        return initialCapital;
    if (crossing_) {
        const float* first = series(first_, Kind::Average, trial.average1, scratchA_.data());
        const float* second = series(first_, Kind::Average, trial.average2, scratchB_.data());
        return SimulateTrading(closes_, n_, trial, cumulative, fees, initialCapital,
                               SimulationSeries{first, second, nullptr, nullptr, nullptr}, report);
    }
    const float* rsi = series(first_, Kind::Rsi, trial.rsiPeriod, scratchA_.data());
    const float* roc = series(second_, Kind::Roc, trial.rocPeriod, scratchB_.data());
    // The ROC's average depends on both the ROC period and the average period, so it is not cached
    // and is computed at every evaluation.
    ExponentialAverage(roc, n_, trial.rocAveragePeriod, scratchC_.data());
    return SimulateTrading(closes_, n_, trial, cumulative, fees, initialCapital,
                           SimulationSeries{nullptr, nullptr, rsi, roc, scratchC_.data()}, report);
}
