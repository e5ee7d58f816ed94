// The signals grid's rules: state words at their edges, the secondary and primary signal cells,
// the number texts, the gauge fill and the chart's indicator for a preferred indicator.

#include "signals/gaugefill.h"
#include "signals/signalrules.h"
#include "core/securityparams.h"

#include <QLocale>
#include <QTest>

using namespace Signals;
using TechChart::GridSecondary;

class TestSignalRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Sets the default locale to Italian before any test runs, so every expected text below uses a
    // comma for decimals and a dot for thousands, as in "0,00" and "1.234,5".
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy)); }

    // The rows pin the edges. At 20 the word is already extreme, and at 20.01 it is not. 50 reads
    // Comprato and 49.99 reads Venduto. The slot follows the move from previous to last: 5 when it
    // fell (25 to 20), 6 when it rose (40 to 50) and 7 when it held (49.99 to 49.99).
    void rsiWords_data() {
        QTest::addColumn<float>("previous");
        QTest::addColumn<float>("last");
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("extreme");
        QTest::addColumn<int>("slot");
        QTest::newRow("20 is oversold") << 25.0f << 20.0f << "Ipervenduto" << true << 5;
        QTest::newRow("just above 20") << 20.5f << 20.01f << "Venduto" << false << 5;
        QTest::newRow("50 is bought") << 40.0f << 50.0f << "Comprato" << false << 6;
        QTest::newRow("just below 50") << 49.99f << 49.99f << "Venduto" << false << 7;
        QTest::newRow("80 is overbought") << 70.0f << 80.0f << "Ipercomprato" << true << 6;
    }
    void rsiWords() {
        QFETCH(float, previous);
        QFETCH(float, last);
        // RsiStateWord takes the values oldest first, so the pair is previous then last.
        const float rsi[] = {previous, last};
        const StateWord w = RsiStateWord(rsi, 2);
        QTEST(w.word, "word");
        QFETCH(bool, extreme);
        // Only the extreme words, Ipervenduto and Ipercomprato, get a LightRed background. All the
        // others stay White.
        QCOMPARE(w.back, extreme ? LightRed : White);
        QTEST(w.slot, "slot");
    }

    // The edges sit at two thirds of lo and of hi. With lo -3 and hi 6, the values -2 and 4 are
    // exactly on them and already extreme. Zero reads Comprato and -1 reads Venduto. The last
    // three rows show what the rules return when lo and hi bound no negative or no positive side.
    void bandWordsAtTwoThirds_data() {
        QTest::addColumn<float>("lo");
        QTest::addColumn<float>("hi");
        QTest::addColumn<float>("last");
        QTest::addColumn<QString>("roc");
        QTest::addColumn<QString>("track");
        QTest::addColumn<bool>("extreme");
        QTest::newRow("on two thirds of the minimum") << -3.0f << 6.0f << -2.0f << "Ipervenduto" << "Eccesso" << true;
        QTest::newRow("on two thirds of the maximum") << -3.0f << 6.0f << 4.0f << "Ipercomprato" << "Eccesso" << true;
        QTest::newRow("zero") << -3.0f << 6.0f << 0.0f << "Comprato" << "Normale" << false;
        QTest::newRow("between the minimum and 0") << -3.0f << 6.0f << -1.0f << "Venduto" << "Normale" << false;
        QTest::newRow("nothing but zeros") << 100000000.0f << 0.0f << 0.0f << "Ipervenduto" << "Eccesso" << true;
        QTest::newRow("no positive value, last 0") << -5.0f << 0.0f << 0.0f << "Ipercomprato" << "Eccesso" << true;
        QTest::newRow("no negative value, last 0") << 2.0f << 9.0f << 0.0f << "Ipervenduto" << "Eccesso" << true;
    }
    void bandWordsAtTwoThirds() {
        QFETCH(float, lo);
        QFETCH(float, hi);
        QFETCH(float, last);
        QFETCH(bool, extreme);
        // Both bars hold the same value, so only the level of the last value decides the word. The
        // slot is IndicatorSame in every row.
        const float v[] = {last, last};
        const StateWord roc = RocStateWord(v, 2, lo, hi);
        const StateWord track = CyclicTrackStateWord(v, 2, lo, hi);
        QTEST(roc.word, "roc");
        QTEST(track.word, "track");
        QCOMPARE(roc.back, extreme ? LightRed : White);
        // Both words share one background in every row, so a row pins the extreme colour of each.
        QCOMPARE(track.back, roc.back);
        QCOMPARE(roc.slot, int(IndicatorSame));
    }

    // The word compares MACD with its signal at the last two bars. Going from above to equal gives
    // Storno (slot 5), and going from equal to above gives Rimbalzo (slot 6); both are extreme.
    // With one quote the slot is 0 and the word tells only the side.
    void macdWords_data() {
        QTest::addColumn<QList<float>>("macd");
        QTest::addColumn<QList<float>>("signal");
        QTest::addColumn<QString>("word");
        QTest::addColumn<bool>("extreme");
        QTest::addColumn<int>("slot");
        QTest::newRow("equal after above: Storno") << QList<float>{2, 1} << QList<float>{1, 1} << "Storno" << true << 5;
        QTest::newRow("equal at both bars") << QList<float>{1, 1} << QList<float>{1, 1} << "Ribassista" << false << 7;
        QTest::newRow("above after equal: Rimbalzo") << QList<float>{1, 3} << QList<float>{1, 2} << "Rimbalzo" << true << 6;
        QTest::newRow("above at both bars") << QList<float>{3, 4} << QList<float>{1, 2} << "Rialzista" << false << 6;
        QTest::newRow("one quote below") << QList<float>{-1} << QList<float>{0} << "Ribassista" << false << 0;
        QTest::newRow("one quote above") << QList<float>{1} << QList<float>{0} << "Rialzista" << false << 0;
    }
    void macdWords() {
        QFETCH(QList<float>, macd);
        QFETCH(QList<float>, signal);
        QFETCH(bool, extreme);
        // The length is taken from macd alone, so each row gives both lists the same size.
        const StateWord w = MacdStateWord(macd.constData(), signal.constData(), int(macd.size()));
        QTEST(w.word, "word");
        QCOMPARE(w.back, extreme ? LightRed : White);
        QTEST(w.slot, "slot");
    }

    // A state word cell draws its word in DarkBlue, left and centred, and its picture at the
    // right.
    void wordCellLayout() {
        const GridCell c = StateWordCell({QStringLiteral("Comprato"), White, IndicatorRose});
        QCOMPARE(*c.text, QStringLiteral("Comprato"));
        QCOMPARE(*c.fore, DarkBlue);
        QCOMPARE(c.align, Align::LeftCentre);
        QCOMPARE(c.pictureAlign, Align::RightCentre);
        QCOMPARE(c.slot, int(IndicatorRose));
    }

    // The slot is 0, with only the background set, when the switch is off, when the value stays
    // inside the band, or when there is a single quote. Pink needs the preferred text to equal the
    // kind's name exactly, and "Macd" does not match "MACD". Otherwise a buy reads 20, or 24 when
    // preferred, and a sell reads 19, or 23 when preferred.
    void secondaryCell_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("preferred");
        QTest::addColumn<bool>("on");
        QTest::addColumn<QList<float>>("x");
        QTest::addColumn<QList<float>>("m");
        QTest::addColumn<float>("threshold");
        QTest::addColumn<float>("band");
        QTest::addColumn<bool>("pink");
        QTest::addColumn<int>("slot");
        // The kinds travel through the table as ints and are cast back at the call. They also
        // index names, so the enum order must match that array.
        const int rsi = int(GridSecondary::Rsi), roc = int(GridSecondary::Roc), macd = int(GridSecondary::Macd);
        QTest::newRow("RSI buy outside the band") << rsi << "ROC" << true << QList<float>{30, 39} << QList<float>{35, 36} << 20.0f << 0.0f << false << 20;
        QTest::newRow("RSI buy, preferred") << rsi << "RSI" << true << QList<float>{30, 39} << QList<float>{35, 36} << 20.0f << 0.0f << true << 24;
        QTest::newRow("RSI buy inside the band") << rsi << "RSI" << true << QList<float>{38, 45} << QList<float>{42, 43} << 20.0f << 0.0f << true << 0;
        QTest::newRow("switch off: background only") << rsi << "RSI" << false << QList<float>{30, 39} << QList<float>{35, 36} << 20.0f << 0.0f << true << 0;
        QTest::newRow("ROC sell on the threshold") << roc << "ROC" << true << QList<float>{1, -1} << QList<float>{0.5f, -0.8f} << 10.0f << 8.0f << true << 23;
        QTest::newRow("ROC sell inside") << roc << "RSI" << true << QList<float>{1, -1} << QList<float>{0.4f, -0.5f} << 10.0f << 8.0f << false << 0;
        QTest::newRow("ROC sell, not preferred") << roc << "RSI" << true << QList<float>{1, -1} << QList<float>{0.5f, -0.8f} << 10.0f << 8.0f << false << 19;
        QTest::newRow("Macd is not MACD") << macd << "Macd" << true << QList<float>{1, 2} << QList<float>{1, 1} << 0.0f << 0.0f << false << 20;
        QTest::newRow("MACD equal then below") << macd << "MACD" << true << QList<float>{2, 1} << QList<float>{1, 1} << 0.0f << 0.0f << true << 23;
        QTest::newRow("one quote: background only") << macd << "MACD" << true << QList<float>{2} << QList<float>{1} << 0.0f << 0.0f << true << 0;
    }
    void secondaryCell() {
        QFETCH(int, kind);
        QFETCH(QString, preferred);
        QFETCH(bool, on);
        QFETCH(QList<float>, x);
        QFETCH(QList<float>, m);
        QFETCH(float, threshold);
        QFETCH(float, band);
        QFETCH(bool, pink);
        // Only the preference and the secondary switch are set; every other field keeps its
        // default.
        SecurityParamsRecord p;
        p.PreferenzaTS = preferred;
        p.AttivazioneTSSec = on;
        static const char* const names[] = {"RSI", "ROC", "MACD", "Pista Ciclica"};
        const GridCell c = WriteSecondarySignalCell(GridSecondary(kind), x.constData(), m.constData(), int(x.size()),
                                                    threshold, band, names[kind], p);
        // A cell whose kind is not the preferred one gets LightCyan, even when it shows a signal.
        QCOMPARE(*c.back, pink ? LightRed : LightCyan);
        QTEST(c.slot, "slot");
        // The cell carries a picture only, with no text, and the picture is centred.
        QVERIFY(!c.text);
        QCOMPARE(c.pictureAlign, Align::CentreCentre);
    }

    // TipoTSPr 0 with averages of 1 and 2 bars. At the last bar, average 1 is 12 and average 2 is
    // (9+12)/2 = 10.5, which gives code 1, a buy. The same closes run once with the switch on and
    // once off.
    void primaryCell() {
        // Average 1 of one bar is the close; average 2 of two bars crosses below it at the last bar.
        const float closes[] = {10, 10, 10, 9, 12};
        SecurityParamsRecord p;
        p.TipoTSPr = 0;
        p.TSPrGGMediaM1 = 1;
        p.TSPrGGMediaM2 = 2;
        std::vector<float> a(5), b(5), c(5), d(5);
        // Every code starts at 7, so the comparison shows that each entry is overwritten, with
        // zeros when the switch is off.
        std::vector<int32_t> codes(5, 7);
        for (const bool on : {true, false}) {
            p.AttivazioneTSPr = on;
            ComputePrimarySignals(closes, 5, p, {a.data(), b.data(), c.data(), d.data()}, codes.data());
            GridRow row;
            WritePrimarySignalCell(row, codes[4]);
            const GridCell& cell = row.cells[ColPrimarySignal];
            // The primary cell is LightGreen whatever the code.
            QCOMPARE(*cell.back, LightGreen);
            QCOMPARE(cell.slot, on ? int(PrimaryBuy) : int(NoPicture));
            const std::vector<int32_t> expected = on ? std::vector<int32_t>{-1, -1, 0, 0, 1} : std::vector<int32_t>(5, 0);
            QCOMPARE(codes, expected);
            // Columns 13 to 15 of the fresh row read "0,00" after WritePrimarySignalCell alone.
            for (int col : {13, 14, 15})
                QCOMPARE(*row.cells[col].text, QStringLiteral("0,00"));
        }
        GridRow row;
        // Code 2 shows the sell picture. A code of -1, as at the first bars, shows none.
        WritePrimarySignalCell(row, 2);
        QCOMPARE(row.cells[ColPrimarySignal].slot, int(PrimarySell));
        WritePrimarySignalCell(row, -1);
        QCOMPARE(row.cells[ColPrimarySignal].slot, int(NoPicture));
    }

    // Fixed2 drops the sign of a value that rounds to zero. Fixed0 keeps the sign. CellNumber
    // reads the same locale texts back and returns 0 for empty or unreadable text.
    void numberTexts() {
        QCOMPARE(Fixed2(100000000), QStringLiteral("100000000,00"));
        QCOMPARE(Fixed2(-0.001), QStringLiteral("0,00"));
        QCOMPARE(Fixed0(-150.25), QStringLiteral("-150"));
        QCOMPARE(Grouped(1234.5, 1), QStringLiteral("1.234,5"));
        QCOMPARE(ShortDate(QDate(2026, 1, 5)), QStringLiteral("05/01/26"));
        QCOMPARE(CellNumber(QStringLiteral("100000000,00")), 100000000.0);
        QCOMPARE(CellNumber(QStringLiteral("-12,34")), -12.34);
        QCOMPARE(CellNumber(QStringLiteral("-150")), -150.0);
        QCOMPARE(CellNumber(QString()), 0.0);
        QCOMPARE(CellNumber(QStringLiteral("abc")), 0.0);
    }

    // Only the four exact names map to 0 to 3. A name that differs in case, any other name and the
    // empty text all give -1.
    void chartIndicator() {
        QCOMPARE(ChartIndicatorOf(QStringLiteral("RSI")), 0);
        QCOMPARE(ChartIndicatorOf(QStringLiteral("ROC")), 1);
        QCOMPARE(ChartIndicatorOf(QStringLiteral("MACD")), 2);
        QCOMPARE(ChartIndicatorOf(QStringLiteral("Pista Ciclica")), 3);
        for (const char* other : {"Macd", "pista ciclica", "Stocastico", "OBV", ""})
            QCOMPARE(ChartIndicatorOf(QString::fromUtf8(other)), -1);
    }

    // ---- Gauges ----

    void dialFromTheRow() {
        // The row is keyed by column. Columns missing from it read as empty text through the
        // lambda.
        QHash<int, QString> row{{ColRocMin, QStringLiteral("-12,34")}, {ColRocMax, QStringLiteral("20,50")},
                                {ColRoc, QStringLiteral("3,25")}, {ColRocAverage, QStringLiteral("1,00")},
                                {ColMacdMin, QStringLiteral("-1,2345")}, {ColMacdMax, QStringLiteral("2,5")},
                                {ColMacd, QStringLiteral("0,1235")}};
        const auto cell = [&](int c) { return row.value(c); };
        const GaugePanelFill f = FillGauges(cell);
        // -12,34 rounds half away to one decimal, -12.3.
        QCOMPARE(f.roc.minimum, -12.3);
        QCOMPARE(f.roc.maximum, 20.5);
        // Bands run from the maximum down: max to three quarters of max (15.375 becomes 15.4), on
        // to two thirds of max (13.67 becomes 13.7), then two thirds of min (-8.23 becomes -8.2),
        // three quarters of min (-9.255 becomes -9.3), and min.
        const std::array<std::array<double, 2>, 5> bands{{{20.5, 15.4}, {15.4, 13.7}, {-8.2, 13.7}, {-9.3, -8.2}, {-12.3, -9.3}}};
        for (int i = 0; i < 5; ++i)
            for (int e = 0; e < 2; ++e)
                QCOMPARE(f.roc.bands[i][e], bands[i][e]);
        // The major interval is a twelfth of the span, 32.8 / 12 = 2.73, which rounds to 2.7. The
        // minor interval is half of that.
        QCOMPARE(f.roc.majorInterval, 2.7);
        QCOMPARE(f.roc.minorInterval, 1.35);
        QCOMPARE(f.roc.label, QStringLiteral("3,25"));
        // needle1 is the current ROC as read, 3.25, and is not rounded. needle0 is the average
        // column.
        QCOMPARE(f.roc.needle1, 3.25);
        QCOMPARE(f.roc.needle0, 1.0);
        // The MACD is rounded to three decimals on a click, to two on a double-click.
        QCOMPARE(f.macd.minimum, -1.235);
        // 0,1235 rounds to 0.124.
        QCOMPARE(f.macd.needle1, 0.124);
        // Without the second argument the MACD takes three decimals; with 2 it takes two.
        const GaugePanelFill twice = FillGauges(cell, 2);
        QCOMPARE(twice.macd.minimum, -1.23);
        QCOMPARE(twice.macd.needle1, 0.12);
    }

    // The bar value is 255*(C-L)/(H-L), rounded. For example 255*2/10 = 51, and 490/989.99*255 =
    // 126.2 gives 126. A flat window gives 0. Once the high reaches 1000, both labels show no
    // decimals.
    void barAndItsLabels_data() {
        QTest::addColumn<double>("H");
        QTest::addColumn<double>("L");
        QTest::addColumn<double>("C");
        QTest::addColumn<int>("bar");
        QTest::addColumn<QString>("high");
        QTest::addColumn<QString>("last");
        QTest::newRow("51") << 20.0 << 10.0 << 12.0 << 51 << "20,00" << "12,00";
        QTest::newRow("last is lowest") << 20.0 << 10.0 << 10.0 << 0 << "20,00" << "10,00";
        QTest::newRow("flat window") << 10.0 << 10.0 << 10.0 << 0 << "10,00" << "10,00";
        QTest::newRow("last is highest") << 20.0 << 10.0 << 20.0 << 255 << "20,00" << "20,00";
        QTest::newRow("999.99 keeps decimals") << 999.99 << 10.0 << 500.0 << 126 << "999,99" << "500,00";
        QTest::newRow("1000 drops them all") << 1000.0 << 10.25 << 500.4 << 126 << "1.000" << "500";
    }
    void barAndItsLabels() {
        QFETCH(double, H);
        QFETCH(double, L);
        QFETCH(double, C);
        // The cells hold Fixed2 texts, so the values pass through the same parse the grid cells
        // get.
        const QHash<int, QString> row{{ColHighest, Fixed2(H)}, {ColLowest, Fixed2(L)}, {ColLast, Fixed2(C)}};
        const GaugePanelFill f = FillGauges([&](int c) { return row.value(c); });
        QTEST(f.bar, "bar");
        QTEST(f.lbvma, "high");
        QTEST(f.lbv, "last");
    }

    // An all-empty row gives "0,00" in the number labels, empty text labels and dials set to zero.
    void emptyRowGivesZeros() {
        const GaugePanelFill f = FillGauges([](int) { return QString(); });
        QCOMPARE(f.lbvma, QStringLiteral("0,00"));
        QCOMPARE(f.lbvmi, QStringLiteral("0,00"));
        QCOMPARE(f.lbv, QStringLiteral("0,00"));
        QCOMPARE(f.bar, 0);
        QVERIFY(f.lb1.isEmpty() && f.roc.label.isEmpty() && f.macd.label.isEmpty() && f.track.label.isEmpty());
        for (const DialFill* d : {&f.roc, &f.macd, &f.track}) {
            QCOMPARE(d->minimum, 0.0);
            QCOMPARE(d->maximum, 0.0);
            QCOMPARE(d->majorInterval, 0.0);
            QCOMPARE(d->needle0, 0.0);
        }
    }

    void roundingIsHalfAwayFromZero() {
        QCOMPARE(RoundHalfAway(-9.25, 1), -9.3);
        QCOMPARE(RoundHalfAway(0.125, 2), 0.13);
        QCOMPARE(RoundHalfAway(2.5, 0), 3.0);
        QCOMPARE(RoundHalfAway(-2.5, 0), -3.0);
        // Halves as the row's numbers read in decimal, though the doubles fall just short of them.
        const QHash<int, QString> row{{ColRocMin, QStringLiteral("-29,40")}, {ColRocMax, QStringLiteral("0,60")},
                                      {ColMacdMin, QStringLiteral("-0,06")}, {ColMacdMax, QStringLiteral("0,09")}};
        const GaugePanelFill f = FillGauges([&](int c) { return row.value(c); });
        // Decimal text -29,40 lands just short of the half after scaling, yet the result still
        // rounds away to -22.1.
        QCOMPARE(f.roc.bands[4][1], -22.1); // three quarters of -29.40 is -22.05
        QCOMPARE(f.roc.bands[3][0], -22.1);
        QCOMPARE(f.roc.bands[0][1], 0.5);   // three quarters of 0.60 is 0.45
        QCOMPARE(f.macd.majorInterval, 0.013); // a twelfth of 0.15 is 0.0125
        // 0.6/12 is 0.05 in decimal and rounds up to 0.1.
        QCOMPARE(RoundHalfAway(0.6 / 12, 1), 0.1);
        QCOMPARE(RoundHalfAway(0.04, 1), 0.0);
        QCOMPARE(RoundHalfAway(100000000, 1), 100000000.0);
    }
};

// Creates the application and runs each private slot in turn, feeding each one from its _data
// function of the same name.
QTEST_MAIN(TestSignalRules)
#include "tst_rules.moc"
