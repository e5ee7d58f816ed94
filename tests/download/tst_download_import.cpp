// The import of the downloaded pages: which file goes to which parser, the size thresholds, the
// names found without regard to case and the slot names kept inside the download folder.

#include "core/mmanager.h"
#include "download/downloadfiles.h"
#include "download/pageimport.h"
#include "downloadfixture.h"
#include "support/filesizelimit.h"
#include "support/refusedreads.h"

#include <QTest>

namespace {
const QDate kToday(2026, 12, 11); // the scripted clock's day

// A text page of `size` bytes whose one known line names ALFA with the last price `last`.
QByteArray stockTextPage(qint64 size, const QByteArray& last) {
    QByteArray page = "Blue Chips Aggiorna\r\n\r\nNome                Ultimo\r\n"
                      "ALFA                " + last + " 17:35 +1 1 1 1 1\r\n";
    while (page.size() < size)
        page += "SCONOSCIUTO         1 17:35 +1 1 1 1 1\r\n";
    page.truncate(size);
    return page;
}
// A Yahoo file of `size` bytes whose first line gives ABC.MI today's close `last`.
QByteArray yahooFile(qint64 size, const QByteArray& last) {
    QByteArray file = "ABC.MI," + last + ",12/11/2026,5:35PM,0," + last + "," + last + "," + last + ",1\r\n";
    while (file.size() < size)
        file += "UNKNOWN.MI,1,12/11/2026,5:35PM,0,1,1,1,1\r\n";
    file.truncate(size);
    return file;
}

PageTableSlots yahooSlot(const QString& name, int slot = 8) {
    PageTableSlots table;
    table.set(slot, {name, QStringLiteral("http://127.0.0.1/q")});
    return table;
}

std::optional<float> closeOf(qint32 rn, const QDate& day = kToday) {
    const auto q = DownloadFixture::quote(rn, day);
    return q ? std::optional<float>(float(q->Chiusura)) : std::nullopt;
}
} // namespace

class TestDownloadImport : public QObject {
    Q_OBJECT
private slots:
    void plainFileNamesOnly() {
        const QString folder = QStringLiteral("/tmp/scarico/");
        QCOMPARE(DownloadFilePath(folder, QStringLiteral("B_24OM30.htm")), folder + QStringLiteral("B_24OM30.htm"));
        QCOMPARE(DownloadFilePath(folder, QStringLiteral("D'AMICO..csv")), folder + QStringLiteral("D'AMICO..csv"));
        for (const QString& name : {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("../x"),
                                    QStringLiteral("a/b"), QStringLiteral("a\\b"), QStringLiteral("/etc/passwd"),
                                    QStringLiteral("a") + QChar(0) + QStringLiteral("b")})
            QVERIFY2(DownloadFilePath(folder, name).isEmpty(), qPrintable(name));
    }

    void sizeThresholds_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("parsed");
        QTest::newRow("stock page 6000") << QStringLiteral("B_24OM30.TXT") << qint64(6000) << false;
        QTest::newRow("stock page 6001") << QStringLiteral("B_24OM30.TXT") << qint64(6001) << true;
        QTest::newRow("found without regard to case") << QStringLiteral("b_24om30.txt") << qint64(6001) << true;
        QTest::newRow("last stock page") << QStringLiteral("B_24ONM.TXT") << qint64(7000) << true;
        QTest::newRow("another name") << QStringLiteral("B_24OALTRO.TXT") << qint64(7000) << false;
        QTest::newRow("Yahoo 1000") << QStringLiteral("quote.csv") << qint64(1000) << false;
        QTest::newRow("Yahoo 1001") << QStringLiteral("quote.csv") << qint64(1001) << true;
    }
    void sizeThresholds() {
        QFETCH(QString, name);
        QFETCH(qint64, size);
        QFETCH(bool, parsed);
        DownloadFixture f;
        const qint32 alfa = f.addSecurity(QStringLiteral("ALFA"), QStringLiteral("ABC.MI"));
        const bool yahoo = name.endsWith(QStringLiteral(".csv"));
        f.write(name, yahoo ? yahooFile(size, "12.5") : stockTextPage(size, "15,2"));
        QList<int> steps;
        PageImport(f.dir(), yahooSlot(yahoo ? name : QString(), 22), [&](int step) { steps.append(step); });
        QCOMPARE(closeOf(alfa).has_value(), parsed);
        QCOMPARE(steps, QList<int>(20, 4));
    }

    void slotNamesStayInTheFolder() {
        DownloadFixture f;
        f.addSecurity(QString(), QStringLiteral("ABC.MI"));
        // The download folder is a sub-folder; "x" lies beside it, "a/b" inside a folder of it.
        QVERIFY(QDir(f.dir()).mkpath(QStringLiteral("scarico/a")));
        f.write(QStringLiteral("scarico/a/b"), yahooFile(2000, "11"));
        f.write(QStringLiteral("x"), yahooFile(2000, "12"));
        PageTableSlots table;
        table.set(8, {QStringLiteral("../x"), {}});
        table.set(9, {QStringLiteral("a/b"), {}});
        table.set(10, {QStringLiteral(".."), {}});
        table.set(11, {QStringLiteral("a\\b"), {}});
        PageImport(f.dir() + QStringLiteral("scarico/"), table, {});
        QCOMPARE(f.quoteCount(), 0);
    }

    void earlierFilesAndYahooLast() {
        DownloadFixture f;
        const qint32 alfa = f.addSecurity(QStringLiteral("ALFA"), QStringLiteral("ABC.MI"));
        f.write(QStringLiteral("B_24OM30.TXT"), stockTextPage(7000, "15,2"));
        PageImport(f.dir(), {}, {});
        QCOMPARE(closeOf(alfa), std::optional<float>(15.2f));
        // The Yahoo file is read after the newspaper pages: its values stay for the day.
        f.write(QStringLiteral("Y_M30.csv"), yahooFile(2000, "20"));
        PageImport(f.dir(), yahooSlot(QStringLiteral("y_m30.CSV")), {});
        QCOMPARE(closeOf(alfa), std::optional<float>(20));
        // A file of an earlier run is parsed again, whatever the download options say.
        MManager::Download = DownloadOptions{};
        sql(QStringLiteral("UPDATE Valori SET Chiusura = 1"));
        PageImport(f.dir(), yahooSlot(QStringLiteral("Y_M30.csv")), {});
        QCOMPARE(closeOf(alfa), std::optional<float>(20));
        QCOMPARE(f.quoteCount(), 1);
    }

    // Lines refused for a value that cannot be stored are named in one message after the import;
    // the rest is imported.
    void refusedLinesAreNamed() {
        DownloadFixture f;
        const qint32 alfa = f.addSecurity(QStringLiteral("ALFA"), QStringLiteral("ABC.MI"));
        f.write(QStringLiteral("B_24OM30.TXT"), stockTextPage(7000, "1e39"));
        f.write(QStringLiteral("Y_M30.csv"), yahooFile(2000, "1e-50"));
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        PageImport(f.dir(), yahooSlot(QStringLiteral("Y_M30.csv")), {});
        QVERIFY(!closeOf(alfa));
        QCOMPARE(f.home.dialogs().shown.size(), 1);
        QCOMPARE(f.home.dialogs().shown.first().text,
                 QStringLiteral("Errore: righe non importate:\n"
                                "B_24OM30.TXT, riga 4: Chiusura 1e+39: valore che l'archivio non può contenere\n"
                                "Y_M30.csv, riga 1: Chiusura 1e-50: valore che l'archivio non può contenere"));
        // A sound page afterwards imports without a word.
        f.write(QStringLiteral("B_24OM30.TXT"), stockTextPage(7000, "15,2"));
        PageImport(f.dir(), {}, {});
        QCOMPARE(closeOf(alfa), std::optional<float>(15.2f));
        // A row the engine refuses is no quote stored either: it is named with the others.
        const qint32 beta = f.addSecurity(QStringLiteral("BETA"), QStringLiteral("BET.MI"));
        sql(QStringLiteral("CREATE TEMP TRIGGER refuse_beta BEFORE INSERT ON main.Valori WHEN NEW.RNTitolo = %1 "
                           "BEGIN SELECT RAISE(ABORT, 'riga rifiutata'); END").arg(beta));
        f.write(QStringLiteral("Y_M30.csv"), yahooFile(2000, "20").replace("ABC.MI", "BET.MI"));
        f.home.dialogs().expectMessage(QMessageBox::Ok);
        PageImport(f.dir(), yahooSlot(QStringLiteral("Y_M30.csv")), {});
        sql(QStringLiteral("DROP TRIGGER temp.refuse_beta"));
        QVERIFY(!closeOf(beta));
        QCOMPARE(f.home.dialogs().shown.size(), 2);
        QVERIFY2(f.home.dialogs().shown.last().text.startsWith(QStringLiteral("Errore: righe non importate:\nY_M30.csv, riga 1: ")),
                 qPrintable(f.home.dialogs().shown.last().text));
        QVERIFY(f.home.dialogs().shown.last().text.contains(QStringLiteral("riga rifiutata")));
        VERIFY_DIALOGS_DONE(f.home);
    }

    void convertedPages() {
        DownloadFixture f;
        const qint32 alfa = f.addSecurity(QStringLiteral("ALFA")), uno = f.addSecurity(QStringLiteral("INDICE UNO")),
                     fondo = f.addSecurity(QStringLiteral("ALFA AZIONI"));
        for (const char* page : {"B_24OM30.htm", "B_24OIIT.htm", "F_24OP1.htm"})
            QVERIFY(QFileInfo(f.converted(QLatin1String(page))).size() > 6000);
        PageImport(f.dir(), {}, {});
        QCOMPARE(closeOf(alfa), std::optional<float>(15.2f));
        QCOMPARE(closeOf(uno, QDate(2002, 7, 11)), std::optional<float>(21450.3f));
        QVERIFY(!closeOf(fondo, QDate(2002, 3, 15)));
        QList<int> steps;
        PageImportF(f.dir(), [&](int step) { steps.append(step); });
        QCOMPARE(steps, QList<int>(5, 15));
        QCOMPARE(closeOf(fondo, QDate(2002, 3, 15)), std::optional<float>(12.345f));
    }

    // An index page's stored day that cannot be read is no new day: taken for one, the page's value
    // would replace the day's open, low and high and its volume would become 0. The import stores
    // nothing and gives the reason.
    void unreadStoredDayIsNoNewDay() {
        DownloadFixture f;
        const qint32 uno = f.addSecurity(QStringLiteral("INDICE UNO"));
        const QDate july11(2002, 7, 11);
        sql(QStringLiteral("INSERT INTO Valori (RNTitolo, Data, Apertura, Minimo, Massimo, Chiusura, Volume, Differenza) "
                           "VALUES (?, '2002-07-11', 21000, 20000, 22000, 21400, 55, 0)"),
            {uno});
        f.converted(QStringLiteral("B_24OIIT.htm"));
        PageImportOutcome imported;
        {
            const RefusedReads failing(DataDatabase(), "Valori");
            imported = PageImport(f.dir(), {}, {});
            QVERIFY(failing.refused() > 0);
        }
        QVERIFY(!imported.stored);
        QVERIFY(!imported.stored.error().isEmpty());
        QVERIFY(!imported.lockRefused);
        const auto q = f.quote(uno, july11);
        QVERIFY(q);
        QCOMPARE(q->Apertura, 21000.0);
        QCOMPARE(q->Minimo, 20000.0);
        QCOMPARE(q->Massimo, 22000.0);
        QCOMPARE(q->Chiusura, 21400.0);
        QCOMPARE(q->Volume, 55.0);
        QCOMPARE(f.quoteCount(), 1);
    }

    // Names that differ only in case are one page: today's text replaces an earlier run's, so
    // yesterday's quotes are never imported in its place.
    void oneTextPerPageWhateverTheCase() {
        DownloadFixture f;
        const qint32 alfa = f.addSecurity(QStringLiteral("ALFA"));
        f.converted(QStringLiteral("B_24OM30.htm"), [](QByteArray& page) {
            page.replace("<td>ALFA</td><td>15,2</td>", "<td>ALFA</td><td>9,9</td>");
        });
        QVERIFY(QFile::remove(f.dir() + QStringLiteral("B_24OM30.htm")));
        f.write(QStringLiteral("b_24om30.htm"), '"' + f.fixtureBytes(QStringLiteral("B_24OM30.htm")) + "\"\r\n");
        QVERIFY(ConvertPages(f.dir(), QStringLiteral("B_*.htm")).ok());
        QCOMPARE(QDir(f.dir()).entryList({QStringLiteral("*.TXT")}, QDir::Files), QStringList{"B_24OM30.TXT"});
        PageImport(f.dir(), {}, {});
        QCOMPARE(closeOf(alfa), std::optional<float>(15.2f));
    }

    // Today's page whose text cannot be written (a full disk) leaves yesterday's text in place,
    // but that text is not imported as today's.
    void unconvertedPageImportsNoEarlierText() {
        DownloadFixture f;
        const qint32 alfa = f.addSecurity(QStringLiteral("ALFA"));
        f.converted(QStringLiteral("B_24OM30.htm"), [](QByteArray& page) {
            page.replace("<td>ALFA</td><td>15,2</td>", "<td>ALFA</td><td>9,9</td>");
        });
        const QByteArray today = f.fixtureBytes(QStringLiteral("B_24OM30.htm"));
        f.write(QStringLiteral("B_24OM30.htm"), '"' + today + "\"\r\n");
        QStringList passedOver;
        Result converted = Result::success();
        {
            const FileSizeLimit limit(64);
            converted = ConvertPages(f.dir(), QStringLiteral("B_*.htm"), &passedOver);
        }
        QVERIFY(!converted);
        QCOMPARE(passedOver, QStringList{QStringLiteral("B_24OM30.TXT")});
        PageImport(f.dir(), {}, {}, passedOver);
        QCOMPARE(closeOf(alfa), std::nullopt);
        QCOMPARE(f.quoteCount(), 0);
    }
};

QTEST_MAIN(TestDownloadImport)
#include "tst_download_import.moc"
