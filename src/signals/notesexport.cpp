/*
 * Builds the trading notes export in memory, then writes it to disk. TradingNotesExport reads each
 * grid row's security from the Titoli table and adds a six-line block to the TXT report and a
 * table row to each HTML report. It copies the type's HTML template into both HTML reports
 * whenever the type changes, and a closing template follows the last row. notesRow lays out the
 * HTML rows from the texts that WriteHtmlNotesRow and WritePublishedNotesRow pick, escaping values
 * through htmlText and scriptText. Report holds each report's text with CR LF endings until
 * saveReports writes all three and only then commits them.
 */
#include "signals/notesexport.h"
#include "core/blanks.h"
#include "core/files.h"
#include "core/helpers.h"
#include "core/mmanager.h"
#include "core/plainfilename.h"
#include "core/productinfo.h"
#include "core/statement.h"
#include "core/textcodec.h"
#include "core/typeddate.h"

#include <QSqlError>
#include <QSqlQuery>

#include <array>
#include <memory>

namespace {
const QString kDashes = QString(51, QLatin1Char('-'));
const QString kPara = QStringLiteral("margin-left: 2; margin-right: 2; margin-top: 0; margin-bottom: 0");
const QString kBorder = QStringLiteral("border-left: 1 solid #000080; border-bottom: 1 solid #000080");
const QString kLastBorder =
    QStringLiteral("border-left: 1 solid #000080; border-right: 1 solid #000080; border-bottom: 1 solid #000080");
// Like every chart and picture line, it ends by closing its table cell, so any of them can stand
// as a cell's last line.
const QString kEmptyParagraph = QStringLiteral("<p style=\"") + kPara + QStringLiteral("\">&nbsp;</td>");
// Ends the link's address, shows the chart picture as the link and closes both the link and the
// cell.
const QString kLinkPicture = QStringLiteral("\"><img border=\"0\" src=\"images/graph1.gif\" alt=\"Visualizza il "
                                            "grafico con l'Analisi\" width=\"19\" height=\"19\"></a></td>");
// A template larger than this is not a page header.
constexpr qint64 kTemplateLimit = 1 << 20;

// Whether the page, written in Windows-1252, carries the character as its own byte: the encoder
// writes some characters it has no byte for as none at all (zero-width and joining marks) or as
// a look-alike.
bool pageHolds(char32_t u) {
    // Below 0x80 and from 0xA0 to 0xFF the code page's byte equals the code point. Nothing outside
    // the basic plane is held, and the rest are tested by a round trip through the encoder.
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
        return true;
    if (u > 0xFFFF)
        return false;
    const QString c = QChar(char16_t(u));
    return FromWindows1252(ToWindows1252(c)) == c;
}

// A character the page cannot carry, as a reference that reads back as it. A browser reads every
// reference from 128 to 159 as the Windows-1252 character of that byte, except the five bytes the
// code page leaves unassigned; the other control characters of that range have no form in a page
// and are shown as the replacement character.
QString characterReference(char32_t u) {
    // Example: U+0085 is written &#65533;, U+0081 stays &#129;, and U+2603 is written &#9731;.
    const bool unassigned = u == 0x81 || u == 0x8D || u == 0x8F || u == 0x90 || u == 0x9D;
    if (u >= 0x80 && u <= 0x9F && !unassigned)
        u = 0xFFFD;
    return QStringLiteral("&#%1;").arg(uint(u));
}

// A value as the page shows it: markup characters and quotes written as references, so a note
// reads as typed and can never act as a tag, a script or an attribute's end; so is a character the
// page's code page cannot hold, which would otherwise be lost. Line breaks stay.
QString htmlText(const QString& value) {
    QString out;
    out.reserve(value.size());
    // Walks whole code points, so a character outside the basic plane such as U+1F600 becomes the
    // single reference &#128512; and not two halves.
    for (const char32_t u : value.toUcs4()) {
        switch (u) {
        case '&': out += QLatin1String("&amp;"); continue;
        case '<': out += QLatin1String("&lt;"); continue;
        case '>': out += QLatin1String("&gt;"); continue;
        case '"': out += QLatin1String("&quot;"); continue;
        case '\'': out += QLatin1String("&#39;"); continue;
        default: break;
        }
        if (pageHolds(u))
            out += QString::fromUcs4(&u, 1);
        else
            out += characterReference(u);
    }
    return out;
}

// A ticker inside the chart link's script call: anything but a plain ticker's characters is
// written as a script escape, which neither the page's nor the address's decoding turns back into
// a quote that would end the call's text.
QString scriptText(const QString& value) {
    QString out;
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if ((u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '.' || u == '-' ||
            u == '_' || u == '^' || u == '=')
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(uint(u), 4, 16, QLatin1Char('0'));
    }
    return out;
}

// Indents of 48, 51 and 54 blanks put row, cell and paragraph lines at their depth in the page.
QString tr48(const QString& text) { return QString(48, QLatin1Char(' ')) + text; }
QString cell51(const QString& text) { return QString(51, QLatin1Char(' ')) + text; }
QString para54(const QString& text) { return QString(54, QLatin1Char(' ')) + text; }

QString noteLine(const QString& text) {
    return para54(QStringLiteral("<p style=\"") + kPara +
                  QStringLiteral("\" align=\"left\"><font face=\"Arial\" size=\"1\" color=\"#000080\">") + htmlText(text) +
                  QStringLiteral("</font>"));
}

QString dayMonth(const QDate& day, const QLocale& locale) {
    // Example: day 5 of month 3 with '/' as the separator gives 05/03.
    return htmlText(day.toString(QStringLiteral("dd")) + LocaleDateSeparator(locale) + day.toString(QStringLiteral("MM")));
}

// What differs between the two reports' rows: the four note texts and the two chart lines.
struct RowTexts {
    QString operativitaBreve, noteBreve, operativitaLungo, noteLungo;
    std::optional<QString> shortChart, longChart;
};

// Writes the cells in page order: date, name with basket, short-term notes and chart, long-term
// notes and chart. Then come the pictures of columns 33 to 36 from imageSlots 0 to 3, and column
// 37 from imageSlots 4, the only cell with a right border. A chart cell gets its line only when
// the texts carry one.
QStringList notesRow(const ExportedSecurity& s, const RowTexts& t, const SignalsExportRow& row, const QDate& today,
                     const QLocale& locale) {
    const QString notesCell = cell51(QStringLiteral("<td width=\"30%\" align=\"center\" style=\"") + kBorder +
                                     QStringLiteral("\" bgcolor=\"#FFCCCC\" valign=\"top\">"));
    const QString chartCell = cell51(QStringLiteral("<td width=\"4%\" align=\"center\" style=\"") + kBorder +
                                     QStringLiteral("\" bgcolor=\"#FFCCCC\" valign=\"middle\">"));
    const QString blankParagraph =
        para54(QStringLiteral("<p style=\"") + kPara + QStringLiteral("\" align=\"left\">&nbsp;"));
    const QString endCell = cell51(QStringLiteral("</td>"));
    const QString endCenter = cell51(QStringLiteral("</center>"));

    QStringList lines;
    lines << tr48(QStringLiteral("<tr>"))
          << cell51(QStringLiteral("<td width=\"4%\" align=\"center\" style=\"") + kBorder +
                    QStringLiteral("\" bgcolor=\"#FFCCCC\">"))
          << para54(QStringLiteral("<p style=\"") + kPara + QStringLiteral("\">"))
          << para54(QStringLiteral("<font color=\"#000080\" size=\"1\" face=\"Arial\">") + dayMonth(today, locale) +
                    QStringLiteral("</font></p>"))
          << endCell
          << cell51(QStringLiteral("<td width=\"25%\" align=\"left\" style=\"") + kBorder +
                    QStringLiteral("\" bgcolor=\"#FFCCCC\">"))
          << para54(QStringLiteral("<p style=\"") + kPara +
                    QStringLiteral("\"><font color=\"#000080\" size=\"1\" face=\"Arial\">") + htmlText(s.Nome) +
                    QStringLiteral("<br>"))
          << para54(QStringLiteral("(") + htmlText(s.Paniere) + QStringLiteral(")</font></td>")) << endCenter;
    lines << notesCell << noteLine(t.operativitaBreve) << blankParagraph << noteLine(t.noteBreve) << endCell
          << endCenter << chartCell;
    if (t.shortChart)
        lines << para54(*t.shortChart);
    lines << endCenter;
    lines << notesCell << noteLine(t.operativitaLungo) << blankParagraph << noteLine(t.noteLungo) << endCell
          << endCenter << chartCell;
    if (t.longChart)
        lines << para54(*t.longChart);
    for (int i = 0; i < 4; ++i)
        lines << cell51(QStringLiteral("<td width=\"3%\" align=\"center\" style=\"") + kBorder +
                        QStringLiteral("\" bgcolor=\"#C8FFFF\">"))
              << para54(SignalPictureLine(33 + i, row.imageSlots[i]));
    lines << cell51(QStringLiteral("<td width=\"3%\" align=\"center\" style=\"") + kLastBorder +
                    QStringLiteral("\" bgcolor=\"#BDFFBD\" valign=\"middle\">"))
          << para54(SignalPictureLine(37, row.imageSlots[4])) << tr48(QStringLiteral("</tr>"));
    return lines;
}

QString pictureLine(const QString& picture, int width, int height) {
    return QStringLiteral("<p style=\"") + kPara + QStringLiteral("\"><img border=\"0\" src=\"images/") + picture +
           QStringLiteral("\" align=\"middle\" width=\"%1\" height=\"%2\"></td>").arg(width).arg(height);
}

// Unlike ChartLinkLine it depends on no ticker or type: a non-blank word always gives the same
// link to the signals page on the product's web host.
QString publishedLinkLine(const QString& operativita) {
    if (TrimBlanks(operativita).isEmpty())
        return kEmptyParagraph;
    return QStringLiteral("<p style=\"") + kPara + QStringLiteral("\"><a href=\"http://") +
           QLatin1String(ProductInfo::WebSiteHost) + QStringLiteral("/010404/segnalioperativi.htm") + kLinkPicture;
}

QString valueOrSpace(const QString& text) { return ValueOrSpace(QVariant(text)).toString(); }

// One report being written: its lines in memory, then written whole through ReplacedFile.
struct Report {
    QString path;
    QString text;
    // Example: a note "a\r\nb\nc" is stored as a, b and c, each ending with CR LF. A lone CR is
    // left as it is.
    void add(const QString& line) {
        // A value's own line breaks end their lines the same way as every other line.
        QString l = line;
        l.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        text += l + QStringLiteral("\r\n");
    }
    void add(const QStringList& lines) {
        for (const QString& l : lines)
            add(l);
    }
};

// Writes and syncs the three reports in full, then renames them in order; nothing replaces the
// day's earlier reports unless every new one landed whole.
Result saveReports(const std::array<Report*, 3>& reports) {
    // All three files stay alive in files until the commits. The first one that fails to open,
    // write or finish returns before any commit. Text is written in Windows-1252.
    std::array<std::unique_ptr<ReplacedFile>, 3> files;
    for (std::size_t i = 0; i < reports.size(); ++i) {
        files[i] = std::make_unique<ReplacedFile>(reports[i]->path);
        ReplacedFile& f = *files[i];
        if (const Result r = f.open(); !r)
            return r;
        if (const Result r = f.write(ToWindows1252(reports[i]->text)); !r)
            return r;
        if (const Result r = f.finish(); !r)
            return r;
    }
    // Commits run in the order TXT, HTML, published, and a failing commit stops the rest.
    for (const auto& f : files)
        if (const Result r = f->commit(); !r)
            return r;
    return Result::success();
}
} // namespace

NotesReportPaths TradingNotesReportPaths(const QString& appFolder, const QString& portfolioName,
                                         const QDate& today) {
    // Only the name goes through PlainFileName. appFolder is joined as it is, so it must end with
    // a separator.
    const QString base = PlainFileName(portfolioName) + QLatin1Char('_') + today.toString(QStringLiteral("yyyyMMdd"));
    const QString html = appFolder + QStringLiteral("Export/Html/") + base;
    return {appFolder + QStringLiteral("Export/Txt/") + base + QStringLiteral(".txt"), html + QStringLiteral(".htm"),
            html + QStringLiteral("_N.htm")};
}

TemplateCopy CopyHtmlTemplate(const QString& path) {
    // A read failure returns no lines with the read's result. An empty file returns a default
    // TemplateCopy, also with no lines.
    const RegularFileRead read = ReadRegularFile(path, kTemplateLimit);
    if (!read.result)
        return {{}, read.result};
    QString text = FromWindows1252(read.bytes);
    if (text.isEmpty())
        return {};
    // Line ends become LF and one trailing LF is dropped, so a file ending in CR LF gives no empty
    // last line. Example: "a CR LF b CR LF" gives a and b, while an empty line inside the file is
    // kept.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (text.endsWith(QLatin1Char('\n')))
        text.chop(1);
    return {text.split(QLatin1Char('\n')), Result::success()};
}

std::optional<QString> HtmlTemplateForType(const QString& tipo) {
    const QString type = tipo.toUpper();
    if (type == QLatin1String("FONDO"))
        return QStringLiteral("THtml1.txt");
    if (type == QLatin1String("INDICE"))
        return QStringLiteral("THtml2.txt");
    if (type == QLatin1String("TITOLO") || type == QLatin1String("VALUTA"))
        return QStringLiteral("THtml3.txt");
    return std::nullopt;
}

// Operativity words are trimmed, but notes are kept as typed with their line breaks. The empty
// last line separates blocks.
QStringList TxtNotesBlock(const ExportedSecurity& s) {
    return {QStringLiteral("----- ") + TrimBlanks(s.Paniere) + QStringLiteral(" -----"),
            QStringLiteral("Operatività a Breve Termine ---> ") + TrimBlanks(s.OperativitaBreve),
            QStringLiteral("Note: ") + s.NoteBreve,
            QStringLiteral("Operatività a Lungo Termine ---> ") + TrimBlanks(s.OperativitaLungo),
            QStringLiteral("Note: ") + s.NoteLungo,
            QString()};
}

std::optional<QString> ChartLinkLine(const QString& tipo, const QString& ticker1, const QString& operativita,
                                     bool longTerm) {
    // The blank test comes first, so a blank word gives the empty paragraph even for a type with
    // no chart.
    if (TrimBlanks(operativita).isEmpty())
        return kEmptyParagraph;
    const QString type = tipo.toUpper();
    QString suffix;
    // Each suffix closes the script call's quoted text and its parenthesis. Example: type FONDO,
    // ticker " ABC ", long term gives Openme2('Analisi/ABC_4A.gif').
    if (type == QLatin1String("FONDO"))
        suffix = longTerm ? QStringLiteral("_4A.gif')") : QStringLiteral("_1A.gif')");
    else if (type == QLatin1String("INDICE") || type == QLatin1String("TITOLO") || type == QLatin1String("VALUTA"))
        suffix = longTerm ? QStringLiteral("_2A.gif')") : QStringLiteral("_6M.gif')");
    else
        return std::nullopt;
    // scriptText runs before htmlText, so the page's decoding gives back the script escapes and
    // never a quote.
    return QStringLiteral("<p style=\"") + kPara + QStringLiteral("\"><a href=\"javascript:Openme2('Analisi/") +
           htmlText(scriptText(TrimBlanks(ticker1))) + suffix + kLinkPicture;
}

QString SignalPictureLine(int column, int slot) {
    // Slots 24 and 20, or 23 and 19, show a picture only in columns 33 to 36. Slots 22 and 21 show
    // one only in column 37. Any other pair gives the empty paragraph.
    if (column >= 33 && column <= 36) {
        if (slot == 24 || slot == 20)
            return pictureLine(QStringLiteral("so_tss1.gif"), 11, 12);
        if (slot == 23 || slot == 19)
            return pictureLine(QStringLiteral("so_tss2.gif"), 11, 12);
    } else if (column == 37) {
        if (slot == 22)
            return pictureLine(QStringLiteral("so_tsa1.gif"), 16, 16);
        if (slot == 21)
            return pictureLine(QStringLiteral("so_tsv1.gif"), 16, 16);
    }
    return kEmptyParagraph;
}

QStringList WriteHtmlNotesRow(const ExportedSecurity& s, const SignalsExportRow& row, const QDate& today,
                              const QLocale& locale) {
    // The notes go in as stored, and a chart line may be absent for a type with no chart.
    const RowTexts texts{s.OperativitaBreve,
                         s.NoteBreve,
                         s.OperativitaLungo,
                         s.NoteLungo,
                         ChartLinkLine(s.Tipo, s.Ticker1, s.OperativitaBreve, false),
                         ChartLinkLine(s.Tipo, s.Ticker1, s.OperativitaLungo, true)};
    return notesRow(s, texts, row, today, locale);
}

QStringList WritePublishedNotesRow(const ExportedSecurity& s, const SignalsExportRow& row, const QDate& today,
                                   const QLocale& locale) {
    // Here the texts pass through ValueOrSpace, and each chart cell always gets a line.
    const RowTexts texts{valueOrSpace(s.OperativitaBreve), valueOrSpace(s.NoteBreve),
                         valueOrSpace(s.OperativitaLungo), valueOrSpace(s.NoteLungo),
                         publishedLinkLine(s.OperativitaBreve),    publishedLinkLine(s.OperativitaLungo)};
    return notesRow(s, texts, row, today, locale);
}

Result TradingNotesExport(const std::vector<SignalsExportRow>& rows, QSqlDatabase db, const QDate& today,
                          const QString& appFolder, const QLocale& locale) {
    // The file names use the active portfolio's name as it stands; the error message below uses it
    // trimmed.
    const NotesReportPaths paths = TradingNotesReportPaths(appFolder, MManager::ActivePortfolioName, today);
    Report txt{paths.txt, {}}, html{paths.html, {}}, published{paths.published, {}};
    // Opening lines: dashes and two empty lines in the TXT report, three empty lines in each HTML
    // report.
    txt.add(QStringList{kDashes, QString(), QString()});
    html.add(QStringList{QString(), QString(), QString()});
    published.add(QStringList{QString(), QString(), QString()});

    const QString templateFolder = appFolder + QStringLiteral("Template/");
    // The same template lines go into both HTML reports. A failed read adds nothing and its result
    // is returned.
    const auto copyTemplate = [&](const QString& name) {
        const TemplateCopy copy = CopyHtmlTemplate(templateFolder + name);
        html.add(copy.lines);
        published.add(copy.lines);
        return copy.result;
    };

    // A note that cannot be read leaves every report as it was, and the message says whose it was.
    const QString portfolio = MManager::ActivePortfolioName.trimmed();
    // The portfolio name follows the word Portafoglio after one blank, or is left out when it is
    // empty.
    const auto notRead = [&](const QSqlQuery& failed, const QString& whose) {
        return Result::failure(
            StatementErrorText(failed.lastError()) +
            QStringLiteral(
                ": non è stato possibile leggere le note %1; le note di trading del Portafoglio%2 non sono "
                "state esportate e i file di esportazione restano come erano")
                .arg(whose, portfolio.isEmpty() ? QString() : QLatin1Char(' ') + portfolio));
    };
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(QStringLiteral("SELECT Tipo, Paniere, Nome, Ticker1, OperativitaBreve, NoteBreve, "
                                  "OperativitaLungo, NoteLungo FROM Titoli WHERE RN = ?")))
        return notRead(q, QStringLiteral("dei titoli"));
    // A first value that makes the first security copy its template, unless that type is XXXXX
    // itself. Templates are copied only when the type changes between consecutive rows: types
    // FONDO, FONDO, INDICE, FONDO copy THtml1, THtml2, THtml1. A type without a template copies
    // nothing but still becomes previousType.
    QString previousType = QStringLiteral("XXXXX");
    for (const SignalsExportRow& row : rows) {
        // Rows with no RN text, or with one that is not a whole number after trimming, are
        // skipped. " 12 " reads as 12.
        if (row.rnText.isEmpty())
            continue;
        bool isNumber = false;
        const qint32 rn = row.rnText.trimmed().toInt(&isNumber);
        if (!isNumber)
            continue;
        // Set before the query, so it holds the RN even when the security has no record.
        MManager::CurrentSecurityRN = rn;
        q.addBindValue(rn);
        if (!q.exec())
            return notRead(q, row.title.isEmpty() ? QStringLiteral("del titolo %1").arg(rn)
                                                  : QStringLiteral("di ") + row.title);
        // A security with no record in Titoli writes nothing to any report.
        if (!q.next())
            continue;
        const ExportedSecurity s{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                 q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                                 q.value(6).toString(), q.value(7).toString()};
        // Releases the result before the next row's exec reuses the query.
        q.finish();
        if (s.Tipo != previousType)
            if (const auto name = HtmlTemplateForType(s.Tipo))
                if (const Result r = copyTemplate(*name); !r)
                    return r;
        previousType = s.Tipo;
        txt.add(TxtNotesBlock(s));
        html.add(WriteHtmlNotesRow(s, row, today, locale));
        published.add(WritePublishedNotesRow(s, row, today, locale));
    }
    // Closing lines: two empty lines and dashes in the TXT report. The HTML reports get THtml4.txt
    // and then two empty lines each.
    txt.add(QStringList{QString(), QString(), kDashes});
    if (const Result r = copyTemplate(QStringLiteral("THtml4.txt")); !r)
        return r;
    html.add(QStringList{QString(), QString()});
    published.add(QStringList{QString(), QString()});
    return saveReports({&txt, &html, &published});
}
