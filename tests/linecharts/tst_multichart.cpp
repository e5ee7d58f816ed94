// The multiple chart's rules: its form of the day grid, the twelve slots, the stored dates, and a
// drawing over a real data folder.

#include "core/settingsfile.h"
#include "linecharts/multichart.h"
#include "linechartsfixture.h"

#include <QTest>
#include <cmath>

Q_DECLARE_METATYPE(MissingRule)

namespace {
const QDate day0(2024, 1, 1);

QuoteRow quote(int day, std::optional<float> close) {
    return {day0.addDays(day), close, 0.0f};
}

void compareValues(const QVector<float>& actual, const QVector<float>& expected) {
    QCOMPARE(actual.size(), expected.size());
    for (qsizetype i = 0; i < actual.size(); ++i)
        QVERIFY2(std::abs(actual[i] - expected[i]) < 1e-4f,
                 qPrintable(QStringLiteral("at %1: %2, expected %3").arg(i).arg(actual[i]).arg(expected[i])));
}

int datedDays(const DayGrid& g) {
    return int(std::count_if(g.DayDates.begin(), g.DayDates.end(), [](const QDate& d) { return d.isValid(); }));
}

// Three securities over ten days from day0: ALFA every other day, BETA with wider gaps, GAMMA quoted
// only in the middle of the period.
void addThreeSecurities() {
    addSecurity(1, QStringLiteral("ALFA"), QStringLiteral("MIB"));
    addSecurity(2, QStringLiteral("BETA"), QStringLiteral("FTSE"));
    addSecurity(3, QStringLiteral("GAMMA"), QString());
    for (int d = 0; d < 10; d += 2)
        addQuote(1, day0.addDays(d), 10 + d);
    addQuote(2, day0, 20);
    addQuote(2, day0.addDays(5), 25);
    addQuote(2, day0.addDays(9), 29);
    addQuote(3, day0.addDays(4), 40);
    addQuote(3, day0.addDays(6), 46);
}

MultiChartInput input(std::initializer_list<std::pair<int, QString>> named, const QString& rule = "LINEARI") {
    MultiChartInput in;
    in.start = day0;
    in.end = day0.addDays(9);
    in.dataWord = QStringLiteral("VALORE");
    in.missingWord = rule;
    in.capWord = QStringLiteral("ROTONDI");
    in.lineStyle = QStringLiteral("CONTINUA");
    in.lineThickness = 2;
    for (const auto& [slot, name] : named)
        in.securities[size_t(slot - 1)] = {name, QStringLiteral("B%1").arg(slot), RgbTriple{qint16(slot), 0, 0}};
    return in;
}

struct Folder {
    TestHome home;
    Folder() {
        if (!home.openDatabases())
            qFatal("no databases");
        addThreeSecurities();
    }
};
} // namespace

class TestMultiChart : public QObject {
    Q_OBJECT
private slots:
    void fillExamples();
    void fillFollowsTheRulesAroundTheQuotes_data();
    void fillFollowsTheRulesAroundTheQuotes();
    void fillAlwaysMovesOn();
    void slots_();
    void notFoundLeavesTheChart();
    void dates();
};

void TestMultiChart::fillExamples() {
    const DayRange week{day0, day0.addDays(6)};
    DayGrid g = FillMissingDays({quote(3, 10), quote(6, 16)}, DataKind::Value, MissingRule::Interpolate, week);
    compareValues(g.DayValues, {0, 0, 0, 10, 12, 14, 16});
    QCOMPARE(datedDays(g), 7);

    g = FillMissingDays({quote(0, 0), quote(1, 0), quote(2, 8), quote(3, 10)}, DataKind::TotalPercent,
                        MissingRule::Interpolate, DayRange{day0, day0.addDays(3)});
    compareValues(g.DayValues, {0, 0, 0, 25});

    // The net difference and an unknown kind fill nothing: every day 0, no date.
    for (const QString& word : {QStringLiteral("DIFFERENZA % NETTA"), QStringLiteral("VALORE ")}) {
        g = FillMissingDays({quote(3, 10), quote(6, 16)}, DataKindFromWord(word), MissingRule::Carry, week);
        compareValues(g.DayValues, {0, 0, 0, 0, 0, 0, 0});
        QCOMPARE(datedDays(g), 0);
    }

    // An unknown rule leaves the gaps 0 and undated, and still carries the last value after the last quote.
    g = FillMissingDays({quote(1, 10), quote(3, 16)}, DataKind::Value, MissingRule::None, week);
    compareValues(g.DayValues, {0, 10, 0, 16, 16, 16, 16});
    QCOMPARE(g.DayDates[2], QDate());
    QCOMPARE(g.DayDates[0], QDate());
    QCOMPARE(g.DayDates[6], day0.addDays(6));

    // A Null close never becomes the base; the total difference then starts from the next one.
    g = FillMissingDays({quote(0, std::nullopt), quote(1, 5), quote(2, 10)}, DataKind::TotalPercent,
                        MissingRule::Carry, DayRange{day0, day0.addDays(2)});
    compareValues(g.DayValues, {0, 0, 100});
}

void TestMultiChart::fillFollowsTheRulesAroundTheQuotes_data() {
    QTest::addColumn<MissingRule>("rule");
    QTest::addColumn<QVector<float>>("gamma"); // quoted on days 4 (40) and 6 (46) only
    QTest::newRow("NULLI") << MissingRule::Zero << QVector<float>{0, 0, 0, 0, 40, 0, 46, 46, 46, 46};
    QTest::newRow("LINEARI") << MissingRule::Carry << QVector<float>{0, 0, 0, 0, 40, 40, 46, 46, 46, 46};
    QTest::newRow("INTERPOLATI") << MissingRule::Interpolate << QVector<float>{0, 0, 0, 0, 40, 43, 46, 46, 46, 46};
}

void TestMultiChart::fillFollowsTheRulesAroundTheQuotes() {
    QFETCH(MissingRule, rule);
    QFETCH(QVector<float>, gamma);
    Folder f;
    const DayRange range{day0, day0.addDays(9)};
    const DayGrid g = FillMissingDays(LoadQuotes(3, range.start, range.end).rows, DataKind::Value, rule, range);
    compareValues(g.DayValues, gamma);
    QCOMPARE(datedDays(g), 10);
    // BETA ends on the last day; ALFA's last quote is on day 8 and day 9 carries it.
    const DayGrid alfa = FillMissingDays(LoadQuotes(1, range.start, range.end).rows, DataKind::Value, rule, range);
    QCOMPARE(alfa.DayValues[9], 18.0f);
    QCOMPARE(alfa.DayValues[0], 10.0f);
}

void TestMultiChart::fillAlwaysMovesOn() {
    // Two quotes on one day (as a time of day would leave them) under every rule: the walk ends.
    for (MissingRule rule : {MissingRule::Zero, MissingRule::Carry, MissingRule::Interpolate, MissingRule::None}) {
        const DayGrid g = FillMissingDays({quote(1, 10), quote(1, 11), quote(4, 16)}, DataKind::Value, rule,
                                          DayRange{day0, day0.addDays(5)});
        QCOMPARE(g.DayCount, 6);
        QCOMPARE(g.DayValues[4], 16.0f);
        QCOMPARE(g.DayValues[5], 16.0f);
        // The studies' form too.
        QCOMPARE(FillMissingDays({quote(1, 10), quote(1, 11), quote(4, 16)}, DataKind::Value, rule).DayCount, 4);
    }
}

void TestMultiChart::slots_() {
    Folder f;
    // M1 blank, M2 and M5 named: two columns in slot order, labels from M2.
    ChartData data;
    StudyDrawing d = DrawMultiChartSeries(data, input({{1, QStringLiteral("   ")}, {2, QStringLiteral("GAMMA")},
                                                       {5, QStringLiteral("ALFA")}}));
    QCOMPARE(d.outcome, StudyOutcome::Drawn);
    QCOMPARE(d.securityRN, 1); // the last named slot's
    QCOMPARE(data.series.size(), 2);
    QCOMPARE(data.rowLabels.size(), 10);
    QCOMPARE(data.rowLabels.first(), QStringLiteral("01-01-24"));
    QCOMPARE(data.series[0].legendText, QStringLiteral("B2 GAMMA"));
    QCOMPARE(data.series[1].legendText, QStringLiteral("B5 ALFA"));
    QCOMPARE(data.series[0].pen.colour, (RgbTriple{2, 0, 0}));
    QCOMPARE(data.series[1].pen.colour, (RgbTriple{5, 0, 0}));
    QCOMPARE(data.series[0].pen.style, PenStyleCode(QStringLiteral("CONTINUA")));
    QCOMPARE(data.series[0].statisticFlags, qint16(0));
    compareValues(data.series[1].values, {10, 10, 12, 12, 14, 14, 16, 16, 18, 18});

    // Twelve slots with blanks among them: columns without gaps, in slot order.
    MultiChartInput many = input({});
    const QString names[] = {"ALFA", "", "BETA", " ", "GAMMA", "ALFA", "", "BETA", "GAMMA", "", "ALFA", "BETA"};
    for (int k = 0; k < 12; ++k)
        many.securities[size_t(k)].name = names[k];
    QCOMPARE(DrawMultiChartSeries(data, many).securityRN, 2);
    QStringList legends;
    for (const ChartSeries& s : data.series)
        legends << s.legendText.section(' ', 1);
    QCOMPARE(legends, (QStringList{"ALFA", "BETA", "GAMMA", "ALFA", "BETA", "GAMMA", "ALFA", "BETA"}));

    // Twelve blank names: no columns, no rows.
    QCOMPARE(DrawMultiChartSeries(data, input({})).outcome, StudyOutcome::Drawn);
    QVERIFY(data.series.isEmpty() && data.rowLabels.isEmpty());
}

void TestMultiChart::notFoundLeavesTheChart() {
    Folder f;
    ChartData data;
    (void)DrawMultiChartSeries(data, input({{1, QStringLiteral("BETA")}}));
    const ChartData before = data;
    // Sought with its blanks, " ALFA" is not found; nor is a name in M3 after two found ones.
    for (const MultiChartInput& in :
         {input({{1, QStringLiteral(" ALFA")}}),
          input({{1, QStringLiteral("ALFA")}, {2, QStringLiteral("BETA")}, {3, QStringLiteral("DELTA")}})}) {
        const StudyDrawing d = DrawMultiChartSeries(data, in);
        QCOMPARE(d.outcome, StudyOutcome::NotFound);
        QCOMPARE(d.securityRN, 0);
        QCOMPARE(data, before);
    }
}

void TestMultiChart::dates() {
    QCOMPARE(MultiChartDate(QVariant(QStringLiteral("05/03/01"))), QDate(2001, 3, 5));
    QCOMPARE(MultiChartDate(QVariant(QDate(2024, 2, 29))), QDate(2024, 2, 29));
    for (const char* text : {"abc", "01/01/24#", "01/01/24' OR 1=1", ""})
        QVERIFY2(!MultiChartDate(QVariant(QString::fromLatin1(text))).isValid(), text);

    Folder f;
    ChartData data;
    MultiChartInput in = input({{1, QStringLiteral("ALFA")}});
    in.end = in.start; // one day, one row
    QCOMPARE(DrawMultiChartSeries(data, in).outcome, StudyOutcome::Drawn);
    QCOMPARE(data.rowLabels, QStringList{QStringLiteral("01-01-24")});
    compareValues(data.series[0].values, {10});

    // An end before the start or a date that does not read: an empty chart, the names still sought.
    for (int back : {1, 5}) {
        in.end = in.start.addDays(-back);
        const StudyDrawing d = DrawMultiChartSeries(data, in);
        QCOMPARE(d.securityRN, 1);
        QVERIFY(data.rowLabels.isEmpty());
        QCOMPARE(data.series.size(), 1);
        QVERIFY(data.series[0].values.isEmpty());
    }
    in.end = MultiChartDate(QVariant(QStringLiteral("abc")));
    QCOMPARE(DrawMultiChartSeries(data, in).securityRN, 1);
    QVERIFY(data.rowLabels.isEmpty());
    in.end = day0.addDays(9);
    in.securities[1].name = QStringLiteral("NESSUNO");
    in.start = QDate();
    QCOMPARE(DrawMultiChartSeries(data, in).outcome, StudyOutcome::NotFound);
}

QTEST_MAIN(TestMultiChart)
#include "tst_multichart.moc"
