// The MetaStock readers: stored numbers and dates, the Master and the data files.

#include "core/textcodec.h"
#include "import/metastockfiles.h"
#include "metastockwriter.h"
#include "support/testsupport.h"

#include <bit>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>

// Each private slot is a Qt test, and each slot ending in _data fills the rows that QFETCH reads
// in the slot of the same name without the suffix. Files are built with the msw helpers inside a
// QTemporaryDir, which deletes them when the slot returns.
class TestMetaStockFiles : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row pairs four stored bytes, in file order, with the float they must give. The first
    // rows' values come back later as the fixture's date, high and low. The edge rows check that
    // the smallest exponents reach float subnormals and that the largest stays finite.
    void mbfToSingle_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<float>("expected");
        // 1131115 is 15 November 2013 in the stored date form: (2013 - 1900) * 10000 + 11 * 100 +
        // 15, the formula datesAsTheTextReadsThem encodes with.
        QTest::newRow("date 2013-11-15") << QByteArray::fromHex("58130A95") << 1131115.0f;
        QTest::newRow("8.585") << QByteArray::fromHex("295C0984") << 8.585f;
        QTest::newRow("8.65") << QByteArray::fromHex("66660A84") << 8.65f;
        QTest::newRow("1713") << QByteArray::fromHex("0020568B") << 1713.0f;
        QTest::newRow("296") << QByteArray::fromHex("00001489") << 296.0f;
        QTest::newRow("zero") << QByteArray::fromHex("00000000") << 0.0f;
        // A zero exponent byte must give exactly zero, not a tiny nonzero value, whatever the
        // three mantissa bytes hold.
        QTest::newRow("zero exponent, stray mantissa") << QByteArray::fromHex("FFFFFF00") << 0.0f;
        QTest::newRow("one") << QByteArray::fromHex("00000081") << 1.0f;
        QTest::newRow("minus one") << QByteArray::fromHex("00008081") << -1.0f;
        QTest::newRow("minus 296") << QByteArray::fromHex("00009489") << -296.0f;
        QTest::newRow("half") << QByteArray::fromHex("00000080") << 0.5f;
        QTest::newRow("smallest normal") << QByteArray::fromHex("00000003") << std::ldexp(1.0f, -126);
        QTest::newRow("tiny, below float normals")
            << QByteArray::fromHex("00000001") << std::ldexp(1.0f, -128);
        QTest::newRow("largest, half the float range")
            << QByteArray::fromHex("FFFF7FFF") << std::numeric_limits<float>::max() / 2;
    }
    void mbfToSingle() {
        QFETCH(QByteArray, bytes);
        QFETCH(float, expected);
        // QByteArray::at returns a char that may be signed; the cast keeps bytes of 0x80 and above
        // from turning negative before they reach MbfToSingle.
        const auto b = [&](int i) { return static_cast<quint8>(bytes.at(i)); };
        QCOMPARE(MbfToSingle(b(0), b(1), b(2), b(3)), expected);
    }

    // Each value goes through msw::singleToMbf and back and must compare equal. This keeps the
    // test writer and the reader in agreement from 1e-30 to 3e37, for negatives and for a value
    // shaped like a stored date.
    void mbfRoundTripsThroughTheTestWriter() {
        for (float v : {1.0f, -1.0f, 123.456f, 0.001f, 1e-30f, 3.0e37f, 8.585f, 991231.0f, -0.75f}) {
            const QByteArray b = msw::singleToMbf(v);
            QCOMPARE(MbfToSingle(quint8(b[0]), quint8(b[1]), quint8(b[2]), quint8(b[3])), v);
        }
    }

    // Rows cover years whose hundreds part is 0, 1, 2 or another digit, plus values that are not
    // dates and come back as the plain number.
    void dateText_data() {
        QTest::addColumn<float>("value");
        QTest::addColumn<QString>("expected");
        // The value splits as 99 / 12 / 31, and 99 + 1900 gives 1999.
        QTest::newRow("1900s") << 991231.0f << QStringLiteral("31/12/1999");
        // The value splits as 100 / 01 / 03, and 100 + 1900 gives 2000, so the text is 03/01/2000.
        QTest::newRow("2000s") << 1000103.0f << QStringLiteral("03/01/2000");
        QTest::newRow("2100s") << 2010115.0f << QStringLiteral("15/01/2101");
        // Split as 305 / 01 / 01, this value does not give 2205: the row expects 1905.
        QTest::newRow("other century digit") << 3050101.0f << QStringLiteral("01/01/1905");
        // Six digits still read as a date: 10 / 01 / 05 gives 05/01/1910.
        QTest::newRow("1910") << 100105.0f << QStringLiteral("05/01/1910");
        // With only five digits the value is not read as a date, and its text is just the number.
        QTest::newRow("five digits unchanged") << 91231.0f << QStringLiteral("91231");
        QTest::newRow("zero unchanged") << 0.0f << QStringLiteral("0");
    }
    void dateText() {
        QFETCH(float, value);
        QFETCH(QString, expected);
        QCOMPARE(MetaStockDateText(value), expected);
    }

    // The reader decodes dates without their text; it must read every stored number as the text does.
    void datesAsTheTextReadsThem() {
        // These values are negative, fractional, five or eight digits long, 1e30 or tiny. Their
        // text is no date, so the parse below gives an invalid QDate, and MetaStockDate must give
        // one too.
        QList<float> values{0.0f,      -991231.0f, 91231.0f,   99999.99f,  100000.0f,
                            991231.5f, 1000229.0f, 1990101.5f, 9999999.0f, 10000000.0f,
                            1.5e-5f,   3050101.0f, 2991231.0f, 1e30f};
        // Every calendar day from 1900 to 2199 is encoded as (year - 1900) * 10000 + month * 100 +
        // day.
        for (QDate d(1900, 1, 1); d.year() < 2200; d = d.addDays(1))
            values.append(float((d.year() - 1900) * 10000 + d.month() * 100 + d.day()));
        // A step of 997 moves the month and day digits through many combinations. MetaStockDate
        // must then reject the same impossible months and days that the text parse rejects.
        for (int n = 990000; n < 10000000; n += 997) // invalid months and days too
            values.append(float(n));
        for (float v : values)
            QCOMPARE(MetaStockDate(v), QDate::fromString(MetaStockDateText(v), QStringLiteral("dd/MM/yyyy")));
    }

    // Every field of a record decodes as MbfToSingle does, the two smallest exponents included.
    void dataFileFieldsDecodeAsMbfToSingle() {
        QTemporaryDir dir;
        QList<QByteArray> patterns;
        // Ten exponents times five mantissas make 50 four-byte patterns, with the exponent as the
        // last byte.
        for (int exponent : {0, 1, 2, 3, 4, 128, 129, 200, 254, 255})
            for (const char* mantissa : {"000000", "FFFF7F", "FFFFFF", "010080", "5C0909"})
                patterns.append(QByteArray::fromHex(mantissa) + char(exponent));
        // The file holds a 28-byte header and then one 28-byte record per quote. Record k, counted
        // from 0, starts at 28 * (k + 1), and its field f sits 4 * f bytes into it, with field 0
        // being the date.
        QByteArray bytes = msw::dataFileBytes(7, msw::series(QDate(2020, 1, 1), int(patterns.size())));
        // Only fields 1 to 6 are overwritten, so every date stays valid. Taking pattern (k + f)
        // modulo 50 shifts the patterns between fields, so each of the 50 patterns lands in every
        // field position somewhere across the records.
        for (int k = 0; k < patterns.size(); ++k)
            for (int f = 1; f < 7; ++f)
                bytes.replace(28 * (k + 1) + 4 * f, 4, patterns[(k + f) % patterns.size()]);
        const QString path = dir.filePath(QStringLiteral("F1.DAT"));
        QVERIFY(msw::writeFile(path, bytes));
        // Seven fields and time frame D are the settings under which all six numbers of a record
        // are read.
        const MetaStockDataFileRead r = ReadMetaStockDataFile(path, 7, QStringLiteral("D"));
        // Every record must come back: no pattern, however extreme, may stop the read.
        QCOMPARE(r.quotes.size(), size_t(patterns.size()));
        const auto mbf = [&](int k, int f) {
            const QByteArray& b = patterns[(k + f) % patterns.size()];
            return MbfToSingle(quint8(b[0]), quint8(b[1]), quint8(b[2]), quint8(b[3]));
        };
        for (int k = 0; k < patterns.size(); ++k) {
            const MetaStockQuote& q = r.quotes[size_t(k)];
            // The array follows the record's field order, so read[f - 1] holds field f.
            const float read[6] = {q.Apertura, q.Massimo, q.Minimo, q.Chiusura, q.Volume, q.OpenInterest};
            for (int f = 1; f < 7; ++f)
                QCOMPARE(std::bit_cast<quint32>(read[f - 1]), std::bit_cast<quint32>(mbf(k, f)));
        }
    }

    // A pipe, a device or a folder under a MetaStock name reads as a missing file and never waits.
    void onlyRegularFilesAreRead() {
        QTemporaryDir dir;
        // Opening a FIFO for reading blocks until some writer opens it. A reader that opened this
        // one would hang the test.
        QVERIFY(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("MASTER"))).constData(), 0600) == 0);
        QVERIFY(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("F1.DAT"))).constData(), 0600) == 0);
        // Read as a file, this symlink to /dev/zero would give zero bytes without end.
        QVERIFY(QFile::link(QStringLiteral("/dev/zero"), dir.filePath(QStringLiteral("F2.DAT"))));
        QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("F3.DAT")));
        // The pipe named MASTER must leave the Master reported as absent.
        QVERIFY(!ReadMetaStockMaster(dir.path()).exists);
        for (const char* name : {"F1.DAT", "F2.DAT", "F3.DAT"}) {
            const MetaStockDataFileRead r =
                ReadMetaStockDataFile(dir.filePath(QLatin1String(name)), 7, QStringLiteral("D"));
            // Each of the three gives the same empty result as a missing file: lastRecord 0 and no
            // quotes.
            QCOMPARE(r.lastRecord, qint16(0));
            QVERIFY(r.quotes.empty());
        }
    }

    void windows1252Names() {
        // The length of 11 covers the whole literal. 0x80 and 0x92 are control codes in Latin-1
        // but € and ’ in Windows-1252, and 0xE8 is è in both.
        QCOMPARE(FromWindows1252(QByteArray("TOD'S \x80 \x92 \xE8", 11)), QString::fromUtf8("TOD'S € ’ è"));
    }

    void dataFileLayouts_data() {
        QTest::addColumn<int>("fields");
        // Seven fields end with open interest. Six drop it, and five drop the open as well, as the
        // checks below expect.
        QTest::newRow("7 fields") << 7;
        QTest::newRow("6 fields") << 6;
        QTest::newRow("5 fields") << 5;
    }
    void dataFileLayouts() {
        QFETCH(int, fields);
        QTemporaryDir dir;
        // The two quotes differ in every field, and the second has volume 0, so a field read from
        // the wrong place shows up.
        const QList<msw::Quote> quotes = {{QDate(1999, 12, 31), 10.5f, 12, 9.25f, 11, 5000, 42},
                                          {QDate(2000, 1, 3), 11, 13, 10, 12.5f, 0, 7}};
        const QString path = dir.filePath(QStringLiteral("F3.DAT"));
        QVERIFY(msw::writeDataFile(path, fields, quotes));
        const MetaStockDataFileRead r = ReadMetaStockDataFile(path, fields, QStringLiteral("D"));
        // lastRecord counts the header as record 1, so two quotes give 3.
        QCOMPARE(r.lastRecord, qint16(3));
        QVERIFY(!r.truncated);
        QCOMPARE(r.quotes.size(), size_t(2));
        for (int k = 0; k < 2; ++k) {
            const MetaStockQuote& q = r.quotes[k];
            QCOMPARE(q.Data, quotes[k].date);
            QCOMPARE(q.Massimo, quotes[k].high);
            QCOMPARE(q.Minimo, quotes[k].low);
            QCOMPARE(q.Chiusura, quotes[k].close);
            QCOMPARE(q.Volume, quotes[k].volume);
            // A five-field file has no open, and the reader puts the close in its place.
            QCOMPARE(q.Apertura, fields == 5 ? quotes[k].close : quotes[k].open);
            // Open interest reads as 0 when the file has no such field.
            QCOMPARE(q.OpenInterest, fields == 7 ? quotes[k].openInterest : 0.0f);
        }
    }

    void refusals_data() {
        QTest::addColumn<QString>("timeFrame");
        QTest::addColumn<int>("fields");
        QTest::addColumn<bool>("read");
        // The time frame is accepted regardless of case and after a leading blank. Only daily
        // passes, and only 5 to 7 fields.
        QTest::newRow("D") << QStringLiteral("D") << 7 << true;
        QTest::newRow("lower-case d") << QStringLiteral("d") << 7 << true;
        QTest::newRow("blank and D") << QStringLiteral(" D") << 7 << true;
        QTest::newRow("weekly") << QStringLiteral("W") << 7 << false;
        QTest::newRow("monthly") << QStringLiteral("M") << 7 << false;
        QTest::newRow("intraday") << QStringLiteral("I") << 7 << false;
        QTest::newRow("4 fields") << QStringLiteral("D") << 4 << false;
        QTest::newRow("8 fields") << QStringLiteral("D") << 8 << false;
    }
    void refusals() {
        QFETCH(QString, timeFrame);
        QFETCH(int, fields);
        QFETCH(bool, read);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("F1.DAT"));
        // Written as 7 fields; a refused count never gets to read the bytes.
        QVERIFY(msw::writeDataFile(path, 7, msw::series(QDate(2020, 1, 1), 4)));
        const MetaStockDataFileRead r = ReadMetaStockDataFile(path, fields, timeFrame);
        // Four quotes plus the header give lastRecord 5 when the file is read. A refusal returns
        // the empty result: 0 and no quotes.
        QCOMPARE(r.lastRecord, read ? qint16(5) : qint16(0));
        QCOMPARE(r.quotes.size(), read ? size_t(4) : size_t(0));
    }

    void shortAndOddHeaders() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("F1.DAT"));
        // Each call reads the file afresh, so every step below sees the bytes written just before
        // it.
        const auto read = [&] { return ReadMetaStockDataFile(path, 7, QStringLiteral("D")); };
        QCOMPARE(read().lastRecord, qint16(0)); // missing

        // A header of 1 declares only the header itself, so no quote is read.
        QVERIFY(msw::writeDataFile(path, 7, {}, qint16(1)));
        QCOMPARE(read().lastRecord, qint16(1));
        QVERIFY(read().quotes.empty());

        // Three records are on disk, but the negative count lets none be read.
        QVERIFY(msw::writeDataFile(path, 7, msw::series(QDate(2020, 1, 1), 3), qint16(-32000)));
        QCOMPARE(read().lastRecord, qint16(-32000)); // a header above 32767 reads as negative
        QVERIFY(read().quotes.empty());

        // The header promises ten records, the file holds three and half of a fourth.
        QByteArray bytes = msw::dataFileBytes(7, msw::series(QDate(2020, 1, 1), 4), qint16(11));
        // Four records make 28 * 5 = 140 bytes. Removing 14 leaves the header, three whole records
        // and half of the fourth.
        bytes.chop(14);
        QVERIFY(msw::writeFile(path, bytes));
        MetaStockDataFileRead r = read();
        QCOMPARE(r.lastRecord, qint16(11));
        QCOMPARE(r.quotes.size(), size_t(3));
        // truncated reports that fewer records were read than the header promised.
        QVERIFY(r.truncated);
        // A close of 102 marks the third record written, since closes rise by one from 100.
        QCOMPARE(r.quotes[2].Chiusura, 102.0f);

        // Shorter than its own header.
        QVERIFY(msw::writeFile(path, QByteArray("\0\0\5", 3)));
        QCOMPARE(read().quotes.size(), size_t(0));

        // A record whose date is damaged ends the read after the records before it.
        bytes = msw::dataFileBytes(7, msw::series(QDate(2020, 1, 1), 4));
        // Record index 2 starts at 28 * 3. Its new date 1131399 splits as 113 / 13 / 99, so only
        // the two records before it are read.
        bytes.replace(28 * 3, 4, msw::singleToMbf(1131399.0f)); // month 13
        QVERIFY(msw::writeFile(path, bytes));
        r = read();
        QCOMPARE(r.quotes.size(), size_t(2));
        // A damaged record also sets truncated, not only a short file.
        QVERIFY(r.truncated);
    }

    void masterEntries() {
        QTemporaryDir dir;
        // An empty folder has no Master.
        QCOMPARE(ReadMetaStockMaster(dir.path()).exists, false);

        msw::Entry e;
        e.fileNumber = 7;
        e.fields = 5;
        e.name = "TOD'S";
        e.symbol = "TOD.MI";
        e.timeFrame = 'W';
        // {} passes no header count, and the header reads back as 1 for the single entry. The file
        // is named "Master", yet the reader finds it, since the case differs only from MASTER.
        QVERIFY(msw::writeMaster(dir.path(), {e}, {}, QStringLiteral("Master")));
        const MetaStockMaster m = ReadMetaStockMaster(dir.path());
        QVERIFY(m.exists);
        QCOMPARE(m.headerCount, qint16(1));
        QCOMPARE(m.entries.size(), size_t(1));
        const MetaStockMasterRecord& r = m.entries[0];
        QCOMPARE(r.fileNumber, quint8(7));
        QCOMPARE(r.fieldCount, quint8(5));
        // Name and symbol come back at their stored fixed widths, blanks included, and callers
        // trim them before comparing.
        QCOMPARE(r.name, QStringLiteral("TOD'S           ")); // padding kept
        QCOMPARE(r.symbol, QStringLiteral("TOD.MI        "));
        QCOMPARE(r.timeFrame, QStringLiteral("W"));
        QCOMPARE(r.firstDate, QDate(1999, 12, 31));
        QCOMPARE(r.lastDate, QDate(2013, 11, 15));
        // The data file name is always built with a lower-case "dat"; FindFileNoCase finds the
        // file whatever case it has on disk.
        QCOMPARE(MetaStockDataFileName(r.fileNumber), QStringLiteral("F7.dat"));
        // File number 0 is formatted as it stands.
        QCOMPARE(MetaStockDataFileName(0), QStringLiteral("F0.dat"));
    }

    void masterCounts_data() {
        QTest::addColumn<int>("written");
        QTest::addColumn<int>("headerCount");
        QTest::addColumn<int>("expectedEntries");
        // 255 is the most entries a one-byte file number can address, and all of them are read.
        QTest::newRow("255 entries read whole") << 255 << 255 << 255;
        QTest::newRow("254 entries") << 254 << 254 << 254;
        // The header count decides how many entries are read. A count of 0 or below reads none,
        // even with three written, and a count past the end reads only the entries present.
        QTest::newRow("count 0") << 3 << 0 << 0;
        QTest::newRow("negative count") << 3 << -2 << 0;
        QTest::newRow("count beyond the file") << 3 << 40 << 3;
    }
    void masterCounts() {
        QFETCH(int, written);
        QFETCH(int, headerCount);
        QFETCH(int, expectedEntries);
        QTemporaryDir dir;
        QList<msw::Entry> entries;
        for (int i = 0; i < written; ++i)
            entries.append({quint8(i + 1), 7, "NAME", QByteArray::number(i), 'D'});
        QVERIFY(msw::writeMaster(dir.path(), entries, qint16(headerCount)));
        const MetaStockMaster m = ReadMetaStockMaster(dir.path());
        QCOMPARE(m.headerCount, qint16(headerCount));
        QCOMPARE(int(m.entries.size()), expectedEntries);
        if (expectedEntries > 0)
            QCOMPARE(m.entries.back().symbol.trimmed(), QString::number(expectedEntries - 1));
    }

    void namesMatchWithoutRegardToCase() {
        QTemporaryDir dir;
        // The Master is named in lower case and the data file in mixed case, and both are looked
        // up under other cases below.
        QVERIFY(msw::writeMaster(dir.path(), {msw::Entry{}}, {}, QStringLiteral("master")));
        QVERIFY(
            msw::writeDataFile(dir.filePath(QStringLiteral("f1.DAT")), 7, msw::series(QDate(2020, 1, 1), 2)));
        QVERIFY(ReadMetaStockMaster(dir.path()).exists);
        QCOMPARE(FindFileNoCase(dir.path(), QStringLiteral("F1.dat")),
                 dir.filePath(QStringLiteral("f1.DAT")));
        QCOMPARE(ReadMetaStockDataFile(dir.filePath(QStringLiteral("F1.dat")), 7, QStringLiteral("D"))
                     .quotes.size(),
                 size_t(2));
        // F2 exists in no case at all, so the lookup returns an empty string.
        QVERIFY(FindFileNoCase(dir.path(), QStringLiteral("F2.dat")).isEmpty());
    }

    void realStooqFolder() {
        // An empty SharedDir means the fixture tree is absent, so the test is skipped rather than
        // failed.
        if (SharedDir().isEmpty())
            QSKIP("the shared fixtures are not here");
        const QString folder = SharedDir() + QStringLiteral("/fixtures/metastock/stooq");
        const MetaStockMaster m = ReadMetaStockMaster(folder);
        QCOMPARE(m.entries.size(), size_t(1));
        const MetaStockMasterRecord& e = m.entries[0];
        QCOMPARE(e.symbol.trimmed(), QStringLiteral("2HR.DE"));
        QCOMPARE(e.timeFrame, QStringLiteral("I"));
        QCOMPARE(e.fieldCount, quint8(7));
        const QString data = FindFileNoCase(folder, MetaStockDataFileName(e.fileNumber));
        // Read with its own Master settings, the file's intraday "I" time frame is refused.
        QVERIFY(ReadMetaStockDataFile(data, e.fieldCount, e.timeFrame).quotes.empty());
        // Read as if daily, the records carry the checked values (the time field is the open's place).
        const MetaStockDataFileRead r = ReadMetaStockDataFile(data, 7, QStringLiteral("D"));
        QCOMPARE(r.quotes.size(), size_t(2));
        // These are the values of the first mbfToSingle rows.
        QCOMPARE(r.quotes[0].Data, QDate(2013, 11, 15));
        QCOMPARE(r.quotes[0].Massimo, 8.585f);
        QCOMPARE(r.quotes[0].Minimo, 8.65f);
    }

    void realBbfinanceMaster() {
        if (SharedDir().isEmpty())
            QSKIP("the shared fixtures are not here");
        const MetaStockMaster m =
            ReadMetaStockMaster(SharedDir() + QStringLiteral("/fixtures/metastock/bbfinance"));
        // Here the header count matches the entries actually read.
        QCOMPARE(m.headerCount, qint16(40));
        QCOMPARE(m.entries.size(), size_t(40));
        QCOMPARE(m.entries[0].name.trimmed(), QStringLiteral("A2A"));
        bool tods = false;
        for (const MetaStockMasterRecord& e : m.entries) {
            QCOMPARE(e.timeFrame, QStringLiteral("D"));
            QCOMPARE(e.fieldCount, quint8(7));
            tods = tods || e.name.trimmed() == QLatin1String("TOD'S");
        }
        QVERIFY(tods);
    }
};

QTEST_MAIN(TestMetaStockFiles)
#include "tst_import_files.moc"
