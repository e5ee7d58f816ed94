#include "download/pageparsers.h"
#include "core/database.h"
#include "core/helpers.h"
#include "core/linefields.h"
#include "core/numbertext.h"
#include "core/percentchange.h"
#include "core/seams.h"
#include "download/downloadfiles.h"

#include <QFileInfo>
#include <functional>

namespace {
const QChar kBlank(QLatin1Char(' '));

// Where a page's columns lie, 0-based: the name before `nameWidth`, the values from `valueStart`.
struct Columns {
    qsizetype nameWidth = 0;
    qsizetype valueStart = 0;
};

struct ColumnLayout {
    std::function<bool(const QString&)> isHeader;
    int linesToColumns = 0; // the column line's distance from the header line
    std::function<std::optional<Columns>(const QString&)> columnsOf;
};

// Reads a newspaper page laid out in fixed columns. Until the columns are fixed, a header line
// makes the reading move on to its column line; the first column line that gives the columns
// fixes them for the rest of the page, and from that line on every line whose name column names a
// security (Ticker2) is handed over with its value fields and the quote date, which starts as the
// clock's day and carries from line to line.
using NewspaperRow = std::function<void(qint32 rn, const ParsedFields& values, QDate& quoteDate)>;
void ReadNewspaperPage(const QString& nomePage, const ColumnLayout& layout, PageImportContext& context,
                       const NewspaperRow& row) {
    QString unread;
    const std::optional<QStringList> read = ReadPageLines(nomePage, &unread);
    if (!read)
        return context.refusePage(QFileInfo(nomePage).fileName(), unread);
    const QStringList& lines = *read;
    const QString pageName = QFileInfo(nomePage).fileName();
    QDate quoteDate = Seams::clock().today();
    std::optional<Columns> columns;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString line = lines[i];
        if (!columns && layout.isHeader(line)) {
            i += layout.linesToColumns;
            line = lines.value(i);
            columns = layout.columnsOf(line);
        }
        if (!columns)
            continue;
        const QString name = line.left(columns->nameWidth).trimmed();
        const qint32 rn = name.isEmpty() ? 0 : context.securityByTicker2(name);
        if (rn == 0)
            continue;
        context.readingLine(pageName, i + 1);
        row(rn, ParseLine(line.mid(columns->valueStart), kBlank), quoteDate);
    }
}

// The newspaper pages' column line: "Nome" and "Ultimo"; the values start at "Ultimo".
std::optional<Columns> nomeUltimoColumns(const QString& line) {
    const qsizetype ultimo = line.indexOf(QLatin1String("Ultimo"));
    if (ultimo < 0 || !line.contains(QLatin1String("Nome")))
        return std::nullopt;
    return Columns{ultimo, ultimo};
}

bool containsAll(const QString& line, std::initializer_list<const char*> texts) {
    for (const char* t : texts)
        if (!line.contains(QLatin1String(t)))
            return false;
    return true;
}

// A number field of a newspaper page, printed the Italian way ("1.234,5", "=" for 0); "-" and "nd"
// ("n.d.") stand for no value, as an empty field does. A field that is no number refuses the line,
// named as the page prints it.
double pageNumber(LineNumbers& numbers, const QString& field, const QString& name) {
    const QString written = field.trimmed();
    const QString clean = CleanItalianNumberText(written);
    if (clean == QLatin1String("-") || clean == QLatin1String("nd"))
        return 0;
    return numbers.read(clean, name, written);
}

// Refuses the line being read when one of its number fields holds no number.
bool refusedForNoNumber(const LineNumbers& numbers, PageImportContext& context) {
    if (numbers.refusal().isEmpty())
        return false;
    context.refuseLine(numbers.refusal());
    return true;
}

// The prices of a line; 0 is a missing one.
struct Prices {
    double open = 0, low = 0, high = 0, last = 0;
};
// A missing price takes the open; a missing open the first of last, low and high there is.
// Tells whether the last price was missing before the fill.
bool fillMissingPrices(Prices& p) {
    const bool lastMissing = p.last == 0;
    if (p.open == 0)
        p.open = p.last != 0 ? p.last : p.low != 0 ? p.low : p.high;
    if (p.low == 0)
        p.low = p.open;
    if (p.high == 0)
        p.high = p.open;
    if (lastMissing)
        p.last = p.open;
    return lastMissing;
}

QuoteValues pricesOf(const Prices& p) {
    QuoteValues v;
    v.Apertura = p.open;
    v.Minimo = p.low;
    v.Massimo = p.high;
    v.Chiusura = p.last;
    return v;
}

// close / previous close × 100 − 100 in double precision, from the values as read; 0 where there is
// no previous close or the change lies beyond what the archive holds.
double ChangeFromPreviousClose(double previousClose, double close) {
    if (previousClose == 0)
        return 0;
    const double change = close / previousClose * 100 - 100;
    return HeldInSingle(change) ? change : 0;
}

// A day-first date field moves the quote date on; any other text leaves it.
void takeDate(const QString& field, QDate& quoteDate) {
    const QDate day = ReadDayFirstDate(field);
    if (day.isValid())
        quoteDate = day;
}
} // namespace

PageImportContext::PageImportContext(QSqlDatabase db) : db_(db), store_(db) {}

qint32 PageImportContext::securityBy(int tickerIndex, const QString& ticker) {
    if (!failure_.isEmpty())
        return 0;
    const std::optional<qint32> rn = store_.findSecurity(tickerIndex, ticker);
    if (!rn)
        failure_ = store_.lastError();
    return rn.value_or(0);
}

bool PageImportContext::write(qint32 rnTitolo, const QDate& day, const QuoteValues& values) {
    if (!failure_.isEmpty())
        return false;
    if (const QString notHeld = QuoteNotHeldInSingle(values); !notHeld.isEmpty()) {
        refuseLine(notHeld);
        return false;
    }
    if (store_.store(rnTitolo, day, values))
        return true;
    // A row the engine refused is not in the archive: the user hears of it with the import.
    refuseLine(store_.lastError());
    return false;
}

void PageImportContext::refuseLine(const QString& reason) {
    refused_.append(page_ + QStringLiteral(", riga %1: ").arg(line_) + reason);
}

void PageImportContext::refusePage(const QString& pageName, const QString& reason) {
    refused_.append(pageName + QStringLiteral(": file non leggibile (") + reason + QLatin1Char(')'));
}

std::optional<StoredQuote> PageImportContext::storedQuote(qint32 rnTitolo, const QDate& day) {
    if (!failure_.isEmpty())
        return std::nullopt;
    return FindQuote(db_, rnTitolo, day, &failure_);
}

void PageTitoliS24O(const QString& nomePage, PageImportContext& context) {
    const ColumnLayout layout{[](const QString& line) {
                                  return line.contains(QLatin1String("Aggiorna")) &&
                                         (line.contains(QLatin1String("Blue Chips")) ||
                                          line.contains(QLatin1String("Mib30")) ||
                                          line.contains(QLatin1String("Midex")) ||
                                          line.contains(QLatin1String("Nuovo Mercato")));
                              },
                              2, nomeUltimoColumns};
    ReadNewspaperPage(nomePage, layout, context, [&](qint32 rn, const ParsedFields& f, QDate& quoteDate) {
        const QString when = f[1].trimmed();
        if (when.contains(QLatin1Char(':')))
            quoteDate = Seams::clock().today();
        else if (when.contains(QLatin1Char('/')))
            takeDate(when, quoteDate);
        LineNumbers numbers;
        Prices p;
        p.last = pageNumber(numbers, f[0], QStringLiteral("Chiusura"));
        const double change = pageNumber(numbers, f[2], QStringLiteral("Differenza"));
        const double volume = pageNumber(numbers, f[3], QStringLiteral("Volume"));
        p.open = pageNumber(numbers, f[4], QStringLiteral("Apertura"));
        p.low = pageNumber(numbers, f[5], QStringLiteral("Minimo"));
        p.high = pageNumber(numbers, f[6], QStringLiteral("Massimo"));
        if (refusedForNoNumber(numbers, context))
            return;
        fillMissingPrices(p);
        QuoteValues v = pricesOf(p);
        if (*v.Chiusura == 0)
            return;
        v.Volume = volume * 1000;
        v.Differenza = change;
        (void)context.write(rn, quoteDate, v);
    });
}

void PageIndiciS24O(const QString& nomePage, PageImportContext& context) {
    const ColumnLayout layout{[](const QString& line) {
                                  return containsAll(line, {"Azionari -", "Dati"}) ||
                                         containsAll(line, {"Borse Area", "Aggiorna"});
                              },
                              2, nomeUltimoColumns};
    ReadNewspaperPage(nomePage, layout, context, [&](qint32 rn, const ParsedFields& f, QDate& quoteDate) {
        const QString when = f[1].trimmed();
        if (when.contains(QLatin1Char('/')))
            takeDate(when, quoteDate);
        LineNumbers numbers;
        const double value = pageNumber(numbers, f[0], QStringLiteral("Chiusura"));
        const double change = pageNumber(numbers, f[2], QStringLiteral("Differenza"));
        if (refusedForNoNumber(numbers, context))
            return;
        if (value == 0)
            return;
        QuoteValues v;
        v.Chiusura = value;
        v.Differenza = change;
        const std::optional<StoredQuote> stored = context.storedQuote(rn, quoteDate);
        // A day that could not be read is not a new day: its open, low, high and volume would go.
        if (!context.failure().isEmpty())
            return;
        if (!stored) {
            v.Apertura = v.Minimo = v.Massimo = value;
            v.Volume = 0;
        } else {
            // The day's opening stays; its low and high widen; its volume stays as stored.
            const double single = SingleValue(value);
            if (stored->Apertura == 0)
                v.Apertura = value;
            if (stored->Minimo > single || stored->Minimo == 0)
                v.Minimo = value;
            if (stored->Massimo < single || stored->Massimo == 0)
                v.Massimo = value;
        }
        (void)context.write(rn, quoteDate, v);
    });
}

void PageFondiS24O(const QString& nomePage, PageImportContext& context) {
    const ColumnLayout layout{[](const QString& line) { return line.trimmed() == QLatin1String("italiani"); }, 1,
                              [](const QString& line) -> std::optional<Columns> {
                                  const qsizetype rating = line.indexOf(QLatin1String("Rating*"));
                                  const qsizetype data = line.indexOf(QLatin1String("Data"));
                                  if (rating < 0 || data < 0)
                                      return std::nullopt;
                                  return Columns{rating, data};
                              }};
    ReadNewspaperPage(nomePage, layout, context, [&](qint32 rn, const ParsedFields& f, QDate& quoteDate) {
        takeDate(f[0].trimmed(), quoteDate);
        LineNumbers numbers;
        const double nav = pageNumber(numbers, f[1], QStringLiteral("Chiusura"));
        const double change = pageNumber(numbers, f[2], QStringLiteral("Differenza"));
        if (refusedForNoNumber(numbers, context))
            return;
        if (nav == 0)
            return;
        QuoteValues v;
        v.Apertura = v.Minimo = v.Massimo = v.Chiusura = nav;
        v.Volume = 0;
        v.Differenza = change;
        (void)context.write(rn, quoteDate, v);
    });
}

void PageTitoliYahoo(const QString& nomePage, PageImportContext& context) {
    QString unread;
    const std::optional<QStringList> lines = ReadPageLines(nomePage, &unread);
    if (!lines)
        return context.refusePage(QFileInfo(nomePage).fileName(), unread);
    const QString pageName = QFileInfo(nomePage).fileName();
    QDate quoteDate = Seams::clock().today();
    for (qsizetype i = 0; i < lines->size(); ++i) {
        const QString& line = (*lines)[i];
        // Every comma counts: an empty field keeps the later ones in their places.
        const ParsedFields f = ParseRiga(DeAp(line), QLatin1Char(','));
        const QString symbol = f[0].trimmed();
        if (symbol.isEmpty())
            continue;
        const qint32 rn = context.securityByTicker3(symbol);
        if (rn == 0)
            continue;
        context.readingLine(pageName, i + 1);
        // Month/day/year rearranged day first.
        const QString date = f[2].trimmed();
        const qsizetype first = date.indexOf(QLatin1Char('/'));
        const qsizetype second = first < 0 ? -1 : date.indexOf(QLatin1Char('/'), first + 1);
        takeDate(second < 0 ? date
                            : date.mid(first + 1, second - first - 1) + QLatin1Char('/') + date.left(first) +
                                  QLatin1Char('/') + date.mid(second + 1),
                 quoteDate);
        // "N/A" is how the file leaves a value out, as an empty field does.
        LineNumbers numbers;
        const auto number = [&](const QString& field, const QString& name, const QString& made = {}) {
            const QString written = field.trimmed();
            if (written == QLatin1String("N/A"))
                return 0.0;
            return numbers.read(made.isNull() ? written : made, name, written);
        };
        Prices p;
        p.last = number(f[1], QStringLiteral("Chiusura"));
        const double change = number(f[4], QStringLiteral("Variazione"), CleanNumberText(f[4].trimmed()));
        p.open = number(f[5], QStringLiteral("Apertura"));
        p.high = number(f[6], QStringLiteral("Massimo"));
        p.low = number(f[7], QStringLiteral("Minimo"));
        const double volume = number(f[8], QStringLiteral("Volume"));
        if (refusedForNoNumber(numbers, context))
            continue;
        // The previous close is worked out from it, so it is held to the stored values' range.
        if (!HeldInSingle(change)) {
            context.refuseLine(NotHeldInSingleText(QStringLiteral("Variazione"), change));
            continue;
        }
        // The previous close is last minus change, from the fields as read; without a last there
        // is no change to tell.
        const double last = p.last;
        const bool lastMissing = fillMissingPrices(p);
        QuoteValues v = pricesOf(p);
        if (*v.Chiusura == 0)
            continue;
        v.Volume = volume;
        v.Differenza = lastMissing ? 0.0 : ChangeFromPreviousClose(last - change, last);
        (void)context.write(rn, quoteDate, v);
    }
}
