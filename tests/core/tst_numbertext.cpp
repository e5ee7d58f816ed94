// The reader of leading numbers and the operator of a level.

#include "core/leveloperator.h"
#include "core/numbertext.h"

#include <QTest>

class TestNumberText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void leadingNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("plain") << "12" << 12.0;
        QTest::newRow("point") << "12.5" << 12.5;
        QTest::newRow("comma stops") << "12,5" << 12.0;
        QTest::newRow("blanks and tabs first") << " \t -3.25" << -3.25;
        QTest::newRow("plus") << "+7" << 7.0;
        QTest::newRow("only a fraction") << ".5" << 0.5;
        QTest::newRow("second point stops") << "1.2.3" << 1.2;
        QTest::newRow("exponent") << "1.5e3" << 1500.0;
        QTest::newRow("negative exponent") << "25E-1x" << 2.5;
        QTest::newRow("exponent without digits") << "3e+" << 3.0;
        QTest::newRow("letters after") << "42abc" << 42.0;
        QTest::newRow("blank inside stops") << "1 2" << 1.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("no number") << "abc" << 0.0;
        QTest::newRow("sign alone") << "-" << 0.0;
        QTest::newRow("point alone") << "." << 0.0;
        QTest::newRow("other blanks are no blanks") << "\n5" << 0.0;
        QTest::newRow("out of range") << "1e999" << 0.0;
    }
    void leadingNumber() {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(LeadingNumber(text), value);
    }

    // What a person types where a number is asked; nullopt (NaN here) is text that is no number.
    void typedNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        const double none = qQNaN();
        QTest::newRow("plain") << "12" << 12.0;
        QTest::newRow("point") << "12.5" << 12.5;
        QTest::newRow("comma") << "12,5" << 12.5;
        QTest::newRow("blanks around, sign") << "  -0,25\t" << -0.25;
        QTest::newRow("only a fraction") << ",5" << 0.5;
        QTest::newRow("trailing separator") << "3." << 3.0;
        QTest::newRow("exponent") << "1,5e3" << 1500.0;
        QTest::newRow("word") << "dieci" << none;
        QTest::newRow("word after") << "12 giorni" << none;
        QTest::newRow("two separators") << "1.234,5" << none;
        QTest::newRow("exponent without digits") << "3e" << none;
        QTest::newRow("sign alone") << "-" << none;
        QTest::newRow("separator alone") << "," << none;
        QTest::newRow("empty") << "" << none;
        QTest::newRow("out of range") << "1e999" << none;
    }
    void typedNumber() {
        QFETCH(QString, text);
        QFETCH(double, value);
        const std::optional<double> read = ReadTypedNumber(text);
        if (qIsNaN(value))
            QVERIFY2(!read, qPrintable(QString::number(read.value_or(0))));
        else
            QCOMPARE(read.value_or(qQNaN()), value);
    }

    void levelOperator() {
        for (const char* op : {"<", "<=", ">", ">="})
            QCOMPARE(LevelOperator(QStringLiteral("  %1 ").arg(QLatin1String(op))), QString::fromLatin1(op));
        for (const char* op : {"=<", "=>", "=", "<>", "", " ", "< =", "<<"})
            QVERIFY2(!LevelOperator(QString::fromLatin1(op)), op);
    }
};

QTEST_MAIN(TestNumberText)
#include "tst_numbertext.moc"
