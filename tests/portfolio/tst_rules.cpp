// The allocation score and its bands, and the recalculation of a purchase's amount or units.

#include "portfolio/allocation.h"
#include "portfolio/operations.h"

#include <QTest>

class TestPortfolioRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void score_data() {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<double>("score");
        QTest::addColumn<QString>("word");
        const auto row = [](const char* name, QStringList texts, double score, const char* word) {
            // Pads the texts to the six boxes with empty strings; no row gives more than six, so
            // the copy in score never writes past its array.
            while (texts.size() < 6)
                texts << QString();
            QTest::newRow(name) << texts << score << QString::fromLatin1(word);
        };
        // The first box alone at 100 scores 469, and the rows below scale in proportion at 4.69 a
        // unit: 150 gives 703.5, "12,5" gives 58.625 and -10 gives -46.9.
        row("equity only", {"100"}, 469, "SPECULATIVO");
        row("SICAV only", {"0", "0", "0", "0", "0", "100"}, 20, "STATICO");
        row("bonds only", {"0", "0", "0", "100"}, 58, "STATICO");
        row("four quarters", {"25", "25", "25", "25"}, 225.25, "EQUILIBRATO");
        row("equity and balanced", {"50", "50"}, 356.5, "AGGRESSIVO");
        row("five fifths", {"20", "20", "20", "20", "20"}, 184.4, "EQUILIBRATO");
        row("all empty", {}, 0, "STATICO");
        row("over a hundred", {"150"}, 703.5, "SPECULATIVO");
        // A score equal to a limit, computed in single precision, is in the upper band.
        row("limit 94.83", {"6", "0", "51.3"}, 94.83, "TRANQUILLO");
        row("just below 94.83", {"6", "0", "51.29"}, 94.817, "STATICO");
        row("limit 169.66", {"6", "58"}, 169.66, "EQUILIBRATO");
        row("limit 319.33", {"57", "0", "40"}, 319.33, "AGGRESSIVO");
        row("limit 394.16", {"38", "88.5"}, 394.16, "SPECULATIVO");
        row("a decimal comma", {"12,5"}, 58.625, "STATICO");
        // Leading blanks are skipped and the digits before trailing text count, so "  10abc" reads
        // as 10, while "x5" counts nothing: 46.9 is the first box's 10 alone.
        row("blanks and trailing text", {"  10abc", "x5"}, 46.9, "STATICO");
        // A text the box refuses counts nothing, never its first digits.
        row("grouped as the grids write", {"12,500", "10"}, 24.4, "STATICO");
        // A negative score falls below every band and gets the empty word.
        row("negative: no band", {"-10"}, -46.9, "");
    }
    void score() {
        QFETCH(QStringList, texts);
        QFETCH(double, score);
        QFETCH(QString, word);
        std::array<QString, 6> six;
        std::copy(texts.begin(), texts.end(), six.begin());
        const float s = AllocationScoreOfTexts(six);
        // The score comes back as a float, so it is compared to the expected double within 1e-3,
        // and the message prints it to six decimals.
        QVERIFY2(std::abs(s - score) < 1e-3, qPrintable(QString::number(s, 'f', 6)));
        QCOMPARE(PortfolioTypeBands(s), word);
    }

    // Feeds float values straight to the bands: 94.83f itself is TRANQUILLO, the next float toward
    // zero is STATICO, and 244.5f is already DINAMICO.
    void limitsAreSinglePrecision() {
        QCOMPARE(PortfolioTypeBands(94.83f), QStringLiteral("TRANQUILLO"));
        QCOMPARE(PortfolioTypeBands(std::nextafter(94.83f, 0.0f)), QStringLiteral("STATICO"));
        QCOMPARE(PortfolioTypeBands(244.5f), QStringLiteral("DINAMICO"));
    }

    void recalculation_data() {
        QTest::addColumn<int>("edited");
        QTest::addColumn<QString>("importo");
        QTest::addColumn<QString>("quote");
        QTest::addColumn<QString>("valQuota");
        QTest::addColumn<int>("target"); // -1: nothing changes
        QTest::addColumn<double>("value");
        using namespace OperationColumns;
        // The edited column names the box the user changed; the result names the box to rewrite
        // and its new value. Here 1000 over a price of 8 gives 125 units, the comma reading as a
        // thousands separator.
        QTest::newRow("amount gives units") << Importo << "1,000.000" << "3.000" << "8.000" << Quote << 125.0;
        QTest::newRow("units give amount") << Quote << "0.000" << "10.000" << "12.500" << Importo << 125.0;
        // Editing the price rewrites the amount as units times price, so 4 at 0 gives 0; dividing
        // an amount by a zero price, in the next row, gives no result instead.
        QTest::newRow("unit price gives amount") << ValQuota << "5" << "4" << "0" << Importo << 0.0;
        QTest::newRow("amount over a zero price") << Importo << "1000" << "4" << "0.000" << -1 << 0.0;
        // "1,234.500" reads as 1234.5 and "L 2.5" as 2.5, giving 3086.25.
        QTest::newRow("grouped and cleaned") << Quote << "" << "1,234.500" << "L 2.5" << Importo << 3086.25;
        // The percent sign is dropped, so 12 over 4 gives 3 units; the empty units text is not
        // read, since units are the output.
        QTest::newRow("percent sign and empty") << Importo << "12%" << "" << "4" << Quote << 3.0;
        QTest::newRow("empty amount") << Importo << "" << "7" << "4" << Quote << 0.0;
        // 1e200 times 1e200 overflows a double, and the row expects no result rather than an
        // infinite amount.
        QTest::newRow("overflow") << Quote << "" << "1e200" << "1e200" << -1 << 0.0;
        // Every column from 0 to 12, and 16, gives nothing for values that would otherwise
        // recalculate, so the three named columns lie outside these and only they trigger a
        // change.
        for (int c = 0; c <= 12; ++c)
            QTest::newRow(qPrintable(QStringLiteral("column %1").arg(c))) << c << "10" << "2" << "5" << -1 << 0.0;
        QTest::newRow("column 16") << 16 << "10" << "2" << "5" << -1 << 0.0;
    }
    void recalculation() {
        QFETCH(int, edited);
        QFETCH(QString, importo);
        QFETCH(QString, quote);
        QFETCH(QString, valQuota);
        QFETCH(int, target);
        QFETCH(double, value);
        const std::optional<OperationRecalc> r = RecalculateOperation(edited, importo, quote, valQuota);
        if (target < 0) {
            QVERIFY(!r);
            return;
        }
        QVERIFY(r);
        QCOMPARE(r->column, target);
        QCOMPARE(r->value, value);
    }
};

// Runs the tests under a plain core application; nothing here needs a GUI.
QTEST_GUILESS_MAIN(TestPortfolioRules)
#include "tst_rules.moc"
