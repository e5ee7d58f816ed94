// The reader of leading numbers and the operator of a level.

#include "core/leveloperator.h"
#include "core/numbertext.h"

#include <QLocale>
#include <limits>
#include <QTest>

class TestNumberText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // LeadingNumber skips blanks and tabs, then reads the longest number prefix with a point as
    // the decimal mark; empty text, no number or an overflow all give 0.
    void leadingNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        QTest::newRow("plain") << "12" << 12.0;
        QTest::newRow("point") << "12.5" << 12.5;
        // A comma ends the reading, so "12,5" gives 12; a second point in "1.2.3" ends it in the
        // same way, giving 1.2.
        QTest::newRow("comma stops") << "12,5" << 12.0;
        QTest::newRow("blanks and tabs first") << " \t -3.25" << -3.25;
        QTest::newRow("plus") << "+7" << 7.0;
        QTest::newRow("only a fraction") << ".5" << 0.5;
        QTest::newRow("second point stops") << "1.2.3" << 1.2;
        QTest::newRow("exponent") << "1.5e3" << 1500.0;
        // The exponent is read with its sign, and reading stops at the first character that fits
        // nowhere: "25E-1x" gives 25 × 10^-1 = 2.5.
        QTest::newRow("negative exponent") << "25E-1x" << 2.5;
        // An exponent mark with no digits after it is left out, so "3e+" gives 3.
        QTest::newRow("exponent without digits") << "3e+" << 3.0;
        QTest::newRow("letters after") << "42abc" << 42.0;
        QTest::newRow("blank inside stops") << "1 2" << 1.0;
        QTest::newRow("empty") << "" << 0.0;
        QTest::newRow("no number") << "abc" << 0.0;
        QTest::newRow("sign alone") << "-" << 0.0;
        QTest::newRow("point alone") << "." << 0.0;
        // Only spaces and tabs are skipped, so a newline before the digits means no number.
        QTest::newRow("other blanks are no blanks") << "\n5" << 0.0;
        // Here a value out of range gives 0, whereas ReadFieldNumber keeps it as infinity.
        QTest::newRow("out of range") << "1e999" << 0.0;
    }
    void leadingNumber() {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(LeadingNumber(text), value);
    }

    // A number field of a file: the whole field one number, or none; never its first digits.
    void fieldNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("kind");
        QTest::addColumn<double>("value");
        // The kinds are compared as ints so that they fit a plain int data column.
        const int empty = int(FieldNumber::Kind::Empty), number = int(FieldNumber::Kind::Number),
                  none = int(FieldNumber::Kind::NoNumber);
        QTest::newRow("plain") << "12.5" << number << 12.5;
        QTest::newRow("blanks and tabs around") << " \t-3.25 \t" << number << -3.25;
        QTest::newRow("plus, fraction only") << "+.5" << number << 0.5;
        QTest::newRow("exponent") << "2E-2" << number << 0.02;
        QTest::newRow("a value at 0") << "0" << number << 0.0;
        QTest::newRow("a penny price") << "0.0001" << number << 0.0001;
        QTest::newRow("thirteen million") << "13000000" << number << 13000000.0;
        // Empty text or blanks alone give Kind::Empty, which is kept apart from a refused
        // NoNumber.
        QTest::newRow("empty") << "" << empty << 0.0;
        QTest::newRow("blanks only") << "   " << empty << 0.0;
        QTest::newRow("decimal comma") << "12,5" << none << 0.0;
        QTest::newRow("letter after") << "12.5x" << none << 0.0;
        QTest::newRow("blank inside") << "1 2" << none << 0.0;
        QTest::newRow("second point") << "1.2.3" << none << 0.0;
        QTest::newRow("exponent without digits") << "3e" << none << 0.0;
        QTest::newRow("sign alone") << "-" << none << 0.0;
        QTest::newRow("point alone") << "." << none << 0.0;
        QTest::newRow("nan") << "nan" << none << 0.0;
        QTest::newRow("inf") << "inf" << none << 0.0;
        QTest::newRow("-inf") << "-inf" << none << 0.0;
        QTest::newRow("N/A") << "N/A" << none << 0.0;
        // Text outside the double range is still a Number: 1e999 reads as infinity, and -1e-400
        // reads as the negated smallest denormal rather than as zero.
        QTest::newRow("above the range") << "1e999" << number << qInf();
        QTest::newRow("below the range") << "-1e-400" << number << -std::numeric_limits<double>::denorm_min();
    }
    void fieldNumber() {
        QFETCH(QString, text);
        QFETCH(int, kind);
        QFETCH(double, value);
        const FieldNumber n = ReadFieldNumber(text);
        QCOMPARE(int(n.kind), kind);
        QCOMPARE(n.value, value);
    }

    // A line's fields: the first that holds no number is named, as the file writes it.
    void lineNumbers() {
        // read returns the field's value, or 0 when the field is empty or refused. refusal keeps
        // the message for the first refused field only, so the later "nan" for Volume leaves the
        // Chiusura message in place.
        LineNumbers numbers;
        QCOMPARE(numbers.read(u"10.5", QStringLiteral("Apertura")), 10.5);
        QCOMPARE(numbers.read(u"", QStringLiteral("Massimo")), 0.0);
        QCOMPARE(numbers.refusal(), QString());
        // The optional third argument is the text quoted in the message, trimmed, here " 12,5x "
        // quoted as "12,5x".
        QCOMPARE(numbers.read(u" 12.5x ", QStringLiteral("Chiusura"), u" 12,5x "), 0.0);
        QCOMPARE(numbers.read(u"nan", QStringLiteral("Volume")), 0.0);
        QCOMPARE(numbers.refusal(), QStringLiteral("Chiusura \"12,5x\": non è un numero"));
    }

    // The boxes that count a text by the number it begins with read that number as typed; one the
    // typed reading refuses counts as none, never as its first digits.
    void typedOrLeadingNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("value");
        // A comma decimal is accepted through the typed reading, while "  10abc" falls back to the
        // number it begins with.
        QTest::newRow("typed") << "12,5" << 12.5;
        QTest::newRow("words after") << "  10abc" << 10.0;
        // The leading number is read the typed way too, so the comma stays a decimal mark and
        // "12,5 %" gives 12.5, not 12.
        QTest::newRow("decimal comma, then a sign") << "12,5 %" << 12.5;
        QTest::newRow("exponent without digits") << "3e" << 3.0;
        QTest::newRow("no number") << "x5" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
        // "12,500" is refused by the typed reading as a possible grouping, so it counts as 0 and
        // not as 12.
        QTest::newRow("grouped the grids' way") << "12,500" << 0.0;
        QTest::newRow("grouped, words after") << "12,500 euro" << 0.0;
        QTest::newRow("three commas") << "1,2,3" << 0.0;
        QTest::newRow("out of range") << "1e999" << 0.0;
    }
    void typedOrLeadingNumber() {
        QFETCH(QString, text);
        QFETCH(double, value);
        QCOMPARE(TypedOrLeadingNumber(text), value);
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
        // A separator with no digits after it is allowed, so "3." gives 3.
        QTest::newRow("trailing separator") << "3." << 3.0;
        QTest::newRow("exponent") << "1,5e3" << 1500.0;
        QTest::newRow("word") << "dieci" << none;
        QTest::newRow("word after") << "12 giorni" << none;
        // A lone separator is the decimal one; thousands only in whole groups, before the other kind.
        QTest::newRow("comma, three decimals") << "0,045" << 0.045;
        // A lone comma before exactly three digits is refused when the whole part could be a group
        // (one to three digits, not 0), as in -12,500. After a 0 or four digits it is a decimal,
        // and a lone point before three digits also reads as a decimal.
        QTest::newRow("comma and three digits, as the grids group") << "-12,500" << none;
        QTest::newRow("comma and three digits after a 0") << "0,500" << 0.5;
        QTest::newRow("comma and three digits after four") << "1234,567" << 1234.567;
        QTest::newRow("comma and four digits") << "1,2345" << 1.2345;
        QTest::newRow("lone point before three digits") << "1.234" << 1.234;
        QTest::newRow("points group, comma decimal") << "1.234,5" << 1234.5;
        // When both kinds appear, the first kind groups, in groups of exactly three after a first
        // group of one to three digits that is not 0, and the other kind is the single decimal
        // mark.
        QTest::newRow("commas group, point decimal") << "-1,234,567.25" << -1234567.25;
        QTest::newRow("grouped, no decimals") << "1.234.567" << 1234567.0;
        // Groups followed by a final separator read as a whole number: "1.234," gives 1234.
        QTest::newRow("grouped, separator last") << "1.234," << 1234.0;
        QTest::newRow("three commas") << "1,2,3" << none;
        QTest::newRow("groups not of three") << "12,34.5" << none;
        QTest::newRow("first group too long") << "1234,567.8" << none;
        QTest::newRow("first group of 0") << "0,123.4" << none;
        QTest::newRow("two decimal separators") << "1,234.5.6" << none;
        QTest::newRow("decimal separator twice after groups") << "1.234,5,6" << none;
        QTest::newRow("blank inside") << "1 234,5" << none;
        // Unlike LeadingNumber, the typed reading refuses an exponent mark with no digits instead
        // of dropping it.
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
        // For a NaN row the result must be nullopt; the failure message shows the value that was
        // wrongly read.
        if (qIsNaN(value))
            QVERIFY2(!read, qPrintable(QString::number(read.value_or(0))));
        else
            QCOMPARE(read.value_or(qQNaN()), value);
    }

    void wholeNumber_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("whole"); // -99999 for none
        QTest::newRow("empty") << "" << -99999;
        QTest::newRow("word") << "abc" << -99999;
        // The result must fit 16 signed bits, checked after rounding: "32767,5" rounds to 32768
        // and is refused.
        QTest::newRow("above 16 bits") << "40000" << -99999;
        QTest::newRow("just above") << "32767,5" << -99999;
        QTest::newRow("negative") << "-5" << -5;
        QTest::newRow("blanks around") << "  45 " << 45;
        // Halves are rounded to even: 2.5 gives 2 and 3.5 gives 4.
        QTest::newRow("half to even down") << "2,5" << 2;
        QTest::newRow("half to even up") << "3,5" << 4;
        QTest::newRow("largest") << "32767" << 32767;
    }
    void wholeNumber() {
        QFETCH(QString, text);
        QFETCH(int, whole);
        const auto m = ReadTypedWholeNumber(text);
        QCOMPARE(m ? int(*m) : -99999, whole);
    }

    void levelOperator() {
        for (const char* op : {"<", "<=", ">", ">="})
            QCOMPARE(LevelOperator(QStringLiteral("  %1 ").arg(QLatin1String(op))), QString::fromLatin1(op));
        // Reversed forms, equality, inequality, empty text, a blank inside and a doubled sign all
        // give an empty result.
        for (const char* op : {"=<", "=>", "=", "<>", "", " ", "< =", "<<"})
            QVERIFY2(!LevelOperator(QString::fromLatin1(op)), op);
    }

    // A single shown with the digits it holds: never the double's tail that the conversion adds.
    void singleText_data() {
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("italian");
        // The float's exact value 6997.333984375 is shown with seven significant digits, giving
        // 6997.334.
        QTest::newRow("a final capital") << 6997.333984375f << "6997.334" << "6997,334";
        QTest::newRow("a tenth") << 0.1f << "0.1" << "0,1";
        QTest::newRow("negative") << -2.5f << "-2.5" << "-2,5";
        // Eight digits would tell it from its neighbours: seven are what a single holds.
        QTest::newRow("a third") << 1.0f / 3 << "0.3333333" << "0,3333333";
        QTest::newRow("whole") << 3000.0f << "3000" << "3000";
        // 999999.94f is cut to seven significant digits, giving 999999.9, even though eight would
        // be needed to tell it from its neighbours.
        QTest::newRow("eight digits needed, seven shown") << 999999.94f << "999999.9" << "999999,9";
        // Whole digits are never cut, so eight of them are kept even though a float holds seven.
        QTest::newRow("eight whole digits") << 12709148.0f << "12709148" << "12709148";
        // 16777217 is not representable as a float, so the value held and shown is 16777216.
        QTest::newRow("beyond the single's whole numbers") << 16777217.0f << "16777216" << "16777216";
        // Very large and very small values are written out in full, never in exponent form.
        QTest::newRow("large without an exponent") << 1e20f << "100000000000000000000" << "100000000000000000000";
        QTest::newRow("small without an exponent") << 1.5e-7f << "0.00000015" << "0,00000015";
        QTest::newRow("zero") << 0.0f << "0" << "0";
        // Negative zero is shown without its sign.
        QTest::newRow("negative zero") << -0.0f << "0" << "0";
    }
    void singleText() {
        QFETCH(float, value);
        QFETCH(QString, plain);
        QFETCH(QString, italian);
        // The locale changes only the decimal mark; the Italian text has no thousands grouping
        // either, as the eight-digit rows show.
        QCOMPARE(SingleText(value, QLocale::c()), plain);
        QCOMPARE(SingleText(value, QLocale(QLocale::Italian, QLocale::Italy)), italian);
    }
};

QTEST_MAIN(TestNumberText)
#include "tst_numbertext.moc"
