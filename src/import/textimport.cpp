/*
 * Shared steps of the ASCII imports. A file is read as Windows-1252 lines under a size cap, and
 * its security is found by ticker or created. Each dated line's quote is written inside one
 * savepoint per file. RunTextImportCommand asks for the files, checks that the selection fits the
 * name buffer and opens one transaction for all of them. It then calls the command's importFile
 * for each file with a progress callback, commits what was stored even after a failure, reports
 * refused files and lines, and runs the alarm tests only when the commit stored something.
 */
#include "import/textimport.h"
#include "core/alarmrun.h"
#include "core/chooser.h"
#include "core/database.h"
#include "core/files.h"
#include "core/helpers.h"
#include "core/linefields.h"
#include "core/lockwait.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/percentchange.h"
#include "core/quotechanges.h"
#include "core/quotestore.h"
#include "core/seams.h"
#include "core/sqlitestore.h"
#include "core/textcodec.h"
#include "core/windowregistry.h"

#include <QFileInfo>

namespace {
// Far above any file of daily quotes; a larger file is something else and is not read whole.
constexpr qint64 kMaxTextFileBytes = 64ll * 1024 * 1024;
// What the file dialog could hand back: the folder and every name, each after a NUL.
void finish() {
    ShowStatusPause(QStringLiteral("Fine Elaborazione ..."));
}
} // namespace

// Measures the selection as the dialog's name buffer would hold it: the first path's folder once,
// then one separator and the name for each file. Example: folder "C:/q" (4) with "a.txt" and
// "bb.txt" gives 4 + 6 + 7 = 17. An empty selection always fits.
bool SelectionFits(const QStringList& paths, qsizetype limit) {
    if (paths.isEmpty())
        return true;
    qsizetype length = QFileInfo(paths.first()).absolutePath().size();
    for (const QString& path : paths)
        length += 1 + QFileInfo(path).fileName().size();
    return length <= limit;
}

QString TooManySelectedText(const QString& what) {
    return QStringLiteral("Troppi %1 selezionati !!!   Ripetere il comando selezionando meno %1.").arg(what);
}

// Nothing when ReadRegularFile, given the 64 MiB cap, gives no result. Otherwise the bytes are
// decoded as Windows-1252 and split into lines.
std::optional<QStringList> ReadTextFileLines(const QString& path) {
    const RegularFileRead file = ReadRegularFile(path, kMaxTextFileBytes);
    if (!file.result)
        return std::nullopt;
    return TextLines(FromWindows1252(file.bytes));
}

// Zero when the close rounds to 0 in single precision or DailyPercentChange gives no value.
// Example: a value of 1e-50 becomes 0.0f and gives 0.
double ChangeFrom(float previous, double value) {
    // The value is stored in single precision: the change is taken from what is stored.
    const auto close = static_cast<float>(value);
    if (close == 0.0f)
        return 0.0;
    return DailyPercentChange(previous, close).value_or(0.0f);
}

// A lookup with no value is a database error, while 0 means no such ticker and the security is
// created. A created record numbered 0 means the add failed. A found or created security is then
// preloaded into the store before any quote is written.
Result OpenImportedSecurity(QuoteStore& store, const ImportedSecurity& security, qint32* rn) {
    const std::optional<qint32> found = store.findSecurity(kTextImportTicker, security.ticker);
    if (!found)
        return Result::failure(store.lastError());
    *rn = *found;
    if (*rn == 0) {
        DiscardSecurityChooser();
        *rn = store.addSecurity(security.nome, security.tipo, security.paniere, kTextImportTicker, security.ticker);
        if (*rn == 0)
            return Result::failure(QStringLiteral("impossibile creare ") + security.ticker + QStringLiteral(": ") +
                                   store.lastError());
    }
    if (!store.preload(*rn))
        return Result::failure(store.lastError());
    return Result::success();
}

QString NoQuoteLinesReason() {
    return QStringLiteral("nessuna riga con una data e un prezzo validi");
}

QString RefusedFilesText(const QStringList& refused) {
    return refused.isEmpty() ? QString() : QStringLiteral("file non importati:\n") + refused.join(QLatin1Char('\n'));
}

QString RefusedLineText(const QString& fileName, qsizetype lineNumber, const QString& reason) {
    return fileName + QStringLiteral(", riga %1: ").arg(lineNumber) + reason;
}

// The security is opened only at the first line that yields a quote. A file without such a line
// therefore creates nothing and is listed in refused, with success returned. Progress is i/count
// before each line, starting at firstLine. Lines the parser returns as nothing are skipped
// silently. A store error returns before release(), so this file's savepoint is not kept.
Result ImportSecurityLines(QuoteStore& store, const ImportedSecurity& security, const QStringList& lines,
                           qsizetype firstLine, const QString& fileName, QStringList& refused,
                           const std::function<void(double fraction)>& progress, const QuoteOfLine& quoteOf) {
    SqliteSavepoint savepoint(store.handle(), "security_file");
    if (!savepoint.begun().ok())
        return savepoint.begun();
    qint32 rn = 0;
    const qsizetype count = lines.size();
    for (qsizetype i = firstLine; i < count; ++i) {
        if (progress)
            progress(double(i) / double(count));
        const std::optional<LineQuote> q = quoteOf(lines[i]);
        if (!q)
            continue;
        if (!q->refused.isEmpty()) {
            refused.append(RefusedLineText(fileName, i + 1, q->refused));
            continue;
        }
        if (rn == 0) {
            const Result opened = OpenImportedSecurity(store, security, &rn);
            if (!opened.ok())
                return opened;
        }
        if (!store.store(rn, q->day, q->values))
            return Result::failure(store.lastError());
    }
    if (rn == 0) {
        refused.append(fileName + QStringLiteral(": ") + NoQuoteLinesReason());
        return Result::success();
    }
    store.forget();
    return savepoint.release();
}

// The stop-loss and take-profit test runs first, then the trendline test, each only when its
// command is registered. Progress goes to 50 and then 100. When the run reports a stop after the
// first test, the second is skipped and the message says so.
void RunImportAlarmTests(bool fromZero) {
    if (fromZero)
        SetProgress(0);
    AlarmTestRun run;
    if (WindowRegistry::hasCommand(QLatin1String(Names::TestStopLossTakeProfit))) {
        ShowStatusPause(QStringLiteral("Test degli Stop Loss e Take Profit ..."));
        WindowRegistry::runCommand(QLatin1String(Names::TestStopLossTakeProfit));
    }
    SetProgress(50);
    ProcessEventsThrottled();
    if (run.stopped()) {
        SetProgress(100);
        ShowError(run.stopText() + QStringLiteral("\n\nIl test delle perforazioni Trendline non è stato eseguito."));
        return;
    }
    if (WindowRegistry::hasCommand(QLatin1String(Names::TestTrendlineBreaks))) {
        ShowStatusPause(QStringLiteral("Test delle perforazioni Trendline ..."));
        WindowRegistry::runCommand(QLatin1String(Names::TestTrendlineBreaks));
    }
    SetProgress(100);
    ProcessEventsThrottled();
    if (run.stopped())
        ShowError(run.stopText());
}

// Example: stopped "x", heading "File" and names a, b give LockRefusalText() followed by ": x.",
// "File:", "a" and "b" on separate lines.
QString StoppedForLockText(const QString& stopped, const QString& heading, const QStringList& names) {
    return LockRefusalText() + QStringLiteral(": ") + stopped + QStringLiteral(".\n") + heading +
           QStringLiteral(":\n") + names.join(QLatin1Char('\n'));
}

QString AlarmTestsNotRunText() {
    return QStringLiteral("I test degli allarmi non sono stati eseguiti.");
}

void RunTextImportCommand(const TextImportCommand& command) {
    if (MManager::Busy)
        return; // a long operation is running; its event loop let this command through
    const QStringList paths = Seams::dialogs().openFiles(command.dialogTitle, MManager::ChosenFolder,
                                                         command.filter, command.severalFiles);
    // No paths means the dialog was cancelled. With alarmTestsWhenCancelled set, the tests still
    // run then, over the quotes already stored.
    if (paths.isEmpty()) {
        if (command.alarmTestsWhenCancelled && MManager::Download.TestAllarmi) {
            BusyScope busy(command.loadingStatus);
            if (MManager::Download.TestAllarmi)
                RunImportAlarmTests();
            finish();
        }
        return;
    }
    // kTextImportNameBuffer bounds the total length that SelectionFits counts.
    if (!SelectionFits(paths, kTextImportNameBuffer)) {
        ShowRefusal(command.tooManyFiles);
        return;
    }
    // The next dialog then opens in the first file's folder. The trailing '/' matches the folder
    // form that ImportOmegaFile joins with a file name.
    if (command.keepFolder)
        MManager::ChosenFolder = QFileInfo(paths.first()).absolutePath() + QLatin1Char('/');

    BusyScope busy(command.loadingStatus);
    // When the busy state cannot be taken, the command returns with nothing read or stored.
    if (!busy.acquired())
        return;
    ShowStatusPause(command.loadingStatus);
    SetProgress(25);

    QStringList refused;
    QString failure;
    // Nothing was stored when the transaction did not begin or its commit failed: the alarm tests
    // would test the old quotes.
    bool stored = false, lockRefused = false;
    {
        QSqlDatabase db = DataDatabase();
        // One transaction covers every chosen file. Each file's savepoint inside it lets a
        // database error undo only that file.
        Transaction transaction(db, QStringLiteral("text_import"));
        if (!transaction.begun().ok()) {
            failure = transaction.begun().error();
            // Kept here too, so that a transaction refused for another copy's lock is reported as
            // a lock stop rather than as a plain failure.
            lockRefused = transaction.lockRefused();
        } else {
            QuoteStore store(db);
            const double files = double(paths.size());
            // Holds the last value sent, so SetProgress is called only when the whole-number
            // percentage changes.
            int shown = 25;
            for (qsizetype i = 0; i < paths.size(); ++i) {
                const QString name = QFileInfo(paths[i]).fileName();
                if (!command.fileStatus.isEmpty())
                    ShowStatus(command.fileStatus + name);
                const ImportProgress progress = [&](double fraction) {
                    // Example: with 4 files and the second (i = 1) half done, 25 + int(75 × 1.5 /
                    // 4) = 25 + 28 = 53.
                    const int value = 25 + int(75.0 * (double(i) + fraction) / files);
                    if (value != shown)
                        SetProgress(shown = value);
                    ProcessEventsThrottled();
                };
                const Result done = command.importFile(store, paths[i], refused, progress);
                // Brings the bar to the end of this file's share even when importFile reported
                // less progress or none.
                progress(1.0);
                if (!done.ok()) {
                    // The first failing file ends the loop, and the later files are not read.
                    failure = name + QStringLiteral(": ") + done.error();
                    break;
                }
            }
            // What was stored before a failure stays: the transaction commits either way.
            const Result committed = transaction.commit();
            if (committed.ok())
                AnnounceQuotesChanged();
            stored = committed.ok();
            lockRefused = transaction.lockRefused();
            // A commit error goes after any file failure, on its own line.
            if (!committed.ok())
                failure += (failure.isEmpty() ? QString() : QStringLiteral("\n")) +
                           QStringLiteral("dati non salvati: ") + committed.error();
        }
    }
    const bool testsDue = MManager::Download.TestAllarmi;
    QStringList report;
    if (lockRefused) {
        // The whole import was undone: every chosen file, and nothing its lines were refused for.
        QStringList names;
        for (const QString& path : paths)
            names.append(QFileInfo(path).fileName());
        report.append(StoppedForLockText(QStringLiteral("l'importazione si è fermata e nulla è stato importato"),
                                         QStringLiteral("File non importati"), names));
    } else {
        if (!failure.isEmpty())
            report.append(QStringLiteral("importazione interrotta:\n") + failure);
        if (!refused.isEmpty())
            report.append(QStringLiteral("file o righe non importati:\n") + refused.join(QLatin1Char('\n')));
    }
    // The tests are named as not run only when they were due and nothing was stored.
    if (!stored && testsDue)
        report.append(AlarmTestsNotRunText());
    if (!report.isEmpty())
        ShowError(report.join(QStringLiteral("\n\n")));

    // The tests run after any error report has been shown, and only when the commit kept the new
    // quotes.
    if (stored && testsDue)
        RunImportAlarmTests();
    finish();
}
