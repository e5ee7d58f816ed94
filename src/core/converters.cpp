/*
 * Turns the settings file's colour texts, packed colour numbers and style words into the small
 * integers the line charts use. ParseRgbTriple splits its text on commas and converts each part
 * with colourPart. SplitRGB writes the colour as 24 binary digits with ToBinary24 and reads each
 * byte back with BinaryByteToInt. The style functions share codeOf's table lookup, and nothing
 * here keeps state.
 */
#include "core/converters.h"

#include <cmath>
#include <initializer_list>
#include <limits>

namespace {

// A part of a colour text as a 16-bit whole number, or 0.
qint16 colourPart(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    // Whole numbers are tried first, so "255" never goes through a double; out of 16-bit range,
    // such as "40000", gives 0.
    const int whole = t.toInt(&ok);
    if (ok)
        return whole >= std::numeric_limits<qint16>::min() && whole <= std::numeric_limits<qint16>::max()
                   ? static_cast<qint16>(whole)
                   : qint16(0);
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return 0;
    // Under the default rounding mode nearbyint rounds half to even: "2.5" gives 2 and "3.5" gives
    // 4.
    const double r = std::nearbyint(d);
    return r >= std::numeric_limits<qint16>::min() && r <= std::numeric_limits<qint16>::max()
               ? static_cast<qint16>(r)
               : qint16(0);
}

qint16 codeOf(const QString& word, std::initializer_list<std::pair<const char16_t*, qint16>> table) {
    // Only the case is changed, and equality must be exact: " alto" matches nothing and gives 0,
    // and "ALTO" never matches "ALTO A SINISTRA".
    const QString upper = word.toUpper();
    for (const auto& [w, code] : table)
        if (upper == QStringView(w))
            return code;
    return 0;
}

} // namespace

RgbTriple ParseRgbTriple(const QString& text) {
    RgbTriple rgb;
    QString collector;
    int part = 0;
    for (const QChar c : text) {
        // From the third part on, commas are dropped and the rest is collected for Blue, so
        // "1,2,3,4" collects "34".
        if (c != QLatin1Char(',') || part == 2) {
            if (c != QLatin1Char(','))
                collector += c;
            continue;
        }
        (part == 0 ? rgb.Red : rgb.Green) = colourPart(collector);
        collector.clear();
        ++part;
    }
    rgb.Blue = colourPart(collector);
    return rgb;
}

QString ToBinary24(qint32 value) {
    QString bits;
    // A value of 0 or below produces no digits here and ends up as 24 zeros.
    while (value > 0) {
        bits.prepend(value % 2 ? QLatin1Char('1') : QLatin1Char('0'));
        value /= 2;
    }
    return bits.rightJustified(24, QLatin1Char('0'));
}

int BinaryByteToInt(const QString& bits) {
    int value = 0;
    int weight = 128;
    // Weights run from 128 down, so a shorter text reads only its own digits: "1" gives 128.
    for (int i = 0; i < 8 && i < bits.size(); ++i, weight /= 2)
        if (bits.at(i) == QLatin1Char('1'))
            value += weight;
    return value;
}

RgbTriple SplitRGB(qint32 color) {
    if (color < 0 || color > 16777215)
        return {};
    const QString bits = ToBinary24(color);
    // The last byte is red: 2*65536 + 3*256 + 4 gives red 4, green 3, blue 2.
    return {static_cast<qint16>(BinaryByteToInt(bits.mid(16, 8))),
            static_cast<qint16>(BinaryByteToInt(bits.mid(8, 8))),
            static_cast<qint16>(BinaryByteToInt(bits.mid(0, 8)))};
}

qint16 FrameStyleCode(const QString& word) {
    return codeOf(word, {{u"NESSUNA", 0},
                         {u"SINGOLA", 1},
                         {u"DOPPIA", 2},
                         {u"SOTTILE E GROSSA", 3},
                         {u"GROSSA E SOTTILE", 4}});
}

qint16 LegendPositionCode(const QString& word) {
    return codeOf(word, {{u"ALTO A SINISTRA", 0},
                         {u"ALTO", 1},
                         {u"ALTO A DESTRA", 2},
                         {u"SINISTRA", 3},
                         {u"DESTRA", 4},
                         {u"BASSO A SINISTRA", 5},
                         {u"BASSO", 6},
                         {u"BASSO A DESTRA", 7},
                         {u"PERSONALIZZATA", 8}});
}

qint16 TickStyleCode(const QString& word) {
    return codeOf(word, {{u"NESSUNA", 0}, {u"CENTRATA", 1}, {u"INTERNA", 2}, {u"ESTERNA", 3}});
}

qint16 PenCapCode(const QString& word) {
    return codeOf(word, {{u"SQUADRATI", 0}, {u"ARROTONDATI", 1}, {u"APPUNTITI", 2}});
}

qint16 PenStyleCode(const QString& word) {
    return codeOf(word, {{u"CONTINUA", 1},
                         {u"TRATTEGGIATA", 2},
                         {u"PUNTEGGIATA", 3},
                         {u"TRATTO PUNTO", 4},
                         {u"TRATTO PUNTO PUNTO", 5},
                         {u"QUADRATINI", 6},
                         {u"TRATTO QUADRATINO", 7},
                         {u"TRATTO QUADRATINO QUADRATINO", 8}});
}

qint16 ThicknessToWidth(qint16 level) {
    static constexpr qint16 widths[] = {0, 10, 30, 40, 50, 60, 70, 80, 90};
    // The level is the table's index, so level 2 gives 30; any level outside 0 to 8 gives 0.
    return level >= 0 && level <= 8 ? widths[level] : qint16(0);
}
