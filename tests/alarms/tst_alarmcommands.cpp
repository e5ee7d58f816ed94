// The work of the "&Allarmi" entries that run the tests: the busy state, the progress, the days of
// the trendline test.

#include "alarms/alarmcommands.h"
#include "alarms/registeralarms.h"
#include "alarmsfixture.h"
#include "support/recordingmainform.h"
#include "core/names.h"

namespace {
// Points MManager::MainForm at a recording form so the busy state, progress values and status
// texts can be checked; the destructor sets it back to null so later code never reaches a
// destroyed form.
struct CommandFixture : AlarmsFixture {
    RecordingMainForm form;
    CommandFixture() { MManager::MainForm = &form; }
    ~CommandFixture() { MManager::MainForm = nullptr; }
};

// One security a day from today-4 to today whose flat line at 10 is crossed upward only by the
// close of that day, so a run as of a day fires exactly that day's line.
void addOneBreakPerDay(const QDate& today) {
    Transaction rowsTogether(DataDatabase()); // one write to disk for the whole fixture
    for (int back = 0; back <= 4; ++back) {
        // Security numbers run from 10 to 14, and number 10 + back spikes `back` days before
        // today; for back = 2, security 12 closes at 11 on today-2 and at 9 on every other of the
        // 21 days.
        const qint32 rn = 10 + back;
        addSecurity(rn, QStringLiteral("T%1").arg(rn), {0, 0, -1, 0});
        const QDate spike = today.addDays(-back);
        for (QDate d = today.addDays(-20); d <= today; d = d.addDays(1))
            addQuote(rn, d, d == spike ? 11 : 9);
        // Both points of the line lie at 10, five days apart, and both come before every spike
        // day.
        addTrendline(rn, today.addDays(-20), 10, today.addDays(-15), 10);
    }
    QVERIFY(rowsTogether.commit().ok());
}

// The Data column of every alarm row in the order the rows were written, so a comparison checks
// both which days fired and their order.
QStringList alarmDays() {
    QStringList days;
    for (const QVariantList& r : rows(QStringLiteral("SELECT Data FROM Allarmi ORDER BY ID")))
        days << r.value(0).toString();
    return days;
}
} // namespace

class TestAlarmCommands : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void daysBack_data();
    void daysBack();
    void registered();
    void m_testsl();
    void m_testDays_data();
    void m_testDays();
    void m_testRefusesAWord();
    void m_testReportsOnce();
};

// Cancel, an empty answer, zero, a value rounding to zero and values beyond 16 bits all fall back
// to 1 day; decimals take a comma or a dot and round half to even (2.5 gives 2, 3.5 gives 4);
// negatives are kept. No row expects the -99 fallback, so every answer here yields a value.
void TestAlarmCommands::daysBack_data() {
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<int>("days");
    QTest::newRow("cancel") << std::optional<QString>() << 1;
    QTest::newRow("empty") << std::optional<QString>(QString()) << 1;
    QTest::newRow("zero") << std::optional<QString>(QStringLiteral("0")) << 1;
    QTest::newRow("blanks and digits") << std::optional<QString>(QStringLiteral("  12 ")) << 12;
    QTest::newRow("1,5 halves to even") << std::optional<QString>(QStringLiteral("1,5")) << 2;
    QTest::newRow("2.6") << std::optional<QString>(QStringLiteral("2.6")) << 3;
    QTest::newRow("2.5 halves to even") << std::optional<QString>(QStringLiteral("2.5")) << 2;
    QTest::newRow("3.5 halves to even") << std::optional<QString>(QStringLiteral("3.5")) << 4;
    QTest::newRow("0.4 rounds to 0") << std::optional<QString>(QStringLiteral("0.4")) << 1;
    QTest::newRow("negative") << std::optional<QString>(QStringLiteral("-3")) << -3;
    QTest::newRow("16-bit top") << std::optional<QString>(QStringLiteral("32767")) << 32767;
    QTest::newRow("beyond 16 bits") << std::optional<QString>(QStringLiteral("40000")) << 1;
    QTest::newRow("below 16 bits") << std::optional<QString>(QStringLiteral("-40000")) << 1;
}

void TestAlarmCommands::daysBack() {
    QFETCH(std::optional<QString>, answer);
    QFETCH(int, days);
    TestHome home;
    QCOMPARE(int(DaysBackAnswer(answer).value_or(-99)), days);
}

void TestAlarmCommands::registered() {
    AlarmsFixture f;
    RegisterAlarms();
    for (const char* name : {Names::TestStopLossTakeProfit, Names::TestTrendlineBreaks, "m_testsl", "m_test"})
        QVERIFY2(WindowRegistry::hasCommand(QLatin1String(name)), name);
    // Through the registry the trendline test works as of today.
    SetAlarmSink({});
    const QDate today = f.home.clock().today();
    addSecurity(1, QStringLiteral("ENI"));
    // Extended at one a day, the line stands at 16 yesterday, above that day's close of 15.5, and
    // at 17 today, below today's close of 17.2, so only today's alarm row is expected.
    addCloses(1, today.addDays(-7), {10, 11, 12, 13, 14, 15, 15.5, 17.2});
    addTrendline(1, today.addDays(-7), 10, today.addDays(-2), 15);
    QVERIFY(WindowRegistry::runCommand(QLatin1String(Names::TestTrendlineBreaks)));
    QCOMPARE(alarmDays(), QStringList{DbDate(today)});
}

void TestAlarmCommands::m_testsl() {
    CommandFixture f;
    addSecurity(1, QStringLiteral("ENI"));
    addQuote(1, QDate(2026, 12, 10), 9);
    // One close of 9 under a "<" level at 10 raises exactly one alarm.
    addLevel(1, QStringLiteral("<"), 10, QString());
    ::m_testsl();
    QCOMPARE(f.raised.size(), 1);
    QCOMPARE(f.form.history.first(), 0); // the busy state begins at 0
    QVERIFY(f.form.history.contains(5));
    // The progress goes from 5 to 100 in that order before the busy state returns to 0.
    QVERIFY(f.form.history.indexOf(100) > f.form.history.indexOf(5));
    QVERIFY(f.form.texts.contains(QStringLiteral("Test degli Stop Loss e Take Profit ...")));
    QVERIFY(f.form.texts.contains(QStringLiteral("Fine Elaborazione !")));
    QVERIFY(!MManager::Busy);
    QCOMPARE(f.form.history.last(), 0);
}

// Yes, or an answer of 1 or one that falls back to 1, tests today alone; a larger n tests the days
// from n before today up to yesterday, oldest first (2.6 rounds to 3, giving 3, 2 and 1 days
// back); a negative answer tests none.
void TestAlarmCommands::m_testDays_data() {
    QTest::addColumn<bool>("yes");
    QTest::addColumn<std::optional<QString>>("answer");
    QTest::addColumn<QList<int>>("daysBack"); // the days whose line fired, as days before today

    QTest::newRow("Yes") << true << std::optional<QString>() << QList<int>{0};
    QTest::newRow("1") << false << std::optional<QString>(QStringLiteral("1")) << QList<int>{0};
    QTest::newRow("0") << false << std::optional<QString>(QStringLiteral("0")) << QList<int>{0};
    QTest::newRow("empty") << false << std::optional<QString>(QString()) << QList<int>{0};
    QTest::newRow("Cancel") << false << std::optional<QString>() << QList<int>{0};
    QTest::newRow("2") << false << std::optional<QString>(QStringLiteral("2")) << QList<int>{2, 1};
    QTest::newRow("2.6") << false << std::optional<QString>(QStringLiteral("2.6")) << QList<int>{3, 2, 1};
    QTest::newRow("2.5") << false << std::optional<QString>(QStringLiteral("2.5")) << QList<int>{2, 1};
    QTest::newRow("1,5") << false << std::optional<QString>(QStringLiteral("1,5")) << QList<int>{2, 1};
    QTest::newRow("-3") << false << std::optional<QString>(QStringLiteral("-3")) << QList<int>{};
    QTest::newRow("40000") << false << std::optional<QString>(QStringLiteral("40000")) << QList<int>{0};
}

void TestAlarmCommands::m_testDays() {
    QFETCH(bool, yes);
    QFETCH(std::optional<QString>, answer);
    QFETCH(QList<int>, daysBack);
    CommandFixture f;
    const QDate today = f.home.clock().today();
    addOneBreakPerDay(today);
    f.home.dialogs().expectMessage(yes ? QMessageBox::Yes : QMessageBox::No);
    // The number of days is asked only after No, so the input answer is queued only then.
    if (!yes)
        f.home.dialogs().expectInput(answer);

    ::m_test();

    QStringList expected;
    for (int back : daysBack)
        expected << DbDate(today.addDays(-back));
    QCOMPARE(alarmDays(), expected);
    // The first dialog shown is the yes/no question.
    const Dialogs::Message& question = f.home.dialogs().shown.first();
    QCOMPARE(question.defaultButton, QMessageBox::Yes);
    QVERIFY(question.text.startsWith(QLatin1String("Vuoi eseguire il test solo per i valori odierni ?")));
    // The busy state and "Fine Elaborazione !" also when nothing runs.
    QVERIFY(f.form.texts.contains(QStringLiteral("Test delle perforazioni Trendline ...")));
    QVERIFY(f.form.texts.contains(QStringLiteral("Fine Elaborazione !")));
    QVERIFY(f.form.history.contains(5));
    QVERIFY(f.form.history.contains(100));
    // Progress 90 is expected only on runs that tested today alone.
    if (daysBack == QList<int>{0})
        QVERIFY(f.form.history.contains(90));
    QVERIFY(!MManager::Busy);
}

// A word where the days are asked is refused by name, and no test runs.
void TestAlarmCommands::m_testRefusesAWord() {
    CommandFixture f;
    addOneBreakPerDay(f.home.clock().today());
    f.home.dialogs().expectMessage(QMessageBox::No);
    f.home.dialogs().expectInput(QStringLiteral("dieci"));
    // The third queued answer closes the message that refuses the word.
    f.home.dialogs().expectMessage(QMessageBox::Ok);
    ::m_test();
    QCOMPARE(f.home.dialogs().shown.last().text,
             QStringLiteral("\"dieci\" non è un numero !!!   Digitare il numero di giorni indietro, ad esempio 90."));
    QVERIFY(alarmDays().isEmpty());
    // The busy text never appears, so the test stopped before the busy state began.
    QVERIFY(!f.form.texts.contains(QStringLiteral("Test delle perforazioni Trendline ...")));
    QVERIFY(!MManager::Busy);
}

// Closes of 11 four, two and one days ago and 9 on every other day make two upward crossings of
// the line at 10, four and two days ago; with 5 days asked, only the first is expected as an
// alarm, and the line's text becomes "Cross-Up " followed by that day's date.
void TestAlarmCommands::m_testReportsOnce() {
    CommandFixture f;
    const QDate today = f.home.clock().today();
    addSecurity(1, QStringLiteral("ENI"), {0, 0, -1, 0});
    // Above the flat line on three of the last four days: it breaks four days ago and would
    // break again two days ago if it were tested again.
    const QMap<int, double> closes{{4, 11}, {3, 9}, {2, 11}, {1, 11}};
    for (QDate d = today.addDays(-20); d <= today; d = d.addDays(1))
        addQuote(1, d, closes.value(int(d.daysTo(today)), 9));
    const qint32 line = addTrendline(1, today.addDays(-20), 10, today.addDays(-15), 10);
    f.home.dialogs().expectMessage(QMessageBox::No);
    f.home.dialogs().expectInput(QStringLiteral("5"));
    ::m_test();
    QCOMPARE(alarmDays(), QStringList{DbDate(today.addDays(-4))});
    QCOMPARE(testoOf(line), QStringLiteral("Cross-Up ") + today.addDays(-4).toString(QStringLiteral("dd/MM/yyyy")));
    QCOMPARE(f.raised.size(), 1);
}

// Builds the application and runs every private slot in turn, each _data function supplying the
// rows of the slot it names.
QTEST_MAIN(TestAlarmCommands)
#include "tst_alarmcommands.moc"
