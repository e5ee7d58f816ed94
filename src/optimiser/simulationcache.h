#pragma once
// The optimiser's fitness at speed: within a run every RSI, ROC and average depends on its whole
// period alone, so each is computed once per run and kept, and an evaluation is the ROC's average
// (RSI/ROC system) and one trading loop. Buffers are sized when a run starts; an evaluation
// allocates nothing. The result is bit for bit what TechChart::SimulateTrading gives on the closes.

#include "techchart/draw/tradingsystems.h"

#include <cstddef>
#include <memory>
#include <vector>

// Periods a gene can take: its bounds rounded (either order).
struct PeriodRange {
    int low = 0;
    int high = -1;
    static PeriodRange OfBounds(double a, double b);
};

class SimulationCache {
public:
    // The closes are kept by pointer and must outlive the cache's use. crossing: the two-average
    // system, whose averages take periods in `first` (average 1) and `second` (average 2);
    // otherwise RSI periods in `first` and ROC periods in `second`. A table larger than its share
    // of capBytes is not kept: its periods are computed at every evaluation.
    void prepare(const float* closes, int n, bool crossing, PeriodRange first, PeriodRange second,
                 std::size_t capBytes = std::size_t(256) << 20);

    double evaluate(const TechChart::PrimarySystemParams& trial, bool cumulative, const TechChart::TradeFees& fees,
                    float initialCapital, TechChart::SimulationReport* report = nullptr);

private:
    // One series per period of a range, computed on first use.
    struct Table {
        int low = 0, high = -1;
        std::unique_ptr<float[]> values;
        std::vector<char> ready;
        bool holds(int p) const { return values && p >= low && p <= high; }
    };
    enum class Kind { Average, Rsi, Roc };
    void size(Table& table, PeriodRange range, std::size_t cap);
    const float* series(Table& table, Kind kind, int period, float* scratch);
    void compute(Kind kind, int period, float* out) const;

    const float* closes_ = nullptr;
    int n_ = 0;
    bool crossing_ = false;
    Table first_, second_;
    std::vector<float> scratchA_, scratchB_, scratchC_;
};
