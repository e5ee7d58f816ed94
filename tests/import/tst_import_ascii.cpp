// The wizard's ASCII quote files: the field splitter, the date formats, the import of a file and
// the export, without the window.

#include "core/database.h"
#include "core/mmanager.h"
#include "core/plainfilename.h"
#include "core/quotestore.h"
#include "core/textcodec.h"
#include "import/asciiexport.h"
#include "import/textimport.h"
#include "import/wizardascii.h"
#include "support/testsupport.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>

using namespace WizardAscii;

namespace {
QString writeFile(const QString& folder, const QString& name, const QByteArray& bytes) {
    // The name is appended with no separator, so the folder must end with one, as home.path() is
    // used throughout.
    const QString path = folder + name;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

int scalar(const QString& sql) {
    QSqlQuery q(DataDatabase());
    // -1 when the query fails or returns no row, so it never matches a real count.
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}

// Every stored quote as "ticker date open low high close volume difference", in key order.
QStringList quotes() {
    QSqlQuery q(DataDatabase());
    // Note the column order open, low, high, so the expected "10 9 11" reads open 10, low 9, high
    // 11.
    q.exec(QStringLiteral("SELECT Titoli.Ticker1, Data, Apertura, Minimo, Massimo, Chiusura, Volume, Differenza "
                          "FROM Valori JOIN Titoli ON Titoli.RN = Valori.RNTitolo ORDER BY Titoli.Ticker1, Data"));
    QStringList out;
    while (q.next()) {
        QStringList row{q.value(0).toString(), q.value(1).toString()};
        for (int i = 2; i < 8; ++i)
            row.append(QString::number(q.value(i).toDouble(), 'g', 6));
        out.append(row.join(QLatin1Char(' ')));
    }
    return out;
}

WizardAsciiSettings settingsOf(const QList<int>& fields, int dateFormat = 3, bool create = true) {
    WizardAsciiSettings s;
    // Every slot starts Blank and only the first fields.size() are set, so a short list leaves the
    // rest unused.
    s.fields.fill(Blank);
    for (int i = 0; i < fields.size(); ++i)
        s.fields[size_t(i)] = fields[i];
    // Format 3 is day/month/four-digit year, as the dateFormats table shows for 03/02/2001.
    s.dateFormat = dateFormat;
    s.createNew = create;
    return s;
}

qint32 addSecurity(const QString& nome, const QString& paniere, const QString& ticker) {
    return AddImportedSecurity(DataDatabase(), nome, QStringLiteral("TITOLO"), paniere, 1, ticker);
}
} // namespace

class TestImportAscii : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void delimitedField_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("n");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first") << "ENI,20010203,10.5" << 1 << "ENI";
        QTest::newRow("semicolon") << "ENI;20010203;10.5" << 3 << "10.5";
        QTest::newRow("quotes dropped") << "\"ENI\",\"x\"" << 1 << "ENI";
        // Quotes are dropped but do not group: the comma inside still splits "a" from "b".
        QTest::newRow("separator inside quotes") << "\"a,b\",c" << 2 << "b";
        // A decimal comma is taken as a separator, so "12,5" yields "5" as its second field.
        QTest::newRow("decimal comma splits") << "12,5" << 2 << "5";
        QTest::newRow("blanks kept") << "a, b ,c" << 2 << " b ";
        // Fields count from 1; a line of 25 fields gives nothing past the 21st.
        QTest::newRow("n = 0") << "a,b" << 0 << "";
        QTest::newRow("n = 22") << QString(QStringLiteral("x,").repeated(25)) << 22 << "";
        QTest::newRow("n = 21") << QString(QStringLiteral("x,").repeated(25)) << 21 << "x";
        QTest::newRow("fewer fields") << "a,b" << 5 << "";
    }
    void delimitedField() {
        QFETCH(QString, line);
        QFETCH(int, n);
        QFETCH(QString, expected);
        QCOMPARE(GetDelimitedField(line, n), expected);
    }

    void dateFormats_data() {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QDate>("expected");
        const QDate d(2001, 2, 3);
        const char* fields[kDateFormats] = {"02/03/01", "02/03/2001", "03/02/01", "03/02/2001",
                                            "01/02/03", "01/03/02",   "2001/02/03", "2001/03/02",
                                            "020301",   "02032001",   "030201",     "03022001",
                                            "010203",   "010302",     "20010203",   "20010302"};
        // Each text is 3 February 2001 written in format i, so every row expects the same date.
        for (int i = 0; i < kDateFormats; ++i)
            QTest::addRow("%s", qPrintable(DateFormats()[i])) << i << QString::fromLatin1(fields[i]) << d;
        // Format 6 also accepts '-' where the format has '/'.
        QTest::newRow("other separators") << 6 << "2001-02-03" << d;
        QTest::newRow("yyyyddmm") << 15 << "20010203" << QDate(2001, 3, 2);
        QTest::newRow("no leading zeros") << 3 << "1/2/2001" << QDate();
        // Two-digit years: 00 to 29 fall in the 2000s, 30 and after in the 1900s.
        QTest::newRow("year 29") << 2 << "03/02/29" << QDate(2029, 2, 3);
        QTest::newRow("year 30") << 2 << "03/02/30" << QDate(1930, 2, 3);
        // A date the calendar lacks gives a null QDate rather than a rolled-over day.
        QTest::newRow("no day 30 Feb") << 3 << "30/02/2001" << QDate();
        QTest::newRow("empty") << 3 << "" << QDate();
    }
    void dateFormats() {
        QFETCH(int, format);
        QFETCH(QString, field);
        QFETCH(QDate, expected);
        QCOMPARE(WizardDateFromField(field, format), expected);
        // The round trip is checked only for text in the format's own length and separators, the
        // only text WizardDateText could write back.
        if (expected.isValid() && field.size() == DateFormats()[format].size() && !field.contains(QLatin1Char('-')))
            QCOMPARE(WizardDateFromField(WizardDateText(expected, format), format), expected);
    }

    // Line layouts and the quotes they give, each into a fresh archive.
    void layouts_data() {
        QTest::addColumn<QList<int>>("fields");
        QTest::addColumn<bool>("create");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("refusal"); // the file's failure, when it gives no quote line
        // The same order the export uses by default, so its header line matches these names.
        const QList<int> defaults{Ticker, Periodo, Data, Ora, Apertura, Massimo, Minimo, Chiusura, Volume,
                                  OpenInterest, Descrizione};
        // The header line gives no quote; the second line's difference 10 is (11.55 - 10.5) / 10.5
        // as a percentage, and the first has no earlier close so gets 0.
        QTest::newRow("default order, header, CRLF")
            << defaults << true
            << QByteArray("<TICKER>,<per>,<date>,<time>,<open>,<high>,<low>,<close>,<vol>,<o/i>,<name>\r\n"
                          "ENI,D,03/02/2001,00:00,10,11,9,10.5,1500,0,Eni SpA\r\n"
                          "ENI,D,04/02/2001,00:00,10.5,12,10,11.55,0,0,Eni SpA\r\n")
            << QStringList{"ENI 2001-02-03 10 9 11 10.5 1500 0", "ENI 2001-02-04 10.5 10 12 11.55 0 10"} << QString();
        // Only the three mapped fields are read; open, low and high all take the close.
        QTest::newRow("other order, LF, quotes, fifteen fields")
            << QList<int>{Data, Chiusura, Ticker} << true
            << QByteArray("\"03/02/2001\",\"7\",\"ENI\",a,b,c,d,e,f,g,h,i,j,k,l\n")
            << QStringList{"ENI 2001-02-03 7 7 7 7 0 0"} << QString();
        // A missing price takes the one given; the empty second line carries the earlier close
        // 10.5, and lines with no close of their own store a difference of 0, even the third at
        // 12.
        QTest::newRow("fill rules")
            << QList<int>{Ticker, Data, Apertura, Massimo, Minimo, Chiusura} << true
            << QByteArray("ENI,03/02/2001,,,,10.5\r\n"
                          "ENI,04/02/2001,,,,\r\n"
                          "ENI,05/02/2001,,12,,\r\n")
            << QStringList{"ENI 2001-02-03 10.5 10.5 10.5 10.5 0 0", "ENI 2001-02-04 10.5 10.5 10.5 10.5 0 0",
                           "ENI 2001-02-05 12 12 12 12 0 0"} << QString();
        QTest::newRow("ticker change and empty line restart the chain")
            << QList<int>{Ticker, Data, Chiusura} << true
            << QByteArray("AAA,03/02/2001,10\r\nAAA,04/02/2001,11\r\nBBB,04/02/2001,20\r\nAAA,05/02/2001,12\r\n"
                          "AAA,06/02/2001,15\r\n\r\nAAA,07/02/2001,30\r\nBBB,05/02/2001,\r\n")
            << QStringList{"AAA 2001-02-03 10 10 10 10 0 0", "AAA 2001-02-04 11 11 11 11 0 10",
                           "AAA 2001-02-05 12 12 12 12 0 0",  "AAA 2001-02-06 15 15 15 15 0 25",
                           "AAA 2001-02-07 30 30 30 30 0 0",  "BBB 2001-02-04 20 20 20 20 0 0"} << QString();
        // Wrong date format, empty ticker and zero close each drop their line; with none left the
        // file is refused.
        QTest::newRow("skipped: bad date, missing ticker, zero close")
            << QList<int>{Ticker, Data, Chiusura} << true
            << QByteArray("ENI,1/2/2001,10\r\n,03/02/2001,10\r\nENI,03/02/2001,0\r\n")
            << QStringList{} << NoQuoteLinesReason();
        QTest::newRow("plain text") << QList<int>{Ticker, Data, Chiusura} << true << QByteArray("ciao mondo")
                                    << QStringList{} << NoQuoteLinesReason();
        // An unknown ticker with creation off is passed over without failing the file.
        QTest::newRow("unknown ticker, creation off") << QList<int>{Ticker, Data, Chiusura} << false
                                                     << QByteArray("ENI,03/02/2001,10\r\n") << QStringList{}
                                                     << QString();
        // The Blank column's 99 is ignored, and volume is read from its own column.
        QTest::newRow("a quantity no field names is missing")
            << QList<int>{Ticker, Data, Blank, Chiusura, Volume} << true
            << QByteArray("ENI,03/02/2001,99,10,2500\r\n") << QStringList{"ENI 2001-02-03 10 10 10 10 2500 0"}
            << QString();
    }
    void layouts() {
        QFETCH(QList<int>, fields);
        QFETCH(bool, create);
        QFETCH(QByteArray, file);
        QFETCH(QStringList, expected);
        QFETCH(QString, refusal);
        TestHome home;
        QVERIFY(home.openDatabases());
        const AsciiFileImport done =
            ImportAsciiFile(writeFile(home.path(), QStringLiteral("q.prn"), file), settingsOf(fields, 3, create));
        // An empty refusal means the import succeeded.
        QCOMPARE(done.result.error(), refusal);
        QCOMPARE(quotes(), expected);
        // A file that imports nothing must not leave a created security behind.
        if (expected.isEmpty() && create)
            QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Titoli")), 0);
    }

    void createdSecurity() {
        TestHome home;
        QVERIFY(home.openDatabases());
        // The padded " ENI " matches ENI, so only two securities are created; SNAM, with an empty
        // description, is named after its ticker.
        const QByteArray file("ENI,03/02/2001,10,Eni SpA\r\n ENI ,04/02/2001,11,\r\nSNAM,03/02/2001,5,\r\n");
        const AsciiFileImport done = ImportAsciiFile(writeFile(home.path(), QStringLiteral("q.prn"), file),
                                                     settingsOf({Ticker, Data, Chiusura, Descrizione}));
        QVERIFY(done.result.ok());
        QSqlQuery q(DataDatabase());
        QVERIFY(q.exec(QStringLiteral("SELECT Nome, Tipo, Paniere, Ticker1 FROM Titoli ORDER BY RN")));
        QStringList rows;
        while (q.next())
            rows.append(QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                    q.value(3).toString()}
                            .join(QLatin1Char('|')));
        QCOMPARE(rows, (QStringList{"Eni SpA|TITOLO|Titoli Importati|ENI", "SNAM|TITOLO|Titoli Importati|SNAM"}));
        QCOMPARE(scalar(QStringLiteral("SELECT COUNT(*) FROM Valori")), 3);
    }

    void chooserDiscardedOnMissingTicker() {
        TestHome home;
        QVERIFY(home.openDatabases());
        // The chooser is open before the import so the test can see it closed by the missing
        // ticker.
        QPointer<QWidget> chooser = OpenKeptChooserStandIn();
        QVERIFY(ImportAsciiFile(writeFile(home.path(), QStringLiteral("q.prn"), "ENI,03/02/2001,10\r\n"),
                                settingsOf({Ticker, Data, Chiusura}, 3, false))
                    .result.ok());
        QVERIFY(!MManager::ChooserLoaded);
        // Waited for, since the chooser may only go after control returns to the event loop.
        QTRY_VERIFY(chooser.isNull());
    }

    void importTwiceAndEmptyLineKeepsStored() {
        TestHome home;
        QVERIFY(home.openDatabases());
        const auto s = settingsOf({Ticker, Data, Apertura, Massimo, Minimo, Chiusura, Volume});
        const QString path = writeFile(home.path(), QStringLiteral("q.prn"),
                                       "ENI,03/02/2001,10,11,9,10.5,1500\r\nENI,04/02/2001,10.5,12,10,11,0\r\n");
        // The second import of the same lines must leave every stored value unchanged.
        QVERIFY(ImportAsciiFile(path, s).result.ok());
        const QStringList first = quotes();
        QVERIFY(ImportAsciiFile(path, s).result.ok());
        QCOMPARE(quotes(), first);
        // Prices all empty over a stored quote: nothing is written over it, and the file, which has
        // no other line, is refused.
        QCOMPARE(ImportAsciiFile(writeFile(home.path(), QStringLiteral("e.prn"), "ENI,03/02/2001,,,,,\r\n"), s)
                     .result.error(),
                 NoQuoteLinesReason());
        QCOMPARE(quotes(), first);
    }

    void unreadableFile() {
        TestHome home;
        QVERIFY(home.openDatabases());
        // A file that cannot be opened is a failure, whatever the layout.
        const AsciiFileImport done = ImportAsciiFile(home.path() + QStringLiteral("missing.prn"), settingsOf({0}));
        QVERIFY(!done.result.ok());
    }

    void databaseErrorRollsBackBlock() {
        TestHome home;
        QVERIFY(home.openDatabases());
        QSqlQuery q(DataDatabase());
        // The second security's second quote is refused by the engine.
        QVERIFY(q.exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON Valori WHEN NEW.Chiusura = 99 "
                                      "BEGIN SELECT RAISE(ABORT, 'rifiutato'); END")));
        const AsciiFileImport done = ImportAsciiFile(
            writeFile(home.path(), QStringLiteral("q.prn"),
                      "AAA,03/02/2001,10\r\nBBB,03/02/2001,20\r\nBBB,04/02/2001,99\r\nCCC,03/02/2001,30\r\n"),
            settingsOf({Ticker, Data, Chiusura}));
        QVERIFY(!done.result.ok());
        QVERIFY(done.result.error().contains(QStringLiteral("rifiutato")));
        // AAA, done before the failure, stays; BBB's first quote is rolled back with its block,
        // and CCC is never reached.
        QCOMPARE(quotes(), QStringList{"AAA 2001-02-03 10 10 10 10 0 0"});
    }

    void exportLines() {
        WizardAsciiSettings s;
        s.dateFormat = 3;
        AsciiExportRow row{QStringLiteral("Eni SpA"), QStringLiteral("ENI"), QDate(2001, 2, 3), 10, 11, 9, 10.5, 1500};
        // Default fields give period D, time 00:00, open interest 0 and four decimals on every
        // amount.
        QCOMPARE(AsciiExportHeader(s), QStringLiteral("<ticker>,<per>,<date>,<time>,<open>,<high>,<low>,<close>,"
                                                      "<vol>,<o/i>,<name>"));
        QCOMPARE(AsciiExportLine(s, row), QStringLiteral("ENI,D,03/02/2001,00:00,10.0000,11.0000,9.0000,10.5000,"
                                                         "1500.0000,0,Eni SpA"));
        // Export stops at the first Blank, so Volume after it is left out of both header and line.
        s.fields = {Ticker, Data, Chiusura, Blank, Volume, Blank, Blank, Blank, Blank, Blank, Blank};
        // Format 14 writes year, month, day with no separators.
        s.dateFormat = 14;
        QCOMPARE(AsciiExportHeader(s), QStringLiteral("<ticker>,<date>,<close>"));
        QCOMPARE(AsciiExportLine(s, row), QStringLiteral("ENI,20010203,10.5000"));
        s.fields[0] = Blank;
        // With a Blank first no field is exported at all.
        QCOMPARE(ExportFieldCount(s), 0);
    }

    void plainFileNames_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "ENI" << "ENI";
        // A slash becomes an underscore, a name of only dots becomes empty, a leading dot is
        // dropped, and an apostrophe is kept.
        QTest::newRow("slash") << "EUR/USD" << "EUR_USD";
        QTest::newRow("dots") << ".." << "";
        QTest::newRow("leading dot") << ".hidden" << "hidden";
        QTest::newRow("apostrophe") << "Dell'Orto" << "Dell'Orto";
    }
    void plainFileNames() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(PlainFileName(text), expected);
    }

    // A basket of three in name order with one header, a basket name with an apostrophe, and
    // the file read back by the import with the same settings.
    void exportBasketAndImportBack() {
        TestHome home;
        QVERIFY(home.openDatabases());
        const qint32 c = addSecurity(QStringLiteral("Zeta"), QStringLiteral("Dell'Orto"), QStringLiteral("ZZ"));
        const qint32 a = addSecurity(QStringLiteral("Alfa"), QStringLiteral("Dell'Orto"), QStringLiteral("EUR/USD"));
        const qint32 b = addSecurity(QStringLiteral("Beta"), QStringLiteral("Dell'Orto"), QStringLiteral("BB"));
        addSecurity(QStringLiteral("Altro"), QStringLiteral("Altro"), QStringLiteral("XX"));
        QuoteStore store(DataDatabase());
        for (qint32 rn : {a, b, c})
            for (int d = 0; d < 2; ++d)
                QVERIFY(store.store(rn, QDate(2001, 2, 3).addDays(d),
                                    {10.25 + rn, 9.5 + rn, 11 + rn, 10.5 + rn + d, 1500, d ? 1.5 : 0}));
        WizardAsciiSettings s;
        s.dateFormat = 3;
        bool hasRows = false;
        // With the whole basket picked the basket name is proposed, otherwise the ticker's, with
        // its slash made an underscore.
        QCOMPARE(ProposedExportName(s, {a, true}, &hasRows), QStringLiteral("Dell'Orto.prn"));
        QVERIFY(hasRows);
        QCOMPARE(ProposedExportName(s, {a, false}, &hasRows), QStringLiteral("EUR_USD.prn"));
        const QString path = home.path() + QStringLiteral("out.prn");
        // Picking Beta exports all three of its basket in name order, Alfa, Beta, Zeta, while
        // Altro's basket is left out.
        QVERIFY(WriteAsciiExport(path, s, {b, true}).ok());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = f.readAll().split('\n');
        // Lines end in CRLF, so each piece keeps its '\r' and the final '\n' leaves an empty
        // piece.
        QCOMPARE(lines.size(), 8); // header, six quotes, nothing after the last CRLF
        QVERIFY(lines[0].startsWith("<ticker>,"));
        // Alfa's 12.2500 is 10.25 plus its RN of 2, exported in open, high, low, close order.
        QCOMPARE(lines[1], QByteArray("EUR/USD,D,03/02/2001,00:00,12.2500,13.0000,11.5000,12.5000,1500.0000,0,Alfa\r"));
        QVERIFY(lines[3].startsWith("BB,") && lines[5].startsWith("ZZ,"));

        // Back into a fresh archive with the same settings: the same quotes.
        const QStringList before = quotes();
        QSqlQuery q(DataDatabase());
        // Only the quotes are deleted, so the import finds the securities by ticker, EUR/USD
        // included.
        QVERIFY(q.exec(QStringLiteral("DELETE FROM Valori")));
        QVERIFY(ImportAsciiFile(path, s).result.ok());
        QStringList after = quotes();
        QCOMPARE(after.size(), before.size());
        // The first seven parts, ticker to volume, must match; the differences are worked out
        // again from the file's closes.
        for (int i = 0; i < after.size(); ++i) // the differences are the file's own chain
            QCOMPARE(after[i].section(QLatin1Char(' '), 0, 6), before[i].section(QLatin1Char(' '), 0, 6));
    }

    // The whole basket of the security picked is its basket as stored, blanks and all: "Q " is not
    // "Q", "   " is not "", and no basket (Null) is the securities without one.
    void exportBasketAsStored_data() {
        QTest::addColumn<int>("picked"); // the index in the securities below
        QTest::addColumn<QString>("proposed");
        // "Q " and "Q" both propose Q.prn, yet each exports only the security whose basket is
        // exactly its own.
        QTest::addRow("\"Q \"") << 0 << "Q.prn";
        QTest::addRow("\"Q\"") << 1 << "Q.prn";
        // Blanks, empty and Null propose no name but still have rows to export.
        QTest::addRow("blanks") << 2 << "";
        QTest::addRow("empty") << 3 << "";
        QTest::addRow("none") << 4 << "";
    }
    void exportBasketAsStored() {
        QFETCH(int, picked);
        QFETCH(QString, proposed);
        TestHome home;
        QVERIFY(home.openDatabases());
        const QList<std::pair<QString, QVariant>> securities{{QStringLiteral("GG"), QStringLiteral("Q ")},
                                                             {QStringLiteral("DD"), QStringLiteral("Q")},
                                                             {QStringLiteral("OO"), QStringLiteral("   ")},
                                                             {QStringLiteral("ZZ"), QStringLiteral("")},
                                                             {QStringLiteral("NN"), QVariant()}};
        QList<qint32> rns;
        for (const auto& [ticker, basket] : securities) {
            // Added with basket "x" and then set through a bound value, so the blanks and the Null
            // reach the table unchanged.
            const qint32 rn = addSecurity(ticker, QStringLiteral("x"), ticker);
            QSqlQuery q(DataDatabase());
            QVERIFY(q.prepare(QStringLiteral("UPDATE Titoli SET Paniere = ? WHERE RN = ?")));
            q.addBindValue(basket);
            q.addBindValue(rn);
            QVERIFY(q.exec());
            QVERIFY(QuoteStore(DataDatabase()).store(rn, QDate(2001, 2, 3), {1, 1, 1, 1, 0, 0}));
            rns << rn;
        }
        WizardAsciiSettings s;
        s.dateFormat = 3;
        bool hasRows = false;
        QCOMPARE(ProposedExportName(s, {rns[picked], true}, &hasRows), proposed);
        QVERIFY(hasRows);
        const QString path = home.path() + QStringLiteral("out.prn");
        QVERIFY(WriteAsciiExport(path, s, {rns[picked], true}).ok());
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QStringList tickers;
        // The header line is skipped and each line's ticker is its text before the first comma.
        for (const QByteArray& line : f.readAll().split('\n').mid(1))
            if (!line.isEmpty())
                tickers << QString::fromLatin1(line.left(line.indexOf(',')));
        QCOMPARE(tickers, QStringList{securities[picked].first});
    }

    // The basket of a security that is no longer stored (deleted by another copy after the pick)
    // is unknown, not the empty one: the securities without a basket are not exported in its place,
    // and the chosen file keeps what it held.
    void basketOfASecurityNoLongerStored() {
        TestHome home;
        QVERIFY(home.openDatabases());
        // Only this security is added, so none + 1 names none stored.
        const qint32 none = addSecurity(QStringLiteral("Senza"), QString(), QStringLiteral("SS"));
        QVERIFY(QuoteStore(DataDatabase()).store(none, QDate(2001, 2, 3), {1, 1, 1, 1, 0, 0}));
        const QString path = home.path() + QStringLiteral("out.prn");
        QFile old(path);
        // The existing file's contents must survive the refused export.
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("kept\r\n") == 6);
        old.close();
        WizardAsciiSettings s;
        s.dateFormat = 3;
        // Starts true so the test shows the call set it false.
        bool hasRows = true;
        QString failure;
        QCOMPARE(ProposedExportName(s, {none + 1, true}, &hasRows, &failure), QString());
        QVERIFY(!hasRows);
        QVERIFY2(failure.contains(QStringLiteral("non è più nell'archivio")), qPrintable(failure));
        QVERIFY(!WriteAsciiExport(path, s, {none + 1, true}).ok());
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("kept\r\n"));
    }
};

// Runs every private slot above as a test case.
QTEST_MAIN(TestImportAscii)
#include "tst_import_ascii.moc"
