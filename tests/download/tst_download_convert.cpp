// The page converter: HTML pages into the text lines and fixed columns the page parsers read.

#include "download/htmltotext.h"
#include "downloadfixture.h"

#include <ctime>
#include <QTest>

namespace {
QStringList textLines(const QByteArray& text) {
    QStringList lines = QString::fromLatin1(text).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}
} // namespace

class TestDownloadConvert : public QObject {
    Q_OBJECT
private slots:
    void linesAndColumns() {
        // As the download stores it: the answer between two quotes, then CR LF.
        const QByteArray page =
            "\"<html><head><title>Borsa</title><style>p{x:1}</style><script>var s='<td>Nome</td>';</script></head>"
            "<body><!-- <p>nascosto</p> --><p>Blue   Chips\r\n &nbsp;- <b>Mib30</b> <a>Aggiorna</a></p>"
            "<div>prezzi &amp; volumi &lt;euro&gt; &#232; &#x20AC; &#128; &egrave; &bogus; &</div>"
            "<table><tr><th>Nome</th><th>Ultimo</th><th>Ora</th></tr>"
            "<tr><td>A LUNGO NOME</td><td>15,2</td><td>17:35</td></tr>"
            "<tr><td>B</td><td></td><td>1.234,56</td></tr>"
            "<tr><td></td><td></td></tr></table></body></html>\"\r\n";
        const QByteArray text = HtmlToText(page);
        QVERIFY(!text.startsWith('"'));
        QVERIFY(text.endsWith("\r\n"));
        QVERIFY(!text.contains("\n\r\n")); // no empty line
        const QStringList lines = textLines(text);
        QCOMPARE(lines.value(0), QStringLiteral("Borsa"));
        QCOMPARE(lines.value(1), QStringLiteral("Blue Chips - Mib30 Aggiorna"));
        QCOMPARE(lines.value(2).toLatin1(), QByteArray("prezzi & volumi <euro> \xe8 \x80 \x80 \xe8 &bogus; &"));
        QCOMPARE(lines.value(3), QStringLiteral("Nome         Ultimo Ora"));
        QCOMPARE(lines.value(4), QStringLiteral("A LUNGO NOME 15,2   17:35"));
        QCOMPARE(lines.value(5), QStringLiteral("B            -      1.234,56"));
        QCOMPARE(lines.size(), 6);
        QVERIFY(!text.contains("nascosto") && !text.contains("var s") && !text.contains("x:1"));
    }

    void nestedAndSpanningTables() {
        // A layout table around the data table; a title cell spanning every column sets no width.
        const QByteArray page = "<table><tr><td>Menu</td><td><table>"
                                "<tr><td colspan=3>Titoli del giorno, elenco completo</td></tr>"
                                "<tr><td>Nome</td><td>Ultimo</td><td>Var</td></tr>"
                                "<tr><td>ALFA</td><td>1</td><td>2</td></tr></table></td></tr>"
                                "<tr><td>Fine</td></tr></table>";
        QCOMPARE(textLines(HtmlToText(page)),
                 QStringList({QStringLiteral("Menu"), QStringLiteral("Titoli del giorno, elenco completo"),
                              QStringLiteral("Nome Ultimo Var"), QStringLiteral("ALFA 1      2"),
                              QStringLiteral("Fine")}));
    }

    // One wide cell in a table's first column pushes no later row beyond a fixed width: the text
    // and the time grow with the page, not with its square.
    void wideFirstCellStaysInProportion() {
        auto page = [](int rows) {
            return "<table><tr><td>" + QByteArray(5000, 'A') + "<td>z" + QByteArray("<tr><td><td>x").repeated(rows) +
                   "</table>";
        };
        // The thread's own processor time, the least of three runs: a busy machine that
        // takes the processor away in between does not count against the conversion.
        auto convert = [](const QByteArray& html, qint64& ms) {
            QByteArray text;
            ms = -1;
            for (int run = 0; run < 3; ++run) {
                timespec a{}, b{};
                clock_gettime(CLOCK_THREAD_CPUTIME_ID, &a);
                text = HtmlToText(html);
                clock_gettime(CLOCK_THREAD_CPUTIME_ID, &b);
                const qint64 spent = (b.tv_sec - a.tv_sec) * 1000 + (b.tv_nsec - a.tv_nsec) / 1000000;
                if (ms < 0 || spent < ms)
                    ms = spent;
            }
            return text;
        };
        qint64 smallMs = 0, largeMs = 0;
        const QByteArray small = page(10000);
        const QByteArray large = page(80000); // about 1 MB
        QVERIFY(large.size() > 1000000);
        const QByteArray smallText = convert(small, smallMs);
        const QByteArray largeText = convert(large, largeMs);
        // Eight times the rows give eight times the text, within the first row's share.
        QVERIFY2(largeText.size() < 9 * smallText.size(), QByteArray::number(largeText.size()).constData());
        QVERIFY2(largeText.size() < 20 * large.size(), QByteArray::number(largeText.size()).constData());
        const QByteArray times = QByteArray::number(largeMs) + " ms against " + QByteArray::number(smallMs) + " ms";
        // Well under a second on a quiet machine; the bound leaves room for a loaded one, while the
        // old padding took a minute for a tenth of this page.
        QVERIFY2(largeMs < 5000, times.constData());
        QVERIFY2(largeMs < 20 * smallMs + 200, times.constData());
        // The values still share one column after the wide cell.
        const QStringList lines = textLines(smallText);
        QCOMPARE(lines.size(), 10001);
        QVERIFY(lines.value(0).startsWith(QString(5000, QLatin1Char('A')) + QStringLiteral(" z")));
        QCOMPARE(lines.value(1), lines.value(10000));
        QCOMPARE(lines.value(1).trimmed(), QStringLiteral("x"));
    }

    void malformedPagesGiveTheirText() {
        const QList<QByteArray> pages = {
            "<p>testo <b>non chiuso <td>cella<tr><td>x</table></table><p",
            "<!-- commento senza fine <p>via",
            "<script>nessuna fine", "a < b && c > d <", "<table><td>sola", "</tr></td></table>fine", "",
            "\"", "<td colspan=\"99999999999\">ampia</td>", QByteArray(3, '\0')};
        for (const QByteArray& page : pages)
            (void)HtmlToText(page);
        QCOMPARE(textLines(HtmlToText("a < b && c > d <")), QStringList({QStringLiteral("a < b && c > d <")}));
        QCOMPARE(textLines(HtmlToText("<table><td>sola")), QStringList({QStringLiteral("sola")}));
    }

    void declaredCharset() {
        const QByteArray utf8 = "<meta charset=\"utf-8\"><p>Societ\xc3\xa0 \xe2\x82\xac</p>";
        QCOMPARE(HtmlToText(utf8), QByteArray("Societ\xe0 \x80\r\n"));
        // No declaration, or one the decoder does not know: Windows-1252.
        QCOMPARE(HtmlToText("<p>Societ\xe0 \x80</p>"), QByteArray("Societ\xe0 \x80\r\n"));
        QCOMPARE(HtmlToText("<meta charset=nessuno><p>\xe0</p>"), QByteArray("\xe0\r\n"));
    }

    void titlesStartWhereTheirValuesStart() {
        DownloadFixture f;
        const auto lines = [&](const QString& htm) {
            QFile file(f.converted(htm));
            return file.open(QIODevice::ReadOnly) ? textLines(file.readAll()) : QStringList();
        };
        const QStringList stock = lines(QStringLiteral("B_24OM30.htm"));
        const qsizetype header = stock.indexOf(QStringLiteral("Blue Chips Aggiorna"));
        QVERIFY(header >= 0);
        const QString columns = stock.value(header + 2);
        const QString alfa = stock.value(header + 3);
        QVERIFY(columns.startsWith(QStringLiteral("Nome ")));
        QVERIFY(alfa.startsWith(QStringLiteral("ALFA ")));
        QCOMPARE(alfa.indexOf(QStringLiteral("15,2")), columns.indexOf(QStringLiteral("Ultimo")));

        const QStringList fund = lines(QStringLiteral("F_24OP1.htm"));
        const qsizetype section = fund.lastIndexOf(QStringLiteral("italiani"));
        const QString head = fund.value(section + 1), row = fund.value(section + 2);
        QCOMPARE(row.indexOf(QStringLiteral("***")), head.indexOf(QStringLiteral("Rating*")));
        QCOMPARE(row.indexOf(QStringLiteral("15/03/2002")), head.indexOf(QStringLiteral("Data")));
        QVERIFY(fund.contains(QStringLiteral("EPSILON BREVE")));
    }

    void convertsTheFolderByPattern() {
        DownloadFixture f;
        f.write(QStringLiteral("b_uno.HTM"), "<p>uno</p>");
        f.write(QStringLiteral("B_DUE.htm"), "<p>due</p>");
        f.write(QStringLiteral("B_DUE.TXT"), "vecchio testo di una volta");
        f.write(QStringLiteral("F_TRE.htm"), "<p>tre</p>");
        QVERIFY(QDir(f.dir()).mkdir(QStringLiteral("B_cartella.htm")));
        QVERIFY(ConvertPages(f.dir(), QStringLiteral("B_*.htm")).ok());
        const auto read = [&](const QString& name) {
            QFile file(f.dir() + name);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<assente>");
        };
        QCOMPARE(read(QStringLiteral("b_uno.TXT")), QByteArray("uno\r\n"));
        QCOMPARE(read(QStringLiteral("B_DUE.TXT")), QByteArray("due\r\n"));
        QCOMPARE(read(QStringLiteral("F_TRE.TXT")), QByteArray("<assente>"));
        QVERIFY(!QFileInfo::exists(f.dir() + QStringLiteral("B_cartella.TXT")));

        // A text page that cannot be written is named; the others are still converted.
        QVERIFY(QDir(f.dir()).mkdir(QStringLiteral("F_QUATTRO.TXT")));
        f.write(QStringLiteral("F_QUATTRO.HTM"), "<p>quattro</p>");
        const Result r = ConvertPages(f.dir(), QStringLiteral("F_*.HTM"));
        QVERIFY(!r.ok());
        QVERIFY2(r.error().contains(QStringLiteral("F_QUATTRO.TXT")), qPrintable(r.error()));
        QCOMPARE(read(QStringLiteral("F_TRE.TXT")), QByteArray("tre\r\n"));
    }
};

QTEST_MAIN(TestDownloadConvert)
#include "tst_download_convert.moc"
