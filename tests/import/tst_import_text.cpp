// The imports of text quote files: TS and Omega SuperCharts files, single-fund files and the
// funds list, and the commands around them.

#include "core/database.h"
#include "core/lockwait.h"
#include "core/mainform.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/quotestore.h"
#include "core/windowregistry.h"
#include "import/fundimport.h"
#include "import/metastockupdate.h"
#include "import/omegaimport.h"
#include "import/registerimport.h"
#include "import/wizardrun.h"
#include "metastockwriter.h"
#include "support/lockholder.h"
#include "support/refusedreads.h"
#include "support/testsupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

namespace {
// Keeps each status text and progress value in order instead of showing it, so tests can read the
// whole sequence afterwards. Before any call, the getters return an empty string and 0, because
// QList::value at index -1 gives a default.
class FakeMainForm : public MainFormHost {
public:
    // The widget handed out as the main window; it lives exactly as long as the fake.
    QWidget window;
    // Every status text, oldest first; statusText() reads the last one.
    QStringList texts;
    // Every progress value, oldest first; omegaCommand checks this sequence for order.
    QList<int> history;
    QWidget* widget() override { return &window; }
    void setStatusText(const QString& t) override { texts.append(t); }
    QString statusText() const override { return texts.value(texts.size() - 1); }
    void setProgress(int v) override { history.append(v); }
    int progress() const override { return history.value(history.size() - 1); }
    void repaintStatus() override {}
};

// The Titoli columns the tests check; rn is the key used to find the security's quotes.
struct Security {
    qint32 rn = 0;
    QString nome, tipo, paniere;
};
// Matches Ticker4 exactly and reads only the first row returned. A failed query and a missing row
// both give nullopt, so a test cannot tell them apart here.
std::optional<Security> securityByTicker4(const QString& ticker) {
    QSqlQuery q(DataDatabase());
    q.prepare(QStringLiteral("SELECT RN, Nome, Tipo, Paniere FROM Titoli WHERE Ticker4 = ?"));
    q.addBindValue(ticker);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return Security{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()};
}
// Expects one integer in the first column of the first row. It gives -1 on a failed query or no
// row, so a comparison with a real count fails instead of passing on 0.
int count(const QString& sql) {
    QSqlQuery q(DataDatabase());
    return q.exec(sql) && q.next() ? q.value(0).toInt() : -1;
}
// QVERIFY2 returns only from this helper, so the calling test keeps running after a failure but is
// still marked failed, with the SQL text as its message.
void exec(const QString& sql) {
    QSqlQuery q(DataDatabase());
    QVERIFY2(q.exec(sql), qPrintable(sql));
}
// A missing quote gives a warning and a default StoredQuote, so the caller's field comparisons
// fail instead of dereferencing an empty optional.
StoredQuote quote(qint32 rn, const QDate& day) {
    const auto q = FindQuote(DataDatabase(), rn, day);
    if (!q)
        qWarning() << "no quote on" << day;
    return q.value_or(StoredQuote{});
}
// Succeeds only when the file opens and every byte is written. An empty array writes 0 of 0 bytes
// and so counts as success, which the empty-file cases rely on.
bool writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}
// Fixture files are read from the source tree and copied, never changed in place.
QString fixture(const QString& name) {
    return SourceDir() + QStringLiteral("/tests/import/data/") + name;
}

// One line of a funds list: code, first date and value, second date and value in their columns.
QByteArray fundsLine(const char* code, const char* date1, const char* value1, const char* date2,
                     const char* value2) {
    // Pads a column to its width and truncates longer text. The layout is code 18, blank, first
    // date 10, blank, first value 7, blank, second date 10, blank, second value. So the second
    // value starts at column 49. The first value is padded but not truncated, so one longer than 7
    // shifts every later column.
    auto col = [](const char* s, int width) { return QByteArray(s).leftJustified(width, ' ', true); };
    return col(code, 18) + ' ' + col(date1, 10) + ' ' + QByteArray(value1).leftJustified(7, ' ') + ' ' +
           col(date2, 10) + ' ' + QByteArray(value2);
}

// Each test builds one Fixture, which resets the shared state the commands use: MainForm points at
// the fake, and ChosenFolder points at the home path so tests can see whether a command moved it.
// The destructor clears the MainForm pointer and the registry, so the next test starts from
// nothing.
struct Fixture {
    TestHome home;
    FakeMainForm form;
    // Removed with all the files written into it when the Fixture is destroyed.
    QTemporaryDir files;
    Fixture() {
        // qFatal stops the whole run, not only this test, since no test can work without the
        // databases.
        if (!home.openDatabases())
            qFatal("databases");
        // Cleared before RegisterImport, so the commands are registered into an empty registry.
        WindowRegistry::clear();
        RegisterImport();
        MManager::MainForm = &form;
        MManager::ChosenFolder = home.path();
    }
    ~Fixture() {
        MManager::MainForm = nullptr;
        WindowRegistry::clear();
    }
    // Ends with a slash so names can be appended. In this form it equals MManager::ChosenFolder
    // after a command has read files from here.
    QString dir() const { return files.path() + QLatin1Char('/'); }
    // Returns the full path, ready to queue as a chosen file; a failed write stops the run.
    QString write(const QString& name, const QByteArray& bytes) const {
        const QString path = dir() + name;
        if (!writeFile(path, bytes))
            qFatal("fixture");
        return path;
    }
    // Copies a source-tree fixture next to the written files, so commands find it in the same
    // folder.
    QString copyFixture(const QString& name) const {
        if (!QFile::copy(fixture(name), dir() + name))
            qFatal("fixture %s missing", qPrintable(fixture(name)));
        return dir() + name;
    }
};

// Runs one file's import in a transaction, as the commands do.
Result importOne(const std::function<Result(QuoteStore&, QStringList&)>& run, QStringList* refused = nullptr) {
    // The transaction is committed whatever run returns and its result is ignored. So rows stored
    // before a failing line stay, as fundsListStopsAtFirstFailure expects. Refusals go into notes,
    // while errors come back in the Result.
    Transaction t(DataDatabase());
    QuoteStore store(DataDatabase());
    QStringList notes;
    const Result r = run(store, notes);
    if (refused)
        *refused = notes;
    (void)t.commit();
    return r;
}
// Passes the bare name and the folder separately. The lambda holds f by reference and is used only
// during this call.
Result importOmega(const Fixture& f, const QString& name, QStringList* refused = nullptr) {
    return importOne([&](QuoteStore& s, QStringList& n) { return ImportOmegaFile(s, name, f.dir(), n); }, refused);
}
// Same as importOmega, for a file that holds one fund's values.
Result importFund(const Fixture& f, const QString& name, QStringList* refused = nullptr) {
    return importOne([&](QuoteStore& s, QStringList& n) { return ImportSingleFundFile(s, name, f.dir(), n); },
                     refused);
}
// The three days of every ThreeDays file; the middle one carries the value under test.
const QDate kDays[3] = {QDate(2002, 2, 1), QDate(2002, 2, 4), QDate(2002, 2, 5)};

// A file of three days for one of the imports: closes 10, `close` and 11, volumes 100 but the
// middle day's `volume`.
struct ThreeDays {
    // ticker is the Ticker4 the import gives the file's security, used to find it afterwards.
    QString name, ticker;
    // The file's full contents, CRLF line ends included.
    QByteArray bytes;
    // One-based line number of the middle day in the file, quoted in the refusal text.
    int testedLine = 2; // the middle day's
};
// Writes the same three days in each import's own format. In the two fund formats there is no
// volume, so `volume` is ignored. Example: m_import4 with close "12.5" gives three lines, each a
// day-first date, a blank and the values 10, 12.5 and 11.
ThreeDays threeDays(const QString& import, const QByteArray& close, const QByteArray& volume) {
    const QByteArray closes[3] = {"10", close, "11"};
    const QByteArray volumes[3] = {"100", volume, "100"};
    ThreeDays file;
    // Comma-separated ticker, day-first date, close and volume; RunWizardOperation reads this
    // layout from the settings runImport gives it.
    if (import == QLatin1String("wizard")) {
        file.name = QStringLiteral("new.prn");
        file.ticker = QStringLiteral("NEW");
        for (int i = 0; i < 3; ++i)
            file.bytes += "NEW," + kDays[i].toString(QStringLiteral("dd/MM/yyyy")).toLatin1() + ',' + closes[i] + ',' +
                          volumes[i] + "\r\n";
    } else if (import == QLatin1String("m_omegats")) {
        file.name = QStringLiteral("NEW.TXT");
        file.ticker = QStringLiteral("NEW");
        file.bytes = "1234567 NEW\r\nh\r\n";
        for (int i = 0; i < 3; ++i)
            file.bytes += kDays[i].toString(QStringLiteral("MM/dd/yyyy")).toLatin1() + "\t0\t0\t0\t0\t" + closes[i] +
                          '\t' + volumes[i] + "\r\n";
        file.testedLine = 4;
    } else if (import == QLatin1String("m_import4")) {
        file.name = QStringLiteral("new.txt");
        // The fund code comes from the file name before its first point, lowercased, as
        // singleFundFile shows.
        file.ticker = QStringLiteral("new");
        for (int i = 0; i < 3; ++i)
            file.bytes += kDays[i].toString(QStringLiteral("dd/MM/yyyy")).toLatin1() + ' ' + closes[i] + "\r\n";
    } else {
        // Trimmed so a line without a second pair carries no trailing padding. The code is matched
        // to the fund runImport adds beforehand.
        file.name = QStringLiteral("_funds.TXT");
        file.ticker = QStringLiteral("fondo1");
        for (int i = 0; i < 3; ++i)
            file.bytes += fundsLine("FONDO1", qPrintable(kDays[i].toString(QStringLiteral("dd/MM/yyyy"))),
                                    closes[i].constData(), "", "")
                              .trimmed() +
                          "\r\n";
    }
    return file;
}

// Runs the import's command on the file, as the user does (the funds list into its fund), and
// answers its closing message when `refusal` is one.
void runImport(Fixture& f, const QString& import, const ThreeDays& file, bool refusal) {
    f.home.dialogs().expectFiles({f.write(file.name, file.bytes)});
    if (refusal)
        f.home.dialogs().expectMessage(QMessageBox::Ok);
    // The funds list stores only into funds already in the archive ("unknown code" stores
    // nothing), so the fund is added before the command runs.
    if (import == QLatin1String("m_import5"))
        QVERIFY(AddImportedSecurity(DataDatabase(), QStringLiteral("Fondo Uno"), QStringLiteral("FONDO"),
                                    QStringLiteral("Fondi Italiani"), 4, file.ticker) > 0);
    // The wizard is driven directly, with a lambda that supplies the ascii settings when the
    // operation asks for them.
    if (import == QLatin1String("wizard")) {
        WizardState choices;
        choices.operation = WizardState::AsciiImport;
        choices.runTests = false;
        WizardAsciiSettings settings;
        settings.fields = {0, 2, 7, 8, 11, 11, 11, 11, 11, 11, 11};
        settings.dateFormat = 3;
        settings.tickerIndex = 4;
        RunWizardOperation(choices, [settings] { return settings; }, nullptr);
    } else {
        // runCommand must find the name among those RegisterImport added in the Fixture.
        QVERIFY(WindowRegistry::runCommand(import));
    }
}
} // namespace

// Every slot builds its own Fixture, so the databases, registry and globals start fresh for each
// test and each data row.
class TestTextImport : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Imports the fixture twice: once into an empty archive, then over rows changed by hand, to
    // check which stored values a re-import keeps.
    void omegaFile() {
        Fixture f;
        f.copyFixture(QStringLiteral("QUOTES.IBM.TXT"));
        QVERIFY(importOmega(f, QStringLiteral("QUOTES.IBM.TXT")).ok());
        const auto ibm = securityByTicker4(QStringLiteral("IBM"));
        QVERIFY(ibm);
        // With no ticker-independent name in the file, the name is the file-name text before its
        // first point.
        QCOMPARE(ibm->nome, QStringLiteral("QUOTES"));
        QCOMPARE(ibm->tipo, QStringLiteral("TITOLO"));
        QCOMPARE(ibm->paniere, QStringLiteral("Titoli Importati"));
        // Month first: 01/02/1998 is the 2nd of January. The invalid and blank lines write nothing.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Valori")), 4);
        const StoredQuote jan2 = quote(ibm->rn, QDate(1998, 1, 2));
        QCOMPARE(jan2.Apertura, 10.0);
        QCOMPARE(jan2.Massimo, 11.0);
        QCOMPARE(jan2.Minimo, 9.0);
        QCOMPARE(jan2.Chiusura, 10.5);
        QCOMPARE(jan2.Volume, 1000.0);
        QCOMPARE(jan2.Differenza, 0.0);
        // Open, high and close 0 with low 8: filled from the low; no change from a close of 0.
        const StoredQuote jan5 = quote(ibm->rn, QDate(1998, 1, 5));
        QCOMPARE(jan5.Apertura, 8.0);
        QCOMPARE(jan5.Massimo, 8.0);
        QCOMPARE(jan5.Chiusura, 8.0);
        QCOMPARE(jan5.Differenza, 0.0);
        // The previous close is the filled one (8), not the skipped line's.
        QCOMPARE(quote(ibm->rn, QDate(1998, 1, 6)).Differenza, 25.0);
        QCOMPARE(quote(ibm->rn, QDate(1998, 1, 7)).Differenza, 10.0); // closes 10 then 11

        // A re-import keeps a stored change where the day's is 0 and a stored volume where the
        // file has none; it writes the ones it has.
        exec(QStringLiteral("UPDATE Valori SET Differenza = 99, Volume = 777"));
        QVERIFY(importOmega(f, QStringLiteral("QUOTES.IBM.TXT")).ok());
        // The first day has no previous close, so its change is 0 and the stored 99 is kept.
        QCOMPARE(quote(ibm->rn, QDate(1998, 1, 2)).Differenza, 99.0);
        // The file gives this day a volume, so the 777 written by hand is replaced.
        QCOMPARE(quote(ibm->rn, QDate(1998, 1, 2)).Volume, 1000.0);
        // No volume in the file for this day, so the 777 stays.
        QCOMPARE(quote(ibm->rn, QDate(1998, 1, 5)).Volume, 777.0);
        QCOMPARE(quote(ibm->rn, QDate(1998, 1, 7)).Differenza, 10.0);
        // The second import finds the security by ticker and adds none.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Titoli")), 1);
    }

    // The ticker is the first line from its eighth character with blanks and tabs removed:
    // "Ticker:\tF\tIAT\t" gives "FIAT". The name is the file-name text before the first point, so
    // "FIAT.X.txt" gives "FIAT" and "NOPOINT" gives an empty name.
    void omegaTickers_data() {
        QTest::addColumn<QByteArray>("line1");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("ticker");
        QTest::addColumn<QString>("nome");
        QTest::newRow("after a blank") << QByteArray("1234567 IBM  ") << "a.txt"
                                       << "IBM"
                                       << "a";
        QTest::newRow("after a tab") << QByteArray("1234567\tIBM") << "b.txt"
                                     << "IBM"
                                     << "b";
        QTest::newRow("tabs inside") << QByteArray("Ticker:\tF\tIAT\t") << "FIAT.X.txt"
                                     << "FIAT"
                                     << "FIAT";
        QTest::newRow("name without point") << QByteArray("Ticker: XY") << "NOPOINT"
                                            << "XY"
                                            << "";
    }
    // The quote line is month first, so 03/04/2001 is the 4th of March; its sixth field, 1.5, is
    // the close.
    void omegaTickers() {
        QFETCH(QByteArray, line1);
        QFETCH(QString, name);
        QFETCH(QString, ticker);
        QFETCH(QString, nome);
        Fixture f;
        // LF line ends this time.
        f.write(name, line1 + "\nheading\n03/04/2001\t0\t1\t2\t0.5\t1.5\t10\n");
        QVERIFY(importOmega(f, name).ok());
        const auto s = securityByTicker4(ticker);
        QVERIFY(s);
        QCOMPARE(s->nome, nome);
        QCOMPARE(quote(s->rn, QDate(2001, 3, 4)).Chiusura, 1.5);
    }

    // Both kinds of refusal leave the archive empty. Note that "ciao mondo" from its eighth
    // character gives the ticker "ndo", yet no security is made without a quote line.
    void omegaFileRefused_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QString noTicker = QStringLiteral("nessun ticker dall'ottavo carattere della prima riga");
        QTest::newRow("blank ticker") << QByteArray("1234567    \r\nh\r\n01/02/1998\t0\t1\t1\t1\t1\t1\r\n")
                                      << noTicker;
        QTest::newRow("short first line") << QByteArray("ABC\nh\n01/02/1998\t0\t1\t1\t1\t1\t1\n") << noTicker;
        QTest::newRow("empty file") << QByteArray() << noTicker;
        // A first line of eight characters or more names a ticker, but no line gives a quote.
        QTest::newRow("plain text") << QByteArray("ciao mondo") << NoQuoteLinesReason();
        // 13/45 reads as no date; a line whose prices are all 0 gives no quote even with a volume
        // of 5; the blank line is skipped.
        QTest::newRow("no quote line") << QByteArray("1234567 IBM\r\nh\r\n13/45/1998\t1\t1\t1\t1\t1\r\n"
                                                     "01/02/1998\t0\t0\t0\t0\t0\t5\r\n\r\n")
                                       << NoQuoteLinesReason();
    }
    // A refused file is no error: the Result is ok, and the single note is the file name, ": " and
    // the reason.
    void omegaFileRefused() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        Fixture f;
        f.write(QStringLiteral("X.TXT"), bytes);
        QStringList refused;
        QVERIFY(importOmega(f, QStringLiteral("X.TXT"), &refused).ok());
        QCOMPARE(refused, QStringList{QStringLiteral("X.TXT: ") + reason});
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Titoli")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Valori")), 0);
    }

    // A fund's security takes its ticker and name from the file name, lowercased, with type FONDO.
    void singleFundFile() {
        Fixture f;
        f.copyFixture(QStringLiteral("ABC123.TXT"));
        QVERIFY(importFund(f, QStringLiteral("ABC123.TXT")).ok());
        const auto fund = securityByTicker4(QStringLiteral("abc123"));
        QVERIFY(fund);
        QCOMPARE(fund->nome, QStringLiteral("abc123"));
        QCOMPARE(fund->tipo, QStringLiteral("FONDO"));
        QCOMPARE(fund->paniere, QStringLiteral("Fondi Italiani"));
        // Blank date, blank value and the 31st of February write nothing.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Valori")), 3);
        const StoredQuote first = quote(fund->rn, QDate(2002, 2, 1));
        // The one value of each line fills open, low, high and close; the file has no volume, so
        // it is 0.
        QCOMPARE(first.Apertura, 100.0);
        QCOMPARE(first.Minimo, 100.0);
        QCOMPARE(first.Massimo, 100.0);
        QCOMPARE(first.Chiusura, 100.0);
        QCOMPARE(first.Volume, 0.0);
        QCOMPARE(first.Differenza, 0.0);
        // (105 − 100) / 100 × 100 = 5. Compared within 1e-5 because the values pass through single
        // precision.
        QVERIFY(qAbs(quote(fund->rn, QDate(2002, 2, 4)).Differenza - 5) < 1e-5);
        // The skipped lines did not become the previous value: 110.25 is 5 % over 105.
        QVERIFY(qAbs(quote(fund->rn, QDate(2002, 2, 6)).Differenza - 5) < 1e-5);

        exec(QStringLiteral("UPDATE Valori SET Differenza = 42, Volume = 9"));
        QVERIFY(importFund(f, QStringLiteral("ABC123.TXT")).ok());
        // The first day has a change of 0, so the 42 written by hand is kept.
        QCOMPARE(quote(fund->rn, QDate(2002, 2, 1)).Differenza, 42.0);
        // Unlike the Omega import, the fund file writes its volume of 0 over the stored 9.
        QCOMPARE(quote(fund->rn, QDate(2002, 2, 1)).Volume, 0.0);
        QVERIFY(qAbs(quote(fund->rn, QDate(2002, 2, 4)).Differenza - 5) < 1e-5);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Titoli")), 1);
    }

    // A file whose name gives no fund code, or that gives no value on a date, creates nothing.
    void singleFundFileRefused_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("reason");
        const QString noCode = QStringLiteral("il nome del file non contiene il codice del fondo "
                                              "(il testo prima del primo \".\")");
        // "NOPOINT" has no point, and ".TXT" has nothing before its point, so neither gives a
        // code.
        QTest::newRow("no point") << "NOPOINT" << QByteArray("01/02/2002 100\r\n") << noCode;
        QTest::newRow("point first") << ".TXT" << QByteArray("01/02/2002 100\r\n") << noCode;
        QTest::newRow("plain text") << "ciao.txt" << QByteArray("ciao mondo") << NoQuoteLinesReason();
        // The 31st of February reads as no date, the second line has no value and the third is
        // blank, so no line gives a quote.
        QTest::newRow("no date reads") << "abc.txt" << QByteArray("31/02/2002 100\r\n01/02/2002\r\n\r\n")
                                       << NoQuoteLinesReason();
    }
    void singleFundFileRefused() {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, reason);
        Fixture f;
        f.write(name, bytes);
        QStringList refused;
        QVERIFY(importFund(f, name, &refused).ok());
        QCOMPARE(refused, QStringList{name + QStringLiteral(": ") + reason});
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Titoli")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Valori")), 0);
    }

    // Each row is one list line run against the fund "fondo1", added by the test. Codes are
    // matched whatever their case: FONDO1, fondo1 and Fondo1 all find it.
    void fundsList_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<QList<QDate>>("days");
        QTest::addColumn<QList<double>>("values");
        QTest::addColumn<bool>("refused"); // the file gives no date with a value
        QTest::newRow("both pairs") << fundsLine("FONDO1", "01/02/2002", "10.5", "04/02/2002", "11.25")
                                    << QList<QDate>{QDate(2002, 2, 1), QDate(2002, 2, 4)}
                                    << QList<double>{10.5, 11.25} << false;
        QTest::newRow("blank first value") << fundsLine("fondo1", "01/02/2002", "", "04/02/2002", "11.25")
                                           << QList<QDate>{QDate(2002, 2, 4)} << QList<double>{11.25} << false;
        // The second value is read as its first seven characters, "123.456".
        QTest::newRow("value cut at seven characters")
            << fundsLine("Fondo1", "01/02/2002", "", "04/02/2002", "123.456789") << QList<QDate>{QDate(2002, 2, 4)}
            << QList<double>{123.456} << false;
        // An unknown code stores nothing, yet its dates read, so the file is not refused.
        QTest::newRow("unknown code") << fundsLine("ALTRO", "01/02/2002", "10", "04/02/2002", "11")
                                      << QList<QDate>{} << QList<double>{} << false;
        QTest::newRow("short line") << fundsLine("FONDO1", "01/02/2002", "9.5", "", "").trimmed() << QList<QDate>{QDate(2002, 2, 1)}
                                    << QList<double>{9.5} << false;
        QTest::newRow("code only") << QByteArray("FONDO1") << QList<QDate>{} << QList<double>{} << true;
        QTest::newRow("plain text") << QByteArray("ciao mondo") << QList<QDate>{} << QList<double>{} << true;
        // Only the date decides a refusal here: 31/02 does not read, so the file is refused even
        // though the code is unknown as well.
        QTest::newRow("no date reads") << fundsLine("ALTRO", "31/02/2002", "10", "", "") << QList<QDate>{}
                                       << QList<double>{} << true;
    }
    // Before the import, the second day already has a row with volume 500 and change 7, which the
    // checks below expect to survive.
    void fundsList() {
        QFETCH(QByteArray, line);
        QFETCH(QList<QDate>, days);
        QFETCH(QList<double>, values);
        QFETCH(bool, refused);
        Fixture f;
        const qint32 rn = AddImportedSecurity(DataDatabase(), QStringLiteral("Fondo Uno"), QStringLiteral("FONDO"),
                                              QStringLiteral("Fondi Italiani"), 4, QStringLiteral("fondo1"));
        QVERIFY(rn > 0);
        QVERIFY(QuoteStore(DataDatabase()).store(rn, QDate(2002, 2, 4), QuoteValues{1, 1, 1, 1, 500, 7}));
        const QString path = f.write(QStringLiteral("_funds.TXT"), line + "\r\n");
        QStringList notes;
        QVERIFY(importOne([&](QuoteStore& s, QStringList& n) { return ImportFundsListFile(s, path, n); }, &notes)
                    .ok());
        QCOMPARE(notes, refused ? QStringList{QStringLiteral("_funds.TXT: ") + NoQuoteLinesReason()} : QStringList{});
        for (qsizetype i = 0; i < days.size(); ++i) {
            const StoredQuote q = quote(rn, days[i]);
            // Compared as float, since a value such as 123.456 is held in single precision.
            QCOMPARE(float(q.Chiusura), float(values[i]));
            QCOMPARE(q.Apertura, q.Chiusura);
            QCOMPARE(q.Minimo, q.Chiusura);
            QCOMPARE(q.Massimo, q.Chiusura);
            QCOMPARE(q.Volume, 0.0);
            QCOMPARE(q.Differenza, days[i] == QDate(2002, 2, 4) ? 7.0 : 0.0); // a stored change stays
        }
        // A day the line does not touch keeps its row, volume included.
        if (!days.contains(QDate(2002, 2, 4)))
            QCOMPARE(quote(rn, QDate(2002, 2, 4)).Volume, 500.0);
        // The list adds no security, not even for an unknown code.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Titoli")), 1);
    }

    // The list stops at a date that does not read; what came before it stays.
    void fundsListStopsAtFirstFailure() {
        Fixture f;
        const qint32 rn = AddImportedSecurity(DataDatabase(), QStringLiteral("F"), QStringLiteral("FONDO"),
                                              QStringLiteral("Fondi Italiani"), 4, QStringLiteral("f1"));
        const QString path = f.write(
            QStringLiteral("_funds.TXT"),
            fundsLine("F1", "01/02/2002", "1", "", "") + "\r\n" + fundsLine("F1", "04/02/2002", "2", "xx", "3") +
                "\r\n" + fundsLine("F1", "05/02/2002", "4", "", "") + "\r\n");
        const Result r = importOne([&](QuoteStore& s, QStringList& n) { return ImportFundsListFile(s, path, n); });
        QVERIFY(!r.ok());
        QVERIFY2(r.error().contains(QStringLiteral("riga 2")), qPrintable(r.error()));
        QCOMPARE(quote(rn, QDate(2002, 2, 1)).Chiusura, 1.0);
        QCOMPARE(quote(rn, QDate(2002, 2, 4)).Chiusura, 2.0);
        QVERIFY(!FindQuote(DataDatabase(), rn, QDate(2002, 2, 5)));
    }

    // Two chosen files go through the registered command, which ends with ChosenFolder set to
    // their folder, the status texts shown and Busy cleared.
    void omegaCommand() {
        Fixture f;
        const QString ibm = f.copyFixture(QStringLiteral("QUOTES.IBM.TXT"));
        const QString other = f.write(QStringLiteral("ALTRO.TXT"), "1234567 ALT\r\nh\r\n01/02/1998\t0\t1\t1\t1\t1\t1\r\n");
        QPointer<QWidget> chooser = OpenKeptChooserStandIn();
        f.home.dialogs().expectFiles({ibm, other});
        QVERIFY(WindowRegistry::runCommand(QStringLiteral("m_omegats")));
        QVERIFY(securityByTicker4(QStringLiteral("IBM")));
        QVERIFY(securityByTicker4(QStringLiteral("ALT")));
        QCOMPARE(MManager::ChosenFolder, f.dir());
        QVERIFY(!MManager::ChooserLoaded);
        QVERIFY(f.form.texts.contains(QStringLiteral("Caricamento dei Valori dei Titoli da File ASCII ...")));
        QVERIFY(f.form.texts.contains(QStringLiteral("Importazione da File ASCII in corso.  Titolo: ALTRO.TXT")));
        QVERIFY(f.form.texts.contains(QStringLiteral("Fine Elaborazione ...")));
        QVERIFY(!MManager::Busy);
        // From 25 up by the files done, never back.
        QList<int> during = f.form.history;
        during = during.mid(during.indexOf(25));
        during = during.mid(0, during.indexOf(100) + 1);
        QVERIFY(during.contains(62) || during.contains(63));
        QVERIFY(std::is_sorted(during.begin(), during.end()));
        QCOMPARE(during.last(), 100);
        VERIFY_DIALOGS_DONE(f.home);
    }

    // A database error rolls the file back, ends the import and is reported; the files before
    // it stay.
    void databaseErrorIsReported() {
        Fixture f;
        const QString first = f.write(QStringLiteral("A.TXT"), "1234567 AAA\nh\n01/02/1998\t0\t1\t1\t1\t1\t1\n");
        const QString failing = f.copyFixture(QStringLiteral("QUOTES.IBM.TXT"));
        const QString last = f.write(QStringLiteral("C.TXT"), "1234567 CCC\nh\n01/02/1998\t0\t1\t1\t1\t1\t1\n");
        exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON main.Valori WHEN NEW.Data = '1998-01-06' "
                            "BEGIN SELECT RAISE(ABORT, 'rifiutato'); END"));
        f.home.dialogs().expectFiles({first, failing, last});
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        // Calls the command's handler directly, not through runCommand.
        m_omegats_Click();
        QVERIFY(securityByTicker4(QStringLiteral("AAA")));
        QVERIFY(!securityByTicker4(QStringLiteral("IBM")));
        QVERIFY(!securityByTicker4(QStringLiteral("CCC")));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Valori")), 1);
        // The error text must name both the file and the trigger's message.
        const QString text = f.home.dialogs().shown.first().text;
        QVERIFY2(text.contains(QStringLiteral("QUOTES.IBM.TXT")) && text.contains(QStringLiteral("rifiutato")),
                 qPrintable(text));
        QVERIFY(f.form.texts.contains(QStringLiteral("Fine Elaborazione ...")));
        VERIFY_DIALOGS_DONE(f.home);
    }

    // The closing message names each refused file with its reason; the good file is imported.
    void refusedFilesAreNamed_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("good");    // its name and text
        QTest::addColumn<QByteArray>("goodText");
        QTest::addColumn<QString>("ticker"); // of the good file's security
        QTest::newRow("m_import4") << "m_import4" << "abc.txt" << QByteArray("01/02/2002 1\n") << "abc";
        QTest::newRow("m_omegats") << "m_omegats" << "IBM.txt"
                                   << QByteArray("1234567 IBM\nh\n01/02/1998\t0\t1\t1\t1\t1\t1\n") << "IBM";
    }
    void refusedFilesAreNamed() {
        QFETCH(QString, command);
        QFETCH(QString, good);
        QFETCH(QByteArray, goodText);
        QFETCH(QString, ticker);
        Fixture f;
        // For m_import4 the name gives no code; for m_omegats the file gives no quote line. Either
        // way the message must begin with NOPOINT.
        const QString noCode = f.write(QStringLiteral("NOPOINT"), "01/02/2002 1\n");
        const QString text = f.write(QStringLiteral("ciao.txt"), "ciao mondo");
        const QString goodPath = f.write(good, goodText);
        f.home.dialogs().expectFiles({noCode, text, goodPath});
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        QVERIFY(WindowRegistry::runCommand(command));
        QVERIFY(securityByTicker4(ticker));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Titoli")), 1);
        const QString shown = f.home.dialogs().shown.first().text;
        // One heading line, then one line for each refused file.
        QVERIFY2(shown.startsWith(QStringLiteral("Errore: file o righe non importati:\nNOPOINT: ")), qPrintable(shown));
        QVERIFY2(shown.endsWith(QStringLiteral("\nciao.txt: ") + NoQuoteLinesReason()), qPrintable(shown));
        VERIFY_DIALOGS_DONE(f.home);
    }

    // A value single precision cannot hold (beyond its range, or not 0 but held as 0), and a field
    // that begins with a number and goes on or holds none, refuse their line: never read by its
    // first digits nor as 0, it is named in the closing message; the lines around it are stored,
    // and the one after it takes its change from the last stored close. An empty field or a 0 keeps
    // the meaning each file gives it.
    void refusedAndKeptValues_data() {
        QTest::addColumn<QString>("import");
        QTest::addColumn<QString>("field"); // Chiusura or Volume
        QTest::addColumn<QString>("value");
        QTest::addColumn<double>("stored"); // the middle day's close or volume; NaN: refused, -1: no row
        QTest::addColumn<QString>("reason"); // of the refusal, after the field's name
        // NaN marks a refusal that must be named in the message; -1 marks a day that must get no
        // row.
        const double refused = qQNaN(), none = -1;
        // Formats the value with seven significant digits, so "1e39" appears as "1e+39".
        const auto notHeld = [](const char* value) {
            return QLatin1Char(' ') + QString::number(QByteArray(value).toDouble(), 'g', 7) +
                   QStringLiteral(": valore che l'archivio non può contenere");
        };
        const auto noNumber = [](const char* value) {
            return QStringLiteral(" \"") + QString::fromLatin1(value) + QStringLiteral("\": non è un numero");
        };
        for (const char* import : {"wizard", "m_omegats", "m_import4", "m_import5"}) {
            const bool fund = QLatin1String(import).startsWith(QLatin1String("m_import"));
            const auto row = [&](const char* value, double stored, const QString& reason = {}) {
                QTest::addRow("%s %s", import, value) << import << "Chiusura" << value << stored << reason;
            };
            // Past single precision's range (1e39, 3.5e38, -1e39), or not 0 but rounding to 0
            // (1e-50).
            for (const char* value : {"1e39", "3.5e38", "-1e39", "1e-50"})
                row(value, refused, notHeld(value));
            // Held values; the expected close is the value rounded through float, as it is stored.
            for (const char* value : {"12.5", "3e38", "1e-30", "0.0001"})
                row(value, double(float(QByteArray(value).toDouble())));
            if (QLatin1String(import) != QLatin1String("m_import5")) // seven characters a value
                row("13000000", 13000000);
            for (const char* value : {"12.5x", "nan", "inf", "-inf", "N/A", "12.5 7"})
                row(value, refused, noNumber(value));
            // Where the comma separates the fields, "12,5" is the close 12 and a volume of 5.
            if (QLatin1String(import) == QLatin1String("wizard"))
                row("12,5", 12);
            else
                row("12,5", refused, noNumber("12,5"));
            QTest::addRow("%s blanks around", import) << import << "Chiusura" << "  12.5 " << 12.5 << QString();
            // An empty price is filled from the line, here from the previous close; a fund's empty
            // value gives no row, its 0 is stored. (In an Omega line a run of tabs ends one field.)
            if (QLatin1String(import) != QLatin1String("m_omegats"))
                QTest::addRow("%s empty", import) << import << "Chiusura" << "" << (fund ? none : 10.0) << QString();
            // Except in funds, 0 is taken as empty and filled from the previous close of 10.
            QTest::addRow("%s at 0", import) << import << "Chiusura" << "0" << (fund ? 0.0 : 10.0) << QString();
        }
        // Only the wizard and Omega formats have a volume; an empty one stores 0.
        for (const char* import : {"wizard", "m_omegats"}) {
            const auto row = [&](const char* value, double stored, const QString& reason = {}) {
                QTest::addRow("%s volume %s", import, value) << import << "Volume" << value << stored << reason;
            };
            row("1e39", refused, notHeld("1e39"));
            row("1e-50", refused, notHeld("1e-50"));
            row("2500", 2500);
            row("2500x", refused, noNumber("2500x"));
            row("nan", refused, noNumber("nan"));
            row("", 0);
        }
    }
    // For a volume case the close is 12.5; for a close case the volume is 100. A message is
    // expected only when the middle line is refused.
    void refusedAndKeptValues() {
        QFETCH(QString, import);
        QFETCH(QString, field);
        QFETCH(QString, value);
        QFETCH(double, stored);
        QFETCH(QString, reason);
        Fixture f;
        const bool volume = field == QLatin1String("Volume");
        const QByteArray tested = value.toLatin1();
        const ThreeDays file = threeDays(import, volume ? "12.5" : tested, volume ? tested : "100");
        runImport(f, import, file, qIsNaN(stored));

        const auto security = securityByTicker4(file.ticker);
        QVERIFY(security);
        QCOMPARE(quote(security->rn, kDays[0]).Chiusura, 10.0);
        QCOMPARE(quote(security->rn, kDays[2]).Chiusura, 11.0);
        const std::optional<StoredQuote> middle = FindQuote(DataDatabase(), security->rn, kDays[1]);
        // The middle row exists unless the line was refused or gave no row.
        QCOMPARE(bool(middle), !qIsNaN(stored) && stored != -1);
        if (qIsNaN(stored)) {
            const QString text = f.home.dialogs().shown.first().text;
            const bool fund = import.startsWith(QLatin1String("m_import"));
            // The fund formats call their field "Valore"; the others use the field's name.
            const QString named = file.name + QStringLiteral(", riga %1: ").arg(file.testedLine) +
                                  (fund ? QStringLiteral("Valore") : field) + reason;
            QVERIFY2(text.contains(named), qPrintable(text));
            // The refused close is no previous close (the list stores no change of its own).
            if (import != QLatin1String("m_import5"))
                QCOMPARE(quote(security->rn, kDays[2]).Differenza, 10.0);
        } else if (middle) {
            // Exact comparison, since the expected value was already rounded through float.
            QCOMPARE(volume ? middle->Volume : middle->Chiusura, stored);
        }
        VERIFY_DIALOGS_DONE(f.home);
    }

    // An empty list of chosen files stands for the user cancelling the chooser.
    void cancelIsQuiet_data() {
        QTest::addColumn<QString>("command");
        QTest::newRow("m_omegats") << "m_omegats";
        QTest::newRow("m_import4") << "m_import4";
        QTest::newRow("m_import5") << "m_import5";
    }
    // After a cancel, there is no status text, no message and no change to ChosenFolder.
    void cancelIsQuiet() {
        QFETCH(QString, command);
        Fixture f;
        f.home.dialogs().expectFiles({});
        QVERIFY(WindowRegistry::runCommand(command));
        QVERIFY(f.form.texts.isEmpty());
        QCOMPARE(MManager::ChosenFolder, f.home.path());
        VERIFY_DIALOGS_DONE(f.home);
    }

    // A look-up of the file's security that fails is no "not in the archive": the import neither
    // creates the security a second time nor passes its lines over in silence. It stops, says so,
    // and stores nothing of the file.
    void failedLookUpIsNoMissingSecurity_data() {
        QTest::addColumn<QString>("import");
        for (const char* import : {"wizard", "m_omegats", "m_import4", "m_import5"})
            QTest::newRow(import) << QString::fromLatin1(import);
    }
    // The security is added beforehand, so an import that treated the failed read as a missing
    // security would create a second one and raise the count to 2.
    void failedLookUpIsNoMissingSecurity() {
        QFETCH(QString, import);
        Fixture f;
        const ThreeDays file = threeDays(import, "12", "100");
        if (import != QLatin1String("m_import5")) // its command adds the fund itself
            QVERIFY(AddImportedSecurity(DataDatabase(), QStringLiteral("Nuovo"), QStringLiteral("TITOLO"),
                                        QStringLiteral("P"), 4, file.ticker) > 0);
        const RefusedReads failing(DataDatabase(), "Titoli", "Ticker4");
        runImport(f, import, file, true);
        // At least one read must have been refused, or the case would not test the failure.
        QVERIFY(failing.refused() > 0);
        VERIFY_DIALOGS_DONE(f.home);
        // Exactly one message: the import stops instead of reporting every line.
        QCOMPARE(f.home.dialogs().shown.size(), 1);
        const QString text = f.home.dialogs().shown.first().text;
        QVERIFY2(text.contains(file.name) || text.contains(file.ticker), qPrintable(text));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Titoli")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Valori")), 0);
    }

    // Only these two commands are checked for an over-long selection.
    void tooManyFiles_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("message");
        QTest::newRow("m_omegats") << "m_omegats"
                                   << "Troppi Titoli selezionati !!!   Ripetere il comando selezionando meno Titoli.";
        QTest::newRow("m_import4") << "m_import4"
                                   << "Troppi Fondi selezionati !!!   Ripetere il comando selezionando meno Fondi.";
    }
    void tooManyFiles() {
        QFETCH(QString, command);
        QFETCH(QString, message);
        Fixture f;
        QStringList paths;
        // Each name is 146 digits plus ".TXT", 150 characters, so 250 of them make 37,500
        // characters before the folder is even counted. The files are never written: the command
        // must refuse before opening any.
        for (int i = 0; i < 250; ++i) // 250 names of 150 characters: past the dialog's buffer
            paths.append(f.dir() + QStringLiteral("%1.TXT").arg(i, 146, 10, QLatin1Char('0')));
        f.home.dialogs().expectFiles(paths);
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        QVERIFY(WindowRegistry::runCommand(command));
        QCOMPARE(f.home.dialogs().shown.first().text, message);
        // The refusal uses the critical icon, touches no file and leaves ChosenFolder as it was.
        QCOMPARE(f.home.dialogs().shown.first().icon, Dialogs::Icon::Critical);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Titoli")), 0);
        QCOMPARE(MManager::ChosenFolder, f.home.path());
        VERIFY_DIALOGS_DONE(f.home);
    }

    // Another connection holds the write lock as an import starts. The import takes the lock as it
    // begins, so it waits the busy time for it, however it reads first: released within that time,
    // the import completes; held beyond it, the import gives up with its message and stores nothing.
    // (The busy time is shortened for the second case, so the test does not wait five seconds.)
    void importsWaitForTheWriteLock_data() {
        QTest::addColumn<QString>("import");
        QTest::addColumn<bool>("outlasted");
        // Each import is run once with the lock released in time and once with it held past the
        // wait.
        for (const char* import : {"m_allinea", "m_omegats", "m_import4", "wizard"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, released").arg(QLatin1String(import))))
                << QString::fromLatin1(import) << false;
            QTest::newRow(qPrintable(QStringLiteral("%1, held beyond the busy time").arg(QLatin1String(import))))
                << QString::fromLatin1(import) << true;
        }
    }
    void importsWaitForTheWriteLock() {
        QFETCH(QString, import);
        QFETCH(bool, outlasted);
        Fixture f;
        // A security to find first, so that every import reads before it writes.
        QVERIFY(AddImportedSecurity(DataDatabase(), QStringLiteral("Altro"), QStringLiteral("TITOLO"),
                                    QStringLiteral("Altri"), 4, QStringLiteral("altro")) > 0);
        std::function<void()> run;
        // Writes a one-security MetaStock tree under MS/Azioni, with a data file of two days, and
        // points the global MetaStock settings at it.
        if (import == QLatin1String("m_allinea")) {
            const QString folder = f.dir() + QStringLiteral("MS/Azioni");
            QDir().mkpath(folder);
            QVERIFY(msw::writeMaster(folder, {{1, 7, "NOME", "NEW", 'D'}}));
            QVERIFY(msw::writeDataFile(folder + QStringLiteral("/F1.DAT"), 7, msw::series(QDate(2020, 1, 1), 2)));
            MManager::MetaStock.DirMs = f.dir() + QStringLiteral("MS");
            MManager::MetaStock.FlagWindowMS = false;
            MManager::MetaStock.FlagImportAll = true;
            MManager::MetaStock.FlagCreaNuovi = true;
            run = [] { QVERIFY(WindowRegistry::runCommand(QStringLiteral("m_allinea"))); };
        } else if (import == QLatin1String("wizard")) {
            f.home.dialogs().expectFiles({f.write(QStringLiteral("new.prn"), "NEW,03/02/2001,10\r\n")});
            WizardState choices;
            choices.operation = WizardState::AsciiImport;
            choices.runTests = false;
            WizardAsciiSettings settings;
            settings.fields = {0, 2, 7, 11, 11, 11, 11, 11, 11, 11, 11};
            settings.dateFormat = 3;
            run = [choices, settings] { RunWizardOperation(choices, [settings] { return settings; }, nullptr); };
        } else {
            f.home.dialogs().expectFiles(
                {import == QLatin1String("m_omegats")
                     ? f.write(QStringLiteral("NEW.TXT"), "1234567 NEW\r\nh\r\n01/02/1998\t0\t1\t1\t1\t1\t1\r\n")
                     : f.write(QStringLiteral("new.txt"), "01/02/2002 100\r\n")});
            run = [import] { QVERIFY(WindowRegistry::runCommand(import)); };
        }
        if (outlasted) {
            // The wait is shortened to 300 here, so a lock held for 60000 always outlasts it.
            SetLockWaitTime(DataDatabase(), 300);
            f.home.dialogs().expectMessage(QMessageBox::Ok);
        }
        // 1000 is held long enough to make the import wait, yet under the default wait, so the
        // import completes.
        const int holdMs = outlasted ? 60000 : 1000;
        QElapsedTimer took;
        {
            // The holder's scope ends right after run returns.
            LockHolder other(MManager::DataDatabasePath, holdMs);
            QVERIFY(other.tookTheLock());
            took.start();
            run();
        }
        QVERIFY(!MManager::Busy);
        const int securities = count(QStringLiteral("SELECT COUNT(*) FROM Titoli"));
        if (outlasted) {
            const QString text = f.home.dialogs().shown.first().text;
            // The tree update names the folders it left, the others the engine's words.
            const QString cause = import == QLatin1String("m_allinea")
                                      ? NotImportedWhileLockedText({QDir::cleanPath(f.dir() + QStringLiteral("MS/Azioni"))})
                                      : LockRefusalText();
            QVERIFY2(text.contains(cause), qPrintable(text));
            QCOMPARE(securities, 1);
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM Valori")), 0);
        } else {
            // At least 800 shows that the import waited for the lock and did not write around it.
            QVERIFY2(took.elapsed() >= 800, qPrintable(QString::number(took.elapsed())));
            // The pre-added "altro" plus the security the import created.
            QCOMPARE(securities, 2);
            QVERIFY(count(QStringLiteral("SELECT COUNT(*) FROM Valori")) > 0);
        }
        VERIFY_DIALOGS_DONE(f.home);
    }

    // Checks when the alarm tests run after an import. A cancelled m_import5 still runs them,
    // while a cancelled m_import4 does not.
    void alarmTestsAfterImports_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<bool>("cancel");
        QTest::addColumn<bool>("ran");
        QTest::newRow("m_omegats") << "m_omegats" << false << true;
        QTest::newRow("m_import4") << "m_import4" << false << true;
        QTest::newRow("m_import5") << "m_import5" << false << true;
        QTest::newRow("m_import5 cancelled") << "m_import5" << true << true;
        QTest::newRow("m_import4 cancelled") << "m_import4" << true << false;
    }
    void alarmTestsAfterImports() {
        QFETCH(QString, command);
        QFETCH(bool, cancel);
        QFETCH(bool, ran);
        Fixture f;
        // Alarm tests are switched on, and the two test commands are replaced by recorders, so the
        // test sees which ran and in what order.
        MManager::Download.TestAllarmi = true;
        QStringList tests;
        WindowRegistry::registerCommand(QLatin1String(Names::TestStopLossTakeProfit),
                                        [&] { tests.append(QStringLiteral("SL/TP")); });
        WindowRegistry::registerCommand(QLatin1String(Names::TestTrendlineBreaks),
                                        [&] { tests.append(QStringLiteral("trendline")); });
        // m_import5 gets a one-line funds list whose code matches no fund; only whether the tests
        // run is checked.
        const QString file = command == QLatin1String("m_omegats")
                                 ? f.copyFixture(QStringLiteral("QUOTES.IBM.TXT"))
                             : command == QLatin1String("m_import4")
                                 ? f.write(QStringLiteral("abc.txt"), "01/02/2002 1\n")
                                 : f.write(QStringLiteral("abc.txt"), fundsLine("ABC", "01/02/2002", "1", "", "") + "\n");
        f.home.dialogs().expectFiles(cancel ? QStringList{} : QStringList{file});
        QVERIFY(WindowRegistry::runCommand(command));
        // The stop-loss/take-profit test runs before the trendline test.
        QCOMPARE(tests, ran ? (QStringList{"SL/TP", "trendline"}) : QStringList{});
        QCOMPARE(f.form.texts.contains(QStringLiteral("Fine Elaborazione ...")), ran);
        QVERIFY(!MManager::Busy);
        VERIFY_DIALOGS_DONE(f.home);
    }
};

QTEST_MAIN(TestTextImport)
#include "tst_import_text.moc"
