// Primary and secondary trading systems, the signal code, the equity line and the trade commission,
// with the one-bar form of the signals grid and the optimiser's simulated trading.

#include "core/securityparams.h"
#include "techchart/draw/securityrules.h"
#include "techchart/draw/tradingsystems.h"

#include "seriescheck.h"

#include <QTest>

#include <cmath>
#include <cstring>
#include <vector>

using namespace TechChart;
using Codes = std::vector<int32_t>;

Q_DECLARE_METATYPE(Codes)

namespace {

constexpr float X = NoEquityValue;

// Primary codes of the two-average rule with periods 1 and 3 on these closes (hand-checked:
// average 2 = 10, 10, 10, 11, 10, 9.5, 11.25, 12.125, 10.0625, 9.03125).
const Series CrossingCloses{10, 10, 10, 12, 9, 9, 13, 13, 8, 8};
const Codes CrossingCodes{-1, -1, -1, 1, 2, 0, 1, 0, 2, 0};

PrimarySystemParams Crossing(int m1, int m2) {
    PrimarySystemParams p;
    p.type = 0;
    p.average1 = int16_t(m1);
    p.average2 = int16_t(m2);
    return p;
}

Codes RunPrimary(const Series& close, const PrimarySystemParams& params, RsiVariant rsi = ChartRsi) {
    const int n = int(close.size());
    Series a(n), b(n), c(n), d(n);
    Codes codes(n, 12345);
    PrimaryTradingSystem(close.data(), n, params, {a.data(), b.data(), c.data(), d.data()}, codes.data(),
                         rsi);
    return codes;
}

struct Equity {
    Series line;
    float low = 100, high = 0;
};

Equity RunEquity(const Codes& codes, const Series& close, bool cumulative, const TradeFees& fees,
                 int system = PrimarySystem, int visible = -1) {
    Equity e;
    const int n = int(close.size());
    e.line.assign(n, 777);
    EquityLine(codes.data(), close.data(), n, visible < 0 ? n : visible, system, cumulative, fees,
               e.line.data(), e.low, e.high);
    return e;
}

double Simulate(const Series& closes, const PrimarySystemParams& trial, bool cumulative,
                const TradeFees& fees, SimulationReport* report = nullptr) {
    const int n = int(closes.size());
    Series a(n), b(n), c(n);
    return SimulateTrading(closes.data(), n, trial, cumulative, fees, 3000, {a.data(), b.data(), c.data()},
                           report);
}

} // namespace

class TestTradingSystems : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void signalCodeLayoutAndReading() {
        char text[16];
        FormatSignalCode(2001, text);
        QCOMPARE(QByteArray(text), QByteArray("00002001"));
        FormatSignalCode(-1, text);
        QCOMPARE(QByteArray(text), QByteArray("-00000001"));
        QCOMPARE(SignalWeight(PrimarySystem), 1);
        QCOMPARE(SignalWeight(0), 10);
        QCOMPARE(SignalWeight(6), 10000000);

        // The arithmetic reading agrees with the eight-digit text: the digit of indicator k is the
        // character at position 7 - k, the primary one at position 8; only "1" and "2" are signals.
        for (int32_t code : {0, 1, 2, 10, 2001, 20000012, 10000000, 91, 29, 900000, -1}) {
            FormatSignalCode(code, text);
            for (int system = PrimarySystem; system <= 6; ++system) {
                const char digit = text[system == PrimarySystem ? 7 : 6 - system];
                const Signal read = ReadSignal(code, system);
                const bool signal = read == Signal::Buy || read == Signal::Sell;
                QCOMPARE(signal, digit == '1' || digit == '2');
                if (signal)
                    QCOMPARE(int(read), digit - '0');
            }
        }
        QCOMPARE(ReadSignal(2001, 2), Signal::Sell);
        QCOMPARE(ReadSignal(2001, PrimarySystem), Signal::Buy);
        QCOMPARE(ReadSignal(2001, 0), Signal::None);
        QCOMPARE(ReadSignal(-1, 4), Signal::NotStarted);
        QCOMPARE(ReadSignal(91, 0), Signal::NotStarted);
        QCOMPARE(ReadSignal(91, PrimarySystem), Signal::Buy);
    }

    void primaryTradingSystem_data() {
        QTest::addColumn<Series>("close");
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<int>>("periods"); // m1, m2 or rsi, roc, roc average
        QTest::addColumn<float>("threshold");
        QTest::addColumn<Codes>("expected");
        QTest::newRow("crossing, touch then cross")
            << CrossingCloses << 0 << QList<int>{1, 3} << 0.0f << CrossingCodes;
        QTest::newRow("equal periods: no signal")
            << CrossingCloses << 0 << QList<int>{3, 3} << 0.0f << Codes{-1, -1, -1, 0, 0, 0, 0, 0, 0, 0};
        QTest::newRow("one bar") << Series{10} << 0 << QList<int>{1, 3} << 0.0f << Codes{-1};
        // RSI 50,100,100,0,100; ROC 0,10,9.09,-8.33,18.18; its 2-bar average 0,5,7.73,-2.98,11.13.
        QTest::newRow("rsi/roc") << Series{10, 11, 12, 11, 13} << 1 << QList<int>{1, 1, 2} << 50.0f
                                 << Codes{-1, -1, 1, 2, 1};
        QTest::newRow("rsi equal to threshold: no buy")
            << Series{10, 11, 12, 11, 13} << 1 << QList<int>{1, 1, 2} << 100.0f << Codes{-1, -1, 0, 0, 0};
        // The ROC falls below its average at bar 3, but nothing was bought (RSI never above 101).
        QTest::newRow("sell before any buy does nothing")
            << Series{10, 12, 11, 10, 9} << 1 << QList<int>{1, 1, 2} << 101.0f << Codes{-1, -1, 0, 0, 0};
        QTest::newRow("start bar is the largest period, not the sum")
            << Series(40, 10.0f) << 1 << QList<int>{14, 10, 30} << 0.0f << [] {
                   Codes c(40, 0);
                   std::fill(c.begin(), c.begin() + 30, -1);
                   return c;
               }();
    }
    void primaryTradingSystem() {
        QFETCH(Series, close);
        QFETCH(int, type);
        QFETCH(QList<int>, periods);
        QFETCH(float, threshold);
        QFETCH(Codes, expected);
        PrimarySystemParams p;
        p.type = int16_t(type);
        if (type == 0) {
            p.average1 = int16_t(periods[0]);
            p.average2 = int16_t(periods[1]);
        } else {
            p.rsiPeriod = int16_t(periods[0]);
            p.rocPeriod = int16_t(periods[1]);
            p.rocAveragePeriod = int16_t(periods[2]);
            p.rsiThreshold = threshold;
        }
        QCOMPARE(RunPrimary(close, p), expected);
        // The signals grid's copy (RSI 0 before its window, falls in double) gives the same codes.
        QCOMPARE(RunPrimary(close, p, GridRsi), expected);
    }

    void primaryStartBars() {
        Series close(30);
        for (int i = 0; i < 30; ++i)
            close[i] = float(10 + (i % 7) - (i % 3));
        const Codes codes = RunPrimary(close, Crossing(5, 20));
        for (int i = 0; i < 20; ++i)
            QCOMPARE(codes[i], -1);
        for (int i = 20; i < 30; ++i)
            QVERIFY(codes[i] >= 0);
        // Periods of 0 or less read nothing outside the series.
        const Codes zero = RunPrimary(close, Crossing(0, -4));
        QCOMPARE(zero[0], -1);
        QCOMPARE(zero[1], 0);
    }

    void secondarySystemCrossingsAndPosition() {
        // Indicator minus average: -1, +1 (buy), 0, -1 (through equality: no sell), +1 (a second buy
        // while in position), -1 (sell).
        const Series ind{-1, 1, 0, -1, 1, -1}, avg(6, 0.0f);
        Codes codes{-1, 0, 0, 0, 0, 0};
        SecondarySystemParams p{6, 0, SecondaryBand::None, 0};
        SecondaryTradingSystem(ind.data(), avg.data(), 6, p, 0, false, codes.data());
        QCOMPARE(codes, (Codes{-1, 10000000, 0, 0, 10000000, 20000000}));

        // Alone, the bars 2..s get -1 as a whole.
        Codes alone{-1, 0, 0, 0, 0, 0};
        p.startBar = 3;
        SecondaryTradingSystem(ind.data(), avg.data(), 6, p, 0, false, alone.data());
        QCOMPARE(alone, (Codes{-1, -1, -1, 0, 10000000, 20000000}));

        // An up-cross inside the band neither buys nor opens a position: the down-cross after it
        // does not sell.
        Codes banded{-1, 0, 0, 0};
        const Series i2{-0.1f, 0.1f, -0.1f, -0.1f}, a2(4, 0.0f);
        SecondarySystemParams half{1, 0, SecondaryBand::HalfRange, 10};
        SecondaryTradingSystem(i2.data(), a2.data(), 4, half, 4, false, banded.data());
        QCOMPARE(banded, (Codes{-1, 0, 0, 0}));
    }

    void secondaryBands_data() {
        QTest::addColumn<int>("indicator");
        QTest::addColumn<float>("threshold");
        QTest::addColumn<float>("high");
        QTest::addColumn<Series>("ind"); // two bars: before and at the up-cross
        QTest::addColumn<Series>("avg");
        QTest::addColumn<bool>("buys");
        // Around 50 with S = 40: U = 70 on the average, L = 30 on the indicator.
        QTest::newRow("rsi 25 over 24") << 0 << 40.0f << 0.0f << Series{23, 25} << Series{24, 24} << true;
        QTest::newRow("rsi 45 over 44") << 0 << 40.0f << 0.0f << Series{43, 45} << Series{44, 44} << false;
        QTest::newRow("rsi average 72") << 0 << 40.0f << 0.0f << Series{71, 73} << Series{72, 72} << true;
        QTest::newRow("threshold 0, both sides of 50")
            << 4 << 0.0f << 0.0f << Series{40, 55} << Series{45, 48} << false;
        QTest::newRow("threshold 0, indicator at 50")
            << 4 << 0.0f << 0.0f << Series{40, 50} << Series{45, 48} << true;
        // Half-range with S = 10 on a pane of +-4: T = 0.4, on the absolute average.
        QTest::newRow("average -0.3")
            << 1 << 10.0f << 4.0f << Series{-0.4f, -0.2f} << Series{-0.3f, -0.3f} << false;
        QTest::newRow("average -0.5")
            << 3 << 10.0f << 4.0f << Series{-0.6f, -0.4f} << Series{-0.5f, -0.5f} << true;
        QTest::newRow("half-range threshold 0")
            << 5 << 0.0f << 4.0f << Series{-0.1f, 0.1f} << Series{0, 0} << true;
        QTest::newRow("volatility: no band") << 6 << 90.0f << 4.0f << Series{1, 3} << Series{2, 2} << true;
    }
    void secondaryBands() {
        QFETCH(int, indicator);
        QFETCH(float, threshold);
        QFETCH(float, high);
        QFETCH(Series, ind);
        QFETCH(Series, avg);
        QFETCH(bool, buys);
        Codes codes{-1, 0};
        SecondaryTradingSystem(ind.data(), avg.data(), 2,
                               {indicator, 0, BandOfIndicator(indicator), threshold}, high, false,
                               codes.data());
        QCOMPARE(ReadSignal(codes[1], indicator), buys ? Signal::Buy : Signal::None);
    }

    void bothSystemsKeepTheirOwnDigits() {
        // Primary first, as a draw does: codes -1,-1,-1,1,2,0,1,0,2,0.
        Codes codes = RunPrimary(CrossingCloses, Crossing(1, 3));
        const Codes primaryOnly = codes;
        // MACD secondary (weight 1000) starting at bar 5, selling at bar 9 where the primary sells too.
        const Series ind{0, 0, 0, 0, 0, -1, 1, 1, -1, -1}, avg(10, 0.0f);
        SecondaryTradingSystem(ind.data(), avg.data(), 10, {2, 5, SecondaryBand::None, 0}, 1, true,
                               codes.data());
        QCOMPARE(codes, (Codes{-1, -1, -1, 9001, 9002, 0, 1001, 0, 2002, 0}));
        char text[16];
        FormatSignalCode(codes[8], text);
        QCOMPARE(QByteArray(text), QByteArray("00002002"));
        // The primary digits before the secondary start stay readable, and its equity line is the
        // same as without the secondary system.
        QCOMPARE(ReadSignal(codes[3], PrimarySystem), Signal::Buy);
        QCOMPARE(ReadSignal(codes[3], 2), Signal::NotStarted);
        const TradeFees fees{0, 1, 0, 1};
        CompareSeries(RunEquity(codes, CrossingCloses, true, fees).line,
                      RunEquity(primaryOnly, CrossingCloses, true, fees).line, 0);

        // A secondary signal where the primary has not started is not read as the opposite signal.
        Codes early{-1, -1, -1, -1, -1, 1, 0, 2};
        const Series i2{0, -1, 1, -1, 0, 0, 0, 0}, a2(8, 0.0f);
        SecondaryTradingSystem(i2.data(), a2.data(), 8, {0, 0, SecondaryBand::None, 0}, 0, true,
                               early.data());
        QCOMPARE(early, (Codes{-1, 9, 19, 29, 9, 1, 0, 2}));
        QCOMPARE(ReadSignal(early[3], 0), Signal::Sell);
        QCOMPARE(ReadSignal(early[3], PrimarySystem), Signal::NotStarted);
        QCOMPARE(ReadSignal(early[2], PrimarySystem), Signal::NotStarted);
    }

    void secondaryParamsOfASecurity() {
        SecurityParamsRecord s;
        s.GGBaseRSI = 14;
        s.GGMediaMRSI = 20;
        s.TSSecSogliaPercRSI = 40;
        s.GGMediaMMACD = 40;
        s.GGMediaOBV = 0;
        s.GGBaseVolatilita = 30;
        s.GGMediaVolatilita = 5;
        const SecondarySystemParams rsi = SecondaryParamsOf(0, s);
        QCOMPARE(rsi.startBar, 20);
        QCOMPARE(rsi.band, SecondaryBand::AroundFifty);
        QCOMPARE(rsi.threshold, 40.0f);
        QCOMPARE(SecondaryParamsOf(2, s).startBar, 26); // fixed, whatever the signal period
        QCOMPARE(SecondaryParamsOf(5, s).startBar, 1);
        QCOMPARE(SecondaryParamsOf(6, s).startBar, 30);
        QCOMPARE(SecondaryParamsOf(6, s).band, SecondaryBand::None);
        QCOMPARE(SecondaryParamsOf(3, s).band, SecondaryBand::HalfRange);
        s.TipoTSPr = -1;
        s.TSPrGGBaseRSI = 14;
        s.TSPrGGBaseROC = 10;
        s.TSPrGGMediaMROC = 30;
        QCOMPARE(PrimaryStartBar(PrimaryParamsOf(s)), 30);
    }

    void gridSecondarySignal_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<float>("threshold");
        QTest::addColumn<float>("reference");
        QTest::addColumn<Series>("ind");
        QTest::addColumn<Series>("avg");
        QTest::addColumn<int>("expected");
        const int rsi = int(GridSecondary::Rsi), roc = int(GridSecondary::Roc),
                  macd = int(GridSecondary::Macd), pc = int(GridSecondary::CyclicTrack);
        QTest::newRow("rsi inside 40..60") << rsi << 20.0f << 0.0f << Series{38, 45} << Series{42, 43} << 0;
        QTest::newRow("rsi at the lower edge")
            << rsi << 20.0f << 0.0f << Series{30, 39} << Series{35, 36} << 1;
        QTest::newRow("rsi threshold 0") << rsi << 0.0f << 0.0f << Series{40, 55} << Series{45, 48} << 0;
        QTest::newRow("roc average 0.5 of 0.8")
            << roc << 10.0f << 8.0f << Series{0, 1} << Series{0.5f, 0.5f} << 0;
        QTest::newRow("roc average on 0.8")
            << roc << 10.0f << 8.0f << Series{0, 1} << Series{0.8f, 0.8f} << 1;
        QTest::newRow("band on sells too") << pc << 10.0f << 8.0f << Series{1, 0} << Series{0.5f, 0.5f} << 0;
        QTest::newRow("sell without a buy") << pc << 10.0f << 8.0f << Series{2, 0} << Series{1, 1} << 2;
        QTest::newRow("reference 0: always outside")
            << pc << 50.0f << 0.0f << Series{-2, 0} << Series{-1, -1} << 1;
        QTest::newRow("from equality, roc") << roc << 0.0f << 0.0f << Series{1, 2} << Series{1, 1} << 0;
        QTest::newRow("from equality, macd") << macd << 0.0f << 0.0f << Series{1, 2} << Series{1, 1} << 1;
        QTest::newRow("down to equality, macd") << macd << 0.0f << 0.0f << Series{2, 1} << Series{1, 1} << 2;
        QTest::newRow("down to equality, pc") << pc << 0.0f << 0.0f << Series{2, 1} << Series{1, 1} << 0;
        QTest::newRow("same side") << roc << 0.0f << 0.0f << Series{2, 3} << Series{1, 1} << 0;
        QTest::newRow("one bar") << roc << 0.0f << 0.0f << Series{2} << Series{1} << 0;
    }
    void gridSecondarySignal() {
        QFETCH(int, kind);
        QFETCH(float, threshold);
        QFETCH(float, reference);
        QFETCH(Series, ind);
        QFETCH(Series, avg);
        QFETCH(int, expected);
        QCOMPARE(int(GridSecondarySignal(GridSecondary(kind), ind.data(), avg.data(), int(ind.size()),
                                         threshold, reference)),
                 expected);
    }

    void gridBandReference() {
        QCOMPARE(GridBandReference(Series{-3, 2, 1}.data(), Series{0, 5, -9}.data(), 3), 5.0f);
        QCOMPARE(GridBandReference(Series{-3, -2}.data(), Series{-1, -9}.data(), 2), 0.0f);
    }

    void tradeCommission() {
        QVERIFY(Near(TradeCommission(3000, 5, 0.19f), 2989.3095));
        QCOMPARE(TradeCommission(3000, 0, 0), 2998.0); // the minimum fee of 2
        QCOMPARE(TradeCommission(100, 0, 1), 98.0);
    }

    void equityLineCumulative() {
        const TradeFees fees{5, 0.19f, 5, 0.19f};
        const Series close{9, 10, 11, 12, 12};
        // Buy at 10: K = 2989.3095, Q = 298.93095, scale 3000/10. Sell at 12: K = 3587.1714 - 5 less
        // 0.19 % = 3575.3653, Q = 297.94711.
        const Series expected{X, 9.964365f, 10.960802f, 11.917884f, 11.917884f};
        Equity e = RunEquity({-1, 1, 0, 2, 0}, close, true, fees);
        CompareSeries(e.line, expected);
        QVERIFY(Near(e.low, 9.964365f) && Near(e.high, 11.917884f));
        // A second buy while in position is a hold: no reinvestment, no second entry fee.
        CompareSeries(RunEquity({-1, 1, 1, 2, 0}, close, true, fees).line, expected);
        // A sell with no position, and bars with no position yet, have no value.
        CompareSeries(RunEquity({-1, 0, 2, 0, 0}, close, true, fees).line, {X, X, X, X, X});
        // Zero fees still cost 2: the line starts at 2998 / 3000 of the first buy's close.
        CompareSeries(RunEquity({-1, 1, 0}, {10, 10, 11}, true, {}).line, {X, 9.993333f, 10.992667f});
    }

    void equityLineSimple() {
        const TradeFees fees{7, 1, 7, 1}; // fixed fees play no part here
        // Buy at 10 -> 9.9; close 11 -> 10.9; sell at 12 -> 11.9 - 0.119; flat; buy again at 13:
        // 11.781 less 1 % = 11.66319; close 14 -> 12.66319.
        Equity e = RunEquity({-1, 1, 0, 2, 0, 1, 0}, {9, 10, 11, 12, 13, 13, 14}, false, fees);
        CompareSeries(e.line, {X, 9.9f, 10.9f, 11.781f, 11.781f, 11.66319f, 12.66319f});
        QVERIFY(Near(e.low, 9.9f) && Near(e.high, 12.66319f));
        // The second buy in position holds: the line follows the close.
        CompareSeries(RunEquity({-1, 1, 1, 2, 0}, {9, 10, 11, 12, 13}, false, fees).line,
                      {X, 9.9f, 10.9f, 11.781f, 11.781f});
        // Following the RSI digit of a code instead of the primary one.
        CompareSeries(RunEquity({-1, 10, 0, 20, 0}, {9, 10, 11, 12, 13}, false, fees, 0).line,
                      {X, 9.9f, 10.9f, 11.781f, 11.781f});
    }

    void equityLineLastBarAndWindow() {
        // A buy on the last bar is closed at once with the exit fees.
        CompareSeries(RunEquity({-1, 0, 1}, {10, 10, 10}, true, {}).line, {X, X, 9.986667f});
        CompareSeries(RunEquity({-1, 0, 1}, {10, 10, 10}, false, {0, 1, 0, 1}).line, {X, X, 9.801f});
        // A position opened earlier, or held through a second buy, is valued without exit fees.
        CompareSeries(RunEquity({-1, 1, 0}, {10, 10, 11}, true, {}).line, {X, 9.993333f, 10.992667f});
        CompareSeries(RunEquity({-1, 1, 1}, {10, 10, 11}, true, {}).line, {X, 9.993333f, 10.992667f});
        // Only the visible bars are simulated: a buy before them is not seen.
        CompareSeries(RunEquity({-1, 1, 0, 2, 0}, {9, 10, 11, 12, 13}, false, {}, PrimarySystem, 3).line,
                      {X, X, X, X, X});
        // A not-started bar resets the position.
        CompareSeries(RunEquity({-1, 1, 0, -1, 0}, {9, 10, 11, 12, 13}, false, {0, 1, 0, 1}).line,
                      {X, 9.9f, 10.9f, X, X});
    }

    void equityLineCloseOfZero() {
        // The divisions by the close are skipped: the scale stays unset and the line keeps 0.
        Equity e = RunEquity({-1, 1, 0, 2}, {5, 0, 10, 0}, true, {});
        CompareSeries(e.line, {X, 0, 0, 0});
        for (float v : e.line)
            QVERIFY(std::isfinite(v));
        QCOMPARE(e.low, 100.0f);
        QCOMPARE(e.high, 0.0f);
    }

    void simulatedTrading() {
        // The chart buys at bar 4 (its first bar after the start 3); the optimiser trades one bar
        // later and first buys at 13, selling at 8.
        QCOMPARE(RunPrimary(CrossingCloses, Crossing(1, 3)), CrossingCodes);
        const TradeFees fees{0, 1, 0, 1};

        // Cumulative: 3000 less 1 % = 2970 buys 228.4615 at 13; sold at 8 = 1827.6923 less 1 %.
        QVERIFY(Near(Simulate(CrossingCloses, Crossing(1, 3), true, fees), 1809.4154, 2e-3));

        // Simple: points = 8 - 8/100*1*2 - 13 = -5.16; result 3000 + 228.4615 * -5.16.
        float returns[10];
        SimulationReport report;
        report.operationReturns = returns;
        QVERIFY(Near(Simulate(CrossingCloses, Crossing(1, 3), false, fees, &report), 1821.1385, 2e-3));
        QCOMPARE(report.operationCount, 1);
        QVERIFY(Near(returns[0], -39.68615, 1e-3));
        QCOMPARE(report.negativeCount, 1);
        QCOMPARE(report.positiveCount, 0);
        QCOMPARE(report.barsInMarket, 3.0f);

        // A buy on the last bar is closed at the same close with entry and exit fees.
        const Series last{10, 10, 10, 10, 12};
        SimulationReport lastReport;
        QVERIFY(Near(Simulate(last, Crossing(1, 3), true, {}, &lastReport), 2996, 1e-3));
        QCOMPARE(lastReport.barsInMarket, 1.0f);
        QVERIFY(Near(Simulate(last, Crossing(1, 3), false, {}), 3000, 1e-3));

        // No purchase: exactly the capital, in both modes; equal averages never trade.
        QCOMPARE(Simulate(Series(12, 5.0f), Crossing(1, 3), true, fees), 3000.0);
        QCOMPARE(Simulate(CrossingCloses, Crossing(3, 3), false, fees), 3000.0);
        QCOMPARE(Simulate(Series{}, Crossing(1, 3), false, fees), 3000.0);
    }

    void simulatedTradingWithZeroCloses() {
        // Closes of 0 skip the divisions by them; the result stays a number in both modes, whatever
        // the system.
        const Series closes{10, 10, 0, 12, 0, 13, 14, 0, 9, 0, 15, 0};
        PrimarySystemParams rsiRoc;
        rsiRoc.type = 1;
        rsiRoc.rsiPeriod = 2;
        rsiRoc.rocPeriod = 1;
        rsiRoc.rocAveragePeriod = 2;
        for (const PrimarySystemParams& p : {rsiRoc, Crossing(1, 2)}) {
            for (bool cumulative : {true, false}) {
                SimulationReport report;
                QVERIFY(std::isfinite(Simulate(closes, p, cumulative, {5, 1, 5, 1}, &report)));
                QVERIFY(std::isfinite(report.positiveSum) && std::isfinite(report.negativeSum));
            }
        }
    }

    void simulatedTradingRsiRoc() {
        // RSI 1, ROC 1, ROC average 2, threshold 50: the chart buys at bar 3 and sells at bar 4; the
        // optimiser, starting one bar later, buys only at bar 5 (13) and closes there.
        PrimarySystemParams p;
        p.type = 1;
        p.rsiPeriod = 1;
        p.rocPeriod = 1;
        p.rocAveragePeriod = 2;
        p.rsiThreshold = 50;
        const Series close{10, 11, 12, 11, 13};
        QCOMPARE(RunPrimary(close, p), (Codes{-1, -1, 1, 2, 1}));
        SimulationReport report;
        QVERIFY(Near(Simulate(close, p, true, {}, &report), 2996, 1e-3));
        QCOMPARE(report.barsInMarket, 1.0f);
    }
};

QTEST_GUILESS_MAIN(TestTradingSystems)
#include "tst_tradingsystems.moc"
