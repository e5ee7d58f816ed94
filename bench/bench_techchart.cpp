// Bars per second of every chart rule over 1,000,000 bars, and the time of a whole chart's
// computation over 8,000 bars with every indicator and both trading systems on. The windowed rules
// also run against a plain running-sum loop over the same bars, for prices with two decimals and for
// unrounded prices; the ratios are printed at the end. Rates and ratios both come from processor time.
// Build with -DVELANTIS_BENCH=ON and run build/bench/bench_techchart.

#include "techchart/draw/tradingsystems.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

using namespace TechChart;

namespace {

// Which rounding Quotes gives its closes; each windowed rule and its running-sum loop are
// registered under both.
enum class Prices { TwoDecimals, Unrounded };

// A seeded walk (seed 42), so every run and every benchmark sees the same bars. Volume and the
// percent difference come from the same closes.
struct Quotes {
    std::vector<float> close, volume, difference;
    explicit Quotes(int n, Prices prices = Prices::TwoDecimals) : close(n), volume(n), difference(n) {
        std::mt19937 random(42);
        std::normal_distribution<float> step(0.0f, 0.015f);
        float price = 20;
        for (int i = 0; i < n; ++i) {
            // The floor of 0.5 keeps a long run of falls from reaching zero or a negative price,
            // which the difference's division needs. Each step moves the price by a normal factor
            // with a spread of 1.5%.
            price = std::max(0.5f, price * (1 + step(random)));
            // With two decimals, 20.1234 becomes round(2012.34) / 100 = 20.12.
            close[i] = prices == Prices::TwoDecimals ? std::round(price * 100) / 100 : price;
            // The remainder of 900000 keeps the volume between 100000 and 999999.
            volume[i] = float(100000 + random() % 900000);
            // The percent change from the previous close, for example 20.00 to 20.30 gives 1.5.
            // Bar 0 has no previous close, so it gets 0.
            difference[i] = i ? close[i] / close[i - 1] * 100 - 100 : 0;
        }
    }
};

// Both statics are declared on every call, so the first call builds both million-bar sets
// whichever is asked for. Every later benchmark shares them without building again.
const Quotes& Million(Prices prices = Prices::TwoDecimals) {
    static const Quotes twoDecimals(1000000, Prices::TwoDecimals);
    static const Quotes unrounded(1000000, Prices::Unrounded);
    return prices == Prices::TwoDecimals ? twoDecimals : unrounded;
}

// Four float outputs and the trade codes, each n long. They are allocated before the timed loop,
// so no rule pays for memory.
struct Buffers {
    std::vector<float> a, b, c, d;
    std::vector<int32_t> codes;
    explicit Buffers(int n) : a(n), b(n), c(n), d(n), codes(n) {}
};

// The type 1 system that PrimaryRsiRoc, SimulateTrading and the whole chart all time, so their
// figures describe the same system.
PrimarySystemParams RsiRocSystem() {
    PrimarySystemParams p;
    p.type = 1;
    p.rsiPeriod = 14;
    p.rsiThreshold = 50;
    p.rocPeriod = 10;
    p.rocAveragePeriod = 20;
    return p;
}

// Quotes and buffers are made outside the loop, so only `rule` is timed. DoNotOptimize on the
// first and last buffer, with ClobberMemory, keeps the compiler from dropping writes no one reads.
// Items and the bars/s rate both count n bars per iteration.
template <typename Rule>
void RunRule(benchmark::State& state, Rule rule, Prices prices = Prices::TwoDecimals) {
    const Quotes& q = Million(prices);
    const int n = int(q.close.size());
    Buffers w(n);
    for (auto _ : state) {
        rule(q, n, w);
        benchmark::DoNotOptimize(w.a.data());
        benchmark::DoNotOptimize(w.d.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * n);
    state.counters["bars/s"] =
        benchmark::Counter(double(state.iterations()) * n, benchmark::Counter::kIsRate);
}

// Defines BM_name around the body as a lambda and registers it in milliseconds. __VA_ARGS__ lets
// the commas of a call or a braced block pass through the macro whole.
#define RULE(name, ...)                                                                                      \
    void BM_##name(benchmark::State& state) {                                                                \
        RunRule(state, [](const Quotes& q, int n, Buffers& w) { __VA_ARGS__; });                             \
    }                                                                                                        \
    BENCHMARK(BM_##name)->Unit(benchmark::kMillisecond)

RULE(ExponentialAverage, ExponentialAverage(q.close.data(), n, 20, w.a.data()));
RULE(RateOfChange10, RateOfChange(q.close.data(), n, 10, w.a.data()));
RULE(Macd, Macd(q.close.data(), n, 9, w.a.data(), w.b.data(), w.c.data(), w.d.data()));
RULE(CyclicTrack, CyclicTrack(q.close.data(), n, 20, 9, w.a.data(), w.b.data()));
RULE(CloseStochastic14, CloseStochastic(q.close.data(), n, 14, 3, w.a.data(), w.b.data(), w.c.data()));
RULE(OnBalanceVolume, OnBalanceVolume(q.close.data(), q.volume.data(), n, 9, w.a.data(), w.b.data()));
RULE(HistoricVolatility20,
     HistoricVolatility(q.difference.data(), n, 20, 9, w.a.data(), w.b.data(), w.c.data()));
// The scale tracks all n bars as visible and is closed at 100. DoNotOptimize on the object keeps
// the tracking from being dropped.
RULE(SymmetricScale, {
    SymmetricIndicatorScale scale;
    scale.Track(q.close.data(), n, n);
    scale.Close(100);
    benchmark::DoNotOptimize(scale);
});
// Only the two averages are set; the type is what PrimarySystemParams gives by default.
RULE(PrimaryCrossing, {
    PrimarySystemParams p;
    p.average1 = 5;
    p.average2 = 20;
    PrimaryTradingSystem(q.close.data(), n, p, {w.a.data(), w.b.data(), w.c.data(), w.d.data()},
                         w.codes.data());
});
RULE(PrimaryRsiRoc, {
    const PrimarySystemParams p = RsiRocSystem();
    PrimaryTradingSystem(q.close.data(), n, p, {w.a.data(), w.b.data(), w.c.data(), w.d.data()},
                         w.codes.data());
});
// The copy of the closes into the first buffer is inside the timed body, so its cost counts in
// this rule's rate.
RULE(SecondaryTradingSystem, {
    w.a.assign(q.close.begin(), q.close.end());
    SecondaryTradingSystem(w.a.data(), q.close.data(), n, {1, 10, SecondaryBand::HalfRange, 10}, 5, true,
                           w.codes.data());
});
// `low` starts high and `high` starts at 0, so the first value widens both. The codes read are the
// zeros a fresh Buffers holds, since no system runs in this benchmark.
RULE(EquityLine, {
    float low = 1e8f, high = 0;
    EquityLine(w.codes.data(), q.close.data(), n, n, PrimarySystem, true, {5, 0.19f, 5, 0.19f}, w.d.data(),
               low, high);
});
RULE(SimulateTrading, {
    const PrimarySystemParams p = RsiRocSystem();
    benchmark::DoNotOptimize(SimulateTrading(q.close.data(), n, p, false, {5, 0.19f, 5, 0.19f}, 3000,
                                             {w.a.data(), w.b.data(), w.c.data()}));
});

// One draw of an 8,000-bar chart, every indicator block in turn, each with its secondary system.
void BM_WholeChart8000(benchmark::State& state) {
    // Scales and price ranges look only at the last `visible` bars, as a chart showing 2,000 of
    // 8,000 bars would.
    const int n = 8000;
    const int visible = 2000;
    const Quotes q(n);
    std::vector<float> avg1(n), avg2(n), avg3(n), upper(n), lower(n), volumeAverage(n), indicator(n),
        indicatorAverage(n), equity(n);
    std::vector<int32_t> codes(n);
    const PrimarySystemParams primary = RsiRocSystem();
    for (auto _ : state) {
        float low = 1e8f, high = 0;
        PrimaryTradingSystem(q.close.data(), n, primary,
                             {avg1.data(), avg2.data(), indicator.data(), indicatorAverage.data()},
                             codes.data());
        // Kinds 0 to 6, one per indicator block. The same kind also picks the secondary system's
        // indicator and its band through BandOfIndicator.
        for (int kind = 0; kind < 7; ++kind) {
            SymmetricIndicatorScale scale;
            switch (kind) {
            case 0:
                RelativeStrengthIndex(q.close.data(), n, 14, indicator.data());
                ExponentialAverage(indicator.data(), n, 9, indicatorAverage.data());
                // Indicators bounded from 0 to 100 set a fixed high. That skips the tracking at
                // the end of the switch.
                scale.high = 100;
                break;
            case 1:
                RateOfChange(q.close.data(), n, 10, indicator.data());
                ExponentialAverage(indicator.data(), n, 9, indicatorAverage.data());
                break;
            case 2:
                Macd(q.close.data(), n, 9, avg1.data(), avg2.data(), indicator.data(),
                     indicatorAverage.data());
                break;
            case 3:
                CyclicTrack(q.close.data(), n, 20, 9, indicator.data(), indicatorAverage.data());
                break;
            case 4:
                CloseStochastic(q.close.data(), n, 14, 3, avg1.data(), indicator.data(),
                                indicatorAverage.data());
                scale.high = 100;
                break;
            case 5:
                OnBalanceVolume(q.close.data(), q.volume.data(), n, 9, indicator.data(),
                                indicatorAverage.data());
                break;
            default:
                HistoricVolatility(q.difference.data(), n, 20, 9, avg1.data(), indicator.data(),
                                   indicatorAverage.data());
                scale.high = 100;
                break;
            }
            // Only the kinds that left high at 0 get a scale from their data. Both the indicator
            // and its average are tracked over the visible bars, then closed with 104.
            if (scale.high == 0) {
                scale.Track(indicator.data(), n, visible);
                scale.Track(indicatorAverage.data(), n, visible);
                scale.Close(104);
            }
            SecondaryTradingSystem(indicator.data(), indicatorAverage.data(), n,
                                   {kind, 20, BandOfIndicator(kind), 10}, scale.high, true, codes.data());
        }
        // The price panel's range is widened by the bands and the three averages, all over the
        // visible bars.
        BollingerBands(q.close.data(), n, 20, 2, avg1.data(), upper.data(), lower.data());
        WidenRange(upper.data(), n, visible, low, high);
        WidenRange(lower.data(), n, visible, low, high);
        ExponentialAverage(q.close.data(), n, 10, avg1.data());
        ExponentialAverage(q.close.data(), n, 30, avg2.data());
        ExponentialAverage(q.close.data(), n, 60, avg3.data());
        WidenRange(avg1.data(), n, visible, low, high);
        WidenRange(avg2.data(), n, visible, low, high);
        WidenRange(avg3.data(), n, visible, low, high);
        ExponentialAverage(q.volume.data(), n, 20, volumeAverage.data());
        EquityLine(codes.data(), q.close.data(), n, visible, PrimarySystem, true, {5, 0.19f, 5, 0.19f},
                   equity.data(), low, high);
        benchmark::DoNotOptimize(equity.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_WholeChart8000)->Unit(benchmark::kMicrosecond);

// ---- Windowed rules against plain running-sum loops ----------------------------------------------

// The usual running-sum forms of the same windows: one sum carried from bar to bar, the leaving term
// taken away. They are the speed to compare with, not the chart's definition (their sums drift).
void RunningSimpleAverage(const float* x, int n, int p, float* out) {
    // Before the window fills, it outputs x[0]. With p = 20, bars 0 to 18 give x[0], and bar 19
    // gives the mean of bars 0 to 19.
    double sum = 0;
    for (int i = 0; i < n; ++i) {
        sum += x[i];
        if (i >= p)
            sum -= x[i - p];
        out[i] = i >= p - 1 ? float(sum / p) : x[0];
    }
}

void RunningBollingerBands(const float* x, int n, int p, float width, float* middle, float* upper,
                           float* lower) {
    // Sums are kept in double. The variance is squares / p minus the mean squared, and that
    // difference can come out slightly below 0 from cancellation, hence the max with 0.
    double sum = 0, squares = 0;
    for (int i = 0; i < n; ++i) {
        sum += x[i];
        squares += double(x[i]) * x[i];
        if (i >= p) {
            sum -= x[i - p];
            squares -= double(x[i - p]) * x[i - p];
        }
        const double mean = sum / p;
        // Before the window fills, the spread is 0 and the middle is the partial sum over p.
        // Twenty closes of 20 give 400 − 400 = 0, so the bands meet the middle.
        const double spread = i >= p - 1 ? width * std::sqrt(std::max(0.0, squares / p - mean * mean)) : 0;
        middle[i] = float(mean);
        upper[i] = float(mean + spread);
        lower[i] = float(mean - spread);
    }
}

// Bar 0 is 50 and bars before `period` stay 50. From bar period + 1, the change that left the
// window is removed. With period 14, bar 15 drops the change into bar 1.
void RunningRsi(const float* close, int n, int period, float* out) {
    double up = 0, down = 0;
    out[0] = 50;
    for (int i = 1; i < n; ++i) {
        // Rises and falls without a branch, which random changes would mispredict.
        const double change = double(close[i]) - close[i - 1];
        // (|c| + c) / 2 is c on a rise and 0 on a fall. For c = −0.3, up adds 0 and down adds 0.3.
        up += (std::fabs(change) + change) / 2;
        down += (std::fabs(change) - change) / 2;
        if (i > period) {
            const double leaving = double(close[i - period]) - close[i - period - 1];
            up -= (std::fabs(leaving) + leaving) / 2;
            down -= (std::fabs(leaving) - leaving) / 2;
        }
        // 50 also when the window holds no movement at all, which avoids dividing by zero.
        out[i] = i < period || up + down == 0 ? 50.0f : float(100 * up / (up + down));
    }
}

using WindowRule = std::function<void(const Quotes&, int, Buffers&)>;

// A chart rule and the loop it is compared with, registered as BM_Windowed and BM_Running under
// the same suffix.
struct WindowComparison {
    const char* name;
    WindowRule rule, running;
};

std::vector<WindowComparison> WindowComparisons() {
    // The variant is captured by value, so each returned rule keeps its own.
    const auto rsi = [](RsiVariant variant) {
        return [variant](const Quotes& q, int n, Buffers& w) {
            RelativeStrengthIndex(q.close.data(), n, 14, w.a.data(), variant);
        };
    };
    // One running loop serves as the comparison for all three RSI variants.
    const WindowRule runningRsi = [](const Quotes& q, int n, Buffers& w) {
        RunningRsi(q.close.data(), n, 14, w.a.data());
    };
    return {
        {"SimpleAverage20",
         [](const Quotes& q, int n, Buffers& w) { SimpleAverage(q.close.data(), n, 20, w.a.data()); },
         [](const Quotes& q, int n, Buffers& w) { RunningSimpleAverage(q.close.data(), n, 20, w.a.data()); }},
        {"BollingerBands20",
         [](const Quotes& q, int n, Buffers& w) {
             BollingerBands(q.close.data(), n, 20, 2, w.a.data(), w.b.data(), w.c.data());
         },
         [](const Quotes& q, int n, Buffers& w) {
             RunningBollingerBands(q.close.data(), n, 20, 2, w.a.data(), w.b.data(), w.c.data());
         }},
        {"RelativeStrengthIndex14Chart", rsi(ChartRsi), runningRsi},
        {"RelativeStrengthIndex14Grid", rsi(GridRsi), runningRsi},
        {"RelativeStrengthIndex14Optimiser", rsi(OptimiserRsi), runningRsi},
    };
}

const char* PricesName(Prices prices) {
    return prices == Prices::TwoDecimals ? "TwoDecimals" : "Unrounded";
}

// Prints every run as the console does and keeps its processor time per iteration for the ratios:
// the clock of the printed rates, which wall time on a busy machine would not match.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Processor seconds per iteration, keyed by the full benchmark name. A later run under the
    // same name replaces the earlier one.
    std::map<std::string, double> seconds;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // Aggregates from repetitions and runs that failed are skipped, so only plain iteration
        // runs feed the ratios.
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred)
                seconds[run.benchmark_name()] = run.GetAdjustedCPUTime();
    }
};

} // namespace

int main(int argc, char** argv) {
    const std::vector<WindowComparison> comparisons = WindowComparisons();
    for (Prices prices : {Prices::TwoDecimals, Prices::Unrounded}) {
        for (const WindowComparison& c : comparisons) {
            const std::string suffix = std::string(c.name) + "/" + PricesName(prices);
            // `c` is captured by reference into `comparisons`, which stays alive in main until
            // RunSpecifiedBenchmarks returns.
            benchmark::RegisterBenchmark(("BM_Windowed/" + suffix).c_str(), [&c,
                                                                             prices](benchmark::State& s) {
                RunRule(s, c.rule, prices);
            })->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("BM_Running/" + suffix).c_str(), [&c, prices](benchmark::State& s) {
                RunRule(s, c.running, prices);
            })->Unit(benchmark::kMillisecond);
        }
    }
    // Registration comes first so the library's filter flags apply to the windowed benchmarks too.
    // Arguments left after Initialize are unknown ones and end the program with 1.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf(
        "\nWindowed rule against the running-sum loop over the same bars (speed ratio, 1 = as fast)\n");
    for (Prices prices : {Prices::TwoDecimals, Prices::Unrounded}) {
        for (const WindowComparison& c : comparisons) {
            const std::string suffix = std::string(c.name) + "/" + PricesName(prices);
            const auto rule = reporter.seconds.find("BM_Windowed/" + suffix);
            const auto running = reporter.seconds.find("BM_Running/" + suffix);
            // A pair missing from the map, for example one excluded by a filter, prints no ratio.
            // Running over windowed means that 2 ms against 4 ms prints 0.50, the windowed rule at
            // half the loop's speed.
            if (rule != reporter.seconds.end() && running != reporter.seconds.end())
                std::printf("  %-46s %.2f\n", suffix.c_str(), running->second / rule->second);
        }
    }
    return 0;
}
