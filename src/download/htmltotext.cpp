#include "download/htmltotext.h"
#include "core/textcodec.h"
#include "core/files.h"
#include "download/downloadfiles.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>

namespace {
// The Latin-1 entities, from "&nbsp;" (160) to "&yuml;" (255).
constexpr const char* kLatin1Entities[96] = {
    "nbsp",   "iexcl",  "cent",   "pound",  "curren", "yen",    "brvbar", "sect",   "uml",    "copy",   "ordf",
    "laquo",  "not",    "shy",    "reg",    "macr",   "deg",    "plusmn", "sup2",   "sup3",   "acute",  "micro",
    "para",   "middot", "cedil",  "sup1",   "ordm",   "raquo",  "frac14", "frac12", "frac34", "iquest", "Agrave",
    "Aacute", "Acirc",  "Atilde", "Auml",   "Aring",  "AElig",  "Ccedil", "Egrave", "Eacute", "Ecirc",  "Euml",
    "Igrave", "Iacute", "Icirc",  "Iuml",   "ETH",    "Ntilde", "Ograve", "Oacute", "Ocirc",  "Otilde", "Ouml",
    "times",  "Oslash", "Ugrave", "Uacute", "Ucirc",  "Uuml",   "Yacute", "THORN",  "szlig",  "agrave", "aacute",
    "acirc",  "atilde", "auml",   "aring",  "aelig",  "ccedil", "egrave", "eacute", "ecirc",  "euml",   "igrave",
    "iacute", "icirc",  "iuml",   "eth",    "ntilde", "ograve", "oacute", "ocirc",  "otilde", "ouml",   "divide",
    "oslash", "ugrave", "uacute", "ucirc",  "uuml",   "yacute", "thorn",  "yuml"};

struct NamedEntity {
    const char* name;
    char16_t code;
};
constexpr NamedEntity kOtherEntities[] = {
    {"amp", u'&'},     {"lt", u'<'},      {"gt", u'>'},      {"quot", u'"'},    {"apos", u'\''},
    {"euro", u'\u20AC'}, {"ndash", u'\u2013'}, {"mdash", u'\u2014'}, {"lsquo", u'\u2018'}, {"rsquo", u'\u2019'},
    {"ldquo", u'\u201C'}, {"rdquo", u'\u201D'}, {"bull", u'\u2022'}, {"hellip", u'\u2026'}, {"trade", u'\u2122'}};

// The character of a named entity, or nothing.
std::optional<QString> namedEntity(const QString& name) {
    for (int i = 0; i < 96; ++i)
        if (name == QLatin1String(kLatin1Entities[i]))
            return QString(QChar(160 + i));
    for (const NamedEntity& e : kOtherEntities)
        if (name == QLatin1String(e.name))
            return QString(QChar(e.code));
    return std::nullopt;
}

// A numeric reference; 128 to 159 name the Windows-1252 characters, as browsers read them.
QString numericEntity(uint code) {
    if (code >= 128 && code < 160)
        return FromWindows1252(QByteArray(1, char(code)));
    if (code == 0 || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000))
        return {};
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(&code), 1);
}

bool isBlockTag(const QString& name) {
    static const QStringList blocks = {
        QStringLiteral("br"),      QStringLiteral("p"),       QStringLiteral("div"),    QStringLiteral("h1"),
        QStringLiteral("h2"),      QStringLiteral("h3"),      QStringLiteral("h4"),     QStringLiteral("h5"),
        QStringLiteral("h6"),      QStringLiteral("li"),      QStringLiteral("ul"),     QStringLiteral("ol"),
        QStringLiteral("dl"),      QStringLiteral("dt"),      QStringLiteral("dd"),     QStringLiteral("hr"),
        QStringLiteral("title"),   QStringLiteral("pre"),     QStringLiteral("blockquote"),
        QStringLiteral("center"),  QStringLiteral("form"),    QStringLiteral("address"), QStringLiteral("section"),
        QStringLiteral("article"), QStringLiteral("header"),  QStringLiteral("footer"), QStringLiteral("nav"),
        QStringLiteral("main"),    QStringLiteral("aside"),   QStringLiteral("caption"), QStringLiteral("body"),
        QStringLiteral("option")};
    return blocks.contains(name);
}

struct Cell {
    QString text;
    int span = 1;
};
using Row = QList<Cell>;
// A line of text, or the rows of one table.
struct Block {
    QString line;
    QList<Row> rows;
};

// Appends text with every run of white space as one blank, none at the start.
void appendCollapsed(QString& target, QStringView text) {
    for (const QChar c : text) {
        if (c.isSpace()) {
            if (!target.isEmpty() && !target.endsWith(QLatin1Char(' ')))
                target.append(QLatin1Char(' '));
        } else {
            target.append(c);
        }
    }
}

// Builds the blocks from the tags and texts of a page. A table inside a cell ends the rows of
// the outer one so far; the outer table's later rows form a table of their own.
class Layout {
public:
    void text(QStringView t) {
        if (depth_ == 0) {
            appendCollapsed(line_, t);
            return;
        }
        if (!cellOpen_) {
            if (t.trimmed().isEmpty())
                return;
            openCell(1);
        }
        appendCollapsed(rows_.last().last().text, t);
    }
    void openTable() {
        endLine();
        endTable();
        ++depth_;
    }
    void closeTable() {
        if (depth_ == 0)
            return;
        endTable();
        --depth_;
    }
    void openRow() {
        if (depth_ > 0)
            endRow();
    }
    void closeRow() { openRow(); }
    void openCell(int span) {
        if (depth_ == 0)
            return;
        if (!rowOpen_) {
            rows_.append(Row());
            rowOpen_ = true;
        }
        rows_.last().append(Cell{QString(), span});
        cellOpen_ = true;
    }
    void closeCell() { cellOpen_ = false; }
    void blockBreak() {
        if (depth_ == 0)
            endLine();
        else if (cellOpen_)
            appendCollapsed(rows_.last().last().text, u" ");
    }
    QList<Block> finish() {
        endTable();
        endLine();
        return std::move(blocks_);
    }

private:
    void endLine() {
        const QString t = line_.trimmed();
        if (!t.isEmpty())
            blocks_.append(Block{t, {}});
        line_.clear();
    }
    void endRow() {
        cellOpen_ = false;
        rowOpen_ = false;
    }
    void endTable() {
        endRow();
        if (!rows_.isEmpty())
            blocks_.append(Block{QString(), rows_});
        rows_.clear();
    }

    QList<Block> blocks_;
    QString line_;
    QList<Row> rows_;
    int depth_ = 0;
    bool rowOpen_ = false;
    bool cellOpen_ = false;
};

// Far wider than any name or value of a quote table: a longer cell (a paragraph in a layout
// table) pushes no column after it, and no line is padded beyond kMaxPaddedColumn, so the text
// stays in proportion to the page whatever one cell holds.
constexpr qsizetype kMaxColumnWidth = 60;
constexpr qsizetype kMaxPaddedColumn = 500;

// Appends the lines of one table, each ended by CR LF: each cell at its column's start, columns
// as wide as their widest cell plus one blank (a cell spanning columns sets no width), within
// the bounds above.
void renderTable(const QList<Row>& rows, QString& out) {
    // The cells a row keeps: up to its last one with text (empty cells at the end hold no field
    // any later value needs); none when no cell has text.
    auto keptCells = [](const Row& row) {
        qsizetype cells = row.size();
        while (cells > 0 && row[cells - 1].text.trimmed().isEmpty())
            --cells;
        return cells;
    };
    // An empty cell after the first column is written "-", so the values after it keep their field.
    auto shown = [](const Cell& cell, int column) {
        const QString t = cell.text.trimmed();
        return t.isEmpty() && column > 0 ? QStringLiteral("-") : t;
    };
    // Every column starts at least at its own number, so only the first kMaxPaddedColumn
    // columns can move a cell.
    QList<qsizetype> widths;
    for (const Row& row : rows) {
        const qsizetype cells = keptCells(row);
        int column = 0;
        for (qsizetype i = 0; i < cells; ++i) {
            const Cell& cell = row[i];
            if (column >= kMaxPaddedColumn)
                break;
            if (widths.size() < column + 1)
                widths.resize(column + 1, 0);
            if (cell.span == 1)
                widths[column] = std::max(widths[column], std::min(shown(cell, column).size(), kMaxColumnWidth));
            column += cell.span;
        }
    }
    QList<qsizetype> starts{0};
    for (const qsizetype w : widths)
        starts.append(starts.last() + w + 1);
    // Written straight into the page's text: a string per line would cost more than the text.
    for (const Row& row : rows) {
        const qsizetype cells = keptCells(row);
        if (cells == 0)
            continue;
        const qsizetype lineStart = out.size();
        int column = 0;
        for (qsizetype i = 0; i < cells; ++i) {
            const qsizetype start =
                column < starts.size() ? std::min(starts[column], kMaxPaddedColumn) : kMaxPaddedColumn;
            const qsizetype at = out.size() - lineStart;
            if (at < start)
                out.resize(lineStart + start, QLatin1Char(' '));
            else if (at > 0)
                out.append(QLatin1Char(' '));
            out.append(shown(row[i], column));
            column += row[i].span;
        }
        while (out.size() > lineStart && out.endsWith(QLatin1Char(' ')))
            out.chop(1);
        out.append(QLatin1String("\r\n"));
    }
}

// The page without the quote and line end the download wrapped it in.
QByteArray unwrapped(const QByteArray& page) {
    QByteArray body = page;
    if (body.endsWith("\r\n"))
        body.chop(2);
    else if (body.endsWith('\n'))
        body.chop(1);
    if (body.size() >= 2 && body.startsWith('"') && body.endsWith('"'))
        body = body.mid(1, body.size() - 2);
    return body;
}

// The page as text: by the charset its head declares, else Windows-1252.
QString decoded(const QByteArray& body) {
    static const QRegularExpression charset(QStringLiteral(R"(charset\s*=\s*["']?([A-Za-z0-9_.:-]+))"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = charset.match(QString::fromLatin1(body.left(4096)));
    if (m.hasMatch()) {
        QStringDecoder decoder(m.captured(1).toLatin1().constData());
        if (decoder.isValid()) {
            QString text = decoder.decode(body);
            if (!decoder.hasError())
                return text;
        }
    }
    return FromWindows1252(body);
}

// Reads the tag starting at `i` (just after "<"); returns where reading goes on.
qsizetype readTag(const QString& html, qsizetype i, Layout& layout) {
    const qsizetype n = html.size();
    const bool closing = i < n && html[i] == QLatin1Char('/');
    qsizetype k = closing ? i + 1 : i;
    const qsizetype nameStart = k;
    while (k < n && (html[k].isLetterOrNumber()))
        ++k;
    const QString name = html.mid(nameStart, k - nameStart).toLower();
    // The attributes up to the closing ">", quoted values skipped whole.
    const qsizetype attributesStart = k;
    QChar quote;
    while (k < n && (quote != QChar() || html[k] != QLatin1Char('>'))) {
        if (quote != QChar()) {
            if (html[k] == quote)
                quote = QChar();
        } else if (html[k] == QLatin1Char('"') || html[k] == QLatin1Char('\'')) {
            quote = html[k];
        }
        ++k;
    }
    const QString attributes = html.mid(attributesStart, k - attributesStart);
    const qsizetype next = k < n ? k + 1 : n;

    if (!closing && (name == QLatin1String("script") || name == QLatin1String("style"))) {
        const qsizetype end = html.indexOf(QLatin1String("</") + name, next, Qt::CaseInsensitive);
        if (end < 0)
            return n;
        const qsizetype close = html.indexOf(QLatin1Char('>'), end);
        return close < 0 ? n : close + 1;
    }
    if (name == QLatin1String("table")) {
        closing ? layout.closeTable() : layout.openTable();
    } else if (name == QLatin1String("tr")) {
        closing ? layout.closeRow() : layout.openRow();
    } else if (name == QLatin1String("td") || name == QLatin1String("th")) {
        if (closing) {
            layout.closeCell();
        } else {
            static const QRegularExpression colspan(QStringLiteral(R"(colspan\s*=\s*["']?(\d+))"),
                                                    QRegularExpression::CaseInsensitiveOption);
            const QRegularExpressionMatch m = attributes.isEmpty() ? QRegularExpressionMatch() : colspan.match(attributes);
            const int span = m.hasMatch() ? m.captured(1).toInt() : 1;
            layout.openCell(std::clamp(span, 1, 100));
        }
    } else if (isBlockTag(name)) {
        layout.blockBreak();
    }
    return next;
}

// Decodes the entity at `i` (an "&"); returns the text and where reading goes on.
std::pair<QString, qsizetype> readEntity(const QString& html, qsizetype i) {
    static const QRegularExpression entity(QStringLiteral(R"(&(?:#([0-9]{1,7})|#[xX]([0-9A-Fa-f]{1,6})|([A-Za-z][A-Za-z0-9]{1,31}));)"));
    const QRegularExpressionMatch m =
        entity.match(html, i, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
    if (!m.hasMatch())
        return {QStringLiteral("&"), i + 1};
    const qsizetype next = m.capturedEnd(0);
    if (m.hasCaptured(1))
        return {numericEntity(m.captured(1).toUInt()), next};
    if (m.hasCaptured(2))
        return {numericEntity(m.captured(2).toUInt(nullptr, 16)), next};
    const std::optional<QString> named = namedEntity(m.captured(3));
    return named ? std::pair{*named, next} : std::pair{QStringLiteral("&"), i + 1};
}

QString pageText(const QString& html) {
    Layout layout;
    const qsizetype n = html.size();
    qsizetype i = 0;
    QString run;
    auto flush = [&] {
        layout.text(run);
        run.clear();
    };
    while (i < n) {
        const QChar c = html[i];
        if (c == QLatin1Char('&')) {
            const auto [text, next] = readEntity(html, i);
            run += text;
            i = next;
        } else if (c != QLatin1Char('<') || i + 1 >= n) {
            run += c;
            ++i;
        } else if (html.mid(i, 4) == QLatin1String("<!--")) {
            const qsizetype end = html.indexOf(QLatin1String("-->"), i + 4);
            i = end < 0 ? n : end + 3;
        } else if (html[i + 1] == QLatin1Char('!') || html[i + 1] == QLatin1Char('?')) {
            const qsizetype end = html.indexOf(QLatin1Char('>'), i);
            i = end < 0 ? n : end + 1;
        } else if (html[i + 1].isLetter() || html[i + 1] == QLatin1Char('/')) {
            flush();
            i = readTag(html, i + 1, layout);
        } else {
            run += c;
            ++i;
        }
    }
    flush();
    // Every line holds text: each is written with its CR LF.
    QString text;
    for (const Block& block : layout.finish()) {
        if (block.rows.isEmpty())
            text.append(block.line + QLatin1String("\r\n"));
        else
            renderTable(block.rows, text);
    }
    return text;
}
} // namespace

QByteArray HtmlToText(const QByteArray& page) {
    return ToWindows1252(pageText(decoded(unwrapped(page))));
}

Result ConvertPages(const QString& folder, const QString& pattern, QStringList* passedOver) {
    QStringList failed;
    for (const QFileInfo& file : MatchingFiles(folder, pattern)) {
        const QString textName = file.completeBaseName() + QStringLiteral(".TXT");
        const RegularFileRead page = ReadRegularFile(file.filePath(), kMaxPageFileBytes);
        if (!page.result) {
            failed.append(page.result.error());
            if (passedOver)
                passedOver->append(textName);
            continue;
        }
        // An earlier text of the page under another letter case is the one replaced, so the import
        // never finds yesterday's text beside today's.
        const QString earlier = FindFileNoCase(folder, textName);
        const QString text = earlier.isEmpty() ? QDir(folder).filePath(textName) : earlier;
        if (const Result r = ReplaceFile(text, HtmlToText(page.bytes)); !r) {
            failed.append(r.error());
            if (passedOver)
                passedOver->append(textName);
        }
    }
    if (!failed.isEmpty())
        return Result::failure(failed.join(QLatin1Char('\n')));
    return Result::success();
}
