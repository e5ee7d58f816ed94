// Colour and style converters, against the examples the settings file and the charts rely on.

#include "core/converters.h"

#include <QTest>

// Registers RgbTriple so it can be a QTest data column.
Q_DECLARE_METATYPE(RgbTriple)

namespace QTest {
// Lets QCOMPARE print a failing RgbTriple as "(r, g, b)". QTest frees the qstrdup buffer.
template <> inline char* toString(const RgbTriple& c) {
    return qstrdup(QByteArray("(" + QByteArray::number(c.Red) + ", " + QByteArray::number(c.Green) + ", " +
                              QByteArray::number(c.Blue) + ")")
                       .constData());
}
} // namespace QTest

class TestConverters : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void parseRgbTriple_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<RgbTriple>("rgb");
        // Parts fill from the end: one part is blue, two are red and blue. A fourth part is
        // appended to the third, so "3" and "4" give 34. A number that overflows 16 bits, such as
        // 40000, or that does not parse becomes 0 alone. Decimals round half to even: 12.5 gives
        // 12, 13.5 gives 14.
        QTest::newRow("three parts") << "255,0,0" << RgbTriple{255, 0, 0};
        QTest::newRow("two parts fill red and blue") << "255,128" << RgbTriple{255, 0, 128};
        QTest::newRow("one part is blue") << "128" << RgbTriple{0, 0, 128};
        QTest::newRow("fourth part joins the third") << "1,2,3,4" << RgbTriple{1, 2, 34};
        QTest::newRow("empty") << "" << RgbTriple{};
        QTest::newRow("no numbers") << "a,b,c" << RgbTriple{};
        QTest::newRow("spaces around numbers") << "12 , 34 , 56" << RgbTriple{12, 34, 56};
        QTest::newRow("outside 0-255 kept") << "300,-5,0" << RgbTriple{300, -5, 0};
        QTest::newRow("outside 16 bits gives 0") << "40000,1,2" << RgbTriple{0, 1, 2};
        QTest::newRow("one bad part leaves the others") << "1,x,3" << RgbTriple{1, 0, 3};
        QTest::newRow("decimal part rounds half to even") << "12.5,13.5,1" << RgbTriple{12, 14, 1};
    }
    void parseRgbTriple() {
        QFETCH(QString, text);
        QFETCH(RgbTriple, rgb);
        QCOMPARE(ParseRgbTriple(text), rgb);
    }

    // Red is the low byte and blue the third: 0x123456 splits into red 0x56, green 0x34, blue
    // 0x12. Values above 0xFFFFFF and negative values, including system colours with the top bit
    // set, give black.
    void splitRgb() {
        const struct {
            qint32 color;
            RgbTriple rgb;
        } cases[] = {
            {255, {255, 0, 0}},
            {255 * 256, {0, 255, 0}},
            {255 * 65536, {0, 0, 255}},
            {16777215, {255, 255, 255}},
            {0, {0, 0, 0}},
            {0x123456, {0x56, 0x34, 0x12}},
            {16777216, {0, 0, 0}},
            {qint32(0x80000005), {0, 0, 0}}, // a system colour
            {-1, {0, 0, 0}},
        };
        for (const auto& c : cases)
            QCOMPARE(SplitRGB(c.color), c.rgb);
        // ToBinary24 pads to 24 digits: 5 is 21 zeros then "101". BinaryByteToInt reads eight
        // binary digits: 10000001 is 128 + 1 = 129.
        QCOMPARE(ToBinary24(5), QString(21, QLatin1Char('0')) + QStringLiteral("101"));
        QCOMPARE(ToBinary24(0), QString(24, QLatin1Char('0')));
        QCOMPARE(BinaryByteToInt(QStringLiteral("10000001")), 129);
    }

    // Words match regardless of case, as "grossa e sottile" and "Basso" show. Unknown words,
    // padded words and the empty string all fall back to 0, which is also a valid code for each
    // converter.
    void wordCodes() {
        using Converter = qint16 (*)(const QString&);
        const struct {
            Converter convert;
            const char* word;
            qint16 code;
        } cases[] = {
            {FrameStyleCode, "NESSUNA", 0},
            {FrameStyleCode, "SINGOLA", 1},
            {FrameStyleCode, "DOPPIA", 2},
            {FrameStyleCode, "SOTTILE E GROSSA", 3},
            {FrameStyleCode, "grossa e sottile", 4},
            {FrameStyleCode, "TRIPLA", 0},
            {LegendPositionCode, "ALTO A SINISTRA", 0},
            {LegendPositionCode, "ALTO", 1},
            {LegendPositionCode, "ALTO A DESTRA", 2},
            {LegendPositionCode, "SINISTRA", 3},
            {LegendPositionCode, "DESTRA", 4},
            {LegendPositionCode, "BASSO A SINISTRA", 5},
            {LegendPositionCode, "Basso", 6},
            {LegendPositionCode, "BASSO A DESTRA", 7},
            {LegendPositionCode, "PERSONALIZZATA", 8},
            {LegendPositionCode, "CENTRO", 0},
            {TickStyleCode, "NESSUNA", 0},
            {TickStyleCode, "CENTRATA", 1},
            {TickStyleCode, "INTERNA", 2},
            {TickStyleCode, "esterna", 3},
            {PenCapCode, "SQUADRATI", 0},
            {PenCapCode, "ARROTONDATI", 1},
            {PenCapCode, "APPUNTITI", 2},
            {PenCapCode, "PIATTI", 0},
            {PenStyleCode, "continua", 1},
            {PenStyleCode, "TRATTEGGIATA", 2},
            {PenStyleCode, "PUNTEGGIATA", 3},
            {PenStyleCode, "TRATTO PUNTO", 4},
            {PenStyleCode, "TRATTO PUNTO PUNTO", 5},
            {PenStyleCode, "QUADRATINI", 6},
            {PenStyleCode, "TRATTO QUADRATINO", 7},
            {PenStyleCode, "TRATTO QUADRATINO QUADRATINO", 8},
            {PenStyleCode, " CONTINUA", 0}, // not trimmed
            {PenStyleCode, "CONTINUA ", 0},
            {PenStyleCode, "", 0},
            {FrameStyleCode, " SINGOLA", 0},
        };
        for (const auto& c : cases)
            QVERIFY2(c.convert(QString::fromLatin1(c.word)) == c.code, c.word);
    }

    // Levels 0 to 8 index the width table; level 1 gives 10 and level 2 jumps to 30. Levels
    // outside that range, above or below, give 0.
    void thicknessToWidth() {
        const qint16 widths[] = {0, 10, 30, 40, 50, 60, 70, 80, 90};
        for (qint16 level = 0; level <= 8; ++level)
            QCOMPARE(ThicknessToWidth(level), widths[level]);
        for (qint16 level : {9, -1, 20})
            QCOMPARE(ThicknessToWidth(level), qint16(0));
    }
};

// These converters are plain functions and need no application object.
QTEST_APPLESS_MAIN(TestConverters)
#include "tst_converters.moc"
