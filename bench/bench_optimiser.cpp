// Benchmark of the optimiser's fitness (not part of the test run): one evaluation per individual
// over 5,000 bars of a random walk, through the run's cache of RSI, ROC and averages against the
// plain simulation that computes every series again, for both systems. The two must give the same
// fitness for every individual; a difference ends the run with status 1.
// Usage: bench_optimiser [bars individuals repeats]   (default 5000 1000 5)

#include "benchtiming.h"
#include "optimiser/simulationcache.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

using namespace TechChart;

namespace {

// Daily closes of a random walk with two decimals, as a share trading around 20.
std::vector<float> RandomWalk(int n) {
    std::mt19937 random(7);
    std::normal_distribution<float> step(0.0f, 0.015f);
    std::vector<float> closes(std::size_t(n) + 1, 0.0f); // a trailing 0, as the optimiser loads them
    float price = 20;
    for (int i = 0; i < n; ++i) {
        price = std::max(0.5f, price * (1 + step(random)));
        closes[std::size_t(i)] = std::round(price * 100) / 100;
    }
    return closes;
}

struct System {
    const char* name;
    bool crossing;
    PeriodRange first, second;
};

// Individuals drawn in the ranges a run would use; the same for both ways of evaluating.
std::vector<PrimarySystemParams> Individuals(const System& s, int count) {
    std::mt19937 random(11);
    const auto in = [&random](int low, int high) {
        return int16_t(std::uniform_int_distribution<int>(low, high)(random));
    };
    std::vector<PrimarySystemParams> out(static_cast<std::size_t>(count));
    for (PrimarySystemParams& p : out) {
        p.type = s.crossing ? 0 : 1;
        if (s.crossing) {
            p.average1 = in(s.first.low, s.first.high);
            p.average2 = in(s.second.low, s.second.high);
        } else {
            p.rsiPeriod = in(s.first.low, s.first.high);
            p.rsiThreshold = float(in(30, 70));
            p.rocPeriod = in(s.second.low, s.second.high);
            p.rocAveragePeriod = in(3, 30);
        }
    }
    return out;
}

} // namespace

int main(int argc, char* argv[]) {
    const int bars = argc > 3 ? std::atoi(argv[1]) : 5000;
    const int count = argc > 3 ? std::atoi(argv[2]) : 1000;
    const int repeats = argc > 3 ? std::atoi(argv[3]) : 5;
    const std::vector<float> closes = RandomWalk(bars);
    const TradeFees fees{5, 0.19f, 5, 0.19f};
    const float capital = 3000;
    std::printf("%d bars, %d individuals per pass, median of %d passes, thread processor time\n", bars, count,
                repeats);

    const System systems[] = {{"RSI and ROC", false, {5, 30}, {5, 30}},
                              {"two averages", true, {3, 50}, {10, 200}}};
    bool same = true;
    for (const System& s : systems) {
        const std::vector<PrimarySystemParams> trials = Individuals(s, count);
        for (bool cumulative : {false, true}) {
            std::vector<double> cached(trials.size()), plain(trials.size());
            // A fresh cache per pass, so each pass pays for its series as a run does.
            const double cachedMs = medianMs(repeats, [&] {
                SimulationCache cache;
                cache.prepare(closes.data(), bars, s.crossing, s.first, s.second);
                for (std::size_t i = 0; i < trials.size(); ++i)
                    cached[i] = cache.evaluate(trials[i], cumulative, fees, capital);
            });
            const auto size = static_cast<std::size_t>(bars);
            std::vector<float> a(size), b(size), c(size);
            const double plainMs = medianMs(repeats, [&] {
                for (std::size_t i = 0; i < trials.size(); ++i)
                    plain[i] = SimulateTrading(closes.data(), bars, trials[i], cumulative, fees, capital,
                                               SimulationWork{a.data(), b.data(), c.data()});
            });
            int differ = 0;
            for (std::size_t i = 0; i < trials.size(); ++i)
                differ += cached[i] != plain[i] && !(std::isnan(cached[i]) && std::isnan(plain[i]));
            same = same && differ == 0;
            std::printf(
                "%-13s %-10s cached %7.1f us/individual, plain %7.1f us/individual, plain / cached %.2f, "
                "%d of %d fitness values differ\n",
                s.name, cumulative ? "cumulative" : "simple", cachedMs * 1e3 / count, plainMs * 1e3 / count,
                plainMs / cachedMs, differ, count);
        }
    }
    return same ? 0 : 1;
}
