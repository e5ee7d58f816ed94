#include "core/textcodec.h"

#include <QStringEncoder>

QString FromWindows1252(const QByteArray& bytes) {
    // Only 0x80 to 0x9F differ from Latin-1. A table rather than a decoder object: MetaStock reads
    // decode thousands of short fields, and the result is the same byte for byte.
    static const char16_t high[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                      0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
    QString out(bytes.size(), Qt::Uninitialized);
    QChar* d = out.data();
    for (char ch : bytes) {
        const auto c = static_cast<quint8>(ch);
        *d++ = (c >= 0x80 && c <= 0x9F) ? QChar(high[c - 0x80]) : QChar(c);
    }
    return out;
}

QByteArray ToWindows1252(const QString& text) {
    // ASCII and 0xA0 to 0xFF are the same bytes in both: copied directly, since converted pages
    // are megabytes of them; any other character sends the whole text through the encoder.
    QByteArray out(text.size(), Qt::Uninitialized);
    char* d = out.data();
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u >= 0x80 && (u < 0xA0 || u > 0xFF)) {
            QStringEncoder encode("windows-1252");
            return encode(text);
        }
        *d++ = char(u);
    }
    return out;
}
