// Averages, indicators and the symmetric indicator scale of the advanced chart, with the variants of
// the signals grid and the optimiser.

#include "techchart/draw/indicators.h"

#include "seriescheck.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

using namespace TechChart;

namespace {

// The 30 closes of a widely used charting tutorial's exponential-average example.
const Series TutorialCloses{22.2734, 22.1940, 22.0847, 22.1741, 22.1840, 22.1344, 22.2337, 22.4323,
                            22.2436, 22.2933, 22.1542, 22.3926, 22.3816, 22.6109, 23.3558, 24.0519,
                            23.7530, 23.8324, 23.9516, 23.6338, 23.8225, 23.8722, 23.6537, 23.1870,
                            23.0976, 23.3260, 22.6805, 23.0976, 22.4025, 22.1725};

// Exponential average in double with a mean seed: the textbook definition the chart's rule matches
// from its seed bar on.
std::vector<double> TextbookEma(const Series& x, int p) {
    std::vector<double> e(x.size(), 0);
    double sum = 0;
    for (int i = 0; i < p; ++i)
        sum += x[i];
    e[p - 1] = sum / p;
    for (size_t i = p; i < x.size(); ++i)
        e[i] = x[i] * 2.0 / (p + 1) + e[i - 1] * (1 - 2.0 / (p + 1));
    return e;
}

// The window rules as defined: every bar's window summed afresh.
Series FreshSimpleAverage(const Series& x, int p) {
    Series out(x.size(), x[0]);
    for (size_t i = p - 1; i < x.size(); ++i) {
        double sum = 0;
        for (size_t k = i + 1 - p; k <= i; ++k)
            sum += x[k];
        out[i] = float(sum / p);
    }
    return out;
}

Series FreshDeviation(const Series& x, const Series& s, int p, double scale) {
    Series out(x.size(), 0);
    for (size_t i = p - 1; i < x.size(); ++i) {
        double sum = 0;
        for (size_t k = i + 1 - p; k <= i; ++k) {
            const double d = float(x[k] - s[k]);
            sum += d * d;
        }
        out[i] = float(std::sqrt(sum / p) * scale);
    }
    return out;
}

template <typename Down> Series FreshRsi(const Series& c, int period, float warmUp) {
    Series out(c.size(), warmUp);
    for (size_t i = period; i < c.size(); ++i) {
        double up = 0;
        Down down = 0;
        for (size_t k = i + 1 - period; k <= i; ++k) {
            const float d = c[k] - c[k - 1];
            if (d > 0)
                up += d;
            if (d < 0)
                down += -d;
        }
        out[i] = RelativeStrengthRatio(up, down);
    }
    return out;
}

// Bands of the fresh average and deviation, as BollingerBands defines them.
void FreshBands(const Series& x, int p, float width, Series& upper, Series& lower) {
    const Series middle = FreshSimpleAverage(x, p);
    const Series deviation = FreshDeviation(x, middle, p, 1);
    upper = lower = middle;
    for (size_t i = p - 1; i < x.size(); ++i) {
        upper[i] = middle[i] + width * deviation[i];
        lower[i] = middle[i] - width * deviation[i];
    }
}

// The raw close stochastic by a full scan of every bar's window.
Series ScannedStochastic(const Series& close, int p) {
    const int n = int(close.size());
    Series expected(n, 50);
    for (int i = p; i < n; ++i) {
        float hi = 0, lo = 10000000;
        for (int k = i - p + 1; k <= i; ++k) {
            if (close[k] > hi)
                hi = close[k];
            if (close[k] < lo)
                lo = close[k];
        }
        expected[i] =
            double(hi) - lo != 0 ? float((double(close[i]) - lo) * 100 / (double(hi) - lo)) : expected[i - 1];
    }
    return expected;
}

// Equal to the bit, zeros' signs included; names the first bar that is not.
bool SameBits(const Series& actual, const Series& expected, QByteArray& where) {
    for (size_t i = 0; i < std::min(actual.size(), expected.size()); ++i) {
        if (std::memcmp(&actual[i], &expected[i], sizeof(float)) != 0) {
            where += " bar " + QByteArray::number(qulonglong(i + 1)) + ": got " +
                     QByteArray::number(actual[i], 'g', 9) + ", want " +
                     QByteArray::number(expected[i], 'g', 9);
            return false;
        }
    }
    return actual.size() == expected.size();
}

// Series of several shapes: decimal prices at three scales, full-mantissa floats, ranges so wide
// that no window sum is exact, and quarter steps around zero with many ties.
std::vector<Series> WindowSumSeries(int n) {
    std::mt19937 random(11);
    std::vector<Series> all;
    for (double scale : {20.0, 0.0123, 31000.0}) {
        Series s(n);
        double price = scale;
        for (int i = 0; i < n; ++i) {
            price *= 1 + (int(random() % 2001) - 1000) / 50000.0;
            s[i] = float(std::round(price * 1000 / scale * 20) / (1000 / scale * 20));
        }
        all.push_back(s);
    }
    Series full(n), wide(n), tiny(n);
    for (int i = 0; i < n; ++i) {
        full[i] = std::uniform_real_distribution<float>(0, 100)(random);
        wide[i] = (i % 3 == 0) ? 1e-7f * float(random() % 100) : (i % 3 == 1 ? 1e7f : 0.0f);
        tiny[i] = 50 + float(random() % 100) / 8;
    }
    tiny[n / 2] = 1e-30f;
    all.push_back(full);
    all.push_back(wide);
    all.push_back(tiny);
    Series quarters(n);
    for (float& v : quarters)
        v = float(int(random() % 400) - 20) / 4.0f;
    all.push_back(quarters);
    return all;
}

} // namespace

class TestIndicators : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void exponentialAverageMatchesPublishedValues() {
        Series e(TutorialCloses.size());
        ExponentialAverage(TutorialCloses.data(), int(e.size()), 10, e.data());
        QVERIFY(Near(e[9], 22.22475, 1e-5));
        QVERIFY(Near(e[10], 22.21192, 1e-4));
        QVERIFY(Near(e[11], 22.24477, 1e-4));
        QVERIFY(Near(e[29], 22.92, 0.005)); // the tutorial's last value, shown with two decimals
        for (int i = 0; i < 9; ++i)
            QCOMPARE(e[i], TutorialCloses[0]); // warm-up: the first close, not the bar's own
    }

    void exponentialAverage_data() {
        QTest::addColumn<Series>("x");
        QTest::addColumn<int>("p");
        QTest::addColumn<int>("seed");
        QTest::addColumn<Series>("expected");
        const Series x{2, 4, 6, 8, 10};
        QTest::newRow("period 1 is the series") << x << 1 << 0 << x;
        QTest::newRow("period 0 acts as 1") << x << 0 << 0 << x;
        QTest::newRow("negative period acts as 1") << x << -3 << 0 << x;
        QTest::newRow("period = count: mean on the last bar") << x << 5 << 0 << Series{2, 2, 2, 2, 6};
        QTest::newRow("period > count: first value everywhere") << x << 9 << 0 << Series{2, 2, 2, 2, 2};
        // Bar p is the mean of 2, 4, 6; bar p+1 = 8*0.5 + 4*0.5.
        QTest::newRow("mean seed then recursion") << x << 3 << 0 << Series{2, 2, 4, 6, 8};
        // The cyclic track's chart average: bar p holds x[1], recursion from it.
        QTest::newRow("first-value seed") << x << 3 << 1 << Series{2, 2, 2, 5, 7.5};
        QTest::newRow("single bar") << Series{7} << 3 << 0 << Series{7};
    }
    void exponentialAverage() {
        QFETCH(Series, x);
        QFETCH(int, p);
        QFETCH(int, seed);
        QFETCH(Series, expected);
        Series out(x.size(), -99);
        ExponentialAverage(x.data(), int(x.size()), p, out.data(),
                           seed ? AverageSeed::FirstValue : AverageSeed::MeanOfFirst);
        CompareSeries(out, expected, 1e-6);
    }

    void simpleAverageDeviationAndBands() {
        const Series x{2, 4, 6, 8};
        Series mid(4), dev(4), up(4), low(4);
        SimpleAverage(x.data(), 4, 2, mid.data());
        CompareSeries(mid, {2, 3, 5, 7});
        // Each term uses the average of its own bar: at bar 2 the first term is 2 - x[1] = 0 and the
        // second 4 - 3 = 1, not a deviation around bar 2's mean.
        RollingDeviation(x.data(), mid.data(), 4, 2, dev.data());
        CompareSeries(dev, {0, std::sqrt(0.5f), 1, 1});
        BollingerBands(x.data(), 4, 2, 2.0f, mid.data(), up.data(), low.data());
        CompareSeries(up, {2, 3 + 2 * std::sqrt(0.5f), 7, 9});
        CompareSeries(low, {2, 3 - 2 * std::sqrt(0.5f), 3, 5});

        // Period 1: the average is the series and both bands equal the close.
        BollingerBands(x.data(), 4, 1, 2.0f, mid.data(), up.data(), low.data());
        CompareSeries(up, x);
        CompareSeries(low, x);
        // Period longer than the series: the first close everywhere; period 0 acts as 1.
        BollingerBands(x.data(), 4, 9, 2.0f, mid.data(), up.data(), low.data());
        CompareSeries(up, {2, 2, 2, 2});
        BollingerBands(x.data(), 4, 0, 2.0f, mid.data(), up.data(), low.data());
        CompareSeries(low, x);
    }

    void windowSumsEqualFreshSums() {
        // Whatever path a rule takes, every bar must equal the fresh window sum bit for bit.
        int index = 0;
        for (const Series& x : WindowSumSeries(1500)) {
            const int n = int(x.size());
            for (int p : {1, 2, 14, 50}) {
                const QByteArray where = QByteArray::number(index) + " period " + QByteArray::number(p);
                Series mean(n), deviation(n), chart(n), grid(n);
                SimpleAverage(x.data(), n, p, mean.data());
                QVERIFY2(mean == FreshSimpleAverage(x, p), where.constData());
                RollingDeviation(x.data(), mean.data(), n, p, deviation.data(), std::sqrt(252.0));
                QVERIFY2(deviation == FreshDeviation(x, mean, p, std::sqrt(252.0)), where.constData());
                RelativeStrengthIndex(x.data(), n, p, chart.data(), ChartRsi);
                QVERIFY2(chart == FreshRsi<float>(x, p, 50), where.constData());
                RelativeStrengthIndex(x.data(), n, p, grid.data(), GridRsi);
                QVERIFY2(grid == FreshRsi<double>(x, p, 0), where.constData());
            }
            ++index;
        }
    }

    void windowedRulesEqualPerBarLoops() {
        // Bars are computed many at once for short windows, one by one for the first bars of the
        // series, and by running sums or scans for long windows: every period, each path and every
        // block boundary must give the per-bar loop's result to the bit.
        const double annual = std::sqrt(252.0);
        int index = 0;
        for (const Series& x : WindowSumSeries(133)) {
            const int n = int(x.size());
            for (int period = 0; period <= n + 2; ++period) {
                const int p = std::max(period, 1);
                QByteArray where = QByteArray::number(index) + " period " + QByteArray::number(period);
                Series a(n), b(n), c(n), upper(n), lower(n);

                SimpleAverage(x.data(), n, period, a.data());
                const Series mean = FreshSimpleAverage(x, p);
                QVERIFY2(SameBits(a, mean, where), where.constData());
                RollingDeviation(x.data(), mean.data(), n, period, b.data(), annual);
                QVERIFY2(SameBits(b, FreshDeviation(x, mean, p, annual), where), where.constData());

                BollingerBands(x.data(), n, period, 2.5f, a.data(), b.data(), c.data());
                FreshBands(x, p, 2.5f, upper, lower);
                QVERIFY2(SameBits(a, mean, where) && SameBits(b, upper, where) && SameBits(c, lower, where),
                         where.constData());

                HistoricVolatility(x.data(), n, period, 3, a.data(), b.data(), c.data());
                Series volatility = FreshDeviation(x, mean, p, annual);
                std::copy(mean.begin(), mean.begin() + std::min(n, p - 1), volatility.begin());
                QVERIFY2(SameBits(b, volatility, where), where.constData());

                for (const RsiVariant variant : {ChartRsi, GridRsi, OptimiserRsi}) {
                    RelativeStrengthIndex(x.data(), n, period, a.data(), variant);
                    const float warmUp = period == 0 ? 50.0f : variant.warmUp;
                    const Series expected = variant.doubleFalls ? FreshRsi<double>(x, period, warmUp)
                                                                : FreshRsi<float>(x, period, warmUp);
                    QVERIFY2(SameBits(a, expected, where), where.constData());
                }

                CloseStochastic(x.data(), n, period, 3, a.data(), b.data(), c.data());
                QVERIFY2(SameBits(a, ScannedStochastic(x, p), where), where.constData());
            }
            ++index;
        }
    }

    void relativeStrengthRatio() {
        QCOMPARE(RelativeStrengthRatio(3, 0), 100.0f);
        QCOMPARE(RelativeStrengthRatio(0, 3), 0.0f);
        QCOMPARE(RelativeStrengthRatio(0, 0), 50.0f);
        QCOMPARE(RelativeStrengthRatio(2, 2), 50.0f);
        QVERIFY(Near(RelativeStrengthRatio(1, 0.5), 66.66667));
    }

    void relativeStrengthIndex_data() {
        QTest::addColumn<Series>("close");
        QTest::addColumn<int>("period");
        QTest::addColumn<Series>("expected");
        // Plain sums of the last N changes, not Wilder's smoothing.
        QTest::newRow("hand series") << Series{10, 11, 10.5, 10.5, 12, 11} << 3
                                     << Series{50, 50, 50, 66.666667f, 75, 60};
        QTest::newRow("rises only") << Series{1, 2, 3, 4} << 2 << Series{50, 50, 100, 100};
        QTest::newRow("falls only") << Series{4, 3, 2, 1} << 2 << Series{50, 50, 0, 0};
        QTest::newRow("unchanged") << Series{5, 5, 5, 5} << 2 << Series{50, 50, 50, 50};
        QTest::newRow("equal sums") << Series{5, 6, 5, 6} << 2 << Series{50, 50, 50, 50};
        QTest::newRow("period 1") << Series{5, 6, 5, 5} << 1 << Series{50, 100, 0, 50};
        QTest::newRow("period 0: empty windows") << Series{5, 6, 4} << 0 << Series{50, 50, 50};
        QTest::newRow("negative period") << Series{5, 6, 4} << -2 << Series{50, 50, 50};
        QTest::newRow("period >= count") << Series{5, 6, 4} << 3 << Series{50, 50, 50};
    }
    void relativeStrengthIndex() {
        QFETCH(Series, close);
        QFETCH(int, period);
        QFETCH(Series, expected);
        Series out(close.size());
        RelativeStrengthIndex(close.data(), int(close.size()), period, out.data());
        CompareSeries(out, expected);
    }

    void rsiVariantsOfGridAndOptimiser() {
        // The signals grid shows 0 before its first window; the optimiser 50, like the chart.
        const Series close{10, 11, 10.5, 10.5, 12, 11};
        Series grid(6), optimiser(6);
        RelativeStrengthIndex(close.data(), 6, 3, grid.data(), GridRsi);
        RelativeStrengthIndex(close.data(), 6, 3, optimiser.data(), OptimiserRsi);
        CompareSeries(grid, {0, 0, 0, 66.666667f, 75, 60});
        CompareSeries(optimiser, {50, 50, 50, 66.666667f, 75, 60});
        Series empty(3);
        RelativeStrengthIndex(close.data(), 3, 0, empty.data(), GridRsi);
        CompareSeries(empty, {50, 50, 50}); // period 0: every bar above it is 50

        // The chart sums falls in single precision, the grid and the optimiser in double.
        const Series c{18.85f, 13.23f, 7.23f, 5.45f, 10.98f, 3.49f};
        Series chart(6), dbl(6);
        RelativeStrengthIndex(c.data(), 6, 5, chart.data(), ChartRsi);
        RelativeStrengthIndex(c.data(), 6, 5, dbl.data(), OptimiserRsi);
        QVERIFY(chart[5] == 20.9311104f); // exact: a fuzzy compare would hide the difference
        QVERIFY(dbl[5] == 20.9311123f);
    }

    void rateOfChange_data() {
        QTest::addColumn<Series>("close");
        QTest::addColumn<int>("period");
        QTest::addColumn<Series>("expected");
        QTest::newRow("period 1, zero reference")
            << Series{10, 12, 0, 15, 9} << 1 << Series{0, 20, -100, 0, -40};
        QTest::newRow("period 2") << Series{10, 12, 11, 15} << 2 << Series{0, 0, 10, 25};
        QTest::newRow("period 0") << Series{10, 12, 0} << 0 << Series{0, 0, 0};
        QTest::newRow("period >= count") << Series{10, 12, 11} << 3 << Series{0, 0, 0};
        QTest::newRow("negative period") << Series{10, 12, 11} << -1 << Series{0, 0, 0};
    }
    void rateOfChange() {
        QFETCH(Series, close);
        QFETCH(int, period);
        QFETCH(Series, expected);
        Series out(close.size(), -99);
        RateOfChange(close.data(), int(close.size()), period, out.data());
        CompareSeries(out, expected);
    }

    void rateOfChangeInPercent() {
        Series roc(TutorialCloses.size());
        RateOfChange(TutorialCloses.data(), int(roc.size()), 12, roc.data());
        QVERIFY(Near(roc[12], (22.3816 - 22.2734) / 22.2734 * 100));
        QVERIFY(Near(roc[29], (22.1725 - 23.8324) / 23.8324 * 100));
    }

    void macd() {
        const int n = int(TutorialCloses.size());
        Series e26(n), e12(n), line(n), signal(n);
        Macd(TutorialCloses.data(), n, 9, e26.data(), e12.data(), line.data(), signal.data());
        for (int i = 0; i < 11; ++i)
            QCOMPARE(line[i], 0.0f);
        // Bars 12..25: the 12-bar average minus the first close.
        for (int i = 11; i < 25; ++i)
            QCOMPARE(line[i], e12[i] - TutorialCloses[0]);
        // From bar 26 both averages run: the textbook MACD line.
        const auto slow = TextbookEma(TutorialCloses, 26);
        const auto fast = TextbookEma(TutorialCloses, 12);
        for (int i = 25; i < n; ++i)
            QVERIFY(Near(line[i], fast[i] - slow[i], 2e-4));
        // The signal line's seed is the mean of the first 9 MACD values, zeros included.
        QVERIFY(Near(signal[8], 0));
        QCOMPARE(signal[0], 0.0f);
        Series signal13(n);
        Macd(TutorialCloses.data(), n, 13, e26.data(), e12.data(), line.data(), signal13.data());
        QVERIFY(Near(signal13[12], (double(line[11]) + line[12]) / 13, 1e-6));

        // Fewer than 12 bars: everything is 0.
        Series s(TutorialCloses.begin(), TutorialCloses.begin() + 11), a(11), b(11), l(11), g(11);
        Macd(s.data(), 11, 3, a.data(), b.data(), l.data(), g.data());
        CompareSeries(l, Series(11, 0));
        CompareSeries(g, Series(11, 0));
    }

    void cyclicTrack() {
        const Series close{10, 20, 30, 40, 0, 50};
        Series track(6), average(6);
        // The chart's price average has no mean seed: bars 1..p hold C[1].
        CyclicTrack(close.data(), 6, 2, 2, track.data(), average.data());
        // E = 10, 10, 23.3333, 34.4444, 11.4815, 37.1605; a close of 0 gives 0, not a price.
        CompareSeries(track, {0, 0, 22.22222f, 13.88889f, 0, 25.67901f});
        CompareSeries(average, {0, 0, 14.81481f, 14.19753f, 4.73251f, 18.69684f});
        VerifyFinite(track);

        // The signals grid's price average is the exponential average with its mean seed.
        CyclicTrack(close.data(), 6, 2, 2, track.data(), average.data(), AverageSeed::MeanOfFirst);
        // E = 10, 15, 25, 35, 11.6667, 37.2222
        CompareSeries(track, {0, 0, 16.66667f, 12.5f, 0, 25.55556f});

        // Period 0 acts as 1: the price average is the close and the track is 0.
        CyclicTrack(close.data(), 6, 0, 0, track.data(), average.data());
        CompareSeries(track, Series(6, 0));
        CompareSeries(average, Series(6, 0));
    }

    void closeStochastic() {
        Series raw(7), smooth(7), avg(7);
        CloseStochastic(Series{5, 6, 4, 8, 8, 8, 8}.data(), 7, 3, 2, raw.data(), smooth.data(), avg.data());
        // Bars 1..p are 50; a close on the window's high is 100; an unchanged window repeats.
        CompareSeries(raw, {50, 50, 50, 100, 100, 100, 100});
        CompareSeries(smooth, {50, 50, 50, 75, 87.5, 93.75, 96.875});
        CompareSeries(avg, {50, 50, 50, 66.66667f, 80.55556f, 89.35185f, 94.36728f});

        // All-equal window at bar p + 1 repeats the 50 of bar p; a close on the low gives 0.
        const Series flat{3, 3, 3, 2};
        Series r(4), s(4), a(4);
        CloseStochastic(flat.data(), 4, 2, 1, r.data(), s.data(), a.data());
        CompareSeries(r, {50, 50, 50, 0});

        // The high starts from 0: with negative closes 0 stays the high.
        const Series negative{-1, -2, -1};
        CloseStochastic(negative.data(), 3, 2, 1, r.data(), s.data(), a.data());
        QVERIFY(Near(r[2], 50));
        // Period 0 acts as 1: every window is one close, so every value stays 50.
        CloseStochastic(flat.data(), 4, 0, 0, r.data(), s.data(), a.data());
        CompareSeries(r, Series(4, 50));
    }

    void closeStochasticMatchesPlainScan() {
        // The window's extremes are found incrementally; they must equal a full scan on every bar.
        std::mt19937 random(7);
        const int n = 3000;
        Series close(n);
        for (int i = 0; i < n; ++i)
            close[i] = float(int(random() % 400) - 20) / 4.0f; // ties, zeros and negatives
        for (int p : {1, 2, 5, 14, 60}) {
            Series raw(n), smooth(n), avg(n);
            CloseStochastic(close.data(), n, p, 5, raw.data(), smooth.data(), avg.data());
            QVERIFY2(raw == ScannedStochastic(close, p), qPrintable(QString::number(p)));
        }
    }

    void onBalanceVolume() {
        Series obv(4), avg(4);
        OnBalanceVolume(Series{10, 11, 11, 10}.data(), Series{9, 2500000, 1000000, 500000}.data(), 4, 2,
                        obv.data(), avg.data());
        CompareSeries(obv, {0, 2.5, 2.5, 2});
        CompareSeries(avg, {0, 1.25, 2.083333f, 2.027778f});
    }

    void historicVolatility() {
        const Series d{1, 3, 2, 4};
        Series simple(4), vol(4), avg(4);
        HistoricVolatility(d.data(), 4, 2, 1, simple.data(), vol.data(), avg.data());
        const double annual = std::sqrt(252.0);
        // Bar 1 shows D[1]; from bar p the deviation around each term's own average.
        CompareSeries(vol, {1, float(std::sqrt(0.5) * annual), float(std::sqrt(0.625) * annual),
                            float(std::sqrt(0.625) * annual)});
        CompareSeries(avg, vol);
        HistoricVolatility(d.data(), 4, 1, 1, simple.data(), vol.data(), avg.data());
        CompareSeries(vol, Series(4, 0)); // period 1: every deviation is 0
    }

    void symmetricScale_data() {
        QTest::addColumn<Series>("values");
        QTest::addColumn<double>("low");
        QTest::addColumn<double>("high");
        QTest::newRow("-3..8") << Series{-3, 0, 8, 2} << -8.0 << 8.0;
        QTest::newRow("-12..4") << Series{4, -12, 0} << -12.0 << 12.0;
        QTest::newRow("2..7") << Series{2, 7, 0} << -7.0 << 7.0;
        QTest::newRow("all zero") << Series{0, 0, 0} << -5.0 << 5.0;
        QTest::newRow("one positive value") << Series{3, 3, 0} << 3.0 << 3.0;
        QTest::newRow("negative only") << Series{-1, -4, 0} << -4.0 << 4.0;
    }
    void symmetricScale() {
        QFETCH(Series, values);
        QFETCH(double, low);
        QFETCH(double, high);
        // The first bar lies before the anchor bar (the second) and never counts.
        Series series{-1000};
        series.insert(series.end(), values.begin(), values.end());
        SymmetricIndicatorScale scale;
        const int n = int(series.size());
        scale.Track(series.data(), n, n - 2);
        scale.Track(Series(n, 0).data(), n, n - 2); // an average of zeros changes nothing
        scale.Close(100);
        QCOMPARE(scale.low, low);
        QCOMPARE(double(scale.high), high);
        QCOMPARE(scale.perPixel, float(2 * high / 100));
    }

    void widenRange() {
        // From the bar before the first visible one; a 0 never lowers the low.
        float low = 10, high = 20;
        WidenRange(Series{1, 0, 9, 25, 12}.data(), 5, 3, low, high);
        QCOMPARE(low, 9.0f);
        QCOMPARE(high, 25.0f);
        WidenRange(Series{1, 0}.data(), 2, 5, low, high);
        QCOMPARE(low, 1.0f);
    }

    void nothingIsEverNonFinite() {
        // Zeros, negatives and flat runs through every rule, with degenerate periods.
        const Series close{0, 0, 5, 5, 0, -3, 0, 7, 7, 0};
        const Series volume{0, 1, 0, 2, 3, 0, 0, 1, 0, 5};
        const int n = int(close.size());
        Series a(n), b(n), c(n), d(n);
        for (int p : {-2, 0, 1, 2, 3, 20}) {
            ExponentialAverage(close.data(), n, p, a.data());
            VerifyFinite(a);
            BollingerBands(close.data(), n, p, 2, a.data(), b.data(), c.data());
            VerifyFinite(a), VerifyFinite(b), VerifyFinite(c);
            RelativeStrengthIndex(close.data(), n, p, a.data());
            VerifyFinite(a);
            RateOfChange(close.data(), n, p, a.data());
            VerifyFinite(a);
            Macd(close.data(), n, p, a.data(), b.data(), c.data(), d.data());
            VerifyFinite(c), VerifyFinite(d);
            CyclicTrack(close.data(), n, p, p, a.data(), b.data());
            VerifyFinite(a), VerifyFinite(b);
            CloseStochastic(close.data(), n, p, p, a.data(), b.data(), c.data());
            VerifyFinite(a), VerifyFinite(b), VerifyFinite(c);
            OnBalanceVolume(close.data(), volume.data(), n, p, a.data(), b.data());
            VerifyFinite(a), VerifyFinite(b);
            HistoricVolatility(close.data(), n, p, p, a.data(), b.data(), c.data());
            VerifyFinite(a), VerifyFinite(b), VerifyFinite(c);
        }
    }
};

QTEST_GUILESS_MAIN(TestIndicators)
#include "tst_indicators.moc"
