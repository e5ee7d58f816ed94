#include "techchart/draw/indicators.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

// On x86 the window sums use AVX where the processor has it. VELANTIS_BASELINE_VECTORS keeps them to
// the baseline instruction set, so the tests can check that path on any machine.
#if (defined(__x86_64__) || defined(__i386__)) && !defined(VELANTIS_BASELINE_VECTORS)
#define VELANTIS_WIDE_VECTORS 1
#endif
#if defined(VELANTIS_WIDE_VECTORS) || defined(__SSE2__)
#include <immintrin.h>
#endif

namespace TechChart {

namespace {

// Averages, windows and tracks are undefined below one bar; there they act as one bar.
int AtLeastOne(int p) {
    return p < 1 ? 1 : p;
}

// Exponent of the lowest set bit of a finite, non-zero float.
int LowestBitExponent(float v) {
    const uint32_t bits = std::bit_cast<uint32_t>(v);
    const int biased = static_cast<int>((bits >> 23) & 0xffu);
    uint32_t mantissa = bits & 0x7fffffu;
    if (biased == 0)
        return -149 + std::countr_zero(mantissa);
    mantissa |= 0x800000u;
    return biased - 150 + std::countr_zero(mantissa);
}

// The window sums of these rules are defined as fresh sums of each bar's window. When every value is
// a multiple of 2^lowest and any `terms` of them (or of their squares) add up to less than
// 2^(lowest + digits), every partial sum is exact in a type with `digits` significand bits, in
// whatever order values are added and taken away: a running sum then gives the fresh sum bit for
// bit, and the rules use it. Otherwise they sum each window afresh.
struct ExactSums {
    int lowest = std::numeric_limits<int>::max();
    float largest = 0;
    bool finite = true;

    void Add(float v) {
        if (v == 0)
            return;
        if (!std::isfinite(v)) {
            finite = false;
            return;
        }
        lowest = std::min(lowest, LowestBitExponent(v));
        largest = std::max(largest, std::fabs(v));
    }
    bool Hold(int terms, int digits, bool squared = false) const {
        if (!finite)
            return false;
        if (largest == 0)
            return true;
        const double bound = squared ? double(largest) * largest : double(largest);
        return terms * bound < std::ldexp(1.0, (squared ? 2 * lowest : lowest) + digits);
    }
};

constexpr int DoubleDigits = std::numeric_limits<double>::digits;
constexpr int FloatDigits = std::numeric_limits<float>::digits;

// ---- Fresh window sums, many bars at once ----------------------------------------------------------
//
// A block of neighbouring bars is summed together: the loop over the window outside, the bars of the
// block in vector lanes inside. Each lane adds its own bar's terms oldest first, from 0, as the fresh
// sum of that bar does, and IEEE additions, products, quotients and conversions give the same result
// in a lane as in a scalar register (there is no contraction into fused multiply-adds), so every bar
// is bit for bit its fresh sum. Blocks run from the last bar backwards, and a block writes only
// after reading all it needs, so a rule may replace its terms by its results in place.

template <typename V> [[gnu::always_inline]] inline V LoadVector(const float* from) {
    V v;
    std::memcpy(&v, from, sizeof v);
    return v;
}
template <typename V> [[gnu::always_inline]] inline void StoreVector(float* to, const V& v) {
    std::memcpy(to, &v, sizeof v);
}

// Sums the windows of p terms ending at the bars [first, n), Vectors * Lanes bars a block, and
// returns where the blocks stopped: the bars [first, returned) are left to the rule's scalar loop.
// Rule: Vectors, Sum (one vector's sums), Add(Sum&, terms, the terms in double), Store(bar, Sum).
template <typename Isa, typename Rule>
inline int SumBlocks(const Rule& rule, const float* terms, int p, int first, int n) {
    constexpr int lanes = Isa::Lanes;
    constexpr int block = Rule::Vectors * lanes;
    int bar = n;
    while (bar - block >= first) {
        bar -= block;
        typename Rule::Sum sums[Rule::Vectors] = {};
        const float* window = terms + bar - p + 1;
        for (int k = 0; k < p; ++k) {
#pragma GCC unroll 16
            for (int v = 0; v < Rule::Vectors; ++v) {
                const auto term = LoadVector<typename Isa::Floats>(window + k + v * lanes);
                typename Isa::Doubles wide;
                Isa::Widen(term, wide);
                rule.Add(sums[v], term, wide);
            }
        }
#pragma GCC unroll 16
        for (int v = 0; v < Rule::Vectors; ++v)
            rule.Store(bar + v * lanes, sums[v]);
    }
    return bar;
}

// An instruction set: Lanes bars a vector, as many doubles as a register holds. Baseline x86-64 has
// SSE2, two; where the processor has AVX, four. The results are the same on both. The block
// functions are flattened, so the conversions are inlined with the instruction set of the function
// they end up in.
struct NarrowIsa {
    static constexpr int Lanes = 2;
    using Floats = float __attribute__((vector_size(8)));
    using Doubles = double __attribute__((vector_size(16)));
    using Masks = int __attribute__((vector_size(8)));
#ifdef __SSE2__
    static void Widen(const Floats& v, Doubles& wide) {
        const __m128 low = _mm_castsi128_ps(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(&v)));
        wide = reinterpret_cast<Doubles>(_mm_cvtps_pd(low));
    }
    static void Sqrt(Doubles& v) {
        v = reinterpret_cast<Doubles>(_mm_sqrt_pd(reinterpret_cast<__m128d>(v)));
    }
#else
    static void Widen(const Floats& v, Doubles& wide) {
        wide = __builtin_convertvector(v, Doubles);
    }
    static void Sqrt(Doubles& v) {
        for (int lane = 0; lane < Lanes; ++lane)
            v[lane] = std::sqrt(v[lane]);
    }
#endif
};

template <template <typename> class Rule, typename... Args>
[[gnu::flatten]] int SumBlocksNarrow(const float* terms, int p, int first, int n, const Args&... args) {
    return SumBlocks<NarrowIsa>(Rule<NarrowIsa>{args...}, terms, p, first, n);
}

#ifdef VELANTIS_WIDE_VECTORS
struct WideIsa {
    static constexpr int Lanes = 4;
    using Floats = float __attribute__((vector_size(16)));
    using Doubles = double __attribute__((vector_size(32)));
    using Masks = int __attribute__((vector_size(16)));
    [[gnu::target("avx")]] static void Widen(const Floats& v, Doubles& wide) {
        wide = reinterpret_cast<Doubles>(_mm256_cvtps_pd(reinterpret_cast<__m128>(v)));
    }
    [[gnu::target("avx")]] static void Sqrt(Doubles& v) {
        v = reinterpret_cast<Doubles>(_mm256_sqrt_pd(reinterpret_cast<__m256d>(v)));
    }
};

template <template <typename> class Rule, typename... Args>
[[gnu::target("avx"), gnu::flatten]] int SumBlocksWide(const float* terms, int p, int first, int n,
                                                       const Args&... args) {
    return SumBlocks<WideIsa>(Rule<WideIsa>{args...}, terms, p, first, n);
}

bool HasWideVectors() {
    static const bool wide = __builtin_cpu_supports("avx");
    return wide;
}
#endif

// Runs Rule{args...} over the windows with the widest vectors the processor has.
template <template <typename> class Rule, typename... Args>
int SumWindows(const float* terms, int p, int first, int n, const Args&... args) {
#ifdef VELANTIS_WIDE_VECTORS
    if (HasWideVectors())
        return SumBlocksWide<Rule>(terms, p, first, n, args...);
#endif
    return SumBlocksNarrow<Rule>(terms, p, first, n, args...);
}

// Windows of up to this many terms are summed afresh, many bars at once, which costs less than
// checking whether a running sum would be exact; longer ones take the running sum where it is.
constexpr int ShortWindow = 48;

// Whether a running sum over windows of p terms gives every fresh sum bit for bit, and pays.
bool RunningSumPays(const float* terms, int n, int p, int digits, bool squared = false) {
    if (p <= ShortWindow)
        return false;
    ExactSums exact;
    for (int i = 0; i < n; ++i)
        exact.Add(terms[i]);
    return exact.Hold(p + 1, digits, squared);
}

// Means of the windows of x.
template <typename Isa> struct MeanRule {
    static constexpr int Vectors = 8;
    using Sum = typename Isa::Doubles;
    float* out;
    double p;
    void Add(Sum& sum, const typename Isa::Floats&, const Sum& x) const { sum += x; }
    void Store(int bar, const Sum& sum) const {
        StoreVector(out + bar, __builtin_convertvector(sum / p, typename Isa::Floats));
    }
};

// Root mean squares of the windows of the terms, scaled, written over the terms.
template <typename Isa> struct DeviationRule {
    static constexpr int Vectors = 8;
    using Sum = typename Isa::Doubles;
    float* out;
    double p;
    double scale;
    void Add(Sum& sum, const typename Isa::Floats&, const Sum& d) const { sum += d * d; }
    void Store(int bar, const Sum& sum) const {
        Sum root = sum / p;
        Isa::Sqrt(root);
        StoreVector(out + bar, __builtin_convertvector(root * scale, typename Isa::Floats));
    }
};

// RSI of the windows of the changes, rises summed in double and falls in Down, written over the
// changes.
template <typename Down> struct RsiRule {
    template <typename Isa> struct Lanes {
        using Floats = typename Isa::Floats;
        using Doubles = typename Isa::Doubles;
        static constexpr bool DoubleFalls = std::is_same_v<Down, double>;
        static constexpr int Vectors = 4;
        struct Sum {
            Doubles up;
            std::conditional_t<DoubleFalls, Doubles, Floats> down;
        };
        float* out;
        // Rise and Fall lane by lane; widening first changes no value and no comparison.
        void Add(Sum& sum, const Floats& d, const Doubles& wide) const {
            const Doubles zero{};
            sum.up += wide > zero ? wide : zero;
            if constexpr (DoubleFalls) {
                sum.down += wide < zero ? -wide : zero;
            } else {
                const Floats none{};
                sum.down += d < none ? -d : none;
            }
        }
        // RelativeStrengthRatio lane by lane.
        void Store(int bar, const Sum& sum) const {
            Doubles down;
            if constexpr (DoubleFalls)
                down = sum.down;
            else
                Isa::Widen(sum.down, down);
            const Doubles zero{};
            const Floats ratio = __builtin_convertvector(100 - 100 / (1 + sum.up / down), Floats);
            using Masks = typename Isa::Masks;
            const Masks upZero = __builtin_convertvector(sum.up == zero, Masks);
            const Masks downZero = __builtin_convertvector(down == zero, Masks);
            const Floats hundred = Floats{} + 100, fifty = Floats{} + 50;
            StoreVector(out + bar, upZero ? (downZero ? fifty : Floats{}) : (downZero ? hundred : ratio));
        }
    };
};

} // namespace

void ExponentialAverage(const float* x, int n, int p, float* out, AverageSeed seed) {
    if (n <= 0)
        return;
    p = AtLeastOne(p);
    const float first = x[0];
    const int warm = std::min(n, p - 1); // bars 1..p-1
    for (int i = 0; i < warm; ++i)
        out[i] = first;
    if (p > n)
        return;
    if (seed == AverageSeed::MeanOfFirst) {
        double sum = 0;
        for (int i = 0; i < p; ++i)
            sum += x[i];
        out[p - 1] = static_cast<float>(sum / p);
    } else {
        out[p - 1] = first;
    }
    const float a = static_cast<float>(2.0 / (p + 1));
    const float b = 1.0f - a;
    float previous = out[p - 1];
    for (int i = p; i < n; ++i) {
        previous = x[i] * a + b * previous;
        out[i] = previous;
    }
}

void SimpleAverage(const float* x, int n, int p, float* out) {
    if (n <= 0)
        return;
    p = AtLeastOne(p);
    const float first = x[0];
    for (int i = 0; i < std::min(n, p - 1); ++i)
        out[i] = first;
    if (p > n)
        return;
    // Each bar's mean is the double sum of its own window, so a bar's value does not depend on how
    // far back the series starts.
    if (RunningSumPays(x, n, p, DoubleDigits)) {
        double sum = 0;
        for (int i = 0; i < p - 1; ++i)
            sum += x[i];
        for (int i = p - 1; i < n; ++i) {
            sum += x[i];
            out[i] = static_cast<float>(sum / p);
            sum -= x[i - p + 1];
        }
        return;
    }
    const int left = SumWindows<MeanRule>(x, p, p - 1, n, out, double(p));
    for (int i = p - 1; i < left; ++i) {
        double sum = 0;
        for (const float* v = x + i - p + 1; v <= x + i; ++v)
            sum += *v;
        out[i] = static_cast<float>(sum / p);
    }
}

void RollingDeviation(const float* x, const float* s, int n, int p, float* out, double scale) {
    if (n <= 0)
        return;
    p = AtLeastOne(p);
    // Each term is the distance of a bar from its own bar's average: computed once per bar into
    // out, then each window's squares are summed from the last bar backwards, so every bar still
    // reads only terms that are not yet replaced by a result.
    for (int i = 0; i < n; ++i)
        out[i] = x[i] - s[i];
    if (p <= n) {
        const bool running = RunningSumPays(out, n, p, DoubleDigits, true);
        int last = n;
        if (!running) {
            last = SumWindows<DeviationRule>(out, p, p - 1, n, out, double(p), scale);
        }
        double sum = 0;
        for (int i = last - 1; i >= p - 1; --i) {
            if (!running || i == n - 1) {
                sum = 0;
                for (const float* d = out + i - p + 1; d <= out + i; ++d)
                    sum += static_cast<double>(*d) * *d;
            }
            const double leaving = out[i];
            out[i] = static_cast<float>(std::sqrt(sum / p) * scale);
            if (running && i > p - 1) {
                const double entering = out[i - p];
                sum = sum - leaving * leaving + entering * entering;
            }
        }
    }
    for (int i = 0; i < std::min(n, p - 1); ++i)
        out[i] = 0;
}

void BollingerBands(const float* close, int n, int p, float width, float* middle, float* upper,
                    float* lower) {
    if (n <= 0)
        return;
    p = AtLeastOne(p);
    SimpleAverage(close, n, p, middle);
    RollingDeviation(close, middle, n, p, lower); // lower holds the deviation until replaced
    for (int i = 0; i < n; ++i) {
        if (i >= p - 1) {
            const float spread = width * lower[i];
            upper[i] = middle[i] + spread;
            lower[i] = middle[i] - spread;
        } else {
            upper[i] = middle[i];
            lower[i] = middle[i];
        }
    }
}

float RelativeStrengthRatio(double up, double down) {
    if (up != 0 && down == 0)
        return 100;
    if (up == 0 && down != 0)
        return 0;
    if (up == 0 && down == 0)
        return 50;
    return static_cast<float>(100 - 100 / (1 + up / down));
}

namespace {

float Rise(float d) {
    return d > 0 ? d : 0.0f;
}
float Fall(float d) {
    return d < 0 ? -d : 0.0f;
}

// Sums the rises in double and the falls in Down over the windows of the changes held in out, from
// the last bar backwards, replacing each change by its bar's RSI once no earlier bar needs it.
template <typename Down> void RsiWindows(float* out, int n, int period, bool running) {
    int last = n;
    if (!running) {
        last = SumWindows<RsiRule<Down>::template Lanes>(out, period, period, n, out);
    }
    double up = 0;
    Down down = 0;
    for (int i = last - 1; i >= period; --i) {
        if (!running || i == n - 1) {
            up = 0;
            down = 0;
            for (const float* d = out + i - period + 1; d <= out + i; ++d) {
                up += Rise(*d);
                down += Fall(*d);
            }
        }
        const float leaving = out[i];
        out[i] = RelativeStrengthRatio(up, down);
        if (running && i > period) {
            const float entering = out[i - period];
            up = up - Rise(leaving) + Rise(entering);
            down = down - Fall(leaving) + Fall(entering);
        }
    }
}

} // namespace

void RelativeStrengthIndex(const float* close, int n, int period, float* out, RsiVariant variant) {
    if (n <= 0)
        return;
    if (period <= 0) {
        // Every window is empty.
        std::fill(out, out + n, 50.0f);
        return;
    }
    // Not Wilder's smoothing: each bar's sums are the plain sums of its own window of changes.
    out[0] = 0;
    for (int i = 1; i < n; ++i)
        out[i] = close[i] - close[i - 1];
    if (period < n) {
        if (variant.doubleFalls)
            RsiWindows<double>(out, n, period, RunningSumPays(out + 1, n - 1, period, DoubleDigits));
        else
            RsiWindows<float>(out, n, period, RunningSumPays(out + 1, n - 1, period, FloatDigits));
    }
    std::fill(out, out + std::min(n, period), variant.warmUp);
}

void RateOfChange(const float* close, int n, int period, float* out) {
    if (n <= 0)
        return;
    if (period < 0) {
        std::fill(out, out + n, 0.0f);
        return;
    }
    const int warm = std::min(n, period);
    std::fill(out, out + warm, 0.0f);
    for (int i = period; i < n; ++i) {
        const float reference = close[i - period];
        // A reference close of 0 gives the rate no value; the bar shows 0 as a fresh series would.
        out[i] = reference == 0 ? 0.0f : (close[i] - reference) * 100.0f / reference;
    }
}

void Macd(const float* close, int n, int signalPeriod, float* average26, float* average12, float* macd,
          float* signal) {
    ExponentialAverage(close, n, 26, average26);
    ExponentialAverage(close, n, 12, average12);
    for (int i = 0; i < n; ++i)
        macd[i] = average12[i] - average26[i];
    // Not the textbook signal line: its mean seed takes the first bars as they are, zeros included.
    ExponentialAverage(macd, n, signalPeriod, signal);
}

void CyclicTrack(const float* close, int n, int p, int averagePeriod, float* track, float* average,
                 AverageSeed priceSeed) {
    if (n <= 0)
        return;
    p = AtLeastOne(p);
    ExponentialAverage(close, n, p, track, priceSeed);
    for (int i = 0; i < n; ++i) {
        if (i < p || close[i] == 0)
            track[i] = 0; // a close of 0 has no percentage: never leave a price in the track
        else
            track[i] = (close[i] - track[i]) * 100.0f / close[i];
    }
    ExponentialAverage(track, n, averagePeriod, average);
}

namespace {

// The raw stochastic of bars [from, to) in order. The high and low of each window are those of a
// full scan (high from 0, low from 10,000,000, both strict); the scan is repeated only when the bar
// holding an extreme leaves the window. -1 stands for the start value (no close above 0, or none
// below 10,000,000).
void StochasticScan(const float* close, int p, int from, int to, float* raw) {
    int highAt = -1;
    int lowAt = -1;
    for (int i = from; i < to; ++i) {
        const int first = i - p + 1;
        if (highAt < first || lowAt < first) {
            float hi = 0;
            float lo = 10000000;
            highAt = lowAt = -1;
            for (int k = first; k <= i; ++k) {
                if (close[k] > hi) {
                    hi = close[k];
                    highAt = k;
                }
                if (close[k] < lo) {
                    lo = close[k];
                    lowAt = k;
                }
            }
        } else {
            if (close[i] >= close[highAt])
                highAt = i;
            if (close[i] <= close[lowAt])
                lowAt = i;
        }
        const double hi = highAt >= 0 ? close[highAt] : 0.0;
        const double lo = lowAt >= 0 ? close[lowAt] : 10000000.0;
        if (hi - lo != 0)
            raw[i] = static_cast<float>((close[i] - lo) * 100 / (hi - lo));
        else
            raw[i] = raw[i - 1];
    }
}

// The same scan lane by lane: the high and low of each window, then the raw value in double; a
// flat window is marked in repeat instead.
template <typename Isa> struct StochasticRule {
    using Floats = typename Isa::Floats;
    using Doubles = typename Isa::Doubles;
    static constexpr int Vectors = 4;
    struct Sum {
        Floats high{};
        Floats low = Floats{} + 10000000;
    };
    const float* close;
    float* raw;
    float* repeat;
    void Add(Sum& sum, const Floats& c, const Doubles&) const {
        sum.high = c > sum.high ? c : sum.high;
        sum.low = c < sum.low ? c : sum.low;
    }
    void Store(int bar, const Sum& sum) const {
        Doubles c, high, low;
        Isa::Widen(LoadVector<Floats>(close + bar), c);
        Isa::Widen(sum.high, high);
        Isa::Widen(sum.low, low);
        const Doubles range = high - low;
        StoreVector(raw + bar, __builtin_convertvector((c - low) * 100 / range, Floats));
        const auto flat = __builtin_convertvector(range == Doubles{}, typename Isa::Masks);
        StoreVector(repeat + bar, flat ? Floats{} + 1 : Floats{});
    }
};

} // namespace

void CloseStochastic(const float* close, int n, int p, int averagePeriod, float* raw, float* smooth,
                     float* average) {
    if (n <= 0)
        return;
    p = AtLeastOne(p);
    std::fill(raw, raw + std::min(n, p), 50.0f);
    if (p <= ShortWindow) {
        // Short windows are scanned afresh, many bars at once; a bar whose window is flat is marked
        // in smooth (not yet written) and repeats the previous raw value once all are known.
        const int left = SumWindows<StochasticRule>(close, p, p, n, close, raw, smooth);
        StochasticScan(close, p, p, left, raw);
        for (int i = left; i < n; ++i)
            if (smooth[i] != 0)
                raw[i] = raw[i - 1];
    } else {
        StochasticScan(close, p, p, n, raw);
    }
    ExponentialAverage(raw, n, 3, smooth);
    ExponentialAverage(smooth, n, averagePeriod, average);
}

void OnBalanceVolume(const float* close, const float* volume, int n, int averagePeriod, float* obv,
                     float* average) {
    if (n <= 0)
        return;
    // Not the textbook OBV in units: millions of units, starting from 0 on the first bar.
    obv[0] = 0;
    for (int i = 1; i < n; ++i) {
        const float d = close[i] - close[i - 1];
        if (d == 0)
            obv[i] = obv[i - 1];
        else
            obv[i] = static_cast<float>(obv[i - 1] +
                                        static_cast<double>(d / std::fabs(d) * volume[i]) / 1000000.0);
    }
    ExponentialAverage(obv, n, averagePeriod, average);
}

void HistoricVolatility(const float* difference, int n, int p, int averagePeriod, float* simple,
                        float* volatility, float* average) {
    if (n <= 0)
        return;
    p = AtLeastOne(p);
    SimpleAverage(difference, n, p, simple);
    // Annualised before it is stored, so the value is rounded to single precision once.
    RollingDeviation(difference, simple, n, p, volatility, std::sqrt(252.0));
    for (int i = 0; i < std::min(n, p - 1); ++i)
        volatility[i] = simple[i];
    ExponentialAverage(volatility, n, averagePeriod, average);
}

void WidenRange(const float* v, int n, int visible, float& low, float& high) {
    for (int i = std::max(0, n - visible - 1); i < n; ++i) {
        if (v[i] != 0 && v[i] < low)
            low = v[i];
        if (v[i] > high)
            high = v[i];
    }
}

void SymmetricIndicatorScale::Track(const float* v, int n, int visible) {
    for (int i = std::max(0, n - visible - 1); i < n; ++i) {
        if (v[i] < low && v[i] != 0)
            low = v[i];
        if (v[i] > high)
            high = v[i];
    }
}

void SymmetricIndicatorScale::Close(int paneHeight) {
    if (low == 1000000000.0 && high == 0) {
        high = 5;
        low = -5;
    }
    if (high > std::fabs(low))
        low = -high;
    else
        high = static_cast<float>(std::fabs(low));
    perPixel = 2 * high / static_cast<float>(paneHeight > 0 ? paneHeight : 1);
}

} // namespace TechChart
