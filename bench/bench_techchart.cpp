// Bars per second of every chart rule over 1,000,000 bars, and the time of a whole chart's
// computation over 8,000 bars with every indicator and both trading systems on.
// Build with -DVELANTIS_BENCH=ON and run build/bench/bench_techchart.

#include "techchart/draw/tradingsystems.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

using namespace TechChart;

namespace {

struct Quotes {
    std::vector<float> close, volume, difference;
    explicit Quotes(int n) : close(n), volume(n), difference(n) {
        std::mt19937 random(42);
        std::normal_distribution<float> step(0.0f, 0.015f);
        float price = 20;
        for (int i = 0; i < n; ++i) {
            price = std::max(0.5f, price * (1 + step(random)));
            close[i] = std::round(price * 1000) / 1000;
            volume[i] = float(100000 + random() % 900000);
            difference[i] = i ? close[i] / close[i - 1] * 100 - 100 : 0;
        }
    }
};

const Quotes& Million() {
    static const Quotes quotes(1000000);
    return quotes;
}

struct Buffers {
    std::vector<float> a, b, c, d;
    std::vector<int32_t> codes;
    explicit Buffers(int n) : a(n), b(n), c(n), d(n), codes(n) {}
};

PrimarySystemParams RsiRocSystem() {
    PrimarySystemParams p;
    p.type = 1;
    p.rsiPeriod = 14;
    p.rsiThreshold = 50;
    p.rocPeriod = 10;
    p.rocAveragePeriod = 20;
    return p;
}

template <typename Rule> void RunRule(benchmark::State& state, Rule rule) {
    const Quotes& q = Million();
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

#define RULE(name, ...)                                                                                      \
    void BM_##name(benchmark::State& state) {                                                                \
        RunRule(state, [](const Quotes& q, int n, Buffers& w) { __VA_ARGS__; });                             \
    }                                                                                                        \
    BENCHMARK(BM_##name)->Unit(benchmark::kMillisecond)

RULE(ExponentialAverage, ExponentialAverage(q.close.data(), n, 20, w.a.data()));
RULE(SimpleAverage20, SimpleAverage(q.close.data(), n, 20, w.a.data()));
RULE(BollingerBands20, BollingerBands(q.close.data(), n, 20, 2, w.a.data(), w.b.data(), w.c.data()));
RULE(RelativeStrengthIndex14, RelativeStrengthIndex(q.close.data(), n, 14, w.a.data()));
RULE(RelativeStrengthIndex14Grid, RelativeStrengthIndex(q.close.data(), n, 14, w.a.data(), GridRsi));
RULE(RateOfChange10, RateOfChange(q.close.data(), n, 10, w.a.data()));
RULE(Macd, Macd(q.close.data(), n, 9, w.a.data(), w.b.data(), w.c.data(), w.d.data()));
RULE(CyclicTrack, CyclicTrack(q.close.data(), n, 20, 9, w.a.data(), w.b.data()));
RULE(CloseStochastic14, CloseStochastic(q.close.data(), n, 14, 3, w.a.data(), w.b.data(), w.c.data()));
RULE(OnBalanceVolume, OnBalanceVolume(q.close.data(), q.volume.data(), n, 9, w.a.data(), w.b.data()));
RULE(HistoricVolatility20,
     HistoricVolatility(q.difference.data(), n, 20, 9, w.a.data(), w.b.data(), w.c.data()));
RULE(SymmetricScale, {
    SymmetricIndicatorScale scale;
    scale.Track(q.close.data(), n, n);
    scale.Close(100);
    benchmark::DoNotOptimize(scale);
});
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
RULE(SecondaryTradingSystem, {
    w.a.assign(q.close.begin(), q.close.end());
    SecondaryTradingSystem(w.a.data(), q.close.data(), n, {1, 10, SecondaryBand::HalfRange, 10}, 5, true,
                           w.codes.data());
});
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
        for (int kind = 0; kind < 7; ++kind) {
            SymmetricIndicatorScale scale;
            switch (kind) {
            case 0:
                RelativeStrengthIndex(q.close.data(), n, 14, indicator.data());
                ExponentialAverage(indicator.data(), n, 9, indicatorAverage.data());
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
            if (scale.high == 0) {
                scale.Track(indicator.data(), n, visible);
                scale.Track(indicatorAverage.data(), n, visible);
                scale.Close(104);
            }
            SecondaryTradingSystem(indicator.data(), indicatorAverage.data(), n,
                                   {kind, 20, BandOfIndicator(kind), 10}, scale.high, true, codes.data());
        }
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

} // namespace

BENCHMARK_MAIN();
