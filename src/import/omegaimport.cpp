#include "import/omegaimport.h"
#include "core/linefields.h"
#include "core/numbertext.h"
#include "core/quotestore.h"

#include <QDate>
#include <QFileInfo>
#include <optional>

namespace {
struct OmegaQuote {
    QDate day;
    // As read: a value single precision cannot hold is refused before any is filled or kept.
    double open = 0, high = 0, low = 0, close = 0, volume = 0;
    QString noNumber; // a field that holds no number refuses the line
};

// A quote line; nothing for a blank line or one whose date does not read.
std::optional<OmegaQuote> readQuoteLine(const QString& line) {
    if (line.trimmed().isEmpty() || line.left(10).trimmed().isEmpty())
        return std::nullopt;
    // MM/DD/YYYY rearranged as DD/MM/YYYY.
    OmegaQuote q;
    q.day = ReadDayFirstDate(line.mid(3, 3) + line.mid(0, 3) + line.mid(6, 4));
    if (!q.day.isValid())
        return std::nullopt;
    const ParsedFields f = ParseLine(line.mid(11), QLatin1Char('\t'));
    LineNumbers numbers;
    q.open = numbers.read(f[1], QStringLiteral("Apertura"));
    q.high = numbers.read(f[2], QStringLiteral("Massimo"));
    q.low = numbers.read(f[3], QStringLiteral("Minimo"));
    q.close = numbers.read(f[4], QStringLiteral("Chiusura"));
    q.volume = numbers.read(f[5], QStringLiteral("Volume"));
    q.noNumber = numbers.refusal();
    return q;
}

// A price the file leaves at 0 takes another of the same line, the open first.
void fillMissingPrices(OmegaQuote& q, float previousClose) {
    if (q.open == 0)
        q.open = q.close != 0 ? q.close : q.low != 0 ? q.low : q.high != 0 ? q.high : previousClose;
    if (q.low == 0)
        q.low = q.open;
    if (q.high == 0)
        q.high = q.open;
    if (q.close == 0)
        q.close = q.open;
}
} // namespace

Result ImportOmegaFile(QuoteStore& store, const QString& fileName, const QString& folder, QStringList& refused,
                       const ImportProgress& progress) {
    if (fileName.isEmpty())
        return Result::success();
    const std::optional<QStringList> lines = ReadTextFileLines(folder + fileName);
    if (!lines) {
        refused.append(fileName + QStringLiteral(": file non leggibile"));
        return Result::success();
    }
    const QString ticker = DeTab(lines->value(0).mid(7).trimmed());
    if (ticker.isEmpty()) {
        // Every such file would otherwise land in one security without a ticker.
        refused.append(fileName + QStringLiteral(": nessun ticker dall'ottavo carattere della prima riga"));
        return Result::success();
    }
    const qsizetype dot = fileName.indexOf(QLatin1Char('.'));
    const QString nome = dot < 0 ? QStringLiteral("") : fileName.left(dot);

    float previousClose = 0;
    return ImportSecurityLines(
        store, {nome, QStringLiteral("TITOLO"), QStringLiteral("Titoli Importati"), ticker}, *lines, 2, fileName,
        refused, progress, [&previousClose](const QString& line) -> std::optional<LineQuote> {
            std::optional<OmegaQuote> q = readQuoteLine(line);
            if (!q)
                return std::nullopt;
            if (!q->noNumber.isEmpty())
                return LineQuote{q->day, {}, q->noNumber}; // nor is it the next line's previous close
            QuoteValues read;
            read.Apertura = q->open;
            read.Minimo = q->low;
            read.Massimo = q->high;
            read.Chiusura = q->close;
            read.Volume = q->volume;
            if (QString notHeld = QuoteNotHeldInSingle(read); !notHeld.isEmpty())
                return LineQuote{q->day, {}, std::move(notHeld)}; // nor is it the next line's previous close
            const double change = ChangeFrom(previousClose, q->close); // before the filling
            fillMissingPrices(*q, previousClose);
            previousClose = float(q->close);
            if (q->close == 0)
                return std::nullopt;
            LineQuote quote{q->day, {}, {}};
            QuoteValues& v = quote.values;
            v.Apertura = q->open;
            v.Minimo = q->low;
            v.Massimo = q->high;
            v.Chiusura = q->close;
            // A new row gets 0 for both; a stored volume or change stays unless the file gives one.
            if (q->volume != 0)
                v.Volume = q->volume;
            if (change != 0)
                v.Differenza = change;
            return quote;
        });
}

void m_omegats_Click() {
    TextImportCommand c;
    c.dialogTitle = QStringLiteral("Crea Titoli ed Importa Valori da File ASCII [Omega TS] ...");
    c.filter = QStringLiteral("File Testo (*.txt);;Tutti i File (*.*)");
    c.loadingStatus = QStringLiteral("Caricamento dei Valori dei Titoli da File ASCII ...");
    c.fileStatus = QStringLiteral("Importazione da File ASCII in corso.  Titolo: ");
    c.tooManyFiles = TooManySelectedText(QStringLiteral("Titoli"));
    c.importFile = [](QuoteStore& store, const QString& path, QStringList& refused, const ImportProgress& progress) {
        const QFileInfo info(path);
        return ImportOmegaFile(store, info.fileName(), info.absolutePath() + QLatin1Char('/'), refused, progress);
    };
    RunTextImportCommand(c);
}
