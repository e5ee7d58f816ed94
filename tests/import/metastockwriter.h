/*
 * Builds MetaStock Master and data files byte by byte and writes them into a folder. Every price
 * and date goes through singleToMbf, which packs a float into the four-byte Microsoft Binary
 * Format, and storedDate, which turns a date into the number the files hold. writeMaster lays out
 * a header record and then one 53-byte record per Entry. dataFileBytes lays out a header record
 * and one record per Quote, 4 bytes per field, and series supplies plausible quotes. The optional
 * header overrides let a test write counts that disagree with the records that follow.
 */
#pragma once
// Test-only writer of MetaStock folders in the layout the readers expect, so
// tests can build the edge cases that real vendor folders rarely show.

#include <cmath>
#include <optional>
#include <QByteArray>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QList>
#include <QString>

namespace msw {

inline QByteArray singleToMbf(float v) {
    QByteArray b(4, '\0');
    if (v == 0.0f)
        return b;
    int e = 0;
    const double m = std::frexp(std::fabs(double(v)), &e); // |v| = m * 2^e, m in [0.5, 1)
    // frexp gives m in [0.5, 1), so 2m - 1 in [0, 1) drops the implied leading bit and scaling by
    // 2^23 keeps 23 bits; for 100, m = 0.78125 and e = 7, giving 0x480000, so bytes 0x00 0x00 0x48
    // 0x87.
    const auto mantissa = static_cast<quint32>(std::llround((2.0 * m - 1.0) * double(1 << 23)));
    b[0] = char(mantissa & 0xFF);
    b[1] = char((mantissa >> 8) & 0xFF);
    // The top mantissa bit is replaced by the sign, and byte 3 holds the exponent biased by 128.
    b[2] = char(((mantissa >> 16) & 0x7F) | (v < 0 ? 0x80 : 0));
    b[3] = char(e + 128);
    return b;
}

inline float storedDate(const QDate& d) {
    // Years count from 1900, so 2013-11-15 becomes 1131115 and 1999-12-31 becomes 991231.
    return float((d.year() - 1900) * 10000 + d.month() * 100 + d.day());
}

inline void putInt16(QByteArray& b, int offset, qint16 v) {
    // Little-endian, low byte first, as the readers take the header counts.
    b[offset] = char(v & 0xFF);
    b[offset + 1] = char((quint16(v) >> 8) & 0xFF);
}

inline void putText(QByteArray& b, int offset, int width, const QByteArray& text) {
    // Text longer than width is cut and shorter text is padded with spaces.
    for (int i = 0; i < width; ++i)
        b[offset + i] = i < text.size() ? text[i] : ' ';
}

struct Entry {
    quint8 fileNumber = 1;
    int fields = 7;
    QByteArray name = "SECURITY";
    QByteArray symbol = "SEC";
    char timeFrame = 'D';
};

struct Quote {
    QDate date;
    float open = 0, high = 0, low = 0, close = 0, volume = 0, openInterest = 0;
};

inline bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // False if the file cannot be opened or fewer bytes than given were written; existing contents
    // are truncated.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// The Master; `headerCount` overrides the number of entries the header claims.
inline bool writeMaster(const QString& folder, const QList<Entry>& entries,
                        std::optional<qint16> headerCount = {},
                        const QString& fileName = QStringLiteral("MASTER")) {
    // One header record plus one per entry, all 53 bytes; bytes 0 and 2 hold the claimed and the
    // real entry counts.
    QByteArray b(53 * (entries.size() + 1), '\0');
    putInt16(b, 0, headerCount.value_or(qint16(entries.size())));
    putInt16(b, 2, qint16(entries.size()));
    for (int i = 0; i < entries.size(); ++i) {
        const Entry& e = entries[i];
        const int o = 53 * (i + 1);
        b[o] = char(e.fileNumber);
        b[o + 1] = 'e';
        // Record length in bytes, 4 per field, then the field count.
        b[o + 3] = char(4 * e.fields);
        b[o + 4] = char(e.fields);
        putText(b, o + 7, 16, e.name);
        // Every entry gets the same first and last dates, whatever quotes its data file holds.
        b.replace(o + 25, 4, singleToMbf(storedDate(QDate(1999, 12, 31))));
        b.replace(o + 29, 4, singleToMbf(storedDate(QDate(2013, 11, 15))));
        b[o + 33] = e.timeFrame;
        putText(b, o + 36, 14, e.symbol);
    }
    return writeFile(QDir(folder).filePath(fileName), b);
}

// One data file; `lastRecord` overrides the header's last record number (records + 1).
inline QByteArray dataFileBytes(int fields, const QList<Quote>& quotes,
                                std::optional<qint16> lastRecord = {}) {
    const int size = 4 * fields;
    QByteArray b(size * (quotes.size() + 1), '\0');
    // With 7 fields and 3 quotes the file is 4 records of 28 bytes and the header says record 4 is
    // the last.
    putInt16(b, 2, lastRecord.value_or(qint16(quotes.size() + 1)));
    for (int k = 0; k < quotes.size(); ++k) {
        const Quote& q = quotes[k];
        const int o = size * (k + 1);
        QList<float> values;
        // A 5-field record has no open and no open interest.
        if (fields == 5)
            values = {storedDate(q.date), q.high, q.low, q.close, q.volume};
        else
            values = {storedDate(q.date), q.open, q.high, q.low, q.close, q.volume, q.openInterest};
        for (int f = 0; f < fields; ++f)
            b.replace(o + 4 * f, 4, singleToMbf(values[f]));
    }
    return b;
}

inline bool writeDataFile(const QString& path, int fields, const QList<Quote>& quotes,
                          std::optional<qint16> lastRecord = {}) {
    return writeFile(path, dataFileBytes(fields, quotes, lastRecord));
}

// `count` daily quotes from `first`, closes 100, 101, ... unless `close` says otherwise.
inline QList<Quote> series(const QDate& first, int count, float base = 100) {
    QList<Quote> out;
    for (int i = 0; i < count; ++i) {
        const float c = base + float(i);
        // Close c = base + i, open c - 0.5, high c + 1, low c - 1, volume 1000 + i; with base 100,
        // the third quote is 101.5, 103, 101, 102, volume 1002.
        out.append({first.addDays(i), c - 0.5f, c + 1, c - 1, c, float(1000 + i), 0});
    }
    return out;
}

} // namespace msw
