/*
 * Exports stored quotes of one security, or of its whole basket, to a comma-separated text file.
 * ExportAscii checks that a first field is chosen and asks for a security. It then runs the query
 * once through ProposedExportName to learn whether there are rows and to propose a file name, and
 * asks for the path. WriteAsciiExport runs the query again and writes a header plus one line per
 * quote, the fields in the settings' order. The output is encoded in Windows-1252 with CRLF line
 * ends and goes through a ReplacedFile committed at the end.
 */
#include "import/asciiexport.h"
#include "core/cascades.h"
#include "core/files.h"
#include "core/chooser.h"
#include "core/database.h"
#include "core/finitequotes.h"
#include "core/helpers.h"
#include "core/mmanager.h"
#include "core/plainfilename.h"
#include "core/seams.h"
#include "core/statement.h"
#include "core/textcodec.h"

#include <QDir>
#include <QSqlError>
#include <QSqlQuery>

namespace {
using namespace WizardAscii;

// Fixed four decimals, so 12.5 becomes "12.5000".
QString number4(double v) { return QString::number(v, 'f', 4); }

// The quotes of the scope, basket and security bound as values; false with `failure` saying why.
bool runQuotes(QSqlQuery& q, const AsciiExportScope& scope, QString& failure) {
    // Built once; the trailing blank lets the scope's own "AND …" clause follow directly.
    static const QString select =
        QStringLiteral("SELECT Titoli.Nome, Titoli.Ticker1, Titoli.Ticker2, Titoli.Ticker3, Titoli.Ticker4, "
                       "Titoli.Ticker5, Titoli.Ticker6, Valori.Data, Valori.Apertura, Valori.Chiusura, Valori.Minimo, "
                       "Valori.Massimo, Valori.Volume FROM Titoli, Valori WHERE Titoli.RN = Valori.RNTitolo AND ") +
        FiniteQuoteCondition(QStringLiteral("Valori")) + QLatin1Char(' ');
    // Rows are read once, front to back, so the query needs no backward navigation.
    q.setForwardOnly(true);
    if (scope.wholeBasket) {
        const std::optional<QVariant> basket = BasketOfSecurity(scope.rnTitolo, &failure);
        if (!basket)
            return false;
        // The basket as stored, blanks and all: "Q " is not "Q"; a Null one is the securities without.
        q.prepare(select +
                  QStringLiteral("AND Titoli.Paniere IS ? ORDER BY Titoli.Nome, Titoli.RN, Valori.Data"));
        q.addBindValue(*basket);
    } else {
        // A single security's quotes come in date order.
        q.prepare(select + QStringLiteral("AND Valori.RNTitolo = ? ORDER BY Valori.Data"));
        q.addBindValue(scope.rnTitolo);
    }
    if (q.exec())
        return true;
    failure = StatementErrorText(q.lastError());
    return false;
}

// Column indices follow the select: 0 name, 1 to 6 tickers, 7 date, 8 to 12 prices and volume. The
// ticker index is clamped into 1..kTickers, so an index of 0 reads column 1 (Ticker1).
AsciiExportRow rowOf(const QSqlQuery& q, int tickerIndex) {
    AsciiExportRow r;
    r.nome = q.value(0).toString().trimmed();
    r.ticker = q.value(qBound(1, tickerIndex, kTickers)).toString().trimmed();
    r.data = DateFromDb(q.value(7));
    r.apertura = q.value(8).toDouble();
    r.chiusura = q.value(9).toDouble();
    r.minimo = q.value(10).toDouble();
    r.massimo = q.value(11).toDouble();
    r.volume = q.value(12).toDouble();
    return r;
}

const QString kFilter = QStringLiteral("File PRN (*.prn);;File TXT (*.txt);;Tutti i File (*)");
} // namespace

// Counts only the leading fields between 0 and Blank. For {Ticker, Data, Blank, Chiusura} it
// returns 2, so a field after a gap is never exported.
int ExportFieldCount(const WizardAsciiSettings& s) {
    int n = 0;
    while (n < kFields && s.fields[size_t(n)] >= 0 && s.fields[size_t(n)] < Blank)
        ++n;
    return n;
}

// Uses the same field count as the lines, so the header and each line have the same number of
// columns.
QString AsciiExportHeader(const WizardAsciiSettings& s) {
    QStringList tokens;
    for (int i = 0; i < ExportFieldCount(s); ++i)
        tokens.append(FieldToken(s.fields[size_t(i)]));
    return tokens.join(QLatin1Char(','));
}

// Period, time and open interest are constant texts ("D", "00:00", "0"), since the archive keeps
// only daily prices.
QString AsciiExportLine(const WizardAsciiSettings& s, const AsciiExportRow& row) {
    QStringList out;
    for (int i = 0; i < ExportFieldCount(s); ++i) {
        switch (s.fields[size_t(i)]) {
        case Ticker: out.append(row.ticker); break;
        case Periodo: out.append(QStringLiteral("D")); break;
        case Data: out.append(WizardDateText(row.data, s.dateFormat)); break;
        case Ora: out.append(QStringLiteral("00:00")); break;
        case Apertura: out.append(number4(row.apertura)); break;
        case Massimo: out.append(number4(row.massimo)); break;
        case Minimo: out.append(number4(row.minimo)); break;
        case Chiusura: out.append(number4(row.chiusura)); break;
        case Volume: out.append(number4(row.volume)); break;
        case OpenInterest: out.append(QStringLiteral("0")); break;
        case Descrizione: out.append(row.nome); break;
        default: break;
        }
    }
    return out.join(QLatin1Char(','));
}

// `hasRows` is false both for a scope without quotes and for a failed query; only `failure` tells
// them apart.
QString ProposedExportName(const WizardAsciiSettings& s, const AsciiExportScope& scope, bool* hasRows,
                           QString* failure) {
    QSqlQuery q(DataDatabase());
    QString why;
    const bool any = runQuotes(q, scope, why) && q.next();
    if (hasRows)
        *hasRows = any;
    if (failure)
        *failure = why;
    if (!any)
        return {};
    // For a basket the name is the basket's own text. For one security it is the ticker of the
    // first row.
    const QString name = PlainFileName(
        scope.wholeBasket ? BasketOfSecurity(scope.rnTitolo).value_or(QVariant()).toString().trimmed()
                          : rowOf(q, s.tickerIndex).ticker);
    // An empty name proposes nothing, so the dialog opens on the folder alone.
    return name.isEmpty() ? QString() : name + QStringLiteral(".prn");
}

Result WriteAsciiExport(const QString& path, const WizardAsciiSettings& s, const AsciiExportScope& scope,
                        const std::function<void(const QString&)>& showStatus) {
    QSqlQuery q(DataDatabase());
    if (QString failure; !runQuotes(q, scope, failure))
        return Result::failure(failure);
    // The written data only takes the path's place through commit() at the end; every earlier
    // return skips it.
    ReplacedFile file(path);
    if (const Result r = file.open(); !r)
        return r;
    const QString crlf = QStringLiteral("\r\n");
    QString buffer; // encoded a block at a time, not a line at a time
    bool first = true;
    QString shownName;
    qint64 rows = 0;
    while (q.next()) {
        const AsciiExportRow row = rowOf(q, s.tickerIndex);
        // Because basket rows are ordered by name, the status changes once per security rather
        // than per row.
        if (showStatus && (first || row.nome != shownName))
            showStatus(QStringLiteral("Esportazione su File ASCII in corso.  Titolo: ") + (shownName = row.nome));
        // The header is written only before the first row, so a query that returns no rows commits
        // an empty file.
        if (first)
            buffer += AsciiExportHeader(s) + crlf;
        first = false;
        buffer += AsciiExportLine(s, row) + crlf;
        // The buffer is flushed once it passes 65536 characters.
        if (buffer.size() > (1 << 16)) {
            if (const Result r = file.write(ToWindows1252(buffer)); !r)
                return r;
            buffer.clear();
        }
        // Events are let through once every 1024 rows.
        if ((++rows & 0x3FF) == 0)
            ProcessEventsThrottled();
    }
    // A next() that stopped on an error is told apart from the normal end by lastError.
    if (q.lastError().isValid())
        return Result::failure(StatementErrorText(q.lastError()));
    if (const Result r = file.write(ToWindows1252(buffer)); !r)
        return r;
    return file.commit();
}

void ExportAscii(const WizardAsciiSettings& s, bool wholeBasket, QWidget* parent) {
    if (ExportFieldCount(s) == 0) {
        ShowRefusal(QStringLiteral("Il Campo 1 della sequenza dei campi è vuoto: scegliere almeno il primo "
                                   "campo da esportare."));
        return;
    }
    MManager::ChooserCallerCode = 0;
    const qint32 rn = ShowSecurityChooser(parent);
    // An rn of 0 means the chooser was left without a choice, and the export ends silently.
    if (rn == 0)
        return;
    const AsciiExportScope scope{rn, wholeBasket};
    bool hasRows = false;
    QString failure;
    const QString proposed = ProposedExportName(s, scope, &hasRows, &failure);
    if (!failure.isEmpty()) {
        // Not the silence of a security without quotes: the export was asked for and did not happen.
        ShowError(failure);
        return;
    }
    // A security without quotes ends the export without a message or a dialog.
    if (!hasRows)
        return;
    const QString folder = MManager::AppFolder + QStringLiteral("Export/Ascii/");
    (void)CreatePrivateFolder(folder); // without it, the dialog starts elsewhere
    const QString path = Seams::dialogs().saveFile(
        wholeBasket ? QStringLiteral("Esporta i Dati dei Titoli del Paniere su File ASCII ...")
                    : QStringLiteral("Esporta i Dati del Titolo su File ASCII ..."),
        folder + proposed, kFilter);
    if (path.isEmpty())
        return;
    BusyScope busy(QStringLiteral("Esportazione Dati su File ASCII in corso ..."));
    ShowStatusPause(QStringLiteral("Esportazione Dati su File ASCII in corso ..."));
    const Result written = WriteAsciiExport(path, s, scope, ShowStatus);
    // On failure the error is shown and the final status is not.
    if (!written.ok()) {
        ShowError(written.error());
        return;
    }
    ShowStatusPause(QStringLiteral("Fine Esportazione Dati su File ASCII ..."));
}
