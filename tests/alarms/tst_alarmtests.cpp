// The stop-loss and take-profit test and the trendline-break test, on fixture rows.

#include "alarmsfixture.h"
#include "core/helpers.h"
#include "core/lockwait.h"
#include "support/copyatstatement.h"
#include "support/lockholder.h"

#include <QMessageBox>
#include <QSqlQuery>
#include <optional>

class TestAlarmTests : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void levelFires_data();
    void levelFires();
    void alarmValueText();
    void trendlineExtrapolation();

    void stopLossTwoLevelsInOrder();
    void stopLossLeavesNoTrace();
    void stopLossSwitchAndInactive();
    void stopLossReentry();

    void trendline_data();
    void trendline();
    void trendlineLeftArmed_data();
    void trendlineLeftArmed();
    void trendlineRowAndText();
    void trendlineReferenceDay();
    void trendlineReentry();
    void overDaysMatchesSingleRuns();

    void alarmStoredWholeOrNotAtAll_data();
    void alarmStoredWholeOrNotAtAll();
    void unreadIsNotUnfired_data();
    void unreadIsNotUnfired();
    void alarmOfASecurityAnotherCopyDeleted_data();
    void alarmOfASecurityAnotherCopyDeleted();
};

void TestAlarmTests::levelFires_data() {
    QTest::addColumn<QVariant>("tipo");
    QTest::addColumn<QVariant>("level");
    QTest::addColumn<QVariant>("close");
    QTest::addColumn<QVariant>("sl");
    QTest::addColumn<QVariant>("tp");
    QTest::addColumn<int>("kind"); // -1: does not fire

    const QVariant on = -1, off = 0, null;
    const struct {
        const char* op;
        int below, equal, above;
    } table[] = {{"<=", 0, 0, -1}, {"<", 0, -1, -1}, {">=", -1, 1, 1}, {">", -1, -1, 1}};
    for (const auto& row : table) {
        const QVariant tipo = QString::fromLatin1(row.op);
        QTest::addRow("%s below", row.op) << tipo << QVariant(10.0) << QVariant(9.5) << on << on << row.below;
        QTest::addRow("%s equal", row.op) << tipo << QVariant(10.0) << QVariant(10.0) << on << on << row.equal;
        QTest::addRow("%s above", row.op) << tipo << QVariant(10.0) << QVariant(10.5) << on << on << row.above;
    }
    QTest::newRow("blanks around <=") << QVariant(" <= ") << QVariant(10.0) << QVariant(10.0) << on << on << 0;
    QTest::newRow("empty operator") << QVariant("") << QVariant(10.0) << QVariant(9.0) << on << on << -1;
    QTest::newRow("Null operator") << null << QVariant(10.0) << QVariant(9.0) << on << on << -1;
    QTest::newRow("equals sign") << QVariant("=") << QVariant(10.0) << QVariant(10.0) << on << on << -1;
    QTest::newRow("=< is not <=") << QVariant("=<") << QVariant(10.0) << QVariant(9.0) << on << on << -1;
    QTest::newRow("stop loss switch off") << QVariant("<") << QVariant(10.0) << QVariant(9.0) << off << on << -1;
    QTest::newRow("stop loss switch Null") << QVariant("<") << QVariant(10.0) << QVariant(9.0) << null << on << -1;
    QTest::newRow("take profit switch off") << QVariant(">") << QVariant(10.0) << QVariant(11.0) << on << off << -1;
    QTest::newRow("take profit switch Null") << QVariant(">") << QVariant(10.0) << QVariant(11.0) << on << null
                                             << -1;
    QTest::newRow("other switch off does not matter") << QVariant("<") << QVariant(10.0) << QVariant(9.0) << on
                                                      << off << 0;
    QTest::newRow("Null level") << QVariant("<=") << null << QVariant(9.0) << on << on << -1;
    QTest::newRow("Null close") << QVariant(">=") << QVariant(10.0) << null << on << on << -1;
    // A typed level is stored through float, an imported close as read: both are 12.3.
    QTest::newRow("typed 12.3 against imported 12.3 <=")
        << QVariant("<=") << QVariant(SingleValue(12.3)) << QVariant(12.3) << on << on << 0;
    QTest::newRow("typed 12.3 against imported 12.3 >=")
        << QVariant(">=") << QVariant(SingleValue(12.3)) << QVariant(12.3) << on << on << 1;
    QTest::newRow("typed 12.3 against imported 12.3 <")
        << QVariant("<") << QVariant(SingleValue(12.3)) << QVariant(12.3) << on << on << -1;
}

void TestAlarmTests::levelFires() {
    QFETCH(QVariant, tipo);
    QFETCH(QVariant, level);
    QFETCH(QVariant, close);
    QFETCH(QVariant, sl);
    QFETCH(QVariant, tp);
    QFETCH(int, kind);
    const std::optional<AlarmKind> got = LevelFires(tipo, level, close, sl, tp);
    QCOMPARE(got ? int(*got) : -1, kind);
}

void TestAlarmTests::alarmValueText() {
    const QLocale it(QLocale::Italian, QLocale::Italy);
    const QLocale us(QLocale::English, QLocale::UnitedStates);
    QCOMPARE(AlarmValueText(12.3f, it), QStringLiteral("12,3"));
    QCOMPARE(AlarmValueText(12.3f, us), QStringLiteral("12.3"));
    QCOMPARE(AlarmValueText(9.0f, it), QStringLiteral("9"));
    QCOMPARE(AlarmValueText(12345.67f, it), QStringLiteral("12345,67")); // no grouping
    QCOMPARE(AlarmValueText(1.2345678f, us), QStringLiteral("1.234568")); // seven digits
    QCOMPARE(AlarmValueText(0.5f, us), QStringLiteral("0.5"));
}

void TestAlarmTests::trendlineExtrapolation() {
    // First point on quote 0 at 10, second on quote 5 at 15.
    QCOMPARE(TrendlineExtrapolation(10, 15, 5, 0), 10.0f);
    QCOMPARE(TrendlineExtrapolation(10, 15, 5, 5), 15.0f);
    QCOMPARE(TrendlineExtrapolation(10, 15, 5, 6), 16.0f);
    QCOMPARE(TrendlineExtrapolation(10, 15, 5, 7), 17.0f);
    // Single precision in the stated order: s = (v1 - v2) / n, then v1 - j * s.
    const float s = (1.1f - 2.3f) / 3.0f;
    QCOMPARE(TrendlineExtrapolation(1.1f, 2.3f, 3, 7), 1.1f - 7.0f * s);
}

void TestAlarmTests::stopLossTwoLevelsInOrder() {
    AlarmsFixture f;
    addSecurity(2, QStringLiteral("ENEL"));
    addSecurity(1, QStringLiteral("ENI"));
    addCloses(2, QDate(2026, 12, 1), {11, 9});
    addCloses(1, QDate(2026, 12, 1), {20, 21});
    addLevel(2, QStringLiteral("<="), 10, QString());
    addLevel(2, QStringLiteral("<="), 12, QStringLiteral("  vendere  "));
    addLevel(2, QStringLiteral("<="), 8, QStringLiteral("non ancora"));
    addLevel(1, QStringLiteral(">"), 20.5, QVariant());
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));

    TestStopLossTakeProfit();

    // Ascending security, then descending level.
    QCOMPARE(f.raised.size(), 3);
    QCOMPARE(f.raised[0].text,
             QStringLiteral("Allarme Take Profit    scattato sul Titolo:  ENI  al Valore:  21 !!!"));
    QCOMPARE(f.raised[0].kind, qint16(1));
    QCOMPARE(f.raised[1].text,
             QStringLiteral("Allarme Stop Loss  vendere  scattato sul Titolo:  ENEL  al Valore:  9 !!!"));
    QCOMPARE(f.raised[1].kind, qint16(0));
    QCOMPARE(f.raised[2].text, QStringLiteral("Allarme Stop Loss    scattato sul Titolo:  ENEL  al Valore:  9 !!!"));
    for (const RaisedAlarm& a : f.raised)
        QCOMPARE(a.caption, QStringLiteral("Allarmi e Segnalazioni ..."));

    const QList<QVariantList> log =
        rows(QStringLiteral("SELECT Data, Ora, Tipo, RNTitolo, Valore, Note, Letto FROM Allarmi ORDER BY ID"));
    QCOMPARE(log.size(), 3);
    QCOMPARE(log[0].mid(0, 5), (QVariantList{"2026-12-11", "18:30:00", "Take Profit", 1, 21.0}));
    QVERIFY(log[0][5].isNull()); // a Null note stays Null
    QCOMPARE(log[0][6], QVariant(-1));
    QCOMPARE(log[1], (QVariantList{"2026-12-11", "18:30:00", "Stop Loss", 2, 9.0, "  vendere  ", -1}));
    QCOMPARE(log[2], (QVariantList{"2026-12-11", "18:30:00", "Stop Loss", 2, 9.0, "", -1}));
    QCOMPARE(rows(QStringLiteral("SELECT Valore, Scattato FROM SLeTP WHERE RNTitolo = 2 ORDER BY Valore")),
             (QList<QVariantList>{{8.0, 0}, {10.0, -1}, {12.0, -1}}));

    // Fired levels are not read again.
    f.raised.clear();
    TestStopLossTakeProfit();
    QVERIFY(f.raised.isEmpty());
    QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM Allarmi")).value(0).value(0).toInt(), 3);
    QLocale::setDefault(QLocale::system());
}

void TestAlarmTests::stopLossLeavesNoTrace() {
    AlarmsFixture f;
    addSecurity(1, QStringLiteral("SENZA QUOTE"));
    addLevel(1, QStringLiteral("<="), 100, QString());
    addSecurity(7, QStringLiteral("ELIMINATO"));
    addLevel(7, QStringLiteral("<="), 100, QString());
    addQuote(7, QDate(2026, 12, 1), 1);
    orphanRowsOf(7); // no Titoli row
    TestStopLossTakeProfit();
    QVERIFY(f.raised.isEmpty());
    QVERIFY(rows(QStringLiteral("SELECT * FROM Allarmi")).isEmpty());
    QCOMPARE(rows(QStringLiteral("SELECT SUM(Scattato) FROM SLeTP")).value(0).value(0).toInt(), 0);
}

void TestAlarmTests::stopLossSwitchAndInactive() {
    AlarmsFixture f;
    addSecurity(1, QStringLiteral("A"), {0, -1, 0, 0});
    addQuote(1, QDate(2026, 1, 5), 5);
    addQuote(1, QDate(2025, 1, 5), 50); // an older quote is not the newest
    addLevel(1, QStringLiteral("<"), 10, QString());
    addLevel(1, QStringLiteral(">"), 1, QString(), 0); // switched off: not read
    addLevel(1, QStringLiteral(">"), 2, QString(), -1, -1); // already fired: not read
    TestStopLossTakeProfit();
    QVERIFY(f.raised.isEmpty());
    // Turning the switch on lets a later run fire the level that stayed armed.
    sql(QStringLiteral("UPDATE Titoli SET AllarmeSL = -1"));
    TestStopLossTakeProfit();
    QCOMPARE(f.raised.size(), 1);
    QCOMPARE(f.raised[0].kind, qint16(0));
}

void TestAlarmTests::stopLossReentry() {
    AlarmsFixture f;
    addSecurity(1, QStringLiteral("A"));
    addQuote(1, QDate(2026, 1, 5), 5);
    addLevel(1, QStringLiteral("<"), 10, QString());
    addLevel(1, QStringLiteral("<"), 8, QString());
    // Another run started while the first one yields, here from inside its first alarm.
    int nested = 0;
    SetAlarmSink([&](const QString& text, const QString& caption, qint16 kind) {
        f.raised.append({text, caption, kind});
        if (nested++ == 0)
            TestStopLossTakeProfit();
    });
    TestStopLossTakeProfit();
    QCOMPARE(f.raised.size(), 2);
    QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM Allarmi")).value(0).value(0).toInt(), 2);
}

// The line of the example: 10 on the first quote, 15 on the sixth, one step per quote, so 16 and 17
// on the seventh and eighth; the reference day is the eighth quote's.
void TestAlarmTests::trendline_data() {
    QTest::addColumn<QList<double>>("closes"); // from 2026-12-01, one a day; below 0, none that day
    QTest::addColumn<QDate>("p1");
    QTest::addColumn<QDate>("p2");
    QTest::addColumn<double>("v2");
    QTest::addColumn<QVariant>("up");
    QTest::addColumn<QVariant>("down");
    QTest::addColumn<QString>("testo"); // after the run

    const QDate d0(2026, 12, 1);
    const QList<double> flat{10, 11, 12, 13, 14, 15};
    const QVariant on = -1, off = 0;
    const QString up = QStringLiteral("Cross-Up 08/12/2026"), down = QStringLiteral("Cross-Down 08/12/2026");
    const QString armed = QStringLiteral("TRENDLINE");
    QTest::newRow("15.5 then 17.2 breaks up") << flat + QList<double>{15.5, 17.2} << d0 << d0.addDays(5) << 15.0
                                              << on << on << up;
    QTest::newRow("16 then 17 does not") << flat + QList<double>{16, 17} << d0 << d0.addDays(5) << 15.0 << on << on
                                         << armed;
    QTest::newRow("on the line, then above") << flat + QList<double>{16, 17.01} << d0 << d0.addDays(5) << 15.0
                                             << on << on << up;
    QTest::newRow("on the line, then below") << flat + QList<double>{16, 16.5} << d0 << d0.addDays(5) << 15.0 << on
                                             << on << down;
    QTest::newRow("up crossing with only the downward switch")
        << flat + QList<double>{15.5, 17.2} << d0 << d0.addDays(5) << 15.0 << off << on << armed;
    QTest::newRow("down crossing with only the upward switch")
        << flat + QList<double>{16, 16.5} << d0 << d0.addDays(5) << 15.0 << on << off << armed;
    // No quote on the second point's day: n is the number of quotes read, 8, so the line
    // rises by 1 a quote from 10 and is 16 and 17 on the last two.
    QTest::newRow("no quote on the second point")
        << QList<double>{10, 11, 12, 13, 14, -1, 15, 15.5, 17.2} << d0 << d0.addDays(5) << 18.0 << on << on
        << QStringLiteral("Cross-Up 09/12/2026");
    QTest::newRow("second point before the first")
        << QList<double>{0, 10, 11, 12, 13, 14, 15, 15.5, 17.2} << QDate(2026, 12, 2) << d0 << 18.0 << on << on
        << QStringLiteral("Cross-Up 09/12/2026");
}

void TestAlarmTests::trendline() {
    QFETCH(QList<double>, closes);
    QFETCH(QDate, p1);
    QFETCH(QDate, p2);
    QFETCH(double, v2);
    QFETCH(QVariant, up);
    QFETCH(QVariant, down);
    QFETCH(QString, testo);
    AlarmsFixture f;
    addSecurity(1, QStringLiteral("ENI"), {0, 0, up, down});
    const QDate d0(2026, 12, 1);
    for (int i = 0; i < closes.size(); ++i)
        if (closes[i] >= 0)
            addQuote(1, d0.addDays(i), closes[i]);
    const qint32 line = addTrendline(1, p1, 10, p2, v2);
    TestTrendlineBreaks(d0.addDays(closes.size() - 1));
    QCOMPARE(testoOf(line), testo);
    const bool fired = testo != QLatin1String("TRENDLINE");
    QCOMPARE(f.raised.size(), fired ? 1 : 0);
    QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM Allarmi")).value(0).value(0).toInt(), fired ? 1 : 0);
    if (fired)
        QCOMPARE(f.raised[0].kind, qint16(testo.startsWith(QLatin1String("Cross-Up")) ? 3 : 2));
}

void TestAlarmTests::trendlineLeftArmed_data() {
    QTest::addColumn<QDate>("p1");
    QTest::addColumn<QDate>("p2");
    QTest::addColumn<QDate>("reference");
    const QDate d0(2026, 12, 1);
    // Quotes from d0 to d0 + 7; a close far above every line on the last one.
    QTest::newRow("both points on one day") << d0.addDays(3) << d0.addDays(3) << d0.addDays(7);
    QTest::newRow("one quote from the first point") << d0.addDays(7) << d0.addDays(2) << d0.addDays(7);
    QTest::newRow("no quote from the first point") << d0.addDays(20) << d0.addDays(2) << d0.addDays(7);
    QTest::newRow("second point after the reference day") << d0 << d0.addDays(8) << d0.addDays(7);
    // Only quotes up to the reference day count: the jump on its next day is not read.
    QTest::newRow("quotes after the reference day") << d0 << d0.addDays(5) << d0.addDays(6);
}

void TestAlarmTests::trendlineLeftArmed() {
    QFETCH(QDate, p1);
    QFETCH(QDate, p2);
    QFETCH(QDate, reference);
    AlarmsFixture f;
    addSecurity(1, QStringLiteral("ENI"));
    addCloses(1, QDate(2026, 12, 1), {10, 10, 10, 10, 10, 10, 10, 90});
    const qint32 line = addTrendline(1, p1, 10, p2, 10.5);
    TestTrendlineBreaks(reference);
    QCOMPARE(testoOf(line), QStringLiteral("TRENDLINE"));
    QVERIFY(f.raised.isEmpty());
    QVERIFY(rows(QStringLiteral("SELECT * FROM Allarmi")).isEmpty());
}

void TestAlarmTests::trendlineRowAndText() {
    AlarmsFixture f;
    QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
    addSecurity(1, QStringLiteral("ENI"));
    // A weekend between the sixth and the seventh quote moves the line by one step only.
    const QList<QDate> days{{2026, 11, 30}, {2026, 12, 1}, {2026, 12, 2}, {2026, 12, 3},
                            {2026, 12, 4},  {2026, 12, 7}, {2026, 12, 8}, {2026, 12, 9}};
    const QList<double> closes{10, 11, 12, 13, 14, 15, 16.5, 15.25};
    for (int i = 0; i < days.size(); ++i)
        addQuote(1, days[i], closes[i]);
    const qint32 line = addTrendline(1, days[0], 10, days[5], 15);
    const qint32 fired = addTrendline(1, days[0], 10, days[5], 15, QStringLiteral("Cross-Down 02/04/2002"));
    const qint32 plain = addTrendline(1, days[0], 10, days[5], 15, QStringLiteral(" "));

    TestTrendlineBreaks(QDate(2026, 12, 11));

    QCOMPARE(testoOf(line), QStringLiteral("Cross-Down 09/12/2026"));
    QCOMPARE(testoOf(fired), QStringLiteral("Cross-Down 02/04/2002"));
    QCOMPARE(testoOf(plain), QStringLiteral(" "));
    QCOMPARE(f.raised.size(), 1);
    QCOMPARE(f.raised[0].text, QStringLiteral("Allarme Perforazione Trendline al Ribasso scattato sul Titolo:  ENI"
                                              "  al Valore:  15,25 !!!"));
    QCOMPARE(f.raised[0].caption, QStringLiteral("Allarmi e Segnalazioni ..."));
    QCOMPARE(f.raised[0].kind, qint16(2));
    QCOMPARE(rows(QStringLiteral("SELECT Data, Ora, Tipo, RNTitolo, Valore, Note, Letto FROM Allarmi")),
             (QList<QVariantList>{
                 {"2026-12-11", "18:30:00", "Cross-Down", 1, 15.25, "Perforazione Trendline al Ribasso", -1}}));
    QLocale::setDefault(QLocale::system());
}

void TestAlarmTests::trendlineReferenceDay() {
    AlarmsFixture f;
    addSecurity(1, QStringLiteral("ENI"));
    const QDate today = f.home.clock().today();
    addCloses(1, today.addDays(-7), {10, 11, 12, 13, 14, 15, 15.5, 17.2});
    addTrendline(1, today.addDays(-7), 10, today.addDays(-2), 15);
    // Without a day the test works as of the clock's today.
    TestTrendlineBreaks();
    QCOMPARE(rows(QStringLiteral("SELECT Data, Tipo FROM Allarmi")),
             (QList<QVariantList>{{DbDate(today), "Cross-Up"}}));
}

void TestAlarmTests::trendlineReentry() {
    AlarmsFixture f;
    addSecurity(1, QStringLiteral("ENI"));
    const QDate d0(2026, 12, 1);
    addCloses(1, d0, {10, 11, 12, 13, 14, 15, 15.5, 17.2});
    addTrendline(1, d0, 10, d0.addDays(5), 15);
    addTrendline(1, d0, 10, d0.addDays(5), 15);
    int nested = 0;
    SetAlarmSink([&](const QString& text, const QString& caption, qint16 kind) {
        f.raised.append({text, caption, kind});
        if (nested++ == 0)
            TestTrendlineBreaks(d0.addDays(7));
    });
    TestTrendlineBreaks(d0.addDays(7));
    QCOMPARE(f.raised.size(), 2);
    QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM Allarmi")).value(0).value(0).toInt(), 2);
}

// Lines of one security with different first points, tested over a run of days: the same alarms,
// in the same order, as one run per day.
void TestAlarmTests::overDaysMatchesSingleRuns() {
    AlarmsFixture f;
    addSecurity(1, QStringLiteral("ENI"));
    const QDate d0(2026, 11, 2);
    QList<double> closes;
    for (int i = 0; i < 40; ++i)
        closes << 10 + (i % 7) - (i % 3) * 0.5;
    addCloses(1, d0, closes);
    addTrendline(1, d0.addDays(20), 12, d0.addDays(25), 12.1);
    addTrendline(1, d0.addDays(2), 12, d0.addDays(12), 12.2);
    addTrendline(1, d0.addDays(5), 13, d0.addDays(6), 12.9);
    const auto outcome = [] {
        return rows(QStringLiteral("SELECT Data, Tipo, Valore FROM Allarmi ORDER BY ID")) +
               rows(QStringLiteral("SELECT Testo FROM ElementiGrafici ORDER BY RN"));
    };
    for (int i = 0; i < 15; ++i)
        TestTrendlineBreaks(d0.addDays(24 + i));
    const QList<QVariantList> single = outcome();
    const QList<RaisedAlarm> singleRaised = f.raised;
    QCOMPARE(singleRaised.size(), 3);
    sql(QStringLiteral("DELETE FROM Allarmi"));
    sql(QStringLiteral("UPDATE ElementiGrafici SET Testo = 'TRENDLINE'"));
    f.raised.clear();
    QList<int> done;
    TestTrendlineBreaksOverDays(d0.addDays(24), 15, [&](int n) { done << n; });
    QCOMPARE(outcome(), single);
    QCOMPARE(f.raised.size(), singleRaised.size());
    for (int i = 0; i < singleRaised.size(); ++i)
        QCOMPARE(f.raised[i].text, singleRaised[i].text);
    QCOMPARE(done.size(), 15);
    QCOMPARE(done.last(), 15);
}

// A fired level's flag or line's mark and its log row are stored together or not at all. With
// another copy holding the file (for writing at the alarm's start, or for reading over its commit)
// or a log row the file refuses, nothing of the alarm is stored or raised, the test stops (a run
// over several days tests no later day) and one message names the alarm; the next test fires it
// once.
namespace {
// ENI's closes over ten days, with a take-profit level and a rising trendline that both fire on the
// eighth; the test of one `run`: 0 the levels, 1 the trendlines, 2 the trendlines over three days.
struct DueAlarms {
    int run;
    QDate d0{2026, 12, 1};
    qint32 line = 0;
    QList<int> daysDone;
    explicit DueAlarms(int r) : run(r) {
        addSecurity(1, QStringLiteral("ENI"));
        addCloses(1, d0, {10, 11, 12, 13, 14, 15, 15.5, 17.2, 17.3, 17.4});
        addLevel(1, QStringLiteral(">"), 16, QStringLiteral("vendere"));
        line = addTrendline(1, d0, 10, d0.addDays(5), 15);
    }
    void test() {
        if (run == 0)
            TestStopLossTakeProfit();
        else if (run == 1)
            TestTrendlineBreaks(d0.addDays(7));
        else
            TestTrendlineBreaksOverDays(d0.addDays(7), 3, [this](int done) { daysDone << done; });
    }
    bool fired() const {
        return run == 0 ? rows(QStringLiteral("SELECT Scattato FROM SLeTP")).value(0).value(0).toInt() != 0
                        : testoOf(line) != QLatin1String("TRENDLINE");
    }
};
} // namespace

void TestAlarmTests::alarmStoredWholeOrNotAtAll_data() {
    QTest::addColumn<int>("run"); // 0 the levels, 1 the trendlines, 2 the trendlines over three days
    QTest::addColumn<QByteArray>("hold"); // how the other copy holds the file; empty: the log row refused
    const char* runs[] = {"level", "trendline", "trendline over days"};
    for (int run = 0; run < 3; ++run) {
        QTest::addRow("%s, write hold", runs[run]) << run << QByteArray("BEGIN IMMEDIATE");
        QTest::addRow("%s, read hold", runs[run]) << run << QByteArray("BEGIN");
        QTest::addRow("%s, log refused", runs[run]) << run << QByteArray();
    }
}

void TestAlarmTests::alarmStoredWholeOrNotAtAll() {
    QFETCH(int, run);
    QFETCH(QByteArray, hold);
    AlarmsFixture f;
    DueAlarms due(run);
    QList<int>& daysDone = due.daysDone;
    const auto test = [&] { due.test(); };
    const auto fired = [&] { return due.fired(); };
    QVERIFY(QSqlQuery(DataDatabase()).exec(QStringLiteral("PRAGMA busy_timeout = 200")));
    if (hold.isEmpty())
        sql(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Allarmi BEGIN SELECT RAISE(ABORT, 'no'); END"));
    f.home.dialogs().expectMessage(QMessageBox::Ok);
    {
        std::optional<LockHolder> other;
        if (!hold.isEmpty())
            other.emplace(MManager::DataDatabasePath, 8000, hold.constData());
        test();
        QVERIFY(!other || other->tookTheLock());
    }
    QVERIFY(!fired());
    QVERIFY(rows(QStringLiteral("SELECT * FROM Allarmi")).isEmpty());
    QVERIFY(f.raised.isEmpty());
    QVERIFY(daysDone.isEmpty());
    QCOMPARE(f.home.dialogs().shown.size(), 1);
    const QString message = f.home.dialogs().shown[0].text;
    QVERIFY2(message.contains(run == 0 ? QStringLiteral("Allarme Take Profit  vendere  scattato sul Titolo:  ENI")
                                       : QStringLiteral("Allarme Perforazione Trendline al Rialzo scattato sul Titolo:  ENI")),
             qPrintable(message));
    QCOMPARE(message.contains(QStringLiteral("un'altra copia del programma")), !hold.isEmpty());
    VERIFY_DIALOGS_DONE(f.home);

    if (hold.isEmpty())
        sql(QStringLiteral("DROP TRIGGER refuse"));
    test();
    test();
    QVERIFY(fired());
    QCOMPARE(f.raised.size(), 1);
    QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM Allarmi")).value(0).value(0).toInt(), 1);
}

// A read that another copy's lock refuses is no level or line that did not fire: the test stops
// with one message instead of passing it over in silence (a trendline broken between the last two
// quotes would never be reported once a later quote came), and the next test fires the alarm.
void TestAlarmTests::unreadIsNotUnfired_data() {
    QTest::addColumn<int>("run"); // as above
    QTest::newRow("level") << 0;
    QTest::newRow("trendline") << 1;
    QTest::newRow("trendline over days") << 2;
}

void TestAlarmTests::unreadIsNotUnfired() {
    QFETCH(int, run);
    AlarmsFixture f;
    DueAlarms due(run);
    QList<int>& daysDone = due.daysDone;
    const auto test = [&] { due.test(); };
    const auto fired = [&] { return due.fired(); };
    SetLockWaitTime(DataDatabase(), 200);
    f.home.dialogs().expectMessage(QMessageBox::Ok);
    {
        const LockHolder other(MManager::DataDatabasePath, 8000, "BEGIN EXCLUSIVE");
        QVERIFY(other.tookTheLock());
        test();
    }
    QVERIFY(!fired());
    QVERIFY(f.raised.isEmpty());
    QVERIFY(daysDone.isEmpty());
    VERIFY_DIALOGS_DONE(f.home);
    QCOMPARE(f.home.dialogs().shown.size(), 1);
    const QString message = f.home.dialogs().shown[0].text;
    QVERIFY2(message.contains(QStringLiteral("un'altra copia del programma")) &&
                 message.contains(run == 0 ? QStringLiteral("il test degli Stop Loss e Take Profit si è fermato")
                                           : QStringLiteral("il test delle perforazioni Trendline si è fermato")),
             qPrintable(message));
    QVERIFY(rows(QStringLiteral("SELECT * FROM Allarmi")).isEmpty());

    test();
    QVERIFY(fired());
    QCOMPARE(f.raised.size(), 1);
}

// Another copy deletes a security, with its levels and lines, just as its alarm is being stored:
// the file refuses the log row, and the alarm of a security no longer in the archive is passed over
// as one the test read no more, without a message and without stopping the test; the next
// security's alarm fires and is stored.
void TestAlarmTests::alarmOfASecurityAnotherCopyDeleted_data() {
    QTest::addColumn<int>("run"); // as above
    QTest::newRow("level") << 0;
    QTest::newRow("trendline") << 1;
    QTest::newRow("trendline over days") << 2;
}

void TestAlarmTests::alarmOfASecurityAnotherCopyDeleted() {
    QFETCH(int, run);
    AlarmsFixture f;
    DueAlarms due(run);
    addSecurity(2, QStringLiteral("ZETA"));
    addCloses(2, due.d0, {10, 11, 12, 13, 14, 15, 15.5, 17.2, 17.3, 17.4});
    addLevel(2, QStringLiteral(">"), 16, QStringLiteral("vendere"));
    addTrendline(2, due.d0, 10, due.d0.addDays(5), 15);
    {
        CopyAtStatement other(DataDatabase(), MManager::DataDatabasePath, "BEGIN",
                              {QStringLiteral("DELETE FROM SLeTP WHERE RNTitolo = 1"),
                               QStringLiteral("DELETE FROM ElementiGrafici WHERE RNTitolo = 1"),
                               QStringLiteral("DELETE FROM Titoli WHERE RN = 1")});
        due.test();
        QVERIFY(other.ran());
    }
    QVERIFY(f.home.dialogs().shown.isEmpty());
    QCOMPARE(f.raised.size(), 1);
    QVERIFY2(f.raised[0].text.contains(QStringLiteral("scattato sul Titolo:  ZETA")),
             qPrintable(f.raised[0].text));
    QCOMPARE(rows(QStringLiteral("SELECT RNTitolo FROM Allarmi")), (QList<QVariantList>{{2}}));
    if (run == 2)
        QCOMPARE(due.daysDone, (QList<int>{1, 2, 3}));
}

QTEST_MAIN(TestAlarmTests)
#include "tst_alarmtests.moc"
