#include "import/metastockupdate.h"
#include "core/files.h"
#include "core/helpers.h"
#include "core/mmanager.h"
#include "import/metastockimport.h"
#include "import/textimport.h"

#include <QDir>

namespace {
QStringList subFolders(const QString& folder) {
    QStringList out;
    const QDir dir(folder);
    // Real folders only: a link could lead the update outside the tree or into it a second time.
    const QStringList names =
        dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks, QDir::Name | QDir::IgnoreCase);
    out.reserve(names.size());
    for (const QString& name : names)
        out.append(dir.filePath(name));
    return out;
}
} // namespace

MetaStockFolders CollectMetaStockFolders(const QString& mainFolder) {
    MetaStockFolders f;
    f.level1 = subFolders(QDir::cleanPath(mainFolder));
    for (const QString& folder : f.level1)
        f.level2.append(subFolders(folder));
    return f;
}

// A folder that stopped on an error keeps what it stored, a damaged file gave only its readable
// records, a damaged Master entry gave nothing, and a data file without quotes created no security:
// the report says which ones.
QString MetaStockImportReport(const QStringList& failures, const QStringList& damaged,
                              const QStringList& skipped, const QStringList& refused) {
    QStringList report;
    if (!failures.isEmpty())
        report.append(QStringLiteral("importazione interrotta nelle cartelle:\n") +
                      failures.join(QLatin1Char('\n')));
    if (!damaged.isEmpty())
        report.append(QStringLiteral("file danneggiati o incompleti, importati fino all'ultimo dato "
                                     "leggibile:\n") +
                      damaged.join(QLatin1Char('\n')));
    if (!skipped.isEmpty())
        report.append(QStringLiteral("voci del MASTER danneggiate, non importate:\n") +
                      skipped.join(QLatin1Char('\n')));
    if (!refused.isEmpty())
        report.append(RefusedFilesText(refused));
    return report.join(QStringLiteral("\n\n"));
}

QString NotImportedWhileLockedText(const QStringList& folders) {
    return StoppedForLockText(QStringLiteral("l'aggiornamento si è fermato"), QStringLiteral("Cartelle non importate"),
                              folders);
}

QString NothingToImportText(const QString& mainFolder) {
    return QStringLiteral("Nessuna sottocartella di ") + QDir::toNativeSeparators(QDir::cleanPath(mainFolder)) +
           QStringLiteral(" contiene file MetaStock: nulla è stato importato.\n"
                          "I dati sono letti dalle sottocartelle della Cartella Principale (primo e secondo "
                          "livello), non dai file che si trovano nella cartella stessa.");
}

void UpdateFromMetaStockTree() {
    if (MManager::ChosenFolder.isEmpty())
        return;
    const QString mainFolder = MManager::MetaStock.DirMs.trimmed();
    if (mainFolder.isEmpty() || !QDir(mainFolder).exists()) {
        ShowRefusal(QStringLiteral("La Cartella Principale della Base Dati Metastock non è impostata o non "
                                   "esiste, impostarla nelle Opzioni di Aggiornamento ...") +
                    (mainFolder.isEmpty() ? QString() : QStringLiteral("\n") + mainFolder));
        return;
    }
    BusyScope busy(
        QStringLiteral("Aggiornamento del DataBase di Velantis con la Base Dati Metastock in corso ..."));
    if (!busy.acquired())
        return;

    const MetaStockFolders folders = CollectMetaStockFolders(mainFolder);
    double progress = 1;
    SetProgress(int(progress));
    ProcessEventsThrottled();
    const qsizetype total = folders.level1.size() + folders.level2.size();
    const double step = total > 0 ? 98.0 / double(total) : 0;
    MetaStockImportOptions options;
    options.tickerIndex = 1;
    options.createNew = MManager::MetaStock.FlagCreaNuovi;
    options.recentOnly = !MManager::MetaStock.FlagImportAll;
    options.NumPeriodiAgg = MManager::MetaStock.NumPeriodiAgg;
    QStringList failures, damaged, skipped, refused, notImported;
    bool anyMaster = false;
    // Inside a folder the bar moves on by its securities, within the folder's share.
    options.entryDone = [&progress, step](qsizetype done, qsizetype listed) {
        SetProgress(int(progress + step * double(done) / double(listed)));
    };
    // Both levels in their order, each folder with the depth its basket name takes.
    QList<std::pair<QString, int>> queue;
    for (const QString& folder : folders.level1)
        queue.append({folder, 1});
    for (const QString& folder : folders.level2)
        queue.append({folder, 2});
    for (qsizetype i = 0; i < queue.size(); ++i) {
        const auto& [folder, depth] = queue[i];
        options.basketDepth = depth;
        ShowStatus(QStringLiteral("Aggiornamento con la Base Dati Metastock in corso,  Directory:  ") + folder +
                   QStringLiteral("  ..."));
        const MetaStockFolderImport done = ImportMetaStockFolder(folder, options, ShowStatus);
        // Another copy holding the file would make every folder after this one wait as long again.
        if (done.lockRefused) {
            // Only folders with something to import are named.
            for (qsizetype j = i; j < queue.size(); ++j)
                if (j == i || !FolderFiles(queue[j].first).find(QStringLiteral("Master")).isEmpty())
                    notImported.append(queue[j].first);
            break;
        }
        anyMaster = anyMaster || done.listed > 0 || !done.result.ok();
        damaged.append(done.damagedFiles);
        skipped.append(done.skippedEntries);
        refused.append(done.refusedFiles);
        if (!done.result.ok())
            failures.append(folder + QStringLiteral(": ") + done.result.error());
        progress += step;
        SetProgress(int(progress));
        ProcessEventsThrottled();
    }
    ShowStatus(QStringLiteral("Fine Aggiornamento con la Base Dati Metastock ..."));
    SetProgress(100);
    QString report = MetaStockImportReport(failures, damaged, skipped, refused);
    if (!notImported.isEmpty())
        report.prepend(NotImportedWhileLockedText(notImported) +
                       (MManager::Download.TestAllarmi ? QStringLiteral("\n\n") + AlarmTestsNotRunText() : QString()) +
                       (report.isEmpty() ? QString() : QStringLiteral("\n\n")));
    if (!report.isEmpty())
        ShowError(report);
    else if (!anyMaster)
        ShowInformation(NothingToImportText(mainFolder));

    // The alarm tests would wait for the same copy's lock.
    if (MManager::Download.TestAllarmi && notImported.isEmpty())
        RunImportAlarmTests();
}
