/*
 * Imports fund values from two fixed-column text layouts into the quote store.
 * ImportSingleFundFile reads one fund per file and passes each line to ImportSecurityLines through
 * a parser that keeps the previous value, so that it can compute each day's change.
 * ImportFundsListFile reads a list file line by line itself. Each line gives a fund code and two
 * date/value pairs, which are written only to funds already stored, each line in its own
 * savepoint. Both functions add unreadable files and bad lines to `refused`. The two menu commands
 * fill a TextImportCommand and run it.
 */
#include "import/fundimport.h"
#include "core/database.h"
#include "core/linefields.h"
#include "core/numbertext.h"
#include "core/quotestore.h"

#include <QDate>
#include <QFileInfo>

namespace {
// A fund's value of a day: every price the value, no volume.
QuoteValues fundValue(double value) {
    QuoteValues v;
    v.Apertura = v.Minimo = v.Massimo = v.Chiusura = value;
    v.Volume = 0;
    return v;
}

const QString kFilter = QStringLiteral("File Testo (*.txt);;Tutti i File (*.*)");
const QString kLoading = QStringLiteral("Caricamento dei Valori dei Fondi da File ASCII ...");
const QString kTooMany = TooManySelectedText(QStringLiteral("Fondi"));
const QString kValueField = QStringLiteral("Valore");
} // namespace

Result ImportSingleFundFile(QuoteStore& store, const QString& fileName, const QString& folder,
                            QStringList& refused, const ImportProgress& progress) {
    if (fileName.isEmpty())
        return Result::success();
    // The code is the text before the first dot, in lower case: "ABC.TXT" gives "abc". A name with
    // no dot, or one that starts with a dot, gives an empty key.
    const qsizetype dot = fileName.indexOf(QLatin1Char('.'));
    const QString key = dot < 0 ? QString() : fileName.left(dot).toLower();
    if (key.isEmpty()) {
        // Without a code the values would belong to no fund, or to the wrong one.
        refused.append(fileName + QStringLiteral(": il nome del file non contiene il codice del fondo "
                                                 "(il testo prima del primo \".\")"));
        return Result::success();
    }
    const std::optional<QStringList> lines = ReadTextFileLines(folder + fileName);
    if (!lines) {
        refused.append(fileName + QStringLiteral(": file non leggibile"));
        return Result::success();
    }

    // Carries the last accepted value from line to line. Lines that are skipped or refused leave
    // it unchanged, so a change is always measured against the last good value.
    float previous = 0;
    return ImportSecurityLines(
        store, {key, QStringLiteral("FONDO"), QStringLiteral("Fondi Italiani"), key}, *lines, 0, fileName, refused,
        progress, [&previous](const QString& line) -> std::optional<LineQuote> {
            // The value starts at index 11, past the ten date characters and the separator. For
            // example, "01/02/2003 12.5" gives the date "01/02/2003" and the value "12.5".
            const QString valueText = line.mid(11);
            // A line with a blank date or a blank value is skipped without being refused.
            if (line.left(10).trimmed().isEmpty() || valueText.trimmed().isEmpty())
                return std::nullopt;
            // A date that does not read would put the value on another day.
            const QDate day = ReadDayFirstDate(line.left(10));
            if (!day.isValid())
                return std::nullopt;
            LineNumbers number;
            const double value = number.read(valueText, kValueField);
            if (!number.refusal().isEmpty()) // nor is it the next line's previous value
                return LineQuote{day, {}, number.refusal()};
            if (!HeldInSingle(value))
                return LineQuote{day, {}, NotHeldInSingleText(kValueField, value)};
            const double change = ChangeFrom(previous, value);
            // The value is kept as a float, the single precision it was just checked to fit.
            previous = float(value);
            LineQuote quote{day, fundValue(value), {}};
            if (change != 0)
                quote.values.Differenza = change; // a new row gets 0; a stored change stays
            return quote;
        });
}

Result ImportFundsListFile(QuoteStore& store, const QString& path, QStringList& refused,
                           const ImportProgress& progress) {
    const std::optional<QStringList> lines = ReadTextFileLines(path);
    if (!lines) {
        refused.append(QFileInfo(path).fileName() + QStringLiteral(": file non leggibile"));
        return Result::success();
    }
    const qsizetype count = lines->size();
    bool anyQuoteLine = false;
    for (qsizetype i = 0; i < count; ++i) {
        if (progress)
            progress(double(i) / double(count));
        const QString& line = (*lines)[i];
        // The code is in columns 1-18, trimmed and lower-cased so that it matches the way codes
        // are stored.
        const QString code = line.mid(0, 18).trimmed().toLower();
        if (code.isEmpty())
            continue; // no fund has an empty code
        // The offsets are zero-based: a date at 19-28 with its value at 30-36, and a date at 38-47
        // with its value at 49-55.
        const struct {
            QString date, value;
        } pairs[2] = {{line.mid(19, 10).trimmed(), line.mid(30, 7).trimmed()},
                      {line.mid(38, 10).trimmed(), line.mid(49, 7).trimmed()}};
        // This is checked before the archive lookup, so a file that lists only unknown funds is
        // still not refused for lacking quote lines.
        for (const auto& pair : pairs)
            anyQuoteLine = anyQuoteLine || (ReadFieldNumber(pair.value).kind == FieldNumber::Kind::Number &&
                                            ReadDayFirstDate(pair.date).isValid());
        // A lookup returns nullopt when it fails and 0 when no security has the code.
        const std::optional<qint32> found = store.findSecurity(kTextImportTicker, code);
        if (!found)
            return Result::failure(QStringLiteral("riga %1: ").arg(i + 1) + store.lastError());
        const qint32 rn = *found;
        if (rn == 0)
            continue; // only funds already in the archive are updated
        LineNumbers numbers;
        double values[2];
        QString notHeld;
        // Both values are read before anything is written, so one bad value refuses the whole
        // line. Of the two possible reasons, a read refusal wins over the first value that a
        // single cannot hold.
        for (int k = 0; k < 2; ++k) {
            values[k] = numbers.read(pairs[k].value, kValueField);
            if (notHeld.isEmpty() && !HeldInSingle(values[k]))
                notHeld = NotHeldInSingleText(kValueField, values[k]);
        }
        if (const QString why = numbers.refusal().isEmpty() ? notHeld : numbers.refusal(); !why.isEmpty()) {
            refused.append(RefusedLineText(QFileInfo(path).fileName(), i + 1, why));
            continue; // neither of its values is written
        }
        // The savepoint makes the line's two writes one unit, and a database failure returns
        // before it is released.
        SqliteSavepoint savepoint(store.handle(), "funds_list_line");
        if (!savepoint.begun().ok())
            return savepoint.begun();
        for (int k = 0; k < 2; ++k) {
            const auto& pair = pairs[k];
            // A pair with an empty value writes nothing, and its date is never parsed.
            if (pair.value.isEmpty())
                continue;
            const QDate day = ReadDayFirstDate(pair.date);
            if (!day.isValid()) {
                const Result kept = savepoint.release(); // the line's first pair, when written, stays
                return Result::failure(QStringLiteral("riga %1: data non valida \"%2\"").arg(i + 1).arg(pair.date) +
                                       (kept.ok() ? QString() : QStringLiteral("; ") + kept.error()));
            }
            if (!store.store(rn, day, fundValue(values[k])))
                return Result::failure(QStringLiteral("riga %1: ").arg(i + 1) + store.lastError());
        }
        const Result released = savepoint.release();
        if (!released.ok())
            return released;
    }
    // This is refused only when no line in the whole file paired a readable date with a number.
    if (!anyQuoteLine)
        refused.append(QFileInfo(path).fileName() + QStringLiteral(": ") + NoQuoteLinesReason());
    return Result::success();
}

void m_import4_Click() {
    TextImportCommand c;
    c.dialogTitle = QStringLiteral("Crea Titoli ed Importa Valori da File TXT singoli [Zelmik] ...");
    c.filter = kFilter;
    c.loadingStatus = kLoading;
    c.fileStatus = QStringLiteral("Importazione da File ASCII in corso.  Fondo: ");
    c.tooManyFiles = kTooMany;
    c.importFile = [](QuoteStore& store, const QString& path, QStringList& refused, const ImportProgress& progress) {
        // The folder is passed with a trailing "/", because ImportSingleFundFile joins it directly
        // to the file name.
        const QFileInfo info(path);
        return ImportSingleFundFile(store, info.fileName(), info.absolutePath() + QLatin1Char('/'), refused,
                                    progress);
    };
    RunTextImportCommand(c);
}

void m_import5_Click() {
    TextImportCommand c;
    c.dialogTitle = QStringLiteral("Importa Valori dei Fondi da File TXT [Zelmik] ...");
    c.filter = QStringLiteral("File TXT (*.txt);;Tutti i File (*.*)");
    c.severalFiles = false;
    c.keepFolder = false;
    c.loadingStatus = kLoading;
    c.tooManyFiles = kTooMany;
    c.alarmTestsWhenCancelled = true;
    // The list file goes to ImportFundsListFile whole, since that function already has the
    // importFile signature.
    c.importFile = ImportFundsListFile;
    RunTextImportCommand(c);
}
