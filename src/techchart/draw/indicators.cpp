#include "techchart/draw/indicators.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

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
    ExactSums exact;
    for (int i = 0; i < n; ++i)
        exact.Add(x[i]);
    if (exact.Hold(p + 1, DoubleDigits)) {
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
    for (int i = p - 1; i < n; ++i) {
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
    ExactSums exact;
    for (int i = 0; i < n; ++i) {
        out[i] = x[i] - s[i];
        exact.Add(out[i]);
    }
    if (p <= n) {
        const bool running = exact.Hold(p + 1, DoubleDigits, true);
        double sum = 0;
        for (int k = n - p; k < n; ++k)
            sum += static_cast<double>(out[k]) * out[k];
        for (int i = n - 1; i >= p - 1; --i) {
            if (!running && i < n - 1) {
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
    double up = 0;
    Down down = 0;
    for (int i = n - 1; i >= period; --i) {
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
    ExactSums exact;
    out[0] = 0;
    for (int i = 1; i < n; ++i) {
        out[i] = close[i] - close[i - 1];
        exact.Add(out[i]);
    }
    if (period < n) {
        if (variant.doubleFalls)
            RsiWindows<double>(out, n, period, exact.Hold(period + 1, DoubleDigits));
        else
            RsiWindows<float>(out, n, period, exact.Hold(period + 1, FloatDigits));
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

void CloseStochastic(const float* close, int n, int p, int averagePeriod, float* raw, float* smooth,
                     float* average) {
    if (n <= 0)
        return;
    p = AtLeastOne(p);
    std::fill(raw, raw + std::min(n, p), 50.0f);
    // The high and low of each window are those of a full scan (high from 0, low from 10,000,000,
    // both strict); the scan is repeated only when the bar holding an extreme leaves the window.
    // -1 stands for the start value (no close above 0, or none below 10,000,000).
    int highAt = -1;
    int lowAt = -1;
    for (int i = p; i < n; ++i) {
        const int from = i - p + 1;
        if (highAt < from || lowAt < from) {
            float hi = 0;
            float lo = 10000000;
            highAt = lowAt = -1;
            for (int k = from; k <= i; ++k) {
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
