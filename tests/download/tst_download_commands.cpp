// The download commands: one page fetched into the download folder, the daily run's pages and
// steps, the fund run's addresses and files, and no second run inside a running one.

#include "alarms/alarmtests.h"
#include "core/mmanager.h"
#include "core/optionrows.h"
#include "core/names.h"
#include "core/windowregistry.h"
#include "download/downloadcommands.h"
#include "download/downloadfiles.h"
#include "download/downloadoptions.h"
#include "download/htmltotext.h"
#include "download/downloadpage.h"
#include "download/registerdownload.h"
#include "downloadfixture.h"
#include "mainwindow/frmmain.h"
#include "support/filesizelimit.h"
#include "support/lockholder.h"
#include "support/recordingmainform.h"
#include "support/testhttpserver.h"

#include <QAction>
#include <QHash>
#include <QSqlQuery>
#include <QTest>
#include <QTimer>

#include <cerrno>

Q_DECLARE_METATYPE(TestHttpServer::Route)

namespace {
const QDate kToday(2026, 12, 11); // the scripted clock's day
const QString kError = QStringLiteral("Errore nello scaricamento della Pagina ");

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// A download fixture whose folder is the download folder, with the fetch switch on, a recording
// status panel and the download library's commands; the alarm tests are stand-ins that log.
struct RunFixture : DownloadFixture {
    RecordingMainForm form;
    QStringList alarms;
    RunFixture() {
        MManager::DownloadFolder = dir();
        MManager::InternetEnabled = -1;
        MManager::MainForm = &form;
        RegisterDownload();
        WindowRegistry::registerCommand(QLatin1String(Names::TestStopLossTakeProfit), [this] { alarms << "sl"; });
        WindowRegistry::registerCommand(QLatin1String(Names::TestTrendlineBreaks), [this] { alarms << "tl"; });
    }
    ~RunFixture() { MManager::MainForm = nullptr; }
    // A page as the download stores it.
    void stored(const QString& name, const QByteArray& page) const { write(name, '"' + page + "\"\r\n"); }
    bool exists(const QString& name) const { return QFileInfo::exists(dir() + name); }
};

QUrl slotUrl(int slot) { return QUrl(QStringLiteral("http://quotazioni.test/pagina%1").arg(slot)); }
} // namespace

class TestDownloadCommands : public QObject {
    Q_OBJECT
private slots:
    void statusText() {
        const QString u84 = QStringLiteral("http://a.test/") + QString(70, QLatin1Char('x'));
        const QString u85 = u84 + QLatin1Char('y');
        const QString u120 = u85 + QString(35, QLatin1Char('z'));
        QCOMPARE(u84.size(), 84);
        QCOMPARE(DownloadStatusText(u84), u84 + QStringLiteral(" ..."));
        QCOMPARE(DownloadStatusText(u85), QStringLiteral(" ... ") + u85);
        QCOMPARE(DownloadStatusText(u120), QStringLiteral(" ... ") + u120.right(85));
    }

    // Through the program's own network code against a server of the test.
    void downloadPage_data() {
        QTest::addColumn<TestHttpServer::Route>("route");
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<bool>("fetched");
        const QByteArray b101(101, 'a'), b102(102, 'a');
        const QByteArray quoted = "<p class=\"q\">" + QByteArray(120, 'v') + "</p>\r\nseconda riga";
        QTest::newRow("empty") << TestHttpServer::Route{200, {}, 0, false} << QByteArray("\"\"\r\n") << false;
        QTest::newRow("101 bytes") << TestHttpServer::Route{200, b101, 0, false} << '"' + b101 + "\"\r\n" << false;
        QTest::newRow("102 bytes") << TestHttpServer::Route{200, b102, 0, false} << '"' + b102 + "\"\r\n" << true;
        QTest::newRow("inner quotes") << TestHttpServer::Route{200, quoted, 0, false} << '"' + quoted + "\"\r\n" << true;
        // An error page is no page, however long: the earlier file is emptied.
        QTest::newRow("404") << TestHttpServer::Route{404, QByteArray(500, 'e'), 0, false} << QByteArray() << false;
        QTest::newRow("500") << TestHttpServer::Route{500, QByteArray(500, 'e'), 0, false} << QByteArray() << false;
        QTest::newRow("past the limit") << TestHttpServer::Route{200, b102, 1500, false} << QByteArray() << false;
        QTest::newRow("connection closed") << TestHttpServer::Route{200, {}, 0, true} << QByteArray() << false;
    }
    void downloadPage() {
        QFETCH(TestHttpServer::Route, route);
        QFETCH(QByteArray, content);
        QFETCH(bool, fetched);
        RunFixture f;
        TestHttpServer server;
        f.home.http().forwardTo(server.url(QStringLiteral("/")));
        server.route(QStringLiteral("/p"), route);
        f.write(QStringLiteral("S2.htm"), QByteArray(5000, 'x')); // an earlier run's page
        const QString url = server.url(QStringLiteral("/p")).toString();
        QCOMPARE(DownloadPage(url, PageEntry{QStringLiteral("S2.htm"), url}, 500), fetched);
        QCOMPARE(fileBytes(f.dir() + QStringLiteral("S2.htm")), content);
        // Qt asks once more after a dropped connection; only ever for this page.
        QVERIFY(!server.log.isEmpty());
        QCOMPARE(server.log.count(QStringLiteral("/p")), server.log.size());
        QCOMPARE(f.form.texts.first(), url + QStringLiteral(" ..."));
        QCOMPARE(f.form.texts.last() == kError + QStringLiteral("S2.htm !!!"), !fetched);
    }

    // Names that are no plain file name write nothing anywhere.
    void refusedNames_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("outside the folder") << QStringLiteral("../x");
        QTest::newRow("no name") << QString();
    }
    void refusedNames() {
        QFETCH(QString, name);
        RunFixture f;
        QDir(f.dir()).mkdir(QStringLiteral("sub"));
        MManager::DownloadFolder = f.dir() + QStringLiteral("sub/");
        const QString url = QStringLiteral("http://a.test/p");
        QVERIFY(!DownloadPage(url, PageEntry{name, url}));
        QVERIFY(f.home.http().requested.isEmpty());
        QCOMPARE(QDir(f.dir()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"sub"});
        QCOMPARE(QDir(f.dir() + "sub").entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
        QCOMPARE(f.form.texts.last(), kError + name + QStringLiteral(" !!!"));
    }

    // A refused address is a failed transfer: nothing is asked for, the earlier page is emptied.
    void refusedAddresses_data() {
        QTest::addColumn<QString>("url");
        QTest::newRow("empty") << QString();
        QTest::newRow("file address") << QStringLiteral("file:///etc/passwd");
        QTest::newRow("no scheme") << QStringLiteral("a.test/p");
        QTest::newRow("no host") << QStringLiteral("http:///p");
        QTest::newRow("ftp") << QStringLiteral("ftp://a.test/p");
    }
    void refusedAddresses() {
        QFETCH(QString, url);
        RunFixture f;
        f.write(QStringLiteral("x.htm"), QByteArray(5000, 'x')); // an earlier run's page
        QVERIFY(!DownloadPage(url, PageEntry{QStringLiteral("x.htm"), url}));
        QVERIFY(f.home.http().requested.isEmpty());
        QCOMPARE(fileBytes(f.dir() + QStringLiteral("x.htm")), QByteArray());
        QCOMPARE(f.form.texts.last(), kError + QStringLiteral("x.htm !!!"));
    }

    // Chosen slots without an address, as in the delivered page table: nothing is asked for, no
    // page error flashes, and the run says once where the addresses are set. The pages an earlier
    // run left are emptied all the same, so nothing of them is imported, whether read as fetched
    // or converted first.
    void chosenSlotsWithoutAddress() {
        RunFixture f;
        const qint32 alfa = f.addSecurity(QStringLiteral("ALFA"), QStringLiteral("ABC.MI"));
        f.stored(QStringLiteral("B_24OM30.htm"), f.fixtureBytes(QStringLiteral("B_24OM30.htm")));
        f.write(QStringLiteral("B_24OM30.TXT"), HtmlToText(f.fixtureBytes(QStringLiteral("B_24OM30.htm"))));
        f.write(QStringLiteral("y_m30.csv"), f.fixtureBytes(QStringLiteral("y_mib30.csv")));
        PageTableSlots table;
        table.set(1, {QStringLiteral("B_24OM30.htm"), QString()});
        table.set(8, {QStringLiteral("y_m30.csv"), QStringLiteral("  ")});
        MManager::PageTable = table;
        DownloadOptions& o = MManager::Download;
        o = DownloadOptions{};
        o.DwnldPagina1 = o.DwnldYahooM30 = o.Converti = o.Importa = true;
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        RunDailyDownload();
        QVERIFY(f.home.http().requested.isEmpty());
        QVERIFY(!f.quote(alfa, kToday));
        QVERIFY(!f.quote(alfa, QDate(2002, 3, 5)));
        QVERIFY(!f.form.texts.join('\n').contains(kError));
        const QList<Dialogs::Message>& shown = f.home.dialogs().shown;
        QCOMPARE(shown.size(), 1);
        QVERIFY2(shown[0].text.contains(MManager::AppFolder + QStringLiteral("Dwnlpage.cfg")), qPrintable(shown[0].text));
    }

    // A slot without an address is skipped without a word; the run speaks only when no chosen
    // slot has one, or nothing is chosen.
    void whichSlotsAreSkipped_data() {
        QTest::addColumn<QList<int>>("chosen");
        QTest::addColumn<QList<int>>("addressed");
        QTest::addColumn<QList<int>>("fetched");
        QTest::addColumn<bool>("told");
        QTest::newRow("delivered table") << QList<int>{1, 2, 3, 4, 5, 8, 11, 22} << QList<int>{} << QList<int>{} << true;
        QTest::newRow("one of two addressed") << QList<int>{1, 2} << QList<int>{2} << QList<int>{2} << false;
        QTest::newRow("only an unchosen slot addressed") << QList<int>{1} << QList<int>{3} << QList<int>{} << true;
        QTest::newRow("nothing chosen") << QList<int>{} << QList<int>{} << QList<int>{} << true;
    }
    void whichSlotsAreSkipped() {
        QFETCH(QList<int>, chosen);
        QFETCH(QList<int>, addressed);
        QFETCH(QList<int>, fetched);
        QFETCH(bool, told);
        RunFixture f;
        PageTableSlots table; // every name and address empty, as delivered
        for (int slot : addressed) {
            table.set(slot, {QStringLiteral("S%1.csv").arg(slot), slotUrl(slot).toString()});
            f.home.http().serve(slotUrl(slot), QByteArray(200, 'p'));
        }
        MManager::PageTable = table;
        DownloadOptions& o = MManager::Download;
        o = DownloadOptions{};
        const QHash<int, DownloadFlag> flags = {{1, &DownloadOptions::DwnldPagina1},  {2, &DownloadOptions::DwnldPagina2},
                                                {3, &DownloadOptions::DwnldPagina3},  {4, &DownloadOptions::DwnldPagina4},
                                                {5, &DownloadOptions::DwnldPagina5},  {8, &DownloadOptions::DwnldYahooM30},
                                                {11, &DownloadOptions::DwnldYahooMib}, {22, &DownloadOptions::DwnldYahooDJI}};
        for (int slot : chosen)
            o.*flags.value(slot) = true;
        if (told)
            f.home.dialogs().expectMessage(QMessageBox::Ok);
        RunDailyDownload();
        QList<QUrl> expected;
        for (int slot : fetched)
            expected << slotUrl(slot);
        QCOMPARE(f.home.http().requested, expected);
        QCOMPARE(f.home.dialogs().shown.size(), told ? 1 : 0);
        QVERIFY(!f.form.texts.join('\n').contains(kError));
    }

    // The fund pages' addresses start with slot 6's: without it no page is asked for, the run
    // says so once, and an earlier fund page is not imported.
    void fundRunWithoutAddress() {
        RunFixture f;
        const qint32 fondo = f.addSecurity(QStringLiteral("ALFA AZIONI"));
        f.stored(QStringLiteral("F_24OP1.HTM"), f.fixtureBytes(QStringLiteral("F_24OP1.htm")));
        PageTableSlots table;
        table.set(7, {{}, QStringLiteral(".htm")});
        MManager::PageTable = table;
        MManager::Download = DownloadOptions{};
        MManager::Download.SocFondi1 = QStringLiteral("Arca");
        MManager::Download.SocFondi2 = QStringLiteral("Eurizon");
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        RunFundDownload();
        QVERIFY(f.home.http().requested.isEmpty());
        QCOMPARE(f.home.dialogs().shown.size(), 1);
        QVERIFY(!f.quote(fondo, QDate(2002, 3, 15)));
        QVERIFY(!f.form.texts.join('\n').contains(kError));
    }

    // A page cut by a full disk is a failed transfer: its file is left empty, the failure names
    // the page and the system's reason, and the run's conversion and import that follow store
    // nothing of it nor of the page an earlier run left.
    void cutPageStoresNothing() {
        RunFixture f;
        const qint32 alfa = f.addSecurity(QStringLiteral("ALFA"));
        QByteArray earlier = f.fixtureBytes(QStringLiteral("B_24OM30.htm"));
        earlier.replace("<td>ALFA</td><td>15,2</td>", "<td>ALFA</td><td>9,9</td>");
        f.stored(QStringLiteral("B_24OM30.htm"), earlier);
        f.write(QStringLiteral("B_24OM30.TXT"), HtmlToText(earlier));
        const QString url = slotUrl(1).toString();
        f.home.http().serve(slotUrl(1), f.fixtureBytes(QStringLiteral("B_24OM30.htm")));
        const QString page = f.dir() + QStringLiteral("B_24OM30.htm");
        {
            // Room for the price rows up to ALFA's and a few beyond, not for the whole page.
            const FileSizeLimit limit(8000);
            QVERIFY(!DownloadPage(url, PageEntry{QStringLiteral("B_24OM30.htm"), url}));
        }
        QCOMPARE(fileBytes(page), QByteArray());
        QCOMPARE(f.form.texts.last(), kError + QStringLiteral("B_24OM30.htm !!! Impossibile scrivere il file ") + page +
                                          QStringLiteral(": ") + qt_error_string(EFBIG));
        QStringList left = QDir(f.dir()).entryList(QDir::Files | QDir::Hidden);
        left.sort();
        QCOMPARE(left, (QStringList{"B_24OM30.TXT", "B_24OM30.htm"})); // no partial file beside them

        // What the daily run reads after its fetch step.
        MManager::InternetEnabled = 0;
        MManager::Download = DownloadOptions{};
        MManager::Download.Converti = MManager::Download.Importa = true;
        RunDailyDownload();
        QVERIFY(!f.quote(alfa, kToday));
        QCOMPARE(f.quoteCount(), 0);
    }

    // A page larger than the page readers take stops at that size and counts as failed.
    void oversizedPageFails() {
        RunFixture f;
        TestHttpServer server;
        f.home.http().forwardTo(server.url(QStringLiteral("/")));
        server.serve(QStringLiteral("/big"), QByteArray(kMaxPageBodyBytes + 1, 'b'));
        server.serve(QStringLiteral("/fits"), QByteArray(kMaxPageBodyBytes, 'b'));
        f.write(QStringLiteral("big.htm"), QByteArray(5000, 'x'));
        const QString big = server.url(QStringLiteral("/big")).toString();
        QVERIFY(!DownloadPage(big, PageEntry{QStringLiteral("big.htm"), big}, 10000));
        QCOMPARE(QFileInfo(f.dir() + QStringLiteral("big.htm")).size(), 0);
        QCOMPARE(f.form.texts.last(), kError + QStringLiteral("big.htm !!!"));
        // The largest page taken still makes a file the page readers read.
        const QString fits = server.url(QStringLiteral("/fits")).toString();
        QVERIFY(DownloadPage(fits, PageEntry{QStringLiteral("fits.htm"), fits}, 10000));
        QCOMPARE(QFileInfo(f.dir() + QStringLiteral("fits.htm")).size(), kMaxPageFileBytes);
    }

    // The blank of a typed address travels as %20, everything else as written.
    void addressReadTolerantly() {
        RunFixture f;
        const QString url = QStringLiteral("http://fondi.test/q?soc=CA+Ass Man&x=F&F");
        f.home.http().serve(QUrl(url, QUrl::TolerantMode), QByteArray(200, 'f'));
        QVERIFY(DownloadPage(url, PageEntry{QStringLiteral("F.htm"), url}));
        QCOMPARE(f.home.http().requested.first().toEncoded(), QByteArray("http://fondi.test/q?soc=CA+Ass%20Man&x=F&F"));
    }

    // A slot's name in another letter case than an earlier run's file replaces that file.
    void pageNameWithoutRegardToCase() {
        RunFixture f;
        f.write(QStringLiteral("B_24OM30.HTM"), QByteArray(5000, 'x'));
        const QString url = QStringLiteral("http://borsa.test/m30");
        f.home.http().serve(QUrl(url), QByteArray(200, 'n'));
        QVERIFY(DownloadPage(url, PageEntry{QStringLiteral("b_24om30.htm"), url}));
        QCOMPARE(QDir(f.dir()).entryList(QDir::Files), QStringList{"B_24OM30.HTM"});
        QCOMPARE(fileBytes(f.dir() + QStringLiteral("B_24OM30.HTM")), '"' + QByteArray(200, 'n') + "\"\r\n");
    }

    void dailyRunFetchesTheSelectedSlots() {
        RunFixture f;
        PageTableSlots table;
        for (int slot = 1; slot <= 25; ++slot) {
            table.set(slot, {QStringLiteral("S%1.csv").arg(slot), slotUrl(slot).toString()});
            f.home.http().serve(slotUrl(slot), QByteArray(200, 'p'));
        }
        MManager::PageTable = table;
        DownloadOptions& o = MManager::Download;
        o = DownloadOptions{};
        o.DwnldPagina2 = o.DwnldYahooMib = o.DwnldYahooDJI = true;
        WindowRegistry::runCommand(QLatin1String(Names::DownloadWork));
        QList<QUrl> expected;
        for (int slot : {2, 11, 12, 13, 14, 15, 16, 17, 22})
            expected << slotUrl(slot);
        QCOMPARE(f.home.http().requested, expected);
        // Twenty steps of 4 whatever was fetched, then 100, 0 and 100.
        QList<int> progress;
        for (int step = 1; step <= 20; ++step)
            progress << 4 * step;
        progress << 100 << 0 << 100;
        QCOMPARE(f.form.history.mid(1, progress.size()), progress);
        QCOMPARE(f.form.texts.mid(f.form.texts.size() - 2),
                 (QStringList{"Fine Elaborazione !", "Nessun Portafoglio Attivo."}));
        QVERIFY(!MManager::Busy);
    }

    // With the fetch switched off, the pages already in the folder are converted and imported.
    void oldPagesWithoutInternet() {
        RunFixture f;
        const qint32 alfa = f.addSecurity(QStringLiteral("ALFA"), QStringLiteral("ABC.MI"));
        f.stored(QStringLiteral("B_24OM30.htm"), f.fixtureBytes(QStringLiteral("B_24OM30.htm")));
        f.write(QStringLiteral("y_m30.csv"), f.fixtureBytes(QStringLiteral("y_mib30.csv")));
        PageTableSlots table;
        table.set(1, {QStringLiteral("B_24OM30.htm"), slotUrl(1).toString()});
        table.set(8, {QStringLiteral("y_m30.csv"), slotUrl(8).toString()});
        MManager::PageTable = table;
        MManager::InternetEnabled = 0;
        DownloadOptions& o = MManager::Download;
        o = DownloadOptions{};
        o.DwnldPagina1 = o.DwnldYahooM30 = o.Converti = o.Importa = true;
        RunDailyDownload();
        QVERIFY(f.home.http().requested.isEmpty());
        QCOMPARE(f.quote(alfa, kToday)->Chiusura, 15.2f);
        QCOMPARE(f.quote(alfa, QDate(2002, 3, 5))->Chiusura, 12.5f);
    }

    // An import refused by another copy's lock (the file held for writing as it begins, or for
    // reading over its commit) stores nothing and ends the run: no alarm test on the old quotes, the
    // pages left, one message. Without the hold the same run imports today's page and tests it.
    void importRefusedEndsTheRun_data() {
        QTest::addColumn<QByteArray>("hold");
        QTest::newRow("no other copy") << QByteArray();
        QTest::newRow("write hold") << QByteArray("BEGIN IMMEDIATE");
        QTest::newRow("read hold") << QByteArray("BEGIN");
    }
    void importRefusedEndsTheRun() {
        QFETCH(QByteArray, hold);
        RunFixture f;
        const qint32 alfa = f.addSecurity(QStringLiteral("ALFA"));
        // The stored quote is above the take profit; today's page brings 15.2, below the stop loss.
        sql(QStringLiteral("UPDATE Titoli SET AllarmeSL = -1, AllarmeTP = -1"));
        sql(QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Chiusura) VALUES (?, '2026-12-10', 599)"), {alfa});
        sql(QStringLiteral("INSERT INTO SLeTP (RNTitolo, Tipo, Valore, Note) VALUES (?, '>', 500, 'vecchio dato'), "
                           "(?, '<', 20, 'nuovo dato')"),
            {alfa, alfa});
        WindowRegistry::registerCommand(QLatin1String(Names::TestStopLossTakeProfit), [] { TestStopLossTakeProfit(); });
        QStringList raised;
        SetAlarmSink([&raised](const QString& text, const QString&, qint16) { raised << text; });
        f.stored(QStringLiteral("B_24OM30.htm"), f.fixtureBytes(QStringLiteral("B_24OM30.htm")));
        PageTableSlots table;
        table.set(1, {QStringLiteral("B_24OM30.htm"), slotUrl(1).toString()});
        MManager::PageTable = table;
        MManager::InternetEnabled = 0;
        DownloadOptions& o = MManager::Download;
        o = DownloadOptions{};
        o.DwnldPagina1 = o.Converti = o.Importa = o.TestAllarmi = o.CancellaHTML = o.CancellaTXT = true;
        QVERIFY(QSqlQuery(DataDatabase()).exec(QStringLiteral("PRAGMA busy_timeout = 300")));
        if (!hold.isEmpty())
            f.home.dialogs().expectMessage(QMessageBox::Ok);
        {
            std::optional<LockHolder> other;
            if (!hold.isEmpty())
                other.emplace(MManager::DataDatabasePath, 8000, hold.constData());
            RunDailyDownload();
            QVERIFY(!other || other->tookTheLock());
        }
        SetAlarmSink({});
        const int logged = rows(QStringLiteral("SELECT COUNT(*) FROM Allarmi")).value(0).value(0).toInt();
        const QList<QVariantList> fired = rows(QStringLiteral("SELECT Note FROM SLeTP WHERE Scattato <> 0"));
        if (hold.isEmpty()) {
            QCOMPARE(f.quote(alfa, kToday)->Chiusura, 15.2f);
            QCOMPARE(raised.size(), 1);
            QVERIFY2(raised[0].contains(QStringLiteral("nuovo dato")), qPrintable(raised[0]));
            QCOMPARE(logged, 1);
            QCOMPARE(fired, (QList<QVariantList>{{"nuovo dato"}}));
            QCOMPARE(f.alarms, QStringList{"tl"});
            QVERIFY(!f.exists(QStringLiteral("B_24OM30.htm")));
            QVERIFY(f.home.dialogs().shown.isEmpty());
        } else {
            QVERIFY(!f.quote(alfa, kToday));
            QVERIFY(raised.isEmpty());
            QCOMPARE(logged, 0);
            QVERIFY(fired.isEmpty());
            QVERIFY(f.alarms.isEmpty());
            QVERIFY(f.exists(QStringLiteral("B_24OM30.htm")));
            QVERIFY(f.exists(QStringLiteral("B_24OM30.TXT")));
            QCOMPARE(f.home.dialogs().shown.size(), 1);
            const QString message = f.home.dialogs().shown[0].text;
            for (const char* part : {"un'altra copia del programma", "non sono state importate",
                                     "test degli allarmi non sono stati eseguiti"})
                QVERIFY2(message.contains(QLatin1String(part)), qPrintable(message));
        }
        VERIFY_DIALOGS_DONE(f.home);
        QVERIFY(!MManager::Busy);
    }

    void actionFlags_data() {
        QTest::addColumn<QString>("flags"); // C converti, I importa, T alarm tests, H delete html, X delete txt
        QTest::addColumn<bool>("htmLeft");
        QTest::addColumn<bool>("txtLeft");
        QTest::addColumn<bool>("imported");
        QTest::addColumn<QStringList>("alarms");
        QTest::newRow("none") << "" << true << false << false << QStringList{};
        QTest::newRow("convert") << "C" << true << true << false << QStringList{};
        QTest::newRow("import without conversion") << "I" << true << false << false << QStringList{};
        QTest::newRow("convert, import") << "CI" << true << true << true << QStringList{};
        QTest::newRow("alarm tests") << "CIT" << true << true << true << QStringList{"sl", "tl"};
        QTest::newRow("delete html") << "CH" << false << true << false << QStringList{};
        QTest::newRow("delete txt unimported") << "CX" << true << false << false << QStringList{};
        QTest::newRow("all") << "CITHX" << false << false << true << QStringList{"sl", "tl"};
    }
    void actionFlags() {
        QFETCH(QString, flags);
        QFETCH(bool, htmLeft);
        QFETCH(bool, txtLeft);
        QFETCH(bool, imported);
        QFETCH(QStringList, alarms);
        RunFixture f;
        const qint32 alfa = f.addSecurity(QStringLiteral("ALFA"));
        f.stored(QStringLiteral("B_24OM30.htm"), f.fixtureBytes(QStringLiteral("B_24OM30.htm")));
        DownloadOptions& o = MManager::Download;
        o = DownloadOptions{};
        o.Converti = flags.contains('C');
        o.Importa = flags.contains('I');
        o.TestAllarmi = flags.contains('T');
        o.CancellaHTML = flags.contains('H');
        o.CancellaTXT = flags.contains('X');
        f.home.dialogs().expectMessage(QMessageBox::Ok); // no page is chosen to fetch
        RunDailyDownload();
        QCOMPARE(f.exists(QStringLiteral("B_24OM30.htm")), htmLeft);
        QCOMPARE(f.exists(QStringLiteral("B_24OM30.TXT")), txtLeft);
        QCOMPARE(f.quote(alfa, kToday).has_value(), imported);
        QCOMPARE(f.alarms, alarms);
        const QStringList& texts = f.form.texts;
        QCOMPARE(texts.first(), QStringLiteral("Scaricamento Dati di Borsa da Internet ..."));
        QCOMPARE(texts.mid(texts.size() - 2), (QStringList{"Fine Elaborazione !", "Nessun Portafoglio Attivo."}));
        QCOMPARE(texts.contains("Test degli Stop Loss e Take Profit ..."), !alarms.isEmpty());
    }

    // The deletion takes the run's pages in any letter case, and nothing else.
    void deletionOfThePages() {
        RunFixture f;
        for (const char* name : {"b_24om30.htm", "B_24OIIT.Htm", "B_24OM30.TXT", "y_m30.csv", "F_24OP1.HTM"})
            f.write(QLatin1String(name), "x");
        QDir(f.dir()).mkdir(QStringLiteral("B_sub.htm"));
        QDir(f.dir()).mkdir(QStringLiteral("sub"));
        f.write(QStringLiteral("sub/B_24ONM.HTM"), "x");
        MManager::Download = DownloadOptions{};
        MManager::Download.CancellaHTML = MManager::Download.CancellaTXT = true;
        f.home.dialogs().expectMessage(QMessageBox::Ok); // no page is chosen to fetch
        RunDailyDownload();
        QCOMPARE(QDir(f.dir()).entryList(QDir::Files), (QStringList{"F_24OP1.HTM", "y_m30.csv"}));
        QVERIFY(f.exists(QStringLiteral("sub/B_24ONM.HTM")));
        QVERIFY(f.exists(QStringLiteral("B_sub.htm")));
    }

    void fundRunAddresses() {
        RunFixture f;
        PageTableSlots table;
        table.set(6, {QStringLiteral("x"), QStringLiteral("http://fondi.test/cerca?soc=")});
        table.set(7, {QStringLiteral("y"), QStringLiteral("&giorno=oggi")});
        MManager::PageTable = table;
        DownloadOptions& o = MManager::Download;
        o = DownloadOptions{};
        o.SocFondi1 = QStringLiteral(" Arca ");
        o.SocFondi2 = QStringLiteral("CA Ass Man");
        o.SocFondi3 = QStringLiteral("   ");
        o.SocFondi4 = QStringLiteral("F&F Fondi");
        for (const char* company : {"Arca", "CA+Ass Man", "F&F+Fondi"})
            f.home.http().serve(QUrl(QStringLiteral("http://fondi.test/cerca?soc=%1&giorno=oggi").arg(QLatin1String(company)),
                                     QUrl::TolerantMode),
                                QByteArray(300, 'f'));
        RunFundDownload();
        QStringList sent;
        for (const QUrl& u : f.home.http().requested)
            sent << QString::fromLatin1(u.toEncoded());
        QCOMPARE(sent, (QStringList{"http://fondi.test/cerca?soc=Arca&giorno=oggi",
                                    "http://fondi.test/cerca?soc=CA+Ass%20Man&giorno=oggi",
                                    "http://fondi.test/cerca?soc=F&F+Fondi&giorno=oggi"}));
        QCOMPARE(o.SocFondi1, QStringLiteral("Arca")); // trimmed in memory
        QCOMPARE(o.SocFondi3, QStringLiteral("   "));  // skipped, left alone
        QCOMPARE(QDir(f.dir()).entryList({"F_*.HTM"}, QDir::Files),
                 (QStringList{"F_24OP1.HTM", "F_24OP2.HTM", "F_24OP4.HTM"}));
        QCOMPARE(f.form.history.mid(1, 8), (QList<int>{15, 30, 45, 60, 75, 90, 99, 0}));
        QCOMPARE(f.form.texts.mid(f.form.texts.size() - 2),
                 (QStringList{"Fine Elaborazione !", "Nessun Portafoglio Attivo."}));
    }

    // The file number follows the option's number; the page is converted and imported.
    void fundPageOfTheThirdCompany() {
        RunFixture f;
        const qint32 fondo = f.addSecurity(QStringLiteral("ALFA AZIONI"));
        PageTableSlots table;
        table.set(6, {{}, QStringLiteral("http://fondi.test/f/")});
        table.set(7, {{}, QStringLiteral(".htm")});
        MManager::PageTable = table;
        MManager::Download = DownloadOptions{};
        MManager::Download.SocFondi3 = QStringLiteral("Arca");
        MManager::Download.CancellaHTML = true;
        MManager::Download.TestAllarmi = true;
        f.home.http().serve(QUrl(QStringLiteral("http://fondi.test/f/Arca.htm")), f.fixtureBytes(QStringLiteral("F_24OP1.htm")));
        RunFundDownload();
        QCOMPARE(QDir(f.dir()).entryList(QDir::Files), QStringList{"F_24OP3.TXT"});
        QCOMPARE(f.quote(fondo, QDate(2002, 3, 15))->Chiusura, 12.345f);
        // The bar stays at the import's 75 until the first alarm test is done.
        const QList<int>& h = f.form.history;
        QCOMPARE(h.mid(h.lastIndexOf(75) + 1, 2), (QList<int>{50, 100}));
        QCOMPARE(f.alarms, (QStringList{"sl", "tl"}));
    }

    // With the options as delivered nothing is ticked: each run, started by its key in the frame,
    // says once that nothing is chosen and where it is chosen (the options' menu entry and key),
    // and asks for no page.
    void nothingChosenSaysWhere_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("opening");
        QTest::newRow("shares and indices") << int(Qt::Key_S) << QStringLiteral("Nessuna Pagina è scelta da scaricare: ");
        QTest::newRow("funds") << int(Qt::Key_F) << QStringLiteral("Nessuna Società di Gestione Fondi è scelta: ");
    }
    void nothingChosenSaysWhere() {
        QFETCH(int, key);
        QFETCH(QString, opening);
        RunFixture f;
        PageTableSlots table;
        for (int slot = 1; slot <= 22; ++slot)
            table.set(slot, {QStringLiteral("S%1.htm").arg(slot), slotUrl(slot).toString()});
        MManager::PageTable = table;
        const std::optional<TradingSystemsRow> delivered = ReadTradingSystemsRow();
        QVERIFY(delivered);
        MManager::Download = delivered->download;
        frmMain main;
        MManager::MainForm = &main;
        main.show();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        QTest::keyClick(main.windowHandle(), Qt::Key(key), Qt::ControlModifier);
        MManager::MainForm = &f.form;
        QVERIFY(f.home.http().requested.isEmpty());
        const QList<Dialogs::Message>& shown = f.home.dialogs().shown;
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].icon, Dialogs::Icon::Information);
        QVERIFY2(shown[0].text.startsWith(opening), qPrintable(shown[0].text));
        QAction* options = main.menuAction(QStringLiteral("m_setinter"));
        const QString entry = options->text().remove(QLatin1Char('&')).remove(QStringLiteral(" ..."));
        QVERIFY2(shown[0].text.contains(entry), qPrintable(shown[0].text));
        QVERIFY2(shown[0].text.contains(options->shortcut().toString()), qPrintable(shown[0].text));
        QVERIFY(!MManager::Busy);
    }

    // A click and a due tick during a run start nothing; the held tick runs after it.
    void noSecondRunInsideARun() {
        RunFixture f;
        TestHttpServer server;
        f.home.http().forwardTo(server.url(QStringLiteral("/")));
        server.route(QStringLiteral("/8"), TestHttpServer::Route{200, QByteArray(200, 'a'), 600, false});
        server.serve(QStringLiteral("/9"), QByteArray(200, 'b'));
        PageTableSlots table;
        table.set(8, {QStringLiteral("a.csv"), server.url(QStringLiteral("/8")).toString()});
        table.set(9, {QStringLiteral("b.csv"), server.url(QStringLiteral("/9")).toString()});
        MManager::PageTable = table;
        MManager::Download = DownloadOptions{};
        MManager::Download.DwnldYahooM30 = MManager::Download.DwnldYahooMid = true;
        MManager::Download.MinutiIntAgg = 1;

        frmMain main;
        MManager::MainForm = &main;
        main.m_cicla_Click();
        QVERIFY(main.menuAction(QStringLiteral("m_cicla"))->isChecked());
        bool tried = false;
        QTimer::singleShot(150, &main, [&] {
            tried = true;
            QVERIFY(MManager::Busy);
            main.menuAction(QStringLiteral("m_internet"))->trigger();
            main.menuAction(QStringLiteral("m_internet2"))->trigger();
            RunDailyDownload(); // also refused without the main window's guard
            f.home.clock().current = f.home.clock().current.addSecs(120);
            main.timer1_Timer();
        });
        main.m_internet_Click();
        QVERIFY(tried);
        QCOMPARE(server.log, (QStringList{"/8", "/9"}));
        main.timer1_Timer(); // the tick held during the run
        QCOMPARE(server.log, (QStringList{"/8", "/9", "/8", "/9"}));
        MManager::MainForm = &f.form;
    }
};

QTEST_MAIN(TestDownloadCommands)
#include "tst_download_commands.moc"
