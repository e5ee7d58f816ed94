// The parsers of the downloaded pages over converted pages and Yahoo quote files.

#include "core/linefields.h"
#include "core/numbertext.h"
#include "download/pageparsers.h"
#include "downloadfixture.h"

#include <QFileInfo>
#include <QTest>

namespace {
using Parser = void (*)(const QString&, PageImportContext&);
// Each call gets a new context over the data database and drops it afterwards, refused lines
// included; tests that check refusals build their own context.
void parse(Parser parser, const QString& path) {
    PageImportContext context(DataDatabase());
    parser(path, context);
}

// The stored quote of a day, every price compared in single precision; nullopt for none.
struct Expected {
    float open, low, high, close, volume, change;
};
// The present/absent state must match `expected`. Each of the six fields then passes within 1e-4
// relative to the wanted value, or 1e-4 absolute below magnitude 1: a volume of 1234000 may be off
// by 123.4, a change of 0.5 by 0.0001.
void verifyQuote(qint32 rn, const QDate& day, const std::optional<Expected>& expected, const char* what) {
    const std::optional<StoredQuote> q = DownloadFixture::quote(rn, day);
    QVERIFY2(q.has_value() == expected.has_value(), what);
    if (!expected)
        return;
    // Both arrays follow the same order as Expected, so a failure message's field index is 0 open,
    // 1 low, 2 high, 3 close, 4 volume, 5 change.
    const float got[6] = {float(q->Apertura), float(q->Minimo), float(q->Massimo),
                          float(q->Chiusura), float(q->Volume),  float(q->Differenza)};
    const float want[6] = {expected->open,  expected->low,    expected->high,
                           expected->close, expected->volume, expected->change};
    for (int i = 0; i < 6; ++i)
        QVERIFY2(qAbs(got[i] - want[i]) <= 1e-4f * qMax(1.0f, qAbs(want[i])),
                 qPrintable(QStringLiteral("%1, field %2: %3 instead of %4").arg(what).arg(i).arg(got[i]).arg(want[i])));
}

// Lines that give a time of day instead of a date are stored on this day.
const QDate kToday(2026, 12, 11); // the scripted clock's day

// A page of two known securities' lines for one parser: ALFA's with `value` in its `field`, BETA's
// sound one after it.
struct TwoLines {
    QString path;
    // Set by twoLines to the parser that matches the page it writes.
    Parser parse = nullptr;
    qint32 alfa = 0, beta = 0;
    // The day ALFA's and BETA's lines are stored on: the scripted day for a time, or the date the
    // line writes.
    QDate day = kToday;
    // The line number a refusal names: 4 for the stock and index pages (title, blank, header,
    // ALFA), 3 for funds and 1 for Yahoo.
    int line = 4; // ALFA's
    QString field;
    // The stored value of the field (the close for a price that fills it).
    double valueOf(const StoredQuote& q) const {
        // Chiusura and any other name, such as Variazione, read the close; no kept row for
        // Variazione compares through this.
        return field == QLatin1String("Volume")       ? q.Volume
               : field == QLatin1String("Differenza") ? q.Differenza
               : field == QLatin1String("Apertura")   ? q.Apertura
               : field == QLatin1String("Minimo")     ? q.Minimo
                                                      : q.Chiusura;
    }
};
// Builds ALFA's line with `value` only in the tested field, BETA's wholly sound, and writes them
// as the named parser's file.
TwoLines twoLines(DownloadFixture& f, const QString& parser, const QString& field, const QString& value) {
    TwoLines page;
    page.field = field;
    page.alfa = f.addSecurity(QStringLiteral("ALFA"), QStringLiteral("ALFA.MI"));
    page.beta = f.addSecurity(QStringLiteral("BETA"), QStringLiteral("BETA.MI"));
    // Gives the value under test to the matching field and the sound text to every other one.
    const auto at = [&](const char* which, const char* sound) {
        return field == QLatin1String(which) ? value.toLatin1() : QByteArray(sound);
    };
    // Names are padded to the width of the parser's name column: 20 for stocks and indexes, 29 for
    // funds.
    const auto name = [](const char* n, int width) { return QByteArray(n).leftJustified(width); };
    QByteArray bytes;
    if (parser == QLatin1String("stock")) {
        // Stock line: name, last, time, change, volume in thousands, open, low, high; a time
        // instead of a date makes the day kToday.
        bytes = QByteArray("Blue Chips Aggiorna\r\n\r\nNome                Ultimo\r\n") + name("ALFA", 20) +
                at("Chiusura", "15,2") + " 17:35 " + at("Differenza", "+1,2") + ' ' + at("Volume", "1") + ' ' +
                at("Apertura", "15,1") + " 0,1 99\r\n" + name("BETA", 20) + "8 17:35 +1 1 8 8 8\r\n";
        page.parse = PageTitoliS24O;
    } else if (parser == QLatin1String("index")) {
        // Index line: name, value, time and change only.
        bytes = QByteArray("Borse Area Aggiorna\r\n\r\nNome                Ultimo\r\n") + name("ALFA", 20) +
                at("Chiusura", "15,2") + " 17:35 " + at("Differenza", "+1,2") + "\r\n" + name("BETA", 20) +
                "8 17:35 +1\r\n";
        page.parse = PageIndiciS24O;
    } else if (parser == QLatin1String("fund")) {
        // A fund block starts at "italiani" followed by a line holding "Rating*". Each line gives
        // name, date, value and change, so the day comes from the line.
        bytes = QByteArray("italiani\r\nNome                Rating*  Data\r\n") + name("ALFA", 29) + "15/03/2002 " +
                at("Chiusura", "15,2") + ' ' + at("Differenza", "+1,2") + "\r\n" + name("BETA", 29) +
                "15/03/2002 8 +1\r\n";
        page.parse = PageFondiS24O;
        page.day = QDate(2002, 3, 15);
        page.line = 3;
    } else {
        // Yahoo line: symbol, last, date as M/d/yyyy, time, change, open, high, low and volume;
        // the names are empty, so symbols select the securities.
        bytes = "ALFA.MI," + at("Chiusura", "15.2") + ",3/5/2002,5:35PM," + at("Variazione", "+0.2") + ",15.1,99," +
                at("Minimo", "0.1") + ',' + at("Volume", "150000") + "\r\nBETA.MI,8,3/5/2002,5:35PM,0,8,8,8,1\r\n";
        page.parse = PageTitoliYahoo;
        page.day = QDate(2002, 3, 5);
        page.line = 1;
    }
    // Yahoo reads a .csv and the newspaper parsers a .TXT; a refusal names the file by this name.
    page.path = f.write(parser == QLatin1String("yahoo") ? QStringLiteral("y.csv") : QStringLiteral("P.TXT"), bytes);
    return page;
}
} // namespace

class TestDownloadParsers : public QObject {
    Q_OBJECT
private slots:
    void stockPage() {
        DownloadFixture f;
        // "alfa" is registered in lower case while the page writes ALFA (see the replacement
        // below), so the names match regardless of case.
        const qint32 alfa = f.addSecurity(QStringLiteral("alfa")), beta = f.addSecurity(QStringLiteral("BETA")),
                     gamma = f.addSecurity(QStringLiteral("GAMMA")), delta = f.addSecurity(QStringLiteral("DELTA")),
                     epsilon = f.addSecurity(QStringLiteral("EPSILON")), zeta = f.addSecurity(QStringLiteral("ZETA")),
                     eta = f.addSecurity(QStringLiteral("ETA")), damico = f.addSecurity(QStringLiteral("D'AMICO"));
        // Counted before parsing, so the check after it proves the parser adds no security of its
        // own.
        const int securities = rows(QStringLiteral("SELECT RN FROM Titoli")).size();
        parse(PageTitoliS24O, f.converted(QStringLiteral("B_24OM30.htm")));
        const QDate july12(2002, 7, 12);
        verifyQuote(alfa, kToday, Expected{15.1f, 14.9f, 15.3f, 15.2f, 1234000, 1.2f}, "ALFA, a time of day");
        verifyQuote(beta, july12, Expected{8.8f, 8.7f, 8.9f, 8.75f, 20000, -0.45f}, "BETA, a date");
        verifyQuote(gamma, july12, Expected{3, 3, 3.2f, 3.1f, 5000, 0.1f}, "GAMMA, the date carried");
        verifyQuote(delta, kToday, Expected{15.2f, 15.2f, 15.2f, 15.2f, 1000, 2}, "DELTA, prices from last");
        verifyQuote(epsilon, kToday, Expected{15.1f, 15.1f, 15.4f, 15.1f, 2000, 0.5f}, "EPSILON, last from open");
        verifyQuote(zeta, kToday, std::nullopt, "ZETA, no price");
        verifyQuote(eta, kToday, Expected{1230, 1229.5f, 1240, 1234.5f, 3000, 0}, "ETA, \"=\" change");
        verifyQuote(damico, kToday, Expected{2.4f, 2.4f, 2.6f, 2.5f, 7000, 0.4f}, "D'AMICO");
        QCOMPARE(rows(QStringLiteral("SELECT RN FROM Titoli")).size(), securities);
        // Seven of the eight securities get a row; ZETA, with no price, gets none.
        QCOMPARE(f.quoteCount(), 7);

        // Read again with a new last price: the same rows, the second reading's values.
        parse(PageTitoliS24O, f.converted(QStringLiteral("B_24OM30.htm"), [](QByteArray& page) {
            page.replace("<td>ALFA</td><td>15,2</td>", "<td>ALFA</td><td>16</td>");
        }));
        // A second reading updates the existing rows instead of adding any: the count stays 7,
        // ALFA's close becomes 16 and its other fields keep the first reading.
        QCOMPARE(f.quoteCount(), 7);
        verifyQuote(alfa, kToday, Expected{15.1f, 14.9f, 15.3f, 16, 1234000, 1.2f}, "ALFA read again");
    }

    void stockHeaders_data() {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<bool>("read");
        // Each recognised header starts a section; the same words in lower case do not.
        QTest::newRow("Blue Chips") << QByteArray("Blue Chips") << true;
        QTest::newRow("Mib30") << QByteArray("Indice Mib30") << true;
        QTest::newRow("Midex") << QByteArray("Titoli del Midex") << true;
        QTest::newRow("Nuovo Mercato") << QByteArray("Nuovo Mercato") << true;
        QTest::newRow("case differs") << QByteArray("blue chips") << false;
    }
    void stockHeaders() {
        QFETCH(QByteArray, header);
        QFETCH(bool, read);
        DownloadFixture f;
        const qint32 alfa = f.addSecurity(QStringLiteral("ALFA"));
        parse(PageTitoliS24O, f.converted(QStringLiteral("B_24OM30.htm"), [&](QByteArray& page) {
            page.replace("<b>Blue Chips</b>", "<b>" + header + "</b>");
        }));
        // ALFA is stored only when its section's header was recognised.
        QCOMPARE(f.quote(alfa, kToday).has_value(), read);
        // Without "Aggiorna" the line is no header.
        parse(PageTitoliS24O, f.converted(QStringLiteral("B_24OM30.htm"), [](QByteArray& page) {
            page.replace(">Aggiorna<", ">Ricarica<");
            page.replace("<td>ALFA</td><td>15,2</td>", "<td>ALFA</td><td>99</td>");
        }));
        QVERIFY(!f.quote(alfa, kToday) || f.quote(alfa, kToday)->Chiusura != 99);
    }

    void stockLeadingBlankShiftsTheFields() {
        DownloadFixture f;
        const qint32 alfa = f.addSecurity(QStringLiteral("ALFA"));
        // U = 21; the value one place after it lands in field 2: last empty, "15,2" read as the date,
        // the time "17:35" as the change, which is no number: the line is refused, not stored shifted.
        PageImportContext context(DataDatabase());
        PageTitoliS24O(f.write(QStringLiteral("B_24OM30.TXT"),
                               "Blue Chips Aggiorna\r\n\r\nNome                Ultimo\r\n"
                               "ALFA                 15,2    17:35 +1,2 1.234 15,1 14,9 15,3\r\n"),
                       context);
        // The shifted line stores nothing: no row with values out of place.
        verifyQuote(alfa, kToday, std::nullopt, "shifted");
        QCOMPARE(context.refusedLines(),
                 QStringList{QStringLiteral("B_24OM30.TXT, riga 4: Differenza \"17:35\": non è un numero")});
    }

    void indexPage() {
        DownloadFixture f;
        const qint32 uno = f.addSecurity(QStringLiteral("INDICE UNO")), due = f.addSecurity(QStringLiteral("INDICE DUE")),
                     tre = f.addSecurity(QStringLiteral("INDICE TRE")), estero = f.addSecurity(QStringLiteral("INDICE ESTERO"));
        const QDate july11(2002, 7, 11);
        // A stored day of zeros with a volume: the prices come from the page, the volume stays.
        sql(QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Apertura, Minimo, Massimo, Chiusura, Volume, Differenza) "
                           "VALUES (?, '2002-07-11', 0, 0, 0, 0, 777, 0)"),
            {due});
        parse(PageIndiciS24O, f.converted(QStringLiteral("B_24OIIT.htm")));
        // An index reading sets all four prices to the one value, with no volume.
        verifyQuote(uno, july11, Expected{21450.3f, 21450.3f, 21450.3f, 21450.3f, 0, -0.8f}, "first reading");
        verifyQuote(due, july11, Expected{1234.5f, 1234.5f, 1234.5f, 1234.5f, 777, 0.3f}, "17:35 after a dated line");
        verifyQuote(tre, july11, std::nullopt, "no value");
        // A second page, where a time at the start of the section gives the scripted day.
        parse(PageIndiciS24O, f.converted(QStringLiteral("B_24OIMO.htm")));
        verifyQuote(estero, kToday, Expected{4500, 4500, 4500, 4500, 0, 0.1f}, "17:35 at the start");

        // Rereads the Italian page with only UNO's value replaced.
        const auto reading = [&](const QByteArray& value) {
            parse(PageIndiciS24O, f.converted(QStringLiteral("B_24OIIT.htm"), [&](QByteArray& page) {
                page.replace("<td>21.450,3</td>", "<td>" + value + "</td>");
            }));
        };
        // A volume set between readings must survive them, as the 55 below shows.
        sql(QStringLiteral("UPDATE Valori SET Volume = 55 WHERE RNTitolo = ?"), {uno});
        reading("21.500");
        // Later readings of the same day keep the first open and stretch low and high. 21.500
        // raises the high and close to 21500, while low stays 21450.3; 21.400 then lowers the low
        // and close to 21400 and keeps the high of 21500.
        verifyQuote(uno, july11, Expected{21450.3f, 21450.3f, 21500, 21500, 55, -0.8f}, "second reading");
        reading("21.400");
        verifyQuote(uno, july11, Expected{21450.3f, 21400, 21500, 21400, 55, -0.8f}, "third reading");
    }

    void fundPage() {
        DownloadFixture f;
        const qint32 alfa = f.addSecurity(QStringLiteral("ALFA AZIONI")), beta = f.addSecurity(QStringLiteral("BETA OBBLIGAZ.")),
                     gamma = f.addSecurity(QStringLiteral("GAMMA BILANC.")), delta = f.addSecurity(QStringLiteral("DELTA LIQUID.")),
                     epsilon = f.addSecurity(QStringLiteral("EPSILON BREVE")), fondo = f.addSecurity(QStringLiteral("FONDO ALFA"));
        const QString page = f.converted(QStringLiteral("F_24OP1.htm"));
        parse(PageFondiS24O, page);
        const QDate march15(2002, 3, 15), march14(2002, 3, 14);
        verifyQuote(alfa, march15, Expected{12.345f, 12.345f, 12.345f, 12.345f, 0, 0.52f}, "ALFA AZIONI");
        verifyQuote(beta, march15, Expected{1234.56f, 1234.56f, 1234.56f, 1234.56f, 0, 0}, "\"=\" change");
        verifyQuote(gamma, march14, std::nullopt, "no value");
        verifyQuote(delta, march14, Expected{5.5f, 5.5f, 5.5f, 5.5f, 0, -0.01f}, "the date of the row before");
        // EPSILON gets no row on any date.
        QCOMPARE(rows(QStringLiteral("SELECT Data FROM Valori WHERE RNTitolo = %1").arg(epsilon)).size(), 0);
        // "Italiani", "FONDI ITALIANI" and an "italiani" whose next line lacks "Rating*" start nothing.
        QCOMPARE(rows(QStringLiteral("SELECT Data FROM Valori WHERE RNTitolo = %1").arg(fondo)),
                 QList<QVariantList>({{QStringLiteral("2002-03-15")}}));
        // Parsing the same page again adds no row.
        const int stored = f.quoteCount();
        parse(PageFondiS24O, page);
        QCOMPARE(f.quoteCount(), stored);
    }

    void yahooLines_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<bool>("written");
        QTest::addColumn<QList<float>>("values"); // open, low, high, close, volume, change
        const QDate march5(2002, 3, 5);
        // The change is a percentage worked from last and the previous price, last minus change:
        // 12.5 − 0.25 = 12.25, so 12.5 / 12.25 × 100 − 100 ≈ 2.04.
        const QList<float> abc = {12.3f, 12.2f, 12.6f, 12.5f, 150000, float(12.5 / 12.25 * 100 - 100)};
        QTest::newRow("plain") << QByteArray("ABC.MI,12.50,3/5/2002,5:35PM,+0.25,12.30,12.60,12.20,150000\r\n")
                               << march5 << true << abc;
        QTest::newRow("quoted") << QByteArray("\"ABC.MI\",\"12.50\",\"3/5/2002\",\"5:35PM\",\"+0.25\",\"12.30\","
                                              "\"12.60\",\"12.20\",\"150000\"\r\n")
                                << march5 << true << abc;
        // N/A open, low and high take the last, 12.5. The N/A volume becomes 0, and the lower-case
        // symbol still matches ABC.MI.
        QTest::newRow("N/A filled from last")
            << QByteArray("abc.mi,12.5,3/5/2002,5:35PM,0,N/A,N/A,N/A,N/A\r\n") << march5 << true
            << QList<float>{12.5f, 12.5f, 12.5f, 12.5f, 0, 0};
        // The date is month first: 12/31/2001 is 31 December. This row also shows the column
        // order, with open 12, high 13 and low 11.
        QTest::newRow("12/31/2001") << QByteArray("ABC.MI,12.5,12/31/2001,5:35PM,0,12,13,11,5\r\n")
                                    << QDate(2001, 12, 31) << true << QList<float>{12, 11, 13, 12.5f, 5, 0};
        // Empty time and change keep the later fields in place; an empty change stores 0.
        QTest::newRow(",, keeps every field in place")
            << QByteArray("ABC.MI,12.5,3/5/2002,,,12.3,12.6,12.2,1000\r\n") << march5 << true
            << QList<float>{12.3f, 12.2f, 12.6f, 12.5f, 1000, 0};
        // With last N/A the close is filled from the open, 12.3, and no change is worked out
        // despite the +0.25.
        QTest::newRow("last N/A: no change")
            << QByteArray("ABC.MI,N/A,3/5/2002,5:35PM,+0.25,12.30,12.60,12.20,1\r\n") << march5 << true
            << QList<float>{12.3f, 12.2f, 12.6f, 12.3f, 1, 0};
        // The first ABC line has no price and gives no row, but its date is kept. The unknown
        // ZZZ.MI line does not replace it, so the third line's N/A date becomes 3/5/2002.
        QTest::newRow("unknown symbol keeps the date")
            << QByteArray("ABC.MI,N/A,3/5/2002,,0,N/A,N/A,N/A,0\r\nZZZ.MI,1,4/6/2003,,0,1,1,1,1\r\n"
                          "ABC.MI,13,N/A,,0,13,13,13,1\r\n")
            << march5 << true << QList<float>{13, 13, 13, 13, 1, 0};
        // 0, N/A, 0.00 and empty all count as no price, so the line writes no row.
        QTest::newRow("all prices missing") << QByteArray("ABC.MI,0,3/5/2002,,0,N/A,0.00,,1\r\n") << march5
                                            << false << QList<float>{};
        // LF and a lone CR both end a line; ABC's change 0.5 gives 7 / 6.5 × 100 − 100 ≈ 7.69.
        QTest::newRow("LF and CR line ends")
            << QByteArray("ZZZ.MI,1,1/1/2002\nABC.MI,7,3/5/2002,,0.5,7,7,7,9\rXYZ,1,1/2/2002\n") << march5 << true
            << QList<float>{7, 7, 7, 7, 9, float(7 / 6.5 * 100 - 100)};
    }
    void yahooLines() {
        QFETCH(QByteArray, file);
        QFETCH(QDate, day);
        QFETCH(bool, written);
        QFETCH(QList<float>, values);
        DownloadFixture f;
        // Only the symbol is set, so Yahoo lines select the security by symbol alone.
        const qint32 abc = f.addSecurity(QString(), QStringLiteral("ABC.MI"));
        parse(PageTitoliYahoo, f.write(QStringLiteral("yahoo.csv"), file));
        verifyQuote(abc, day,
                    written ? std::optional<Expected>(Expected{values[0], values[1], values[2], values[3], values[4], values[5]})
                            : std::nullopt,
                    QTest::currentDataTag());
        QCOMPARE(f.quoteCount(), written ? 1 : 0);
    }

    // Yahoo's daily change is worked out in double precision from the last and the change as the
    // file writes them, then stored: never from their single-precision roundings.
    void yahooChangeInDouble() {
        DownloadFixture f;
        const qint32 abc = f.addSecurity(QString(), QStringLiteral("ABC.MI"));
        // `previous` is last minus change as the file writes them, e.g. 1.71 − 0.11 = 1.6.
        const struct {
            const char *last, *change;
            double previous;
        } cases[] = {{"1.71", "+0.11", 1.6}, {"5.13", "+0.33", 4.8}, {"15.39", "+0.99", 14.4}, {"0.0435", "-0.0005", 0.044}};
        QDate day(2002, 3, 4);
        for (const auto& c : cases) {
            // Each case falls on its own day, from 5 to 8 March, so each one writes a separate
            // row.
            day = day.addDays(1);
            const QByteArray line = "ABC.MI," + QByteArray(c.last) + ',' + day.toString(QStringLiteral("M/d/yyyy")).toLatin1() +
                                    ",5:35PM," + c.change + ",1,2,1,100\r\n";
            parse(PageTitoliYahoo, f.write(QStringLiteral("y.csv"), line));
            const std::optional<StoredQuote> q = DownloadFixture::quote(abc, day);
            QVERIFY(q);
            const double change = QByteArray(c.last).toDouble() / c.previous * 100 - 100;
            QCOMPARE(q->Differenza, SingleValue(change)); // doubles: compared to 12 digits, not 6
        }
        // The first case: 1.71 / 1.6 × 100 − 100 must come out as exactly 6.875.
        QCOMPARE(DownloadFixture::quote(abc, QDate(2002, 3, 5))->Differenza, 6.875);
    }

    // Every parser refuses a line with a value single precision cannot hold (beyond its range, or
    // not 0 but held as 0), its own change field included, or with a field that begins with a number
    // and goes on or holds none (never read by its first digits nor as 0), and names the line; the
    // line after it is still read. The pages' own words for no value ("-", "n.d.", Yahoo's "N/A")
    // mean what an empty field means: a price filled from the others, no row for an index or a fund
    // without a value.
    void refusedAndKeptValues_data() {
        QTest::addColumn<QString>("parser");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("value");  // as the page writes it
        QTest::addColumn<double>("stored");  // what a kept value is stored as; NaN: refused; -1: no row
        QTest::addColumn<QString>("reason"); // the refusal's start, after the field's name
        // `none` marks a field whose word for no value leaves the security without a row.
        const double refused = qQNaN(), none = -1;
        // Gives the refusal's number part, e.g. " 1e+39:" for 1e39, at 7 significant digits.
        const auto notHeld = [](double read) { return QLatin1Char(' ') + QString::number(read, 'g', 7) + QLatin1Char(':'); };
        const auto noNumber = [](const char* value) {
            return QStringLiteral(" \"") + QString::fromLatin1(value) + QStringLiteral("\": non è un numero");
        };
        const struct {
            const char* parser;
            const char* field;
        } fields[] = {{"stock", "Chiusura"},   {"stock", "Differenza"}, {"stock", "Apertura"},
                      {"index", "Chiusura"},   {"index", "Differenza"}, {"fund", "Chiusura"},
                      {"fund", "Differenza"},  {"yahoo", "Chiusura"},   {"yahoo", "Volume"},
                      {"yahoo", "Variazione"}, {"yahoo", "Minimo"}};
        for (const auto& f : fields) {
            const bool yahoo = QLatin1String(f.parser) == QLatin1String("yahoo");
            const auto row = [&](const char* tag, const char* value, double stored, const QString& reason = {}) {
                QTest::addRow("%s %s %s", f.parser, f.field, tag) << f.parser << f.field << value << stored << reason;
            };
            // Range rows are skipped for open and low, and Variazione gets no sound row. 1e39 and
            // 3.5e38 are beyond single precision's largest value of about 3.4e38, while 1e-50 is
            // not 0 but becomes 0 in it.
            if (QLatin1String(f.field) != QLatin1String("Apertura") && QLatin1String(f.field) != QLatin1String("Minimo")) {
                row("1e39", "1e39", refused, notHeld(1e39));
                // Yahoo writes a decimal point, the newspaper pages a decimal comma.
                row("3,5e38", yahoo ? "3.5e38" : "3,5e38", refused, notHeld(3.5e38));
                row("1e-50", "1e-50", refused, notHeld(1e-50));
                if (QLatin1String(f.field) != QLatin1String("Variazione"))
                    row("sound", yahoo ? "2.5" : "2,5", 2.5);
            }
            // Words, infinities and the time "17:35" are not numbers, so each is refused.
            for (const char* value : {"nan", "inf", "-inf", "abc", "17:35"})
                row(value, value, refused, noNumber(value));
            // A number followed by letters is refused, not read as 12.5.
            row("12,5x", yahoo ? "12.5x" : "12,5x", refused, noNumber(yahoo ? "12.5x" : "12,5x"));
        }
        // The volume in thousands is held to the range once multiplied.
        QTest::newRow("stock Volume 1e36") << "stock" << "Volume" << "1e36" << refused << notHeld(1e39);
        QTest::newRow("stock Volume sound") << "stock" << "Volume" << "2,5" << 2500.0 << QString();
        // The newspapers' and Yahoo's words for no value; a 0 is none either.
        QTest::newRow("stock Apertura -") << "stock" << "Apertura" << "-" << 15.2 << QString(); // open from last
        QTest::newRow("stock Apertura n.d.") << "stock" << "Apertura" << "n.d." << 15.2 << QString();
        QTest::newRow("stock Differenza =") << "stock" << "Differenza" << "=" << 0.0 << QString();
        // A close of 0 counts as none and is filled from the open, 15.1.
        QTest::newRow("stock Chiusura at 0") << "stock" << "Chiusura" << "0" << 15.1 << QString(); // last from open
        QTest::newRow("index Chiusura -") << "index" << "Chiusura" << "-" << none << QString();
        QTest::newRow("index Chiusura n.d.") << "index" << "Chiusura" << "n.d." << none << QString();
        QTest::newRow("fund Chiusura n.d.") << "fund" << "Chiusura" << "n.d." << none << QString();
        QTest::newRow("fund Chiusura at 0") << "fund" << "Chiusura" << "0" << none << QString();
        // A penny is a real value, stored as the single-precision 0.0001.
        QTest::newRow("fund a penny") << "fund" << "Chiusura" << "0,0001" << double(0.0001f) << QString();
        QTest::newRow("yahoo Chiusura N/A") << "yahoo" << "Chiusura" << "N/A" << 15.1 << QString(); // last from open
        QTest::newRow("yahoo Chiusura empty") << "yahoo" << "Chiusura" << "" << 15.1 << QString();
        QTest::newRow("yahoo Volume N/A") << "yahoo" << "Volume" << "N/A" << 0.0 << QString();
        QTest::newRow("yahoo Minimo N/A") << "yahoo" << "Minimo" << "N/A" << 15.1 << QString(); // low from open
        QTest::newRow("yahoo a penny") << "yahoo" << "Chiusura" << "0.0001" << double(0.0001f) << QString();
        // 13000000 is below 2^24, so single precision holds it exactly.
        QTest::newRow("yahoo thirteen million") << "yahoo" << "Chiusura" << "13000000" << 13000000.0 << QString();
    }
    void refusedAndKeptValues() {
        QFETCH(QString, parser);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(double, stored);
        QFETCH(QString, reason);
        DownloadFixture f;
        const TwoLines page = twoLines(f, parser, field, value);
        PageImportContext context(DataDatabase());
        page.parse(page.path, context);
        // BETA's row must exist in every case, since a refused or empty ALFA line does not stop
        // the reading.
        QVERIFY(DownloadFixture::quote(page.beta, page.day));
        const std::optional<StoredQuote> q = DownloadFixture::quote(page.alfa, page.day);
        // A row exists unless the value was refused (NaN) or means no row (-1).
        QCOMPARE(q.has_value(), !qIsNaN(stored) && stored != -1);
        if (qIsNaN(stored)) {
            QCOMPARE(context.refusedLines().size(), 1);
            // The refusal starts with file, line and field, e.g. "P.TXT, riga 4: Chiusura 1e+39:".
            const QString named =
                QFileInfo(page.path).fileName() + QStringLiteral(", riga %1: ").arg(page.line) + field + reason;
            QVERIFY2(context.refusedLines().first().startsWith(named), qPrintable(context.refusedLines().first()));
        } else {
            QCOMPARE(context.refusedLines(), QStringList());
            if (q)
                QCOMPARE(float(page.valueOf(*q)), float(stored));
        }
    }

    void yahooFiles() {
        DownloadFixture f;
        const qint32 abc = f.addSecurity(QString(), QStringLiteral("ABC.MI")),
                     xyz = f.addSecurity(QString(), QStringLiteral("XYZ.MI"));
        // As the download stores an answer: the whole text between two quotes; then an LF-only file.
        parse(PageTitoliYahoo, f.write(QStringLiteral("y_mib30.csv"), f.fixtureBytes(QStringLiteral("y_mib30.csv"))));
        parse(PageTitoliYahoo, f.write(QStringLiteral("y_lf.csv"), f.fixtureBytes(QStringLiteral("y_lf.csv"))));
        verifyQuote(abc, QDate(2002, 3, 5), Expected{12.3f, 12.2f, 12.6f, 12.5f, 150000, float(12.5 / 12.25 * 100 - 100)},
                    "wrapped file");
        verifyQuote(xyz, QDate(2001, 12, 31), Expected{7.4f, 7.3f, 7.6f, 7.5f, 900, float(7.5 / 8.0 * 100 - 100)},
                    "LF-only file");
        QCOMPARE(f.quoteCount(), 2);
        // A file that cannot be read writes nothing.
        parse(PageTitoliYahoo, f.dir() + QStringLiteral("assente.csv"));
        QCOMPARE(f.quoteCount(), 2);
    }
};

QTEST_MAIN(TestDownloadParsers)
#include "tst_download_parsers.moc"
