#include "import/metastockfiles.h"
#include "core/files.h"
#include "core/textcodec.h"
#include "core/typeddate.h"

#include <bit>
#include <cmath>
#include <QFileInfo>

namespace {
constexpr int kMasterRecordSize = 53;

quint8 byteAt(const QByteArray& b, qsizetype i) {
    return static_cast<quint8>(b.at(i));
}
qint16 int16At(const QByteArray& b, qsizetype i) {
    return static_cast<qint16>(byteAt(b, i) | (byteAt(b, i + 1) << 8));
}
float mbfAt(const char* p) {
    const auto* u = reinterpret_cast<const quint8*>(p);
    // With an exponent byte of 3 or more the value is a normal single: the same sign, mantissa and
    // exponent (less the difference of the biases) in IEEE order. The two smallest exponents give
    // subnormals, whose rounding the general conversion does.
    if (u[3] < 3)
        return MbfToSingle(u[0], u[1], u[2], u[3]);
    const quint32 bits = (quint32(u[2] & 0x80) << 24) | (quint32(u[3] - 2) << 23) |
                         (quint32(u[2] & 0x7F) << 16) | (quint32(u[1]) << 8) | u[0];
    return std::bit_cast<float>(bits);
}
float mbfAt(const QByteArray& b, qsizetype i) {
    return mbfAt(b.constData() + i);
}
QString textAt(const QByteArray& b, qsizetype i, qsizetype width) {
    return FromWindows1252(b.mid(i, width));
}
} // namespace

float MbfToSingle(quint8 b1, quint8 b2, quint8 b3, quint8 b4) {
    // b4 is the exponent (bias 129 for a mantissa read as 1.m), b3's top bit the sign,
    // the remaining 23 bits the mantissa; exponent 0 means zero whatever the rest holds.
    if (b4 == 0)
        return 0.0f;
    const quint32 mantissa = (quint32(b3 & 0x7F) << 16) | (quint32(b2) << 8) | b1;
    const double value = std::ldexp(1.0 + double(mantissa) / double(1 << 23), int(b4) - 129);
    return static_cast<float>((b3 & 0x80) ? -value : value);
}

QString MetaStockDateText(float value) {
    const QString s = QString::number(double(value), 'g', 7);
    if (s.size() == 6)
        return s.mid(4, 2) + QLatin1Char('/') + s.mid(2, 2) + QStringLiteral("/19") + s.mid(0, 2);
    if (s.size() == 7) {
        const QChar c = s.at(0);
        const QString century = c == QLatin1Char('1')   ? QStringLiteral("/20")
                                : c == QLatin1Char('2') ? QStringLiteral("/21")
                                                        : QStringLiteral("/19");
        return s.mid(5, 2) + QLatin1Char('/') + s.mid(3, 2) + century + s.mid(1, 2);
    }
    return s;
}

QDate MetaStockDate(float value) {
    // A whole number of six or seven digits is what MetaStockDateText writes as YYMMDD or CYYMMDD:
    // decoded here without the text. Anything else takes the text's way.
    if (value >= 100000.0f && value < 10000000.0f && value == std::trunc(value)) {
        const int n = int(value);
        int year = 1900 + n / 10000 % 100;
        if (n >= 1000000) {
            const int century = n / 1000000;
            year += century == 1 ? 100 : century == 2 ? 200 : 0;
        }
        return QDate(year, n / 100 % 100, n % 100);
    }
    return QDate::fromString(MetaStockDateText(value), DayMonthYearFormat);
}

QString MetaStockDataFileName(quint8 fileNumber) {
    return QStringLiteral("F%1.dat").arg(fileNumber);
}

MetaStockMaster ReadMetaStockMaster(const QString& folder) {
    MetaStockMaster master;
    const QString path = FindFileNoCase(folder, QStringLiteral("Master"));
    if (path.isEmpty())
        return master;
    // Never more than its 16-bit header can address, so a large file under the name costs no more.
    const RegularFileRead file = ReadRegularFileStart(path, (qint64(0x7FFF) + 1) * kMasterRecordSize);
    if (!file.result) {
        // Not a folder without a Master: its securities would be passed over without a word.
        master.unreadable = path + QStringLiteral(": ") + (file.reason.isEmpty() ? file.result.error() : file.reason);
        return master;
    }
    const QByteArray& bytes = file.bytes;
    master.exists = true;
    if (bytes.size() < kMasterRecordSize)
        return master;
    master.headerCount = int16At(bytes, 0);
    // An entry beyond the end of the file ends the list: the count cannot be trusted past it.
    const qsizetype available = bytes.size() / kMasterRecordSize - 1;
    const qsizetype count = qMin<qsizetype>(qMax<qint16>(master.headerCount, 0), available);
    master.entries.reserve(count);
    for (qsizetype i = 1; i <= count; ++i) {
        const qsizetype o = i * kMasterRecordSize;
        MetaStockMasterRecord r;
        r.fileNumber = byteAt(bytes, o);
        r.fileType = textAt(bytes, o + 1, 2);
        r.fieldCount = byteAt(bytes, o + 4);
        r.name = textAt(bytes, o + 7, 16);
        r.character24 = textAt(bytes, o + 24, 1);
        r.firstDate = MetaStockDate(mbfAt(bytes, o + 25));
        r.lastDate = MetaStockDate(mbfAt(bytes, o + 29));
        r.timeFrame = textAt(bytes, o + 33, 1);
        r.timeBase = int16At(bytes, o + 34);
        r.symbol = textAt(bytes, o + 36, 14);
        r.flag = textAt(bytes, o + 51, 1);
        master.entries.push_back(r);
    }
    return master;
}

MetaStockDataFileRead ReadMetaStockDataFile(const QString& path, int fieldCount, const QString& timeFrame) {
    MetaStockDataFileRead read;
    if (timeFrame.trimmed().toUpper() != QLatin1String("D")) {
        read.refusal = QStringLiteral("quotazioni non giornaliere (periodo \"%1\" nel MASTER)").arg(timeFrame.trimmed());
        return read;
    }
    if (fieldCount < 5 || fieldCount > 7) {
        read.refusal = QStringLiteral("%1 campi per quotazione nel MASTER, se ne leggono da 5 a 7").arg(fieldCount);
        return read;
    }
    QString actual = path;
    if (!QFileInfo(actual).isFile()) {
        const QFileInfo info(path);
        actual = FindFileNoCase(info.path(), info.fileName());
    }
    const qsizetype recordSize = 4 * fieldCount;
    if (actual.isEmpty()) {
        read.refusal = QStringLiteral("file mancante");
        return read;
    }
    const RegularFileRead file = ReadRegularFileStart(actual, qint64(0x7FFF) * recordSize);
    if (!file.result) {
        read.refusal = file.reason;
        return read;
    }
    const QByteArray& bytes = file.bytes;
    if (bytes.size() < recordSize) {
        read.truncated = true;
        read.refusal = QStringLiteral("file danneggiato, nessuna quotazione leggibile");
        return read;
    }
    read.lastRecord = int16At(bytes, 2);
    const qsizetype wanted = qMax<qsizetype>(read.lastRecord - 1, 0);
    const qsizetype available = bytes.size() / recordSize - 1;
    const qsizetype count = qMin(wanted, available);
    read.truncated = available < wanted;
    read.quotes.reserve(count);
    for (qsizetype k = 1; k <= count; ++k) {
        const qsizetype o = k * recordSize;
        MetaStockQuote q;
        q.Data = MetaStockDate(mbfAt(bytes, o));
        if (!q.Data.isValid()) {
            read.truncated = true; // a record without a date is damage: keep what came before it
            break;
        }
        if (fieldCount == 5) {
            q.Massimo = mbfAt(bytes, o + 4);
            q.Minimo = mbfAt(bytes, o + 8);
            q.Chiusura = mbfAt(bytes, o + 12);
            q.Volume = mbfAt(bytes, o + 16);
            q.Apertura = q.Chiusura;
        } else {
            q.Apertura = mbfAt(bytes, o + 4);
            q.Massimo = mbfAt(bytes, o + 8);
            q.Minimo = mbfAt(bytes, o + 12);
            q.Chiusura = mbfAt(bytes, o + 16);
            q.Volume = mbfAt(bytes, o + 20);
            if (fieldCount == 7)
                q.OpenInterest = mbfAt(bytes, o + 24);
        }
        read.quotes.push_back(q);
    }
    return read;
}
