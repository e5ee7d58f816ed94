// The line charts' rules: the day grid and its missing days, the averages, the rows, the look, and
// a study's series over a real data folder.

#include "core/settingsfile.h"
#include "linecharts/lineengine.h"
#include "linechartsfixture.h"

#include <QTest>
#include <cmath>

// Registering both enums as metatypes lets QTest::addColumn and QFETCH carry them through the
// data-driven rows of fillTable.
Q_DECLARE_METATYPE(DataKind)
Q_DECLARE_METATYPE(MissingRule)

namespace {
// The two dates are three days apart, so a grid between them holds four days, two of them gaps to
// be filled.
const QDate friday(2024, 5, 10);
const QDate monday(2024, 5, 13);

QVector<float> floats(std::initializer_list<float> v) {
    return QVector<float>(v);
}

void compareValues(const QVector<float>& actual, const QVector<float>& expected) {
    QCOMPARE(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i)
        QVERIFY2(std::abs(actual[i] - expected[i]) < 1e-4f,
                 qPrintable(QStringLiteral("at %1: %2, expected %3").arg(i).arg(actual[i]).arg(expected[i])));
}
} // namespace

// QTest runs each private slot as a test; each slot ending in _data supplies the rows for the slot
// of the same name without it.
class TestLineEngine : public QObject {
    Q_OBJECT
private slots:
    void fillTable_data();
    void fillTable();
    void fillEdges();
    void words();
    void averages_data();
    void averages();
    void simpleAverageSumsEachWindowExactly();
    void sampling_data();
    void sampling();
    void statistics();
    void lookDiffersOnlyInAxisValues();
    void lookCodes();
    void lookupBindsAndTakesFirstInNameOrder();
    void studySeries();
    void studyExitsLeaveTheChart();
};

// Every row uses the same two quotes, Friday (close 10, net 1.5) and Monday (close 13, net -3),
// and varies only the data kind and the gap rule.
void TestLineEngine::fillTable_data() {
    QTest::addColumn<DataKind>("kind");
    QTest::addColumn<MissingRule>("rule");
    QTest::addColumn<QVector<float>>("expected");
    QTest::newRow("VALORE NULLI") << DataKind::Value << MissingRule::Zero << floats({10, 0, 0, 13});
    QTest::newRow("VALORE LINEARI") << DataKind::Value << MissingRule::Carry << floats({10, 10, 10, 13});
    // Interpolation steps evenly over the three intervals from 10 to 13, one per day, giving 11
    // and 12.
    QTest::newRow("VALORE INTERPOLATI") << DataKind::Value << MissingRule::Interpolate << floats({10, 11, 12, 13});
    // The total percentage is measured from the first close: (13 - 10) / 10 * 100 = 30 on Monday,
    // and the first day is its own base at 0, so zeros and carrying both give 0 on the gap.
    QTest::newRow("TOTALE NULLI") << DataKind::TotalPercent << MissingRule::Zero << floats({0, 0, 0, 30});
    QTest::newRow("TOTALE LINEARI") << DataKind::TotalPercent << MissingRule::Carry << floats({0, 0, 0, 30});
    QTest::newRow("TOTALE INTERPOLATI") << DataKind::TotalPercent << MissingRule::Interpolate
                                        << floats({0, 10, 20, 30});
    // The net kind reads the third field of each quote, not the close; interpolating from 1.5 to
    // -3 moves by -1.5 a day.
    QTest::newRow("NETTA NULLI") << DataKind::NetPercent << MissingRule::Zero << floats({1.5f, 0, 0, -3});
    QTest::newRow("NETTA LINEARI") << DataKind::NetPercent << MissingRule::Carry << floats({1.5f, 1.5f, 1.5f, -3});
    QTest::newRow("NETTA INTERPOLATI") << DataKind::NetPercent << MissingRule::Interpolate
                                       << floats({1.5f, 0, -1.5f, -3});
}

// Under all three rules every gap day receives its own date, counted on from the first quote.
void TestLineEngine::fillTable() {
    QFETCH(DataKind, kind);
    QFETCH(MissingRule, rule);
    QFETCH(QVector<float>, expected);
    const DayGrid g = FillMissingDays({{friday, 10.0f, 1.5f}, {monday, 13.0f, -3.0f}}, kind, rule);
    QCOMPARE(g.DayCount, 4);
    compareValues(g.DayValues, expected);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(g.DayDates[i], friday.addDays(i));
}

void TestLineEngine::fillEdges() {
    // The total difference from the first close: 10 then 12 is 0, 20.
    compareValues(FillMissingDays({{friday, 10.0f, 0.0f}, {friday.addDays(1), 12.0f, 0.0f}}, DataKind::TotalPercent,
                                  MissingRule::Zero)
                      .DayValues,
                  floats({0, 20}));
    // A first close of 0 gives no percentage anywhere.
    compareValues(FillMissingDays({{friday, 0.0f, 0.0f}, {monday, 12.0f, 0.0f}}, DataKind::TotalPercent,
                                  MissingRule::Interpolate)
                      .DayValues,
                  floats({0, 0, 0, 0}));
    // A Null close is 0 with its date, and carried or interpolated as 0 beside it.
    const std::vector<QuoteRow> withNull{{friday, 10.0f, 0.0f}, {monday, std::nullopt, 0.0f},
                                         {monday.addDays(2), 16.0f, 0.0f}};
    // The Null close lands on index 3 (Monday) and the quoted close of 16 on index 5; the expected
    // rows show that interpolation leaves 0 throughout the gap instead of a slope from 10.
    DayGrid g = FillMissingDays(withNull, DataKind::Value, MissingRule::Interpolate);
    compareValues(g.DayValues, floats({10, 0, 0, 0, 0, 16}));
    QCOMPARE(g.DayDates[3], monday);
    // Carrying holds 10 across Saturday and Sunday, then holds Monday's 0 across Tuesday.
    compareValues(FillMissingDays(withNull, DataKind::Value, MissingRule::Carry).DayValues,
                  floats({10, 10, 10, 0, 0, 16}));
    // One quote: one day.
    g = FillMissingDays({{friday, 7.0f, 0.0f}}, DataKind::TotalPercent, MissingRule::Zero);
    // A single quote makes a one-day grid whose total percentage is 0, since that day is its own
    // base.
    QCOMPARE(g.DayCount, 1);
    compareValues(g.DayValues, floats({0}));
    // An unknown kind: every day 0 and undated; an unknown rule: only the gap undated.
    g = FillMissingDays({{friday, 10.0f, 0.0f}, {monday, 13.0f, 0.0f}}, DataKindFromWord(QStringLiteral("VALORE ")),
                        MissingRule::Interpolate);
    compareValues(g.DayValues, floats({0, 0, 0, 0}));
    QVERIFY(std::none_of(g.DayDates.begin(), g.DayDates.end(), [](const QDate& d) { return d.isValid(); }));
    // With MissingRule::None the gap days stay 0 and undated, while the quoted days keep their
    // values and dates.
    g = FillMissingDays({{friday, 10.0f, 0.0f}, {monday, 13.0f, 0.0f}}, DataKind::Value, MissingRule::None);
    compareValues(g.DayValues, floats({10, 0, 0, 13}));
    QVERIFY(g.DayDates[0].isValid() && !g.DayDates[1].isValid() && !g.DayDates[2].isValid() && g.DayDates[3].isValid());
    // RowLabel gives an empty label for an undated day and dd-MM-yy for a dated one.
    QCOMPARE(RowLabel(g.DayDates[1]), QString());
    QCOMPARE(RowLabel(g.DayDates[3]), QStringLiteral("13-05-24"));
}

// Matching ignores case but not surrounding blanks: "VALORE " and " NULLI" both fall to None.
void TestLineEngine::words() {
    QCOMPARE(DataKindFromWord(QStringLiteral("valore")), DataKind::Value);
    QCOMPARE(DataKindFromWord(QStringLiteral("Differenza % Netta")), DataKind::NetPercent);
    QCOMPARE(DataKindFromWord(QStringLiteral("VALORE ")), DataKind::None);
    QCOMPARE(MissingRuleFromWord(QStringLiteral("interpolati")), MissingRule::Interpolate);
    QCOMPARE(MissingRuleFromWord(QStringLiteral(" NULLI")), MissingRule::None);
}

void TestLineEngine::averages_data() {
    QTest::addColumn<bool>("exponential");
    QTest::addColumn<QVector<float>>("x");
    QTest::addColumn<int>("n");
    QTest::addColumn<QVector<float>>("expected");
    const QVector<float> ones = floats({1, 2, 3, 4, 5, 6});
    // The expected rows fit this pattern: days before N repeat x[0]; day N holds the mean of the
    // first N values (1.5); after that each value moves toward x[i] by 2/(N+1). For example, 1.5 +
    // 2/3 * (4 - 1.5) = 3.16667.
    QTest::newRow("EMA 2") << true << ones << 2 << floats({1, 1, 1.5f, 3.16667f, 4.38889f, 5.46296f});
    QTest::newRow("EMA 1") << true << ones << 1 << floats({1, 1, 3, 4, 5, 6});
    // When N equals or exceeds the day count there is no day N, so every day repeats x[0].
    QTest::newRow("EMA at the day count") << true << ones << 6 << floats({1, 1, 1, 1, 1, 1});
    QTest::newRow("EMA one below") << true << ones << 5 << floats({1, 1, 1, 1, 1, 3});
    // A zero or negative N gives zeros throughout, for both kinds of average.
    QTest::newRow("EMA 0") << true << ones << 0 << floats({0, 0, 0, 0, 0, 0});
    // Day i from N on is the mean of the N days before it, not including day i: day 3 is
    // (10+20+30)/3 = 20.
    QTest::newRow("SMA 3") << false << floats({10, 20, 30, 40}) << 3 << floats({10, 10, 10, 20});
    QTest::newRow("SMA 1") << false << ones << 1 << floats({1, 1, 2, 3, 4, 5});
    QTest::newRow("SMA beyond") << false << ones << 9 << floats({1, 1, 1, 1, 1, 1});
    QTest::newRow("SMA -5") << false << ones << -5 << floats({0, 0, 0, 0, 0, 0});
}

void TestLineEngine::averages() {
    QFETCH(bool, exponential);
    QFETCH(QVector<float>, x);
    QFETCH(int, n);
    QFETCH(QVector<float>, expected);
    compareValues(exponential ? StudyExponentialAverage(x, n) : StudySimpleAverage(x, n), expected);
}

void TestLineEngine::simpleAverageSumsEachWindowExactly() {
    // Prices and values of wildly different size: each day's mean is its own window summed afresh.
    QVector<float> prices, spread;
    for (int i = 0; i < 3000; ++i) {
        prices << 10.0f + float(std::sin(i * 0.37)) * 3.3f + i * 0.013f;
        // Every seventh value is 1e12 among values near 1e-9. A running total that adds the new
        // day and drops the old one would lose the small values once a 1e12 had passed through it.
        spread << (i % 7 == 0 ? 1e12f : 1e-9f * float(i + 1));
    }
    for (const QVector<float>& x : {prices, spread}) {
        const int n = 200;
        const QVector<float> m = StudySimpleAverage(x, n);
        for (int i = n; i < x.size(); ++i) {
            double sum = 0;
            for (int j = i - n; j < i; ++j)
                sum += x[j];
            // The reference sums each window in double over x[i-n] to x[i-1] and divides by n,
            // matching the window used in the SMA rows.
            QCOMPARE(m[i], float(sum / n));
        }
    }
}

// The step rises at thresholds: 1 up to 1149 days, 3 from 1150, 5 from 1880, 19 at 7719 and 21 at
// 7720.
void TestLineEngine::sampling_data() {
    QTest::addColumn<int>("days");
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("rows");
    QTest::newRow("1") << 1 << 1 << 1;
    QTest::newRow("1149") << 1149 << 1 << 1149;
    QTest::newRow("1150") << 1150 << 3 << 384;
    QTest::newRow("1151") << 1151 << 3 << 384;
    QTest::newRow("1879") << 1879 << 3 << 627;
    QTest::newRow("1880") << 1880 << 5 << 376;
    QTest::newRow("7719") << 7719 << 19 << 407;
    QTest::newRow("7720") << 7720 << 21 << 368;
}

void TestLineEngine::sampling() {
    QFETCH(int, days);
    QFETCH(int, step);
    QFETCH(int, rows);
    QCOMPARE(SamplingStep(days), step);
    // The row count is the day count divided by the step, rounded up: 1150 / 3 = 383.3 gives 384,
    // and 7719 / 19 = 406.3 gives 407.
    QCOMPARE(RowCount(days, step), rows);
}

void TestLineEngine::statistics() {
    Study1SettingsRecord s;
    QCOMPARE(StatisticFlags(s), qint16(0));
    s.LineaRegressione = s.LineaMinimo = true;
    // The five flags take distinct bits that add up to 31 when all are set; minimum and regression
    // together make 17.
    QCOMPARE(StatisticFlags(s), qint16(17));
    s.LineaMedia = s.LineaMassimo = s.LineaDeviazione = true;
    QCOMPARE(StatisticFlags(s), qint16(31));

    // On 1..5 the deviation divides by the count, (4+1+0+1+4) / 5 = 2, giving sqrt(2). The
    // regression through perfectly linear data ends on the first and last values.
    const SeriesStatistics st = ComputeSeriesStatistics(floats({1, 2, 3, 4, 5}));
    QCOMPARE(st.minimum, 1.0);
    QCOMPARE(st.maximum, 5.0);
    QCOMPARE(st.mean, 3.0);
    QCOMPARE(st.deviation, std::sqrt(2.0));
    QCOMPARE(st.regressionFirst, 1.0);
    QCOMPARE(st.regressionLast, 5.0);
    // A single value has no spread, and its regression line sits on that value.
    const SeriesStatistics flat = ComputeSeriesStatistics(floats({4}));
    QCOMPARE(flat.deviation, 0.0);
    QCOMPARE(flat.regressionLast, 4.0);
}

void TestLineEngine::lookDiffersOnlyInAxisValues() {
    ChartSettingsRecord settings;
    auto& g = settings.ChartStyleSettings;
    g.ColoreBordoGrafico = {1, 2, 3};
    g.TipoLineaBordoGrafico = QStringLiteral("doppia");
    g.SpessoreLineaBordoGrafico = 2;
    g.PosizioneLegenda = QStringLiteral("basso a destra");
    g.EstensioneLineeAsseX = QStringLiteral("INTERNA");
    g.GrigliaVerticale = true;
    g.ColoreLineePrincipaliGrigliaY = {9, 9, 9};
    auto& s1 = settings.Study1Settings;
    s1.Legenda = true;
    s1.ValoriPerEtichettaAsseX = 7;
    s1.ValoreMassimoScalaAsseY = 50;
    s1.NumeroDivisioniPrincipaliAsseY = 4;
    auto& s2 = settings.Study2Settings;
    s2.ScalaAsseYAutomatica2 = true;
    s2.ValoriPerLineaAsseX2 = 3;
    s2.NumeroDivisioniSecondarieAsseY2 = 2;

    ChartLook one, two;
    // Both looks take the same style record and differ only in the axis settings each study input
    // draws from its own section.
    ApplyChartStyle(one, g, Study1Input(settings).axis);
    ApplyChartStyle(two, g, Study2Input(settings).axis);
    QVERIFY(one != two);
    // The ten values taken from each study's section, and nothing else.
    two.showLegend = one.showLegend;
    two.x.valuesPerLabel = one.x.valuesPerLabel;
    two.x.valuesPerTick = one.x.valuesPerTick;
    two.y.valuesPerLabel = one.y.valuesPerLabel;
    two.y.valuesPerTick = one.y.valuesPerTick;
    two.scale = one.scale;
    QCOMPARE(two, one);
}

void TestLineEngine::lookCodes() {
    ChartStyleSettingsRecord g;
    g.SpessoreLineaAsseX = 2;
    g.SpessoreLineaAsseY = 9;
    g.PosizioneLegenda = QStringLiteral("Basso A Destra");
    g.TipoLineaBordoLegenda = QStringLiteral("TRIPLA");
    g.ColoreAsseX = {10, 20, 30};
    g.ColoreLineePrincipaliGrigliaX = {40, 50, 60};
    g.ColoreStitoloGrafico = {300, 0, 0}; // no colour: the chart keeps its own
    ChartAxisSettings axis;
    axis.yMaximum = 12.5f;
    axis.yMinimum = 20;
    ChartLook look;
    const RgbTriple fillBefore = look.backdrop.fill;
    ApplyChartStyle(look, g, axis);
    // The pen width is coded from the thickness: 2 becomes 30, while 9 is out of range and gives
    // 0.
    QCOMPARE(look.x.penWidth, qint16(30));
    QCOMPARE(look.y.penWidth, qint16(0));
    // The legend position word is matched without regard to case; "TRIPLA" gives frame style 0.
    QCOMPARE(look.legendLocation, qint16(7));
    QCOMPARE(look.legend.frameStyle, qint16(0));
    QCOMPARE(look.x.fontColour, (RgbTriple{10, 20, 30}));
    // The font sizes and orientations were not set in the style record, so they come from
    // ApplyChartStyle's own values.
    QCOMPARE(look.x.fontSize, 7.6f);
    QCOMPARE(look.y.fontSize, 7.8f);
    QCOMPARE(look.x.orientation, qint16(3));
    QCOMPARE(look.y.orientation, qint16(1));
    QCOMPARE(look.backdrop.fill, fillBefore);
    // Grids switched off still take their colours.
    QCOMPARE(look.grid.xMajorStyle, qint16(0));
    QCOMPARE(look.grid.xMajorColour, (RgbTriple{40, 50, 60}));
    // The fixed scale is handed over as stored, even upside down.
    QCOMPARE(look.scale.maximum, 12.5);
    QCOMPARE(look.scale.minimum, 20.0);
}

// Names are matched without regard to case. With "ENI" stored as 9 and "eni" as 3, "Eni" finds 3.
// The apostrophe name is found, and the quoted injection text finds nothing, since the name is
// treated only as a value to match.
void TestLineEngine::lookupBindsAndTakesFirstInNameOrder() {
    TestHome home;
    QVERIFY(home.openDatabases());
    addSecurity(5, QStringLiteral("L'OREAL"));
    addSecurity(9, QStringLiteral("ENI"));
    addSecurity(3, QStringLiteral("eni"));
    QCOMPARE(FindSecurityByName(QStringLiteral("L'OREAL")).rn, std::optional<qint32>(5));
    QCOMPARE(FindSecurityByName(QStringLiteral("Eni")).rn, std::optional<qint32>(3));
    QCOMPARE(FindSecurityByName(QStringLiteral("x' OR '1'='1")).rn, std::nullopt);
    QCOMPARE(FindSecurityByName(QString()).rn, std::nullopt);
}

// Quotes on Friday (10), Monday (13) and Tuesday (14, stored with a time) give five rows; the main
// series comes out interpolated as 10 through 14.
void TestLineEngine::studySeries() {
    TestHome home;
    QVERIFY(home.openDatabases());
    addSecurity(1, QStringLiteral("ENI"));
    addQuote(1, friday, 10.0);
    addQuote(1, monday, 13.0);
    // A day stored with a time of day is still that whole day.
    sql(QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Chiusura) VALUES (1, '2024-05-14 17:30:00', 14)"));
    setStudies(QStringLiteral("ENI"));
    auto& s1 = MManager::ChartSettings.Study1Settings;
    s1.DataFine = QDate(2024, 5, 14);
    s1.LineaMediaMobile2 = true;
    s1.NumeroGiorniMediaMobile2 = 20;
    s1.LineaMediaMobile3 = true;
    s1.NumeroGiorniMediaMobile3 = -5;
    s1.StileMediaMobile3 = QStringLiteral("tratto punto");
    s1.LineaMinimo = s1.LineaRegressione = true;

    // Both study inputs are drawn from the same settings, and the same checks hold for each.
    for (const StudyInput& in : {Study1Input(MManager::ChartSettings), Study2Input(MManager::ChartSettings)}) {
        ChartData data;
        const StudyDrawing d = DrawStudySeries(data, in);
        QCOMPARE(d.outcome, StudyOutcome::Drawn);
        QCOMPARE(d.securityRN, 1);
        QCOMPARE(data.rowLabels, (QStringList{"10-05-24", "11-05-24", "12-05-24", "13-05-24", "14-05-24"}));
        QCOMPARE(data.series.size(), 3);
        QCOMPARE(data.series[0].legendText, StudyLegendText(QStringLiteral("MIB"), QStringLiteral("ENI"),
                                                             QStringLiteral("VALORE")));
        QCOMPARE(data.series[0].legendText, QStringLiteral("MIB ENI  [VALORE]"));
        compareValues(data.series[0].values, floats({10, 11, 12, 13, 14}));
        // Only the main series carries the statistic flags (minimum and regression, 17); the
        // averages get 0.
        QCOMPARE(data.series[0].statisticFlags, qint16(17));
        QCOMPARE(data.series[1].legendText, QStringLiteral("Media Mobile 2 a 20 gg"));
        // The legend writes N directly after "a", so -5 reads "a-5".
        QCOMPARE(data.series[2].legendText, QStringLiteral("Media Mobile 3 a-5 gg"));
        QCOMPARE(data.series[2].pen.style, qint16(4));
        QVERIFY(data.series[1].averageSeries && data.series[1].statisticFlags == 0);
        // N = 20 exceeds the five days, so the average repeats the first value, 10; N = -5 gives
        // zeros.
        compareValues(data.series[1].values, floats({10, 10, 10, 10, 10}));
        compareValues(data.series[2].values, floats({0, 0, 0, 0, 0}));
    }
    // Study 2 averages simply, study 1 exponentially: over 10..14 with N = 2 they part at the end.
    s1.NumeroGiorniMediaMobile2 = 2;
    ChartData one, two;
    (void)DrawStudySeries(one, Study1Input(MManager::ChartSettings));
    (void)DrawStudySeries(two, Study2Input(MManager::ChartSettings));
    // With N = 2, both averages give 10.5 on day 2. The simple one then gives (11+12)/2 = 11.5,
    // while the exponential one gives 10.5 + 2/3 * (13 - 10.5) = 12.1667.
    compareValues(one.series[1].values, StudyExponentialAverage(floats({10, 11, 12, 13, 14}), 2));
    compareValues(two.series[1].values, floats({10, 10, 10.5f, 11.5f, 12.5f}));
}

// Each failed draw returns its outcome and leaves the chart data exactly as the earlier successful
// draw left it.
void TestLineEngine::studyExitsLeaveTheChart() {
    TestHome home;
    QVERIFY(home.openDatabases());
    addSecurity(1, QStringLiteral("ENI"));
    addQuote(1, friday, 10.0);
    setStudies(QStringLiteral("ENI"));
    ChartData data;
    QCOMPARE(DrawStudySeries(data, Study1Input(MManager::ChartSettings)).outcome, StudyOutcome::Drawn);
    QCOMPARE(data.rowLabels, QStringList{"10-05-24"});
    const ChartData before = data;

    MManager::ChartSettings.Study1Settings.NomeTitolo = QStringLiteral("NESSUNO");
    // An unknown name gives NotFound with security number 0.
    StudyDrawing d = DrawStudySeries(data, Study1Input(MManager::ChartSettings));
    QCOMPARE(d.outcome, StudyOutcome::NotFound);
    QCOMPARE(d.securityRN, 0);
    QCOMPARE(data, before);

    MManager::ChartSettings.Study1Settings.NomeTitolo = QStringLiteral("ENI");
    MManager::ChartSettings.Study1Settings.DataInizio = QDate(2025, 1, 1); // after the end
    // A start after the end finds the security (number 1) but no quotes, so the outcome is
    // NoQuotes.
    d = DrawStudySeries(data, Study1Input(MManager::ChartSettings));
    QCOMPARE(d.outcome, StudyOutcome::NoQuotes);
    QCOMPARE(d.securityRN, 1);
    QCOMPARE(data, before);
}

// QTEST_MAIN supplies main and runs the slots. The moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(TestLineEngine)
#include "tst_lineengine.moc"
