/*
 * Imports one wizard ASCII quote file and supplies the lists the wizard offers. The whole file is
 * read as Windows-1252, and each line is split into at most eleven fields on "," or ";" once its
 * double quotes are dropped. The settings say which quantity each field position holds. Dates are
 * decoded at the fixed places of the chosen format, and missing prices are filled from the others.
 * All writes go through one QuoteImport transaction. Each run of consecutive lines with one ticker
 * is a savepoint that finds or creates the security, preloads its stored rows once per file and is
 * released when the ticker changes.
 */
#include "import/wizardascii.h"
#include "core/chooser.h"
#include "core/database.h"
#include "core/files.h"
#include "core/helpers.h"
#include "core/linefields.h"
#include "core/mmanager.h"
#include "core/numbertext.h"
#include "core/percentchange.h"
#include "core/quotestore.h"
#include "core/sqlitestore.h"
#include "core/textcodec.h"
#include "import/metastockimport.h"
#include "import/quoteimport.h"
#include "import/textimport.h"

#include <QSet>
#include <QSqlQuery>
#include <optional>

namespace WizardAscii {
// The order must match the Field enum, because an item's index is its Field value. The quantity
// readers name a refused field by FieldItems()[item].
const QStringList& FieldItems() {
    static const QStringList items{QStringLiteral("Ticker"),
                                   QStringLiteral("Periodo (verrà ignorato)"),
                                   QStringLiteral("Data"),
                                   QStringLiteral("Ora (verrà ignorata)"),
                                   QStringLiteral("Apertura"),
                                   QStringLiteral("Massimo"),
                                   QStringLiteral("Minimo"),
                                   QStringLiteral("Chiusura"),
                                   QStringLiteral("Volume"),
                                   QStringLiteral("Open/Interest (verrà ignorato)"),
                                   QStringLiteral("Descrizione Titolo"),
                                   QStringLiteral(" ")};
    return items;
}

// The table holds one token for each of Field 0 to 10, so kFields bounds it. Blank (11), negative
// values and larger values give an empty string.
QString FieldToken(int item) {
    static const char* const tokens[] = {"<ticker>", "<per>", "<date>", "<time>", "<open>", "<high>",
                                         "<low>",    "<close>", "<vol>",  "<o/i>",  "<name>"};
    return item >= 0 && item < kFields ? QString::fromLatin1(tokens[item]) : QString();
}

// A format's index here is the dateFormat of the settings, and it selects the row of kDatePlaces
// with the same index.
const QStringList& DateFormats() {
    static const QStringList formats{
        QStringLiteral("mm/dd/yy"),   QStringLiteral("mm/dd/yyyy"), QStringLiteral("dd/mm/yy"),
        QStringLiteral("dd/mm/yyyy"), QStringLiteral("yy/mm/dd"),   QStringLiteral("yy/dd/mm"),
        QStringLiteral("yyyy/mm/dd"), QStringLiteral("yyyy/dd/mm"), QStringLiteral("mmddyy"),
        QStringLiteral("mmddyyyy"),   QStringLiteral("ddmmyy"),     QStringLiteral("ddmmyyyy"),
        QStringLiteral("yymmdd"),     QStringLiteral("yyddmm"),     QStringLiteral("yyyymmdd"),
        QStringLiteral("yyyyddmm")};
    return formats;
}

const QStringList& TickerItems() {
    static const QStringList items{QStringLiteral("Ticker 1"), QStringLiteral("Ticker 2"),
                                   QStringLiteral("Ticker 3"), QStringLiteral("Ticker 4"),
                                   QStringLiteral("Ticker 5"), QStringLiteral("Ticker 6")};
    return items;
}
} // namespace WizardAscii

namespace {
// The most fields GetDelimitedField can reach; the import itself reads only kFields.
constexpr int kMaxFields = 21;

bool isSeparator(QChar c) { return c == QLatin1Char(',') || c == QLatin1Char(';'); }

// The first `count` fields of a line as views into `clean`, the line without its double quotes
// (dropping them first is the same as dropping them field by field: a separator between quotes
// still separates).
template <size_t N>
void splitFields(QStringView clean, std::array<QStringView, N>& out) {
    // Fields the line lacks stay as empty views. The loop also stops at i == size so the last
    // field is emitted: "a,,b" gives "a", "", "b", and an empty line gives one empty field. Fields
    // beyond N are dropped.
    out.fill(QStringView());
    size_t field = 0;
    qsizetype start = 0;
    for (qsizetype i = 0; i <= clean.size() && field < N; ++i) {
        if (i == clean.size() || isSeparator(clean[i])) {
            out[field++] = clean.mid(start, i - start);
            start = i + 1;
        }
    }
}

// A line without double quotes is returned as it is.
QString withoutQuotes(const QString& line) {
    if (!line.contains(QLatin1Char('"')))
        return line;
    QString s = line;
    s.remove(QLatin1Char('"'));
    return s;
}

// Where each format takes its day, month and year: 1-based start; the year's length is given.
struct DatePlaces {
    // Day and month are always two characters wide.
    int day, month, year, yearLength;
};
// Each row follows DateFormats and assumes one-character separators. For example, format 0
// "mm/dd/yy" is {4, 1, 7, 2}, so "12/31/99" gives month "12" at 1, day "31" at 4 and year "99" at
// 7. Format 8 "mmddyy" is {3, 1, 5, 2}.
constexpr DatePlaces kDatePlaces[WizardAscii::kDateFormats] = {
    {4, 1, 7, 2}, {4, 1, 7, 4}, {1, 4, 7, 2}, {1, 4, 7, 4}, {7, 4, 1, 2}, {4, 7, 1, 2},
    {9, 6, 1, 4}, {6, 9, 1, 4}, {3, 1, 5, 2}, {3, 1, 5, 4}, {1, 3, 5, 2}, {1, 3, 5, 4},
    {5, 3, 1, 2}, {3, 5, 1, 2}, {7, 5, 1, 4}, {5, 7, 1, 4}};

// A piece of digits only; -1 for anything else, an empty piece included.
int digitsValue(QStringView piece) {
    // Only pieces of two or four characters reach this, so v cannot overflow.
    if (piece.isEmpty())
        return -1;
    int v = 0;
    for (QChar c : piece) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        v = v * 10 + (c.unicode() - '0');
    }
    return v;
}

// The start is 1-based. A start past the end gives an empty piece, and a short field gives a
// truncated one. For example, "1/2/99" read as "mm/dd/yy" takes month "1/", which is no number, so
// the date is invalid.
QStringView piece(QStringView field, int start, int length) {
    const qsizetype from = start - 1;
    if (from >= field.size())
        return {};
    return field.mid(from, qMin<qsizetype>(length, field.size() - from));
}

// rn 0 means the block has no security: it was not found and was not created, and its lines are
// skipped.
struct AsciiBlockSecurity {
    qint32 rn = 0;
    QString nome;
};

// Securities are found by their trimmed ticker, as they are created, so a ticker written with
// blanks around it finds the security its first line made. `failure` says why the security could
// be neither found nor created.
AsciiBlockSecurity findOrCreate(QuoteStore& store, const WizardAsciiSettings& s, const QString& ticker,
                                const QString& description, QString& failure) {
    const QString t = ticker.trimmed();
    AsciiBlockSecurity found;
    // nullopt means the lookup itself failed. A stored value of 0 means no security has that
    // ticker.
    const std::optional<qint32> stored = store.findSecurity(s.tickerIndex, t);
    if (!stored) {
        failure = QStringLiteral("impossibile cercare il titolo ") + t + QStringLiteral(": ") + store.lastError();
        return found;
    }
    found.rn = *stored;
    if (found.rn != 0) {
        QSqlQuery q(DataDatabase());
        q.prepare(QStringLiteral("SELECT Nome FROM Titoli WHERE RN = ?"));
        q.addBindValue(found.rn);
        // If this query fails, the name stays empty and only the status text shows it.
        if (q.exec() && q.next())
            found.nome = q.value(0).toString();
        return found;
    }
    // The chooser's tree no longer holds every security the import may reach.
    if (MManager::ChooserLoaded)
        DiscardSecurityChooser();
    // Without createNew, a ticker that is not found returns rn 0 with no failure, so its lines are
    // left out silently.
    if (!s.createNew)
        return found;
    const QString d = description.trimmed();
    // A blank description falls back to the trimmed ticker.
    found.nome = ValueOrSpace(d.isEmpty() ? t : d).toString();
    found.rn = store.addSecurity(found.nome, QStringLiteral("TITOLO"),
                                 QString::fromLatin1(WizardAscii::kImportedBasket), s.tickerIndex, t);
    // addSecurity returns 0 when it cannot create the security; the caller then ends the file.
    if (found.rn == 0)
        failure = QStringLiteral("impossibile creare il titolo ") + t + QStringLiteral(": ") + store.lastError();
    return found;
}
} // namespace

QString GetDelimitedField(const QString& line, int n) {
    // n is 1-based and the split holds only kMaxFields fields.
    if (n < 1 || n > kMaxFields)
        return {};
    const QString clean = withoutQuotes(line);
    std::array<QStringView, kMaxFields> fields;
    splitFields(clean, fields);
    return fields[size_t(n - 1)].toString();
}

QDate WizardDateFromField(QStringView field, int dateFormat) {
    if (dateFormat < 0 || dateFormat >= WizardAscii::kDateFormats)
        return {};
    const DatePlaces& p = kDatePlaces[dateFormat];
    const int day = digitsValue(piece(field, p.day, 2));
    const int month = digitsValue(piece(field, p.month, 2));
    const QStringView yearText = piece(field, p.year, p.yearLength);
    int year = digitsValue(yearText);
    // The size check catches a field too short for the year. For example, "12/31/9" gives year
    // "9", whose size is 1.
    if (day < 0 || month < 0 || year < 0 || (yearText.size() != 2 && yearText.size() != 4))
        return {};
    // The pivot is 30: "29" becomes 2029 and "30" becomes 1930.
    if (yearText.size() == 2)
        year += year < 30 ? 2000 : 1900;
    // A day that does not exist, such as 31/02, or a month of 0 yields an invalid QDate.
    return QDate(year, month, day);
}

// "yyyy" is tried before "yy" so a four-digit year is not read as two short ones. Other characters
// are copied. For example, 5 March 2024 in "dd/mm/yy" gives "05/03/24". An index outside the list
// gives an empty pattern and so an empty text.
QString WizardDateText(const QDate& date, int dateFormat) {
    const QString format = WizardAscii::DateFormats().value(dateFormat);
    QString out;
    for (qsizetype i = 0; i < format.size();) {
        const QStringView rest = QStringView(format).mid(i);
        if (rest.startsWith(u"yyyy")) {
            out += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
            i += 4;
        } else if (rest.startsWith(u"yy")) {
            out += QStringLiteral("%1").arg(date.year() % 100, 2, 10, QLatin1Char('0'));
            i += 2;
        } else if (rest.startsWith(u"mm")) {
            out += QStringLiteral("%1").arg(date.month(), 2, 10, QLatin1Char('0'));
            i += 2;
        } else if (rest.startsWith(u"dd")) {
            out += QStringLiteral("%1").arg(date.day(), 2, 10, QLatin1Char('0'));
            i += 2;
        } else {
            out += format[i++];
        }
    }
    return out;
}

AsciiFileImport ImportAsciiFile(const QString& path, const WizardAsciiSettings& s,
                                const std::function<void(const QString&)>& showStatus,
                                const std::function<void(int)>& progress) {
    using namespace WizardAscii;
    AsciiFileImport outcome;
    // The caller names the file beside the reason.
    const RegularFileRead file = ReadRegularFile(path, kMaxAsciiQuoteFileBytes);
    if (!file.result) {
        outcome.result = Result::failure(file.reason);
        return outcome;
    }
    const QString text = FromWindows1252(file.bytes);

    // Where each quantity stands; a later field list naming it again wins. -1: not in the file.
    int at[kFieldItems];
    // Items named by no field list stay at -1. For example, if lists 2 and 5 both name Data,
    // at[Data] is 5. Blank and values out of range are skipped.
    std::fill(std::begin(at), std::end(at), -1);
    for (int i = 0; i < kFields; ++i)
        if (s.fields[size_t(i)] >= 0 && s.fields[size_t(i)] < Blank)
            at[s.fields[size_t(i)]] = i;
    // An absent quantity reads as an empty view.
    auto fieldOf = [&at](const std::array<QStringView, kFields>& f, int item) {
        return at[item] < 0 ? QStringView() : f[size_t(at[item])];
    };

    QuoteImport import(QStringLiteral("ascii_file"));
    // When the transaction cannot begin, nothing is read into the store, and lockRefused tells the
    // caller whether another copy's lock was the cause.
    if (!import.begun().ok()) {
        outcome.result = import.begun();
        outcome.lockRefused = import.transaction.lockRefused();
        return outcome;
    }
    QuoteStore& store = import.store;
    std::optional<SqliteSavepoint> block;
    // Each security is preloaded at most once per file, even when its ticker comes back in a later
    // block.
    QSet<qint32> preloaded;
    QString failure;

    QString previousTicker;
    // The previous line's close for the same ticker. It feeds the daily change and is the last
    // fallback for the open.
    float previousClose = 0;
    // The block being written: its ticker (as in the file) and its security.
    bool inBlock = false;
    QString blockTicker;
    AsciiBlockSecurity security;
    // inBlock is cleared first, so a failed release still leaves no open block. Returning false
    // makes the loop stop with the failure set.
    auto endBlock = [&]() -> bool {
        inBlock = false;
        if (block && !block->release().ok()) {
            block.reset();
            failure = QStringLiteral("salvataggio non riuscito del titolo ") + blockTicker.trimmed();
            return false;
        }
        block.reset();
        return true;
    };

    std::array<QStringView, kFields> f;
    bool anyQuoteLine = false;
    const qsizetype total = text.size();
    qsizetype lineNumber = 0;
    int shownPercent = -1;
    for (qsizetype start = 0; start < total;) {
        const QStringView raw = NextTextLine(text, start);
        // f holds views into raw or clean, and clean lives only for this iteration, so the views
        // must not outlive it.
        const QString clean = raw.contains(QLatin1Char('"')) ? withoutQuotes(raw.toString()) : QString();
        splitFields(clean.isNull() ? raw : QStringView(clean), f);

        const QStringView ticker = fieldOf(f, Ticker);
        // A change of ticker or a blank line clears the previous close, so a ticker's first line
        // has no previous close to measure against.
        if (ticker != previousTicker || raw.isEmpty())
            previousClose = 0;
        const QDate day = WizardDateFromField(fieldOf(f, Data), s.dateFormat);
        LineNumbers numbers;
        const auto numberOf = [&](int item) { return numbers.read(fieldOf(f, item), FieldItems()[item]); };
        QuoteValues read;
        read.Apertura = numberOf(Apertura);
        read.Massimo = numberOf(Massimo);
        read.Minimo = numberOf(Minimo);
        read.Chiusura = numberOf(Chiusura);
        read.Volume = numberOf(Volume);
        // A line with a field that holds no number, or a value single precision cannot hold, is
        // refused whole, before any price is filled from it or it becomes the next line's previous close.
        const QString notHeld = numbers.refusal().isEmpty() ? QuoteNotHeldInSingle(read) : numbers.refusal();
        // These single-precision copies are only used once the refusal check has passed.
        float open = float(*read.Apertura), high = float(*read.Massimo), low = float(*read.Minimo),
              close = float(*read.Chiusura);
        double difference = 0;
        if (notHeld.isEmpty()) {
            // The change uses the close as read, before any filling, so a line whose close was 0
            // gets no change.
            difference = close != 0 ? DailyPercentChange(previousClose, close).value_or(0.0) : 0.0;
            // The fallback order is close, then low, then high, then the previous close. For
            // example, a line giving only a close of 10 becomes 10 for all four prices. An
            // all-zero line after a close of 11 becomes 11 for all four prices and is stored. On a
            // ticker's first line, an all-zero line keeps close 0 and is skipped.
            if (open == 0)
                open = close != 0 ? close : low != 0 ? low : high != 0 ? high : previousClose;
            if (low == 0)
                low = open;
            if (high == 0)
                high = open;
            if (close == 0)
                close = open;
            // This is set before the date check, so a line later skipped for its date still
            // becomes the previous close.
            previousClose = close;
        }
        // The ticker is copied because the view dies with the line.
        if (ticker != previousTicker)
            previousTicker = ticker.toString();

        // Every 1024 lines, progress is measured as the character position over the text length.
        // For example, a position of half the text reports 50. The callback fires only when the
        // percent changes.
        if (++lineNumber % 1024 == 0) {
            const int percent = int(qint64(start) * 100 / qMax<qsizetype>(total, 1));
            if (progress && percent != shownPercent)
                progress(shownPercent = percent);
            ProcessEventsThrottled();
        }
        // The block is closed before the blank and header checks, so any line with another ticker
        // ends it, even one that is then skipped.
        if (inBlock && ticker != blockTicker && !endBlock())
            break;
        if (ticker.isEmpty() || ticker.compare(u"<ticker>", Qt::CaseInsensitive) == 0)
            continue;
        if (!notHeld.isEmpty()) {
            // lineNumber counts every line from 1, blank and header lines included.
            outcome.refusedLines.append(QStringLiteral("riga %1: ").arg(lineNumber) + notHeld);
            continue;
        }
        // A day that is no date would land on another quote; prices that are all 0 would
        // overwrite a stored quote's good ones.
        if (!day.isValid() || close == 0)
            continue;
        anyQuoteLine = true;
        // The first quote line of a ticker's run opens the savepoint and supplies the description
        // used if the security is created.
        if (!inBlock) {
            inBlock = true;
            blockTicker = ticker.toString();
            block.emplace(store.handle(), "ascii_block");
            if (!block->begun().ok()) {
                failure = block->begun().error();
                block.reset();
                break;
            }
            security = findOrCreate(store, s, blockTicker, fieldOf(f, Descrizione).toString(), failure);
            if (!failure.isEmpty())
                break;
            // A security that was not found and not created makes the whole block's lines skip at
            // the check below until the ticker changes.
            if (security.rn != 0 && showStatus)
                showStatus(QStringLiteral("Importazione da File ASCII in corso.  Titolo: ") + security.nome);
            if (security.rn != 0 && !preloaded.contains(security.rn)) {
                preloaded.insert(security.rn);
                if (!store.preload(security.rn)) {
                    failure = store.lastError();
                    break;
                }
            }
        }
        if (security.rn == 0)
            continue;
        QuoteValues v;
        v.Apertura = open;
        v.Minimo = low;
        v.Massimo = high;
        v.Chiusura = close;
        // A volume of 0 is not written, so a stored volume is kept.
        if (*read.Volume != 0)
            v.Volume = read.Volume; // a new row gets 0 anyway; a stored volume stays
        if (difference != 0)
            v.Differenza = difference;
        // A store failure ends the file, and the open block is rolled back by the reset below.
        if (!store.store(security.rn, day, v)) {
            failure = store.lastError();
            break;
        }
        ++outcome.stored;
    }
    // endBlock reports a failed release through failure, which then reaches finish.
    if (failure.isEmpty() && inBlock)
        endBlock();
    // anyQuoteLine is set even when the block's security was skipped, so such a file is not
    // refused as having no quote lines.
    if (failure.isEmpty() && !anyQuoteLine)
        failure = NoQuoteLinesReason(); // nothing was created for it
    block.reset(); // a block that ended on an error is rolled back
    if (progress)
        progress(100);
    // What was stored before an error stays.
    outcome.result = import.finish(failure);
    if (import.transaction.lockRefused()) {
        outcome.lockRefused = true;
        outcome.stored = 0; // the commit was refused: the file's lines were undone
    }
    return outcome;
}
