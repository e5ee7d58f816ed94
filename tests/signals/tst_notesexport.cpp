// The trading notes export: the three reports against expected files byte for byte, the template
// sequence, the chart and picture cells, the report names, and what a failure leaves behind.

#include "core/exportfolders.h"
#include "core/mmanager.h"
#include "core/textcodec.h"
#include "signals/notesexport.h"
#include "signals/notesexportcommand.h"
#include "support/datarows.h"
#include "support/testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHash>
#include <QTest>
#include <QUrl>

namespace {
// The export day: report names end in 20020315 and each first row shows its day and month as
// 15/03.
const QDate kDay(2002, 3, 15);

// Gives the marker "<missing>" when the file cannot be opened, as when it is absent or a folder,
// so comparisons tell an unwritten report from an empty one.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Truncates first, so a shorter text fully replaces an earlier file.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The expected reports live in the source tree, not in the test's data folder.
QString goldenPath(const QString& name) { return SourceDir() + QStringLiteral("/tests/signals/golden/") + name; }

// A data folder with databases, the export's folders and one-line marker templates
// ("T1" to "T4"), unless a test writes its own.
struct ExportHome {
    // Its path ends with a separator: every path below is built by appending a relative name to
    // it.
    TestHome home;
    ExportHome() {
        // The exports in these tests run under the Italian default locale; the destructor sets the
        // C locale back so later tests do not inherit it.
        QLocale::setDefault(QLocale(QLocale::Italian, QLocale::Italy));
        QString error;
        // qFatal ends the whole run, since no test here can go on without the databases or the
        // export folders.
        if (!home.openDatabases(&error))
            qFatal("%s", qPrintable(error));
        if (!InstallExportFolders(home.path()))
            qFatal("no export folders");
        // Each marker is one CR LF line starting with T, so the template copies in a page can be
        // picked out by their first letter.
        for (int i = 1; i <= 4; ++i)
            writeFile(templatePath(i), "T" + QByteArray::number(i) + "\r\n");
        home.clock().current = QDateTime(kDay, QTime(21, 0));
        // The blanks around the name are trimmed in report names, giving Alfa_20020315.
        MManager::ActivePortfolioName = QStringLiteral(" Alfa ");
    }
    ~ExportHome() { QLocale::setDefault(QLocale::c()); }
    QString templatePath(int i) const { return home.path() + QStringLiteral("Template/THtml%1.txt").arg(i); }
    // Built by the same function the export uses, for the current portfolio name and kDay.
    NotesReportPaths paths() const { return TradingNotesReportPaths(home.path(), MManager::ActivePortfolioName, kDay); }
    // The reports of the day as they are now, and "<missing>" for one not there.
    QList<QByteArray> reports() const {
        const NotesReportPaths p = paths();
        // Always in the order TXT, HTML, published, which the tests index as 0, 1 and 2.
        return {fileBytes(p.txt), fileBytes(p.html), fileBytes(p.published)};
    }
};

// Inserts one Titoli row; the operativity and note fields default to empty QVariants, and the type
// is stored exactly as given, case included.
void addSecurity(qint32 rn, const QVariant& tipo, const QVariant& nome = QStringLiteral("Nome"),
                 const QVariant& paniere = QStringLiteral("Paniere"), const QVariant& ticker = QStringLiteral("TCK"),
                 const QVariant& opBreve = QVariant(), const QVariant& noteBreve = QVariant(),
                 const QVariant& opLungo = QVariant(), const QVariant& noteLungo = QVariant()) {
    sql(QStringLiteral("INSERT INTO Titoli (RN, Tipo, Nome, Paniere, Ticker1, OperativitaBreve, NoteBreve, "
                       "OperativitaLungo, NoteLungo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {rn, tipo, nome, paniere, ticker, opBreve, noteBreve, opLungo, noteLungo});
}

// One grid row: the security's RN as text and its five picture slots, all 0 unless given.
SignalsExportRow gridRow(qint32 rn, std::array<int, 5> pictures = {}) {
    return {QString::number(rn), pictures};
}

// Splits on CR LF only, so a bare LF stays inside a line; a final CR LF leaves no empty last line.
QStringList crlfLines(const QByteArray& bytes) {
    QStringList lines = QString::fromLatin1(bytes).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A page read back as a browser tokenises it: tags, and the text between them with its character
// references resolved, a number from 128 to 159 read as the Windows-1252 character of that byte.
// A "&" that starts no reference reads as U+FFFD, so a value written unescaped never reads back as
// itself.
struct PageNode {
    // True for a tag, whose text is the raw tag from < to > inclusive; false for the text between
    // tags, already resolved.
    bool tag = false;
    QString text;
};

// The name runs from the & to the next ; anywhere after it, so in "A&B &amp;" the name is "B
// &amp": the & becomes U+FFFD, then "B " and "&amp;" are read normally, giving "A", U+FFFD, "B &".
QString resolvedText(const QString& raw) {
    QString out;
    for (qsizetype i = 0; i < raw.size(); ++i) {
        if (raw[i] != QLatin1Char('&')) {
            out += raw[i];
            continue;
        }
        const qsizetype end = raw.indexOf(QLatin1Char(';'), i);
        const QString name = end < 0 ? QString() : raw.mid(i + 1, end - i - 1);
        static const QHash<QString, QString> named{{"amp", "&"}, {"lt", "<"}, {"gt", ">"},
                                                   {"quot", "\""}, {"nbsp", QString(QChar(0xA0))}};
        bool number = false;
        const bool hex = name.startsWith(QLatin1String("#x"), Qt::CaseInsensitive);
        // A name not starting with # leaves code 0 and number false; "#x" or "#X" reads hex,
        // otherwise decimal, so "#39" gives 39 and a bare "#" fails.
        const char32_t code = name.startsWith(QLatin1Char('#')) ? name.mid(hex ? 2 : 1).toUInt(&number, hex ? 16 : 10) : 0;
        if (named.contains(name))
            out += named[name];
        else if (number && code >= 0x80 && code <= 0x9F)
            out += FromWindows1252(QByteArray(1, char(code)));
        else if (number)
            out += QStringView(QChar::fromUcs4(code)); // as it is, a leading U+FEFF too
        else {
            // i stays on the &, so the name's characters are read again as plain text. An & with
            // no ; after it also lands here, because its name is empty, so i is never set to -1.
            out += QChar(0xFFFD);
            continue;
        }
        // Moves to the ;, which the loop's increment then steps past.
        i = end;
    }
    return out;
}

// Splits a page into tag and text nodes. A < with no > after it ends the scan and drops the rest
// of the page. Attribute values inside tags stay raw; chartLinkCall resolves the one it needs.
QList<PageNode> pageNodes(const QString& page) {
    QList<PageNode> nodes;
    for (qsizetype i = 0; i < page.size();) {
        if (page[i] == QLatin1Char('<')) {
            const qsizetype end = page.indexOf(QLatin1Char('>'), i);
            if (end < 0)
                break;
            nodes << PageNode{true, page.mid(i, end - i + 1)};
            i = end + 1;
        } else {
            qsizetype end = page.indexOf(QLatin1Char('<'), i);
            if (end < 0)
                end = page.size();
            nodes << PageNode{false, resolvedText(page.mid(i, end - i))};
            i = end;
        }
    }
    return nodes;
}

// The texts of the first row of a report page: each text set in a font (the date, the name, the
// four notes), then what follows the name's line break (the basket), line breaks as LF.
QStringList firstRowTexts(const QByteArray& report) {
    // Decodes the bytes as Windows-1252, then reads only between the first <tr> and the </tr>
    // after it.
    const QList<PageNode> nodes = pageNodes(FromWindows1252(report));
    QStringList texts;
    QString basket;
    bool inRow = false;
    for (qsizetype i = 0; i < nodes.size(); ++i) {
        if (!nodes[i].tag)
            continue;
        const QString& tag = nodes[i].text;
        if (tag == QLatin1String("<tr>"))
            inRow = true;
        else if (tag == QLatin1String("</tr>"))
            break;
        if (!inRow)
            continue;
        // The text right after this tag, or empty when another tag follows at once.
        const QString next = i + 1 < nodes.size() && !nodes[i + 1].tag ? nodes[i + 1].text : QString();
        // Each font tag adds its text in page order; each <br> overwrites the basket, so the last
        // one in the row wins.
        if (tag.startsWith(QLatin1String("<font ")))
            texts << QString(next).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        else if (tag == QLatin1String("<br>"))
            basket = QString(next).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    }
    // The basket is always appended last, and is empty when the row has no <br>.
    return texts << basket;
}

// The script call of a chart link as the browser runs it: the href resolved, then the address's
// percent escapes decoded.
QString chartLinkCall(const QByteArray& report) {
    // Only the first <a href=" tag on the page is read; a page without one gives an empty call.
    for (const PageNode& n : pageNodes(FromWindows1252(report))) {
        static const QString href = QStringLiteral("<a href=\"");
        if (!n.tag || !n.text.startsWith(href))
            continue;
        // The value ends at the first double quote after the opening one.
        const QString value = n.text.mid(href.size(), n.text.indexOf(QLatin1Char('"'), href.size()) - href.size());
        // References are resolved first and percent escapes second, so a %27 written in the href
        // comes back here as a quote.
        return QUrl::fromPercentEncoding(resolvedText(value).toUtf8());
    }
    return {};
}
} // namespace

// Drives the notes export both through the command, which adds the cursor, the messages and the
// current security, and through TradingNotesExport directly.
class TestNotesExport : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reportsMatchExpectedFiles() {
        ExportHome h;
        // The securities cover blanks around fields, NULL and blank notes, markup, CR LF and LF
        // breaks, a mixed-case and an unknown type, and a grid row (RN 6) whose security is
        // deleted.
        addSecurity(1, "TITOLO", "Alfa Spa ", " Azionario Italia", " ABC ", "Entrare", QVariant(), "Mantenere",
                    "  blanks around  ");
        addSecurity(2, "TITOLO", "Beta", "Azionario Italia", "BET", " ", " ", QVariant(),
                    "<b>tag</b> and\nline break");
        addSecurity(3, "FONDO", "Gamma Fondo", "Fondi Attività", "GAM", "Mantenere", "note", "Entrare", "");
        addSecurity(4, "Titolo", "Delta", "Azionario Estero", "DLT", "Uscire", "riga uno\r\nriga due", "Uscire",
                    QVariant());
        addSecurity(5, "Obbligazione", "Epsilon", "Altro", "EPS", "Entrare", QVariant(), "Uscire", QVariant());
        addSecurity(6, "TITOLO", "Deleted", "Azionario Italia", "DEL");
        sql(QStringLiteral("DELETE FROM Titoli WHERE RN = 6"));
        // The shipped templates, as start-up installs them.
        for (int i = 1; i <= 4; ++i)
            QVERIFY(QFile::remove(h.templatePath(i)));
        QVERIFY(InstallExportFolders(h.home.path()));

        // The grid order differs from RN order, and row 3 has all its picture slots at 0.
        RunTradingNotesExport({gridRow(1, {20, 23, 0, 19, 22}), gridRow(2, {24, 22, 21, 0, 21}),
                               gridRow(6, {20, 20, 20, 20, 22}), gridRow(3, {}),
                               gridRow(4, {19, 24, 23, 20, 20}), gridRow(5, {22, 0, 0, 0, 0})});

        // The command must restore the cursor it overrides before it returns.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        // After the run the current security is 5, the RN of the last grid row.
        QCOMPARE(MManager::CurrentSecurityRN, 5);
        const NotesReportPaths p = h.paths();
        QCOMPARE(p.txt, h.home.path() + QStringLiteral("Export/Txt/Alfa_20020315.txt"));
        QCOMPARE(fileBytes(p.txt), fileBytes(goldenPath(QStringLiteral("Alfa_20020315.txt"))));
        QCOMPARE(fileBytes(p.html), fileBytes(goldenPath(QStringLiteral("Alfa_20020315.htm"))));
        QCOMPARE(fileBytes(p.published), fileBytes(goldenPath(QStringLiteral("Alfa_20020315_N.htm"))));
        // Readable by the user only, like everything in the data folder.
        for (const QString& report : {p.txt, p.html, p.published})
            QCOMPARE(QFileInfo(report).permissions() & 0x0077, QFileDevice::Permissions{});
    }

    void templateSequence_data() {
        QTest::addColumn<QStringList>("types"); // "-" is a grid row whose security was deleted
        QTest::addColumn<QStringList>("templates");
        // The rows expect a template line each time a row's stored type differs exactly from the
        // previous row's, chosen by the upper-cased type (FONDO T1, INDICE T2, TITOLO and VALUTA
        // T3), none for another type, and T4 after the last row. Traced: TITOLO gives T3, the same
        // TITOLO nothing, FONDO T1, TITOLO T3, then T4.
        QTest::newRow("change of type") << QStringList{"TITOLO", "TITOLO", "FONDO", "TITOLO"}
                                        << QStringList{"T3", "T1", "T3", "T4"};
        QTest::newRow("TITOLO then VALUTA") << QStringList{"TITOLO", "VALUTA"} << QStringList{"T3", "T3", "T4"};
        QTest::newRow("exact change, upper-cased choice")
            << QStringList{"TITOLO", "Titolo"} << QStringList{"T3", "T3", "T4"};
        QTest::newRow("indices") << QStringList{"INDICE", "indice"} << QStringList{"T2", "T2", "T4"};
        QTest::newRow("unknown type first") << QStringList{"Azione", "TITOLO"} << QStringList{"T3", "T4"};
        // The empty type is a change that writes no template, so the second FONDO is a change
        // again and gets T1.
        QTest::newRow("unknown type between")
            << QStringList{"FONDO", "", "FONDO"} << QStringList{"T1", "T1", "T4"};
        // The deleted row leaves the previous type in place, so the next TITOLO is no change.
        QTest::newRow("deleted security keeps the previous type")
            << QStringList{"TITOLO", "-", "TITOLO"} << QStringList{"T3", "T4"};
    }
    void templateSequence() {
        QFETCH(QStringList, types);
        QFETCH(QStringList, templates);
        ExportHome h;
        std::vector<SignalsExportRow> rows;
        for (int i = 0; i < types.size(); ++i) {
            // The RN is the row's index plus one; a deleted row still gets a grid entry, but no
            // security.
            if (types[i] != QLatin1String("-"))
                addSecurity(i + 1, types[i]);
            rows.push_back(gridRow(i + 1));
        }
        // The direct call, without the command around it, must report success.
        QVERIFY(TradingNotesExport(rows, DataDatabase(), kDay, h.home.path()));
        const QList<QByteArray> reports = h.reports();
        QStringList seen;
        for (const QString& line : crlfLines(reports[1]))
            if (line.startsWith(QLatin1Char('T')))
                seen << line;
        QCOMPARE(seen, templates);
        // The published report gets the same template lines at the same places.
        const QStringList html = crlfLines(reports[1]), published = crlfLines(reports[2]);
        // Equal line counts, so a template line must sit at the same index in both pages.
        QCOMPARE(html.size(), published.size());
        for (int i = 0; i < html.size(); ++i)
            QCOMPARE(html[i].startsWith(QLatin1Char('T')) ? html[i] : QString(),
                     published[i].startsWith(QLatin1Char('T')) ? published[i] : QString());
    }

    void templateLines_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("lines");
        // No bytes give no lines; a bare LF ends a line like CR LF, so "\n\r\n" yields one empty
        // line, and a last line without an end is still kept.
        QTest::newRow("empty") << QByteArray() << QStringList{};
        QTest::newRow("CR LF and LF") << QByteArray("<table>\r\n<tr>\n\r\n") << QStringList{"<table>", "<tr>", ""};
        QTest::newRow("last line without end") << QByteArray("a\r\nb") << QStringList{"a", "b"};
        QTest::newRow("Windows-1252") << QByteArray("Attivit\xe0\r\n") << QStringList{QStringLiteral("Attività")};
    }
    void templateLines() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, lines);
        ExportHome h;
        writeFile(h.templatePath(1), file);
        const TemplateCopy copy = CopyHtmlTemplate(h.templatePath(1));
        // The copy must succeed for every row, the empty file included.
        QVERIFY(copy.result);
        QCOMPARE(copy.lines, lines);
    }

    void chartCell_data() {
        QTest::addColumn<QString>("tipo");
        QTest::addColumn<QString>("operativita");
        QTest::addColumn<bool>("longTerm");
        QTest::addColumn<QString>("target"); // "" the empty paragraph, "-" no line
        // The type is matched in any case and the ticker is trimmed: FONDO gives 1A short and 4A
        // long, INDICE and VALUTA 6M short, TITOLO 2A long.
        QTest::newRow("fund, short") << "Fondo" << "Entrare" << false << "Analisi/ABC_1A.gif')";
        QTest::newRow("fund, long") << "FONDO" << "Uscire" << true << "Analisi/ABC_4A.gif')";
        QTest::newRow("index, short") << "INDICE" << "Entrare" << false << "Analisi/ABC_6M.gif')";
        QTest::newRow("stock, long") << "titolo" << "Entrare" << true << "Analisi/ABC_2A.gif')";
        QTest::newRow("currency, short") << "VALUTA" << "Entrare" << false << "Analisi/ABC_6M.gif')";
        // A blank or empty word gives the empty paragraph for any type, even one that has no
        // chart.
        QTest::newRow("blank word") << "TITOLO" << " " << false << "";
        QTest::newRow("no word") << "FONDO" << "" << true << "";
        // Another type, or an empty one, with a word gives no line at all.
        QTest::newRow("other type") << "Obbligazione" << "Entrare" << false << "-";
        QTest::newRow("empty type") << "" << "Entrare" << true << "-";
        QTest::newRow("other type, blank word") << "Obbligazione" << "  " << true << "";
    }
    void chartCell() {
        QFETCH(QString, tipo);
        QFETCH(QString, operativita);
        QFETCH(bool, longTerm);
        QFETCH(QString, target);
        // The ticker " ABC " comes out as ABC in the picture path.
        const std::optional<QString> line = ChartLinkLine(tipo, QStringLiteral(" ABC "), operativita, longTerm);
        const QString emptyParagraph =
            QStringLiteral("<p style=\"margin-left: 2; margin-right: 2; margin-top: 0; margin-bottom: 0\">&nbsp;</td>");
        if (target == QLatin1String("-"))
            QVERIFY(!line);
        else if (target.isEmpty())
            QCOMPARE(*line, emptyParagraph);
        else
            QCOMPARE(*line, QStringLiteral("<p style=\"margin-left: 2; margin-right: 2; margin-top: 0; "
                                           "margin-bottom: 0\"><a href=\"javascript:Openme2('") +
                                target +
                                QStringLiteral("\"><img border=\"0\" src=\"images/graph1.gif\" alt=\"Visualizza il "
                                               "grafico con l'Analisi\" width=\"19\" height=\"19\"></a></td>"));

        // The row loses the line only for another type; the published row always has its 37.
        ExportedSecurity s{tipo, "Paniere", "Nome", " ABC ", {}, {}, {}, {}};
        (longTerm ? s.OperativitaLungo : s.OperativitaBreve) = operativita;
        const QStringList row = WriteHtmlNotesRow(s, {}, kDay);
        // The HTML row has 37 lines with the chart line and 36 without it.
        QCOMPARE(row.size(), line ? 37 : 36);
        const QStringList published = WritePublishedNotesRow(s, {}, kDay);
        QCOMPARE(published.size(), 37);
        // The published row keeps its chart line at index 16 for short and 25 for long.
        const QString publishedLine = published[longTerm ? 25 : 16].trimmed();
        // Whenever the word is not blank, whatever the type, the published line carries the fixed
        // address; with a blank word it is the empty paragraph.
        QCOMPARE(publishedLine.contains(QLatin1String("http://www.example.org/010404/segnalioperativi.htm")),
                 !target.isEmpty());
        QCOMPARE(publishedLine == emptyParagraph, target.isEmpty());
    }

    // Each text the rows carry reads back from both pages exactly as stored (the published page
    // trims a note's blanks): markup, references and quotes shown as text, line breaks kept,
    // characters beyond the page's code page kept, invisible ones too. The control characters from
    // 128 to 159 that no page can carry read as the replacement character, never as another.
    void notesReadBackAsStored_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("reads"); // empty: as stored
        QTest::newRow("script") << QStringLiteral("<script>alert(\"x\")</script>") << QString();
        QTest::newRow("comparison") << QStringLiteral("vendere se < 5 e > 3") << QString();
        QTest::newRow("tight comparison") << QStringLiteral("vendere se <5 e >3") << QString();
        QTest::newRow("references") << QStringLiteral("A&B &amp; &lt;b&gt; &#39; &nbsp;") << QString();
        QTest::newRow("quotes") << QStringLiteral("l'SL \"stretto\" a 4,5") << QString();
        QTest::newRow("closing tags") << QStringLiteral("</font></td></tr></table>fine") << QString();
        QTest::newRow("line breaks") << QStringLiteral("riga uno <i>\nriga due\r\nriga tre") << QString();
        QTest::newRow("beyond the code page") << QStringLiteral("\u2265 5 \u2260 3 \U0001F600 \u20ac \u00e0") << QString();
        QTest::newRow("invisible") << QStringLiteral("a\u200Bb\u200Cc\u200Dd\u2060e\u2764\uFE0Ff\uFEFFg") << QString();
        QString controls, shown;
        // 0x81, 0x8D, 0x8F, 0x90 and 0x9D must read back unchanged and every other code from 0x80
        // to 0x9F as U+FFFD, so the expected text differs from the stored one only in those
        // places.
        for (char16_t u = 0x80; u <= 0x9F; ++u) {
            controls += QChar(u);
            const bool unassigned = u == 0x81 || u == 0x8D || u == 0x8F || u == 0x90 || u == 0x9D;
            shown += unassigned ? QChar(u) : QChar(0xFFFD);
        }
        QTest::newRow("controls 128 to 159") << QStringLiteral("x") + controls + QStringLiteral("y")
                                             << QStringLiteral("x") + shown + QStringLiteral("y");
    }
    void notesReadBackAsStored() {
        QFETCH(QString, text);
        QFETCH(QString, reads);
        ExportHome h;
        // The test text goes into the name, the basket and all four notes, each behind a word of
        // its own, so no two texts are alike.
        const QString nome = QStringLiteral("Nome ") + text, paniere = QStringLiteral("Paniere ") + text;
        const QStringList notes{QStringLiteral("Entrare ") + text, QStringLiteral("breve ") + text,
                                QStringLiteral("Uscire ") + text, QStringLiteral("lungo ") + text};
        addSecurity(1, "TITOLO", nome, paniere, "ABC", notes[0], notes[1], notes[2], notes[3]);
        QVERIFY(TradingNotesExport({gridRow(1)}, DataDatabase(), kDay, h.home.path()));
        const QList<QByteArray> reports = h.reports();
        const auto lf = [](QString t) { return t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")); };
        // The basket follows the name's line break on a line of its own, after 54 blanks, in
        // parentheses.
        const QString basketLine = QStringLiteral("\n") + QString(54, QLatin1Char(' '));
        // The stored text with the expected reading put in place of the test text when one is
        // given, and line breaks as LF, as firstRowTexts returns them.
        const auto shown = [&](QString t) { return lf(reads.isEmpty() ? t : t.replace(text, reads)); };
        // The first row opens with kDay as day/month, then the name, then the four notes in stored
        // order.
        QStringList expected{QStringLiteral("15/03"), shown(nome)};
        for (const QString& note : notes)
            expected << shown(note);
        expected << basketLine + QLatin1Char('(') + shown(paniere) + QLatin1Char(')');
        QCOMPARE(firstRowTexts(reports[1]), expected);
        QCOMPARE(firstRowTexts(reports[2]), expected);
        // The TXT report holds the notes as stored.
        QVERIFY(FromWindows1252(reports[0]).contains(QStringLiteral("Note: ") + notes[1].left(6)));
    }

    // A ticker in the chart link reaches the page's script function as the picture's name and
    // never ends the call's text.
    void tickerStaysInsideTheChartLink_data() {
        QTest::addColumn<QString>("ticker");
        QTest::newRow("plain") << QStringLiteral("ENI.MI");
        QTest::newRow("index") << QStringLiteral("^FTSEMIB=X");
        QTest::newRow("quote") << QStringLiteral("A'B");
        QTest::newRow("script") << QStringLiteral("x');alert(1);('");
        // A literal %27 must not turn into a quote once percent escapes are decoded, nor &#39;
        // once references are resolved.
        QTest::newRow("percent-escaped quote") << QStringLiteral("x%27);alert(1);(%27");
        QTest::newRow("reference of a quote") << QStringLiteral("x&#39;);alert(1)");
        QTest::newRow("double quote and tag") << QStringLiteral("\"><script>");
        QTest::newRow("backslash") << QStringLiteral("x\\');alert(1)");
    }
    void tickerStaysInsideTheChartLink() {
        QFETCH(QString, ticker);
        ExportHome h;
        addSecurity(1, "TITOLO", "Nome", "Paniere", ticker, "Entrare");
        QVERIFY(TradingNotesExport({gridRow(1)}, DataDatabase(), kDay, h.home.path()));
        // The HTML page's chart link, with references and percent escapes already undone.
        const QString call = chartLinkCall(h.reports()[1]);
        // A TITOLO security with a short word gives the 6M picture.
        const QString start = QStringLiteral("javascript:Openme2('Analisi/"), end = QStringLiteral("_6M.gif')");
        QVERIFY2(call.startsWith(start) && call.endsWith(end), qPrintable(call));
        // The call's one text argument: no quote or backslash but its escapes, which give the ticker.
        const QString argument = call.mid(start.size(), call.size() - start.size() - end.size());
        QString read;
        for (qsizetype i = 0; i < argument.size(); ++i) {
            QVERIFY2(argument[i] != QLatin1Char('\'') && argument[i] != QLatin1Char('"'), qPrintable(call));
            if (argument[i] == QLatin1Char('\\')) {
                QCOMPARE(argument.mid(i + 1, 1), QStringLiteral("u"));
                read += QChar(argument.mid(i + 2, 4).toUShort(nullptr, 16));
                i += 5;
            } else {
                read += argument[i];
            }
        }
        // Decoding must give back the ticker unchanged, so no character may be dropped or
        // replaced.
        QCOMPARE(read, ticker);
    }

    void pictureLines_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("slot");
        QTest::addColumn<QString>("picture"); // empty: the empty paragraph
        const auto row = [](int column, int slot, const char* picture) {
            QTest::addRow("column %d, slot %d", column, slot) << column << slot << QString::fromLatin1(picture);
        };
        // The pictures are 11 by 12 for columns 33 to 36 and 16 by 16 for column 37.
        const char* buy = "so_tss1.gif\" align=\"middle\" width=\"11\" height=\"12\"";
        const char* sell = "so_tss2.gif\" align=\"middle\" width=\"11\" height=\"12\"";
        // Columns 33 to 36: slots 20 and 24 show one picture, 19 and 23 the other, and 22, 21 and
        // 0 the empty paragraph.
        for (int column = 33; column <= 36; ++column) {
            row(column, 20, buy);
            row(column, 24, buy);
            row(column, 19, sell);
            row(column, 23, sell);
            for (int slot : {22, 21, 0})
                row(column, slot, "");
        }
        // Column 37 uses only slots 22 and 21; every other slot tried, 7 included, is the empty
        // paragraph.
        row(37, 22, "so_tsa1.gif\" align=\"middle\" width=\"16\" height=\"16\"");
        row(37, 21, "so_tsv1.gif\" align=\"middle\" width=\"16\" height=\"16\"");
        for (int slot : {0, 19, 20, 23, 24, 7})
            row(37, slot, "");
    }
    void pictureLines() {
        QFETCH(int, column);
        QFETCH(int, slot);
        QFETCH(QString, picture);
        const QString start =
            QStringLiteral("<p style=\"margin-left: 2; margin-right: 2; margin-top: 0; margin-bottom: 0\">");
        QCOMPARE(SignalPictureLine(column, slot),
                 start + (picture.isEmpty() ? QStringLiteral("&nbsp;</td>")
                                            : QStringLiteral("<img border=\"0\" src=\"images/") + picture +
                                                  QStringLiteral("></td>")));
    }

    void reportNames_data() {
        QTest::addColumn<QString>("portfolio");
        QTest::addColumn<QString>("base");
        // The name is trimmed; each separator, drive colon and control character becomes _, and a
        // .. disappears, so "../x" gives _x and ".." alone an empty stem before the date.
        QTest::newRow("trimmed") << " Alfa " << "Alfa_20020315";
        QTest::newRow("empty") << "" << "_20020315";
        QTest::newRow("parent folder") << "../x" << "_x_20020315";
        QTest::newRow("two levels") << "a/b" << "a_b_20020315";
        QTest::newRow("dots only") << ".." << "_20020315";
        QTest::newRow("Windows path") << "C:\\x" << "C__x_20020315";
        QTest::newRow("control character") << "Al\nfa" << "Al_fa_20020315";
        QTest::newRow("absolute") << "/etc/passwd" << "_etc_passwd_20020315";
    }
    void reportNames() {
        QFETCH(QString, portfolio);
        QFETCH(QString, base);
        const QString app = QStringLiteral("/home/u/data/");
        const NotesReportPaths p = TradingNotesReportPaths(app, portfolio, kDay);
        QCOMPARE(p.txt, app + QStringLiteral("Export/Txt/") + base + QStringLiteral(".txt"));
        QCOMPARE(p.html, app + QStringLiteral("Export/Html/") + base + QStringLiteral(".htm"));
        QCOMPARE(p.published, app + QStringLiteral("Export/Html/") + base + QStringLiteral("_N.htm"));
        // cleanPath leaving the paths unchanged means no . or .. segment and no doubled separator
        // reaches them.
        QCOMPARE(QDir::cleanPath(p.txt), p.txt);
        QCOMPARE(QDir::cleanPath(p.published), p.published);
    }

    void emptyPortfolio() {
        ExportHome h;
        writeFile(h.templatePath(4), "</table>\n</body>\n");
        // Sets the current security to 77 and keeps the value, to show that an empty export leaves
        // it alone.
        const qint32 before = MManager::CurrentSecurityRN = 77;
        // One default row, whose RN text is empty, stands for an empty portfolio.
        QVERIFY(TradingNotesExport({SignalsExportRow{}}, DataDatabase(), kDay, h.home.path()));
        QCOMPARE(MManager::CurrentSecurityRN, before);
        const QByteArray dashes(51, '-');
        const QList<QByteArray> reports = h.reports();
        // The TXT is two lines of 51 dashes with four empty lines between them.
        QCOMPARE(reports[0], dashes + "\r\n\r\n\r\n\r\n\r\n" + dashes + "\r\n");
        // With no security no type template is written: the page is three empty lines, the T4 file
        // with its LF ends turned to CR LF, and two empty lines; the published page is the same
        // byte for byte.
        QCOMPARE(reports[1], QByteArray("\r\n\r\n\r\n</table>\r\n</body>\r\n\r\n\r\n"));
        QCOMPARE(reports[2], reports[1]);
    }

    void cancelledTipTouchesNothing() {
        ExportHome h;
        addSecurity(1, "TITOLO");
        writeFile(h.paths().txt, "earlier");
        MManager::CurrentSecurityRN = 9;
        // With the tip of this id cancelled, the run must write nothing: the earlier TXT stays,
        // neither page appears and the current security is still 9.
        CancelOnlyTip("06.01.01.00");
        RunTradingNotesExport({gridRow(1)});
        QCOMPARE(h.reports(), (QList<QByteArray>{"earlier", "<missing>", "<missing>"}));
        QCOMPARE(MManager::CurrentSecurityRN, 9);
    }

    // A failure leaves the day's earlier reports as they were, with one message naming the file.
    void failureLeavesEarlierReports_data() {
        QTest::addColumn<QString>("problem");
        QTest::newRow("missing template") << "Template/THtml1.txt";
        QTest::newRow("report name taken by a folder") << "Export/Html/Alfa_20020315_N.htm";
        QTest::newRow("missing export folder") << "Export/Txt/Alfa_20020315.txt";
    }
    void failureLeavesEarlierReports() {
        QFETCH(QString, problem);
        ExportHome h;
        addSecurity(1, "TITOLO");
        addSecurity(2, "FONDO");
        const NotesReportPaths p = h.paths();
        const QList<QByteArray> earlier{"old txt", "old htm", "old published"};
        writeFile(p.txt, earlier[0]);
        writeFile(p.html, earlier[1]);
        writeFile(p.published, earlier[2]);
        QList<QByteArray> expected = earlier;
        const QString path = h.home.path() + problem;
        // Breaks one path. Removing a template leaves all three earlier reports; a folder in place
        // of the published report, or a removed TXT folder, takes that one earlier file with it,
        // so it reads as "<missing>".
        if (problem.startsWith(QLatin1String("Template")))
            QVERIFY(QFile::remove(path));
        else if (problem.endsWith(QLatin1String("_N.htm"))) {
            QVERIFY(QFile::remove(path) && QDir().mkdir(path));
            expected[2] = "<missing>";
        } else {
            QVERIFY(QDir(h.home.path() + QStringLiteral("Export/Txt")).removeRecursively());
            expected[0] = "<missing>";
        }
        // Exactly one message box is expected, answered with Ok.
        h.home.dialogs().expectMessage(QMessageBox::Ok);

        RunTradingNotesExport({gridRow(1), gridRow(2)});

        QCOMPARE(h.home.dialogs().shown.size(), 1);
        // The message must name the path that failed.
        QVERIFY2(h.home.dialogs().shown[0].text.contains(path), qPrintable(h.home.dialogs().shown[0].text));
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
        QCOMPARE(h.reports(), expected);
        // No partial file is left beside the reports.
        QCOMPARE(QDir(h.home.path() + QStringLiteral("Export/Html")).entryList(QDir::Files),
                 (QStringList{"Alfa_20020315.htm"} + (problem.endsWith(QLatin1String("_N.htm"))
                                                          ? QStringList{}
                                                          : QStringList{"Alfa_20020315_N.htm"})));
    }

    void startUpInstallsTemplatesOnce() {
        // A fresh data folder with nothing installed in it yet.
        TestHome home;
        const QString app = home.path();
        QVERIFY(InstallExportFolders(app));
        for (const char* folder : {"Export/Txt", "Export/Html", "Export/Bitmap", "Modelli", "Template"})
            QVERIFY(QFileInfo(app + QLatin1String(folder)).isDir());
        for (int i = 1; i <= 4; ++i) {
            const QString name = QStringLiteral("THtml%1.txt").arg(i);
            // Each installed template is a byte copy of the one shipped in the sources.
            QCOMPARE(fileBytes(app + QStringLiteral("Template/") + name),
                     fileBytes(SourceDir() + QStringLiteral("/src/resources/templates/") + name));
        }
        // The shipped page frame opens the table the rows go into and gives their script function.
        QVERIFY(fileBytes(app + QStringLiteral("Template/THtml3.txt")).contains("<table"));
        QVERIFY(fileBytes(app + QStringLiteral("Template/THtml3.txt")).contains("function Openme2(path)"));
        // A template the user changed stays; a missing one comes back.
        writeFile(app + QStringLiteral("Template/THtml2.txt"), "mine");
        QVERIFY(QFile::remove(app + QStringLiteral("Template/THtml4.txt")));
        QVERIFY(InstallExportFolders(app));
        QCOMPARE(fileBytes(app + QStringLiteral("Template/THtml2.txt")), QByteArray("mine"));
        QVERIFY(QFileInfo::exists(app + QStringLiteral("Template/THtml4.txt")));
    }
};

// Creates a GUI application object, which the override cursor checks need.
QTEST_MAIN(TestNotesExport)
#include "tst_notesexport.moc"
