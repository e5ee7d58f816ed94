// The returns calculator of the portfolio analyses and the grids' number texts.

#include "portfolio/performance.h"
#include "portfolio/returns.h"

#include <QTest>

namespace {

const QDate kLast(2002, 3, 14);

// Builds a security's returns by adding each operation together with its return, computed against
// the same close and last quote date, in list order.
SecurityReturns Security(const QList<OperationInput>& ops, double close, const QDate& last)
{
    SecurityReturns s;
    for (const auto& op : ops)
        s.add(op, ComputeOperationReturn(op, close, last));
    return s;
}

QList<OperationInput> FirstSecurity()
{
    // Each operation reads as unit price, units, amount and date, so this security totals 180 in
    // amount and 17.5 in units.
    return {{10, 10, 100, QDate(2001, 3, 14)}, {12, 5, 60, QDate(2002, 3, 14)}, {8, 2.5, 20, QDate(2000, 3, 14)}};
}

} // namespace

class TestReturns : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void operations_data() {
        QTest::addColumn<double>("valQuota");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("annual");
        // With a close of 12, a unit price of 10 gains (12 - 10) / 10 = 20 % in total, and one
        // year leaves the annual figure at 20 %.
        QTest::newRow("a year") << 10.0 << QDate(2001, 3, 14) << "20.00" << "20.00";
        // No time has passed, and the annual figure comes out as 0 rather than failing on a
        // zero-length period.
        QTest::newRow("bought on the last day") << 12.0 << kLast << "0.00" << "0.00";
        // Here 8 gains 50 % over two years, and the annual figure is 50 / 2 = 25, a plain division
        // rather than a compounded rate.
        QTest::newRow("two years over a leap day") << 8.0 << QDate(2000, 3, 14) << "50.00" << "25.00";
        // A date one year after the last quote gives a negative period, which turns the 20 % total
        // into -20 % a year.
        QTest::newRow("bought after the last quote") << 10.0 << QDate(2003, 3, 14) << "20.00" << "-20.00";
    }
    void operations() {
        QFETCH(double, valQuota);
        QFETCH(QDate, date);
        QFETCH(QString, total);
        QFETCH(QString, annual);
        // The amount is set equal to the unit price, so each row holds exactly one unit.
        const auto r = ComputeOperationReturn({valQuota, 1, valQuota, date}, 12, kLast);
        QVERIFY(r.totalPercent && r.annualPercent);
        QCOMPARE(PlainText2(*r.totalPercent), total);
        QCOMPARE(PlainText2(*r.annualPercent), annual);
    }

    void securityAndTotals() {
        const auto a = Security(FirstSecurity(), 12, kLast);
        // Capital is 17.5 units × 12 = 210, and margin is 210 - 180 = 30.
        QCOMPARE(GroupedText3(a.amount()), QString("180.000"));
        QCOMPARE(PlainText3(a.units()), QString("17.500"));
        QCOMPARE(GroupedText3(a.margin()), QString("30.000"));
        QCOMPARE(GroupedText3(a.capital()), QString("210.000"));
        // The total returns are 20, 0 and 50, giving a mean of 23.33. The annual returns are 20, 0
        // and 25, giving a mean of 15.
        QCOMPARE(PlainText2(*a.meanTotal()), QString("23.33"));
        QCOMPARE(PlainText2(*a.meanAnnual()), QString("15.00"));

        const QDate otherLast(2002, 5, 2);
        // The 365 days back hold no leap day, so this security has 10 % both in total and per
        // year.
        const auto b = Security({{20, 100, 2000, otherLast.addDays(-365)}}, 22, otherLast);
        PortfolioReturns totals;
        totals.add(a);
        totals.add(b);
        // Amounts, units and capital add across securities: 210 + 100 × 22 = 2,410.
        QCOMPARE(GroupedText3(totals.amount()), QString("2,180.000"));
        QCOMPARE(GroupedText3(totals.units()), QString("117.500"));
        QCOMPARE(GroupedText3(totals.capital()), QString("2,410.000"));
        // Means of the securities' means, not of all operations.
        QCOMPARE(PlainText2(*totals.meanTotal()), QString("16.67"));
        // The annual mean is (15 + 10) / 2 = 12.50.
        QCOMPARE(PlainText2(*totals.meanAnnual()), QString("12.50"));

        // A unit price of 0 counts in margin and capital, never in the means.
        auto ops = FirstSecurity();
        // The added unit at price 0 makes capital 18.5 × 12 = 222 and margin 222 - 185 = 37.
        ops << OperationInput{0, 1, 5, QDate(2001, 3, 14)};
        const auto c = Security(ops, 12, kLast);
        QVERIFY(!ComputeOperationReturn(ops.last(), 12, kLast).totalPercent);
        QCOMPARE(GroupedText3(c.capital()), QString("222.000"));
        QCOMPARE(GroupedText3(c.margin()), QString("37.000"));
        QCOMPARE(PlainText2(*c.meanTotal()), QString("23.33"));

        // A security without quotes sums amount and units and stays out of the means.
        SecurityReturns noQuote;
        noQuote.addWithoutQuote({5, 3, 15, kLast});
        QVERIFY(!noQuote.hasQuote() && !noQuote.meanTotal());
        totals.add(noQuote);
        // The unquoted security adds 15 to the amount and 3 to the units.
        QCOMPARE(GroupedText3(totals.amount()), QString("2,195.000"));
        QCOMPARE(GroupedText3(totals.units()), QString("120.500"));
        QCOMPARE(PlainText2(*totals.meanTotal()), QString("16.67"));
    }

    void emptyMeans() {
        const auto zeroOnly = Security({{0, 1, 5, kLast}}, 12, kLast);
        QVERIFY(!zeroOnly.meanTotal() && !zeroOnly.meanAnnual());
        PortfolioReturns totals;
        QVERIFY(!totals.meanTotal());
        totals.add(zeroOnly);
        QVERIFY(!totals.meanTotal() && !totals.meanAnnual());
        // The one unit at price 0 still counts toward capital: 1 × 12 = 12.
        QCOMPARE(GroupedText3(totals.capital()), QString("12.000"));
    }

    // The worked example of one security by operation: plain means over all operations, an
    // operation bought on the last day counting with 0.
    void meansOverOperations() {
        const auto s = Security({{12, 1, 12, kLast}, {10, 1, 10, kLast.addDays(-730)}}, 12, kLast);
        QCOMPARE(PlainText2(*s.meanTotal()), QString("10.00"));
        // The totals are 0 and 20, with a mean of 10. The annual figures are 0 and 20 / 2 = 10,
        // with a mean of 5.
        QCOMPARE(PlainText2(*s.meanAnnual()), QString("5.00"));
    }

    void performanceTexts() {
        // The number of decimals depends on the first argument: 3 below 10, 2 below 1000, 1 below
        // 10000, and 0 from there on. The second argument is the value written, grouped.
        QCOMPARE(PerformanceCloseText(9.99, 1234.5), QString("1,234.500"));
        QCOMPARE(PerformanceCloseText(-1, 2), QString("2.000"));
        QCOMPARE(PerformanceCloseText(10, 9.5), QString("9.50"));
        QCOMPARE(PerformanceCloseText(999.99, 999.99), QString("999.99"));
        QCOMPARE(PerformanceCloseText(1000, 1000), QString("1,000.0"));
        QCOMPARE(PerformanceCloseText(10000, 12345.6), QString("12,346"));
        QCOMPARE(PerformanceCloseText(100000, 123456.7), QString("123,457"));
        // Values above the cap are cut down to it, and this test expects 97. Negative values are
        // left as they are.
        QCOMPARE(CappedNeedle(150, kYearlyNeedleCap), 97.0);
        QCOMPARE(CappedNeedle(-30, kYearlyNeedleCap), -30.0);
        QCOMPARE(CappedNeedle(6.2, kDailyNeedleCap), 5.4);
        QCOMPARE(PercentCaption(150), QString("150.00 %"));
        // Only day/month/year with slashes is read. An ISO date comes back invalid.
        QCOMPARE(ReadPeriodDate("05/03/2002"), QDate(2002, 3, 5));
        QVERIFY(!ReadPeriodDate("2002-03-05").isValid());
    }

    void texts() {
        QCOMPARE(GroupedText3(12345.678), QString("12,345.678"));
        QCOMPARE(GroupedText3(-1234567.5), QString("-1,234,567.500"));
        QCOMPARE(GroupedText0(123456.4), QString("123,456"));
        QCOMPARE(PlainText2(12.345678), QString("12.35"));
        QCOMPARE(PlainText3(1234.5), QString("1234.500"));
        QCOMPARE(ShortDateText(QDate(2002, 3, 4)), QString("04/03/02"));
        // A close is shown as the single-precision value it is stored as.
        QCOMPARE(LastCloseText(double(12.3f)), QString("12.3"));
        // The float prints with its significant digits, with no fixed number of decimals.
        QCOMPARE(LastCloseText(double(19.923944f)), QString("19.92394"));
        QCOMPARE(LastCloseText(12), QString("12"));
        QCOMPARE(LastCloseText(22724012.3), QString("22724012"));
        // Nine whole digits, the last beyond what the single tells apart: written out, that one as 0.
        QCOMPARE(LastCloseText(-123456789), QString("-123456790"));
        QCOMPARE(AnalysisGridNumber("2,410.000"), 2410.0);
        QCOMPARE(SignColour(0), QColor(128, 0, 0));
        // The sign is taken from the raw value: 0.004 shows as 0.00 but is coloured as positive,
        // while zero is coloured like a loss.
        QCOMPARE(SignColour(0.004), QColor(0, 0, 128));
        QCOMPARE(SignColour(-1), QColor(128, 0, 0));
        // Whatever the user's locale.
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        QCOMPARE(GroupedText3(1234.5), QString("1,234.500"));
        // The default locale is reset so that later tests start from the C locale.
        QLocale::setDefault(QLocale::c());
    }
};

QTEST_GUILESS_MAIN(TestReturns)
#include "tst_returns.moc"
