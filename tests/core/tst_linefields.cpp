// Splitting lines into fields, Italian number texts and dates written with month names.

#include "core/linefields.h"
#include "core/numbertext.h"

#include <QTest>

// Registers ParsedDate so it can be a QTest data column in parseData_data.
Q_DECLARE_METATYPE(ParsedDate)

namespace {
// The fields up to the last non-empty one.
QStringList used(const ParsedFields& f) {
    QStringList out(f.begin(), f.end());
    while (!out.isEmpty() && out.last().isEmpty())
        out.removeLast();
    return out;
}
ParsedDate date(int y, int m, int d) {
    return {ParsedDate::Kind::Date, QDate(y, m, d)};
}
// kEmpty is the result for text that is no date, and kZero (Kind::Zero, invalid QDate) is the
// result for a day and month with no usable year.
const ParsedDate kEmpty{};
const ParsedDate kZero{ParsedDate::Kind::Zero, {}};
} // namespace

class TestLineFields : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The rows contrast the two splitters: ParseLine lets a doubled separator start the next
    // field, so "a,,b" gives "a" and ",b", while ParseRiga puts an empty field between them.
    void split_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("sch");
        QTest::addColumn<QStringList>("parseLine");
        QTest::addColumn<QStringList>("parseRiga");
        QTest::newRow("run of blanks") << "12,5  13:02 -1,2"
                                       << " " << QStringList{"12,5", " 13:02", "-1,2"}
                                       << QStringList{"12,5", "", "13:02", "-1,2"};
        QTest::newRow("leading separator") << " 5 6"
                                           << " " << QStringList{"", "5", "6"} << QStringList{"", "5", "6"};
        QTest::newRow("doubled comma") << "a,,b"
                                       << "," << QStringList{"a", ",b"} << QStringList{"a", "", "b"};
        QTest::newRow("trailing separator") << "a,b,"
                                            << "," << QStringList{"a", "b"} << QStringList{"a", "b"};
        QTest::newRow("no separator") << "a b;c"
                                      << "," << QStringList{"a b;c"} << QStringList{"a b;c"};
        QTest::newRow("doubled tab") << "0000\t10\t\t9"
                                     << "\t" << QStringList{"0000", "10", "\t9"} << QStringList{"0000", "10", "", "9"};
        QTest::newRow("empty") << ""
                               << " " << QStringList{} << QStringList{};
    }
    void split() {
        QFETCH(QString, line);
        QFETCH(QString, sch);
        QFETCH(QStringList, parseLine);
        QFETCH(QStringList, parseRiga);
        // Only the first character of the separator column is passed; every row uses a
        // one-character separator.
        QCOMPARE(used(ParseLine(line, sch[0])), parseLine);
        QCOMPARE(used(ParseRiga(line, sch[0])), parseRiga);
    }

    void twentyFieldsAndNothingLeftOver() {
        QStringList values;
        for (int i = 1; i <= 25; ++i)
            values.append(QString::number(i));
        // Twenty-five values go in, and the whole of ParsedFields equals the first twenty, so the
        // fixed field count is twenty and the rest of the line is dropped; ParseRiga also keeps
        // "20" as its last field.
        const ParsedFields first = ParseLine(values.join(QLatin1Char(' ')), QLatin1Char(' '));
        QCOMPARE(QStringList(first.begin(), first.end()), values.mid(0, 20));
        const ParsedFields riga = ParseRiga(values.join(QLatin1Char(' ')), QLatin1Char(' '));
        QCOMPARE(riga[19], QStringLiteral("20"));
        // A separator at the end opens an empty last field; nothing of the first call remains.
        const ParsedFields second = ParseLine(QStringLiteral("x y "), QLatin1Char(' '));
        QCOMPARE(second[0], QStringLiteral("x"));
        QCOMPARE(second[1], QStringLiteral("y"));
        // Fields 2 onward must be empty, so no text is left over from the 25-value line parsed
        // before.
        for (int i = 2; i < kLineFieldCount; ++i)
            QVERIFY(second[size_t(i)].isEmpty());
    }

    void removals() {
        // DeTab removes every tab, wherever it is, and DeAp removes the double quotes around a
        // value.
        QCOMPARE(DeTab(QStringLiteral("\tA\tB\t")), QStringLiteral("AB"));
        QCOMPARE(DeTab(QString()), QString());
        QCOMPARE(DeAp(QStringLiteral("\"12,5\"")), QStringLiteral("12,5"));
        QCOMPARE(DeAp(QStringLiteral("senza")), QStringLiteral("senza"));
    }

    // A page's number cleaned, then read as a file's number field: never by its first digits.
    void italianNumbers_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("cleaned");
        QTest::addColumn<double>("value"); // NaN: no number
        const double none = qQNaN();
        // Points are taken as thousands separators and dropped, and the comma becomes the decimal
        // point.
        QTest::newRow("thousands and decimals") << "1.234,56" << "1234.56" << 1234.56;
        QTest::newRow("lire") << "L. 12.500" << "12500" << 12500.0;
        QTest::newRow("percent") << "-0,45%" << "-0.45" << -0.45;
        // A bare "=" is cleaned to "0", so it reads as the number 0.
        QTest::newRow("equals") << "=" << "0" << 0.0;
        QTest::newRow("plus") << "+1,2" << "+1.2" << 1.2;
        // Dropping the points leaves "nd", which ReadFieldNumber refuses instead of reading as 0.
        QTest::newRow("not available") << "n.d." << "nd" << none;
        // Empty text stays empty and reads as 0, because an empty field is not a refused number.
        QTest::newRow("empty") << "" << "" << 0.0;
        QTest::newRow("two thousands points") << "1.234.567,8" << "1234567.8" << 1234567.8;
        QTest::newRow("lower-case l kept") << "12l" << "12l" << none;
        // Quotes, apostrophes and semicolons are all removed, leaving "35".
        QTest::newRow("quotes and semicolon") << "\"'3;5\"" << "35" << 35.0;
        QTest::newRow("sign alone") << "-" << "-" << none;
        QTest::newRow("exponent") << "1,5e3" << "1.5e3" << 1500.0;
        // Each comma becomes a point, so two commas give two points and the text is no number.
        QTest::newRow("two commas") << "1,2,3" << "1.2.3" << none;
        QTest::newRow("nan") << "nan" << "nan" << none;
    }
    void italianNumbers() {
        QFETCH(QString, text);
        QFETCH(QString, cleaned);
        QFETCH(double, value);
        const QString c = CleanItalianNumberText(text);
        QCOMPARE(c, cleaned);
        const FieldNumber n = ReadFieldNumber(c);
        // A NaN in the value column means a NoNumber result is expected, with value 0.
        QCOMPARE(n.kind == FieldNumber::Kind::NoNumber, qIsNaN(value));
        QCOMPARE(n.value, qIsNaN(value) ? 0.0 : value);
    }

    void parseData_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<ParsedDate>("result");
        // Month names are matched in Italian or English, with case ignored; any text after the
        // year, such as a time, is ignored.
        QTest::newRow("italian name") << "12 gennaio 2002" << date(2002, 1, 12);
        QTest::newRow("english short, time ignored") << "12 JAN 2002 17:30" << date(2002, 1, 12);
        QTest::newRow("numeric month") << "12 7 2002" << date(2002, 7, 12);
        QTest::newRow("may") << "3 Maggio 1999" << date(1999, 5, 3);
        // A two-digit year below 30 is put in the 2000s and one from 30 up in the 1900s: 02 gives
        // 2002, 98 gives 1998.
        QTest::newRow("two-digit year below 30") << "1 DEC 02" << date(2002, 12, 1);
        QTest::newRow("two-digit year from 30") << "1 DEC 98" << date(1998, 12, 1);
        // A missing year, or an empty month field between two blanks, gives kZero; an impossible
        // day, an unknown month or empty text give kEmpty.
        QTest::newRow("no year") << "12 GENNAIO" << kZero;
        QTest::newRow("two blanks in a row") << "12  2002" << kZero;
        QTest::newRow("no such day") << "32 GENNAIO 2002" << kEmpty;
        QTest::newRow("unknown month") << "12 FOO 2002" << kEmpty;
        QTest::newRow("empty") << "" << kEmpty;
    }
    void parseData() {
        QFETCH(QString, text);
        QFETCH(ParsedDate, result);
        QCOMPARE(ParseData(text), result);
    }

    void dayFirstDates() {
        // Day comes first and blanks around the text are allowed; the loop below shows that a
        // missing year, dashes, 31 February, extra characters at either end and an empty month are
        // all rejected.
        QCOMPARE(ReadDayFirstDate(QStringLiteral("01/02/2002")), QDate(2002, 2, 1));
        QCOMPARE(ReadDayFirstDate(QStringLiteral(" 1/2/2002 ")), QDate(2002, 2, 1));
        for (const char* t : {"", "01/02", "01-02-2002", "31/02/2002", "01/02/2002x", "a1/02/2002", "01//2002"})
            QVERIFY2(!ReadDayFirstDate(QString::fromLatin1(t)).isValid(), t);
    }
};

QTEST_MAIN(TestLineFields)
#include "tst_linefields.moc"
