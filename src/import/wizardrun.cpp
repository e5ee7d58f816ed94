/*
 * Carries out the operation chosen in the import/export wizard. RunWizardOperation does nothing
 * while MManager::Busy is set; otherwise it hands off to the MetaStock folder import, the ASCII
 * file import or ExportAscii. Both imports hold a BusyScope for their run and report status and
 * progress as they go. Each gathers its failures into one message at the end, and runs the import
 * alarm tests only when choices.runTests is set and no lock refusal stopped the run.
 * MManager::ChosenFolder is shared state: the folder chooser fills it for the MetaStock import,
 * and the ASCII import opens its file dialog there and stores the chosen files' folder back into
 * it.
 */
#include "import/wizardrun.h"
#include "core/chooser.h"
#include "core/helpers.h"
#include "core/mmanager.h"
#include "core/names.h"
#include "core/seams.h"
#include "core/windowregistry.h"
#include "import/asciiexport.h"
#include "import/metastockimport.h"
#include "import/metastockupdate.h"
#include "import/textimport.h"

#include <QDir>
#include <QFileInfo>

namespace {
void importMetaStock(const WizardState& choices, QWidget* parent) {
    // The chooser's answer comes back through MManager::ChosenFolder. An empty value after the
    // chooser closes ends the import before any busy scope or status is set.
    MManager::FolderChooserMode = 1;
    ExecRegisteredWindow(QLatin1String(Names::FolderChooser), parent);
    if (MManager::ChosenFolder.isEmpty())
        return;
    BusyScope busy(QStringLiteral("Importazione di una Cartella Metastock in corso ..."));
    // Another operation holds the busy state, so return quietly with no message.
    if (!busy.acquired())
        return;
    ShowStatusPause(QStringLiteral("Importazione di una Cartella Metastock in corso ..."));
    DiscardSecurityChooser();
    MetaStockImportOptions options;
    options.basketDepth = 1;
    options.tickerIndex = choices.ascii.tickerIndex;
    options.createNew = choices.ascii.createNew;
    options.recentOnly = false;
    // Progress is the share of listed entries done, cut to a whole percent: 3 of 12 entries gives
    // 25.
    options.entryDone = [](qsizetype done, qsizetype listed) { SetProgress(int(100.0 * double(done) / double(listed))); };
    ProcessEventsThrottled();
    // ShowStatus receives the import's own status lines. The returned record carries what is used
    // below: the lock refusal, the folder's result, the damaged, skipped and refused lists, and
    // the count of listed entries.
    const MetaStockFolderImport done = ImportMetaStockFolder(MManager::ChosenFolder, options, ShowStatus);
    ShowStatus(QStringLiteral("Fine importazione Base Dati Metastock ..."));
    ProcessEventsThrottled();
    if (done.lockRefused) {
        // Nothing of the folder was stored: the alarm tests would test the old quotes.
        ShowError(StoppedForLockText(QStringLiteral("l'importazione si è fermata e nulla è stato importato"),
                                     QStringLiteral("Cartella non importata"),
                                     {QDir::toNativeSeparators(QDir::cleanPath(MManager::ChosenFolder))}) +
                  (choices.runTests ? QStringLiteral("\n\n") + AlarmTestsNotRunText() : QString()));
        ShowStatusPause(QStringLiteral("Fine Elaborazione ..."));
        // Returning here skips both the report and the alarm tests.
        return;
    }
    // The folder's own error, prefixed with the folder, joins the per-file lists. An empty report
    // means none of them has anything to tell.
    const QString report = MetaStockImportReport(
        done.result.ok() ? QStringList{} : QStringList{MManager::ChosenFolder + QStringLiteral(": ") +
                                                       done.result.error()},
        done.damagedFiles, done.skippedEntries, done.refusedFiles);
    // Errors win over the empty-folder notice: the notice shows only when the report is empty and
    // no entry was listed.
    if (!report.isEmpty())
        ShowError(report);
    else if (done.listed == 0)
        ShowInformation(QStringLiteral("La cartella ") + QDir::toNativeSeparators(MManager::ChosenFolder) +
                        QStringLiteral(" non contiene file MetaStock: nulla è stato importato."));
    // The alarm tests run whether or not the report showed errors; only the lock refusal above
    // skips them.
    if (choices.runTests)
        RunImportAlarmTests();
    ShowStatusPause(QStringLiteral("Fine Elaborazione ..."));
}

// `settings` is called again for each file and for the closing notice, so it reads the wizard's
// current choices each time.
void importAscii(const WizardState& choices, const std::function<WizardAsciiSettings()>& settings) {
    BusyScope busy(QStringLiteral("Caricamento Dati da File ASCII ..."));
    // Another operation holds the busy state, so return quietly with no message.
    if (!busy.acquired())
        return;
    ShowStatusPause(QStringLiteral("Caricamento Dati da File ASCII ..."));
    // The dialog starts in the folder kept from the last choice.
    const QStringList files = Seams::dialogs().openFiles(
        QStringLiteral("Import Dati da File ASCII ..."), MManager::ChosenFolder,
        QStringLiteral("File PRN (*.prn);;File TXT (*.txt);;Tutti i File (*)"), true);
    // A cancelled dialog ends the run with only the closing status.
    if (files.isEmpty()) {
        ShowStatusPause(QStringLiteral("Fine Elaborazione ..."));
        return;
    }
    const QString folder = QFileInfo(files.first()).absolutePath();
    // The whole selection is refused when SelectionFits says it does not fit kWizardNameBuffer;
    // ChosenFolder then keeps its old value.
    if (!SelectionFits(files, kWizardNameBuffer)) {
        ShowRefusal(TooManySelectedText(QStringLiteral("Titoli")));
        ShowStatusPause(QStringLiteral("Fine Elaborazione ..."));
        return;
    }
    // Stored with one trailing slash: "C:/dati" becomes "C:/dati/", while a root "/" that already
    // ends in one stays as it is.
    MManager::ChosenFolder = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    ProcessEventsThrottled();
    QStringList failed, notImported;
    int imported = 0;
    qint64 stored = 0;
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString& path = files[i];
        ShowStatus(QStringLiteral("Importazione da File ASCII in corso.  File: ") + QFileInfo(path).fileName());
        // A fresh settings() per file lets a choice changed during the run count from the next
        // file.
        const AsciiFileImport done = ImportAsciiFile(path, settings(), ShowStatus, SetProgress);
        // Another copy holding the file would make every file after this one wait as long again.
        if (done.lockRefused) {
            // This file and every one after it go to the not-imported list; their stored counts
            // and failures are not added.
            notImported = files.mid(i);
            break;
        }
        // Stored quotes are summed for every file that ran, failed ones included, while `imported`
        // counts only the files whose result is ok.
        stored += done.stored;
        if (done.result.ok())
            ++imported;
        else
            failed.append(path + QStringLiteral(": ") + done.result.error());
        // Each refused line becomes its own entry, as "path, line".
        for (const QString& line : done.refusedLines)
            failed.append(path + QStringLiteral(", ") + line);
        ProcessEventsThrottled();
    }
    // The lock notice and the failure list are joined by a blank line into one message box.
    QStringList report;
    if (!notImported.isEmpty())
        report.append(StoppedForLockText(QStringLiteral("l'importazione si è fermata"), QStringLiteral("File non importati"),
                                         notImported) +
                      (choices.runTests ? QStringLiteral("\n\n") + AlarmTestsNotRunText() : QString()));
    if (!failed.isEmpty())
        report.append(QStringLiteral("Importazione non riuscita, o non completa, dei file:\n") +
                      failed.join(QLatin1Char('\n')));
    // The no-quotes notice shows only when there is nothing to report and no file stored a quote.
    // Its wording follows the current createNew choice.
    if (!report.isEmpty())
        Seams::dialogs().messageBox({report.join(QStringLiteral("\n\n")), MManager::MainCaption});
    else if (stored == 0)
        // Lines with quotes for none of the archive's securities, and no new one to be created.
        ShowInformation(settings().createNew
                            ? QStringLiteral("Nessuna quotazione importata dai file scelti.")
                            : QStringLiteral("Nessuna quotazione importata dai file scelti: i loro titoli non sono "
                                             "nell'archivio con il ticker di riferimento e la creazione dei nuovi "
                                             "titoli non è selezionata."));
    // The alarm tests would wait for the same copy's lock.
    if (imported > 0 && choices.runTests && notImported.isEmpty())
        RunImportAlarmTests();
    ShowStatusPause(QStringLiteral("Fine Elaborazione ..."));
}
} // namespace

// Returns at once while another operation is busy. The export receives one snapshot of settings().
void RunWizardOperation(const WizardState& choices, const std::function<WizardAsciiSettings()>& settings,
                        QWidget* parent) {
    if (MManager::Busy)
        return;
    switch (choices.operation) {
    case WizardState::MetaStockImport: importMetaStock(choices, parent); break;
    case WizardState::AsciiImport: importAscii(choices, settings); break;
    case WizardState::AsciiExport: ExportAscii(settings(), choices.exportAll, parent); break;
    }
}
