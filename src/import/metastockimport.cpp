#include "import/metastockimport.h"
#include "core/database.h"
#include "core/helpers.h"
#include "core/percentchange.h"
#include "core/quotestore.h"
#include "core/sqlitestore.h"
#include "core/statement.h"
#include "import/metastockfiles.h"
#include "import/quoteimport.h"

#include <algorithm>
#include <cmath>
#include <QDir>
#include <QSet>
#include <QSqlError>
#include <QSqlQuery>
#include <optional>

namespace {
// Blanks and the NULs some writers pad with.
QString trimPadding(const QString& s) {
    qsizetype b = 0, e = s.size();
    auto pad = [](QChar c) { return c == QLatin1Char(' ') || c == QChar(0); };
    while (b < e && pad(s[b]))
        ++b;
    while (e > b && pad(s[e - 1]))
        --e;
    return s.mid(b, e - b);
}

// NumPeriodiAgg as a whole number, halves to even as the options always were read.
std::optional<qint64> recentPeriods(const QString& text) {
    bool ok = false;
    const double n = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(n) || std::fabs(n) > 1e9)
        return std::nullopt;
    return static_cast<qint64>(std::nearbyint(n));
}

struct FolderError {
    QString text;
    bool undoFolder = false; // what the folder stored can no longer be told apart: keep none of it
};

// Whether the security has any stored quote; nullopt when the table cannot be read.
std::optional<bool> hasStoredQuotes(QSqlDatabase db, qint32 rn) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT EXISTS (SELECT 1 FROM Valori WHERE RNTitolo = ?)"));
    q.addBindValue(rn);
    if (!q.exec() || !q.next())
        return std::nullopt;
    return q.value(0).toInt() != 0;
}

// Undoes what an entry wrote for a security that had no stored quote: its rows, and the security
// itself when the entry created it.
bool undoNewRows(QSqlDatabase db, qint32 rn, bool created) {
    QSqlQuery q(db);
    q.prepare(QStringLiteral("DELETE FROM Valori WHERE RNTitolo = ?"));
    q.addBindValue(rn);
    if (!q.exec())
        return false;
    if (!created)
        return true;
    q.prepare(QStringLiteral("DELETE FROM Titoli WHERE RN = ?"));
    q.addBindValue(rn);
    return q.exec();
}

// A Master entry that damage made: a symbol with control characters, or a first or last date
// that is no date. A good Master never holds one; a damaged one would make junk securities.
bool damagedEntry(const MetaStockMasterRecord& e, const QString& symbol) {
    if (!e.firstDate.isValid() || !e.lastDate.isValid())
        return true;
    return std::any_of(symbol.cbegin(), symbol.cend(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}

struct FolderRun {
    QSqlDatabase db;
    QuoteStore& store;
    const QString& folder;
    const FolderFiles& files;
    const MetaStockImportOptions& options;
    const std::function<void(const QString&)>& showStatus;
    QStringList& damagedFiles;
    QStringList& skippedEntries;
    QStringList& refusedFiles;
    QString masterPath;
    QSet<int>& takenFiles; // the data files an earlier entry of this Master already read
};

void writeEntryQuotes(const FolderRun& run, const MetaStockDataFileRead& read, qint32 rn);

// One entry of the Master (`number` counted from 1), written whole or not at all.
void importEntry(const FolderRun& run, const MetaStockMasterRecord& e, qsizetype number) {
    QSqlDatabase db = run.db;
    const MetaStockImportOptions& o = run.options;
    const QString symbol = trimPadding(e.symbol);
    if (symbol.isEmpty())
        return; // a blank symbol would match every other blank-symbol entry
    // A good Master gives each entry a data file of its own: a second entry naming one already
    // read is damage too, and reading the file again for it would only repeat the work.
    if (damagedEntry(e, symbol) || run.takenFiles.contains(e.fileNumber)) {
        run.skippedEntries.append(run.masterPath + QStringLiteral(", voce %1").arg(number));
        return;
    }
    const std::optional<qint32> known = run.store.findSecurity(o.tickerIndex, symbol);
    if (!known)
        throw FolderError{run.store.lastError()};
    qint32 rn = *known;
    if (rn == 0 && !o.createNew)
        return;
    run.takenFiles.insert(e.fileNumber);
    if (run.showStatus)
        run.showStatus(QStringLiteral("Importazione Base Dati Metastock in corso.  Titolo: ") + e.name);
    const QString dataName = MetaStockDataFileName(e.fileNumber);
    const QString found = run.files.find(dataName);
    const QString dataPath = found.isEmpty() ? run.folder + QLatin1Char('/') + dataName : found;
    const MetaStockDataFileRead read = ReadMetaStockDataFile(dataPath, e.fieldCount, e.timeFrame);
    // A file that gives no quote creates no security and is named, with the reason.
    if (read.quotes.empty()) {
        run.refusedFiles.append(
            dataPath + QStringLiteral(" (%1): ").arg(symbol) +
            (read.refusal.isEmpty() ? QStringLiteral("nessuna quotazione leggibile") : read.refusal));
        return;
    }
    if (read.truncated)
        run.damagedFiles.append(dataPath);
    // A security with stored quotes is written inside a savepoint, so an error puts back exactly what
    // it had. One without any (the usual case of a first import) needs none: deleting its rows undoes
    // the entry, and the savepoint's copy of every index page the security touches is saved.
    std::optional<bool> stored = rn == 0 ? std::optional<bool>(false) : hasStoredQuotes(db, rn);
    if (!stored)
        throw FolderError{StatementErrorText(db.lastError())};
    const bool fresh = !*stored;
    std::optional<SqliteSavepoint> savepoint;
    if (!fresh) {
        savepoint.emplace(run.store.handle(), "metastock_entry");
        if (!savepoint->begun().ok())
            throw FolderError{savepoint->begun().error()};
    }
    bool created = false;
    if (rn == 0) {
        rn = run.store.addSecurity(ValueOrSpace(trimPadding(e.name)).toString(), QStringLiteral("TITOLO"),
                                   ValueOrSpace(BasketNameFromPath(run.folder, o.basketDepth)).toString(),
                                   o.tickerIndex, symbol);
        if (rn == 0)
            throw FolderError{QStringLiteral("impossibile creare il titolo ") + symbol};
        created = true;
    }
    try {
        writeEntryQuotes(run, read, rn);
    } catch (FolderError& error) {
        run.store.forget();
        if (fresh && !undoNewRows(db, rn, created))
            error.undoFolder = true;
        throw;
    }
    if (savepoint && !savepoint->release().ok())
        throw FolderError{QStringLiteral("salvataggio non riuscito del titolo ") + symbol};
}

// The quotes read from one entry's data file, for the security `rn`.
void writeEntryQuotes(const FolderRun& run, const MetaStockDataFileRead& read, qint32 rn) {
    QSqlDatabase db = run.db;
    const MetaStockImportOptions& o = run.options;
    const auto& q = read.quotes;
    const qint64 r = static_cast<qint64>(q.size());
    qint64 first = 1;
    if (r > 0 && o.recentOnly) {
        QString failure;
        const auto stored = FindQuote(db, rn, q[0].Data, &failure);
        // Taken for a changed file, a quote that could not be read would have the whole file written.
        if (!failure.isEmpty())
            throw FolderError{failure};
        const bool differs = !stored || static_cast<float>(stored->Chiusura) != q[0].Chiusura;
        if (!differs) {
            const auto n = recentPeriods(o.NumPeriodiAgg);
            if (!n)
                throw FolderError{QStringLiteral("numero di periodi non valido: ") + o.NumPeriodiAgg};
            if (*n < r)
                first = r - *n;
        }
    }
    if (first <= r && !run.store.preload(rn))
        throw FolderError{run.store.lastError()};
    for (qint64 j = first; j <= r; ++j) {
        const MetaStockQuote& quote = q[j - 1];
        QuoteValues v;
        v.Apertura = quote.Apertura;
        v.Minimo = quote.Minimo;
        v.Massimo = quote.Massimo;
        v.Chiusura = quote.Chiusura;
        if (quote.Volume != 0)
            v.Volume = quote.Volume; // a new row gets 0 anyway; a stored volume stays
        v.Differenza = DailyPercentChange(j > 1 ? std::optional<float>(q[j - 2].Chiusura) : std::nullopt,
                                          quote.Chiusura);
        if (!run.store.store(rn, quote.Data, v))
            throw FolderError{run.store.lastError()};
        if ((j & 0x3FF) == 0)
            ProcessEventsThrottled();
    }
    run.store.forget();
}
} // namespace

QString BasketNameFromPath(const QString& path, int depth) {
    const QStringList parts = QDir::cleanPath(path.trimmed()).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (depth <= 0 || parts.isEmpty())
        return {};
    return parts.mid(qMax<qsizetype>(0, parts.size() - depth)).join(QLatin1Char(' '));
}

MetaStockFolderImport ImportMetaStockFolder(const QString& folder, const MetaStockImportOptions& options,
                                            const std::function<void(const QString& status)>& showStatus) {
    MetaStockFolderImport outcome;
    const QString dir = QDir::cleanPath(folder.trimmed());
    const MetaStockMaster master = ReadMetaStockMaster(dir);
    if (!master.unreadable.isEmpty()) {
        outcome.result = Result::failure(master.unreadable);
        return outcome;
    }
    if (!master.exists || master.headerCount == 0)
        return outcome;
    outcome.listed = master.headerCount;
    QuoteImport import(QStringLiteral("metastock_folder"));
    if (!import.begun().ok()) {
        outcome.result = import.begun();
        outcome.lockRefused = import.transaction.lockRefused();
        return outcome;
    }
    const FolderFiles files(dir);
    const QString masterPath = files.find(QStringLiteral("Master"));
    if (master.headerCount > qsizetype(master.entries.size()))
        outcome.damagedFiles.append(masterPath);
    QSet<int> takenFiles;
    const FolderRun run{import.db, import.store, dir, files, options, showStatus,
                        outcome.damagedFiles, outcome.skippedEntries, outcome.refusedFiles, masterPath,
                        takenFiles};
    QString failure;
    for (qsizetype i = 0; i < qsizetype(master.entries.size()); ++i) {
        try {
            importEntry(run, master.entries[size_t(i)], i + 1);
        } catch (const FolderError& e) {
            failure = e.text;
            if (e.undoFolder)
                import.transaction.rollback();
            break;
        }
        if (options.entryDone)
            options.entryDone(i + 1, qsizetype(master.entries.size()));
        ProcessEventsThrottled();
    }
    // What was stored before an error stays: the folder's transaction commits either way.
    outcome.result = import.finish(failure);
    outcome.lockRefused = import.transaction.lockRefused();
    return outcome;
}
