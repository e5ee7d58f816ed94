/*
 * Imports the downloaded page files into the quote archive. PageImport and PageImportF each build
 * a list of positions, each a file name, a minimum size and a parser, and hand it to importPages.
 * importPages runs every parser inside one transaction through a shared PageImportContext and
 * moves the progress on after each position. It stops at the first failed archive read and rolls
 * everything back. Only after a commit does it announce the changed quotes and show the refused
 * lines.
 */
#include "download/pageimport.h"
#include "core/database.h"
#include "core/files.h"
#include "core/helpers.h"
#include "core/quotechanges.h"
#include "download/downloadfiles.h"
#include "download/pageparsers.h"

#include <QFileInfo>

namespace {
// A page must be strictly larger than this to be parsed, so a file of exactly 6000 bytes is
// skipped.
constexpr qint64 kNewspaperPageMinBytes = 6000;
constexpr qint64 kYahooFileMinBytes = 1000;

using PageParser = void (*)(const QString&, PageImportContext&);

struct PagePosition {
    QString name;
    qint64 sizeAbove = 0; // parsed only when larger
    PageParser parser = nullptr;
};

// Runs each position's parser on its file when the file is there and large enough, moving the
// progress on and letting the event loop run after every position. All writes go in one
// transaction, stored whole or not at all.
PageImportOutcome importPages(const QString& folder, const QList<PagePosition>& positions, int advance,
                              const PageImportProgress& progress, const QStringList& passedOver) {
    QSqlDatabase db = DataDatabase();
    Transaction transaction(db, QStringLiteral("page_import"));
    // Returns before any parser runs, also telling whether another copy holding the data file
    // refused the lock.
    if (!transaction.begun())
        return {transaction.begun(), transaction.lockRefused()};
    QStringList refusedLines;
    QString readFailure;
    {
        PageImportContext context(db);
        const FolderFiles files(folder);
        for (const PagePosition& position : positions) {
            // An empty DownloadFilePath leaves `path` empty, so the position is skipped but its
            // progress still counts.
            const QString path = DownloadFilePath(folder, position.name).isEmpty() ? QString() : files.find(position.name);
            // A name in `passedOver` keeps its earlier archived text: its file is not read even
            // when it exists.
            const bool today = !passedOver.contains(position.name, Qt::CaseInsensitive);
            if (today && !path.isEmpty() && QFileInfo(path).size() > position.sizeAbove)
                position.parser(path, context);
            // Progress moves on for every position, parsed or skipped, including the one whose
            // read failed.
            if (progress)
                progress(advance);
            // After a failed archive read the remaining positions are neither parsed nor counted
            // for progress.
            if (!context.failure().isEmpty())
                break;
            ProcessEventsThrottled();
        }
        // Both results are copied out inside the block, so the context is destroyed before the
        // transaction is committed or rolled back.
        refusedLines = context.refusedLines();
        readFailure = context.failure();
    }
    // A page read against an archive that could not be read is not stored in part: rolled back whole.
    if (!readFailure.isEmpty())
        return {Result::failure(readFailure)};
    Result committed = transaction.commit();
    if (!committed)
        return {std::move(committed), transaction.lockRefused()};
    // Listeners hear of changed quotes only once the commit succeeded.
    AnnounceQuotesChanged();
    // Refused lines come as one message, one per line, in reading order, after the data is stored.
    if (!refusedLines.isEmpty())
        ShowError(QStringLiteral("righe non importate:\n") + refusedLines.join(QLatin1Char('\n')));
    return {};
}
} // namespace

PageImportOutcome PageImport(const QString& folder, const PageTableSlots& pageSlots, const PageImportProgress& progress,
                const QStringList& passedOver) {
    QList<PagePosition> positions = {
        {QStringLiteral("B_24OM30.TXT"), kNewspaperPageMinBytes, PageTitoliS24O},
        {QStringLiteral("B_24OMID.TXT"), kNewspaperPageMinBytes, PageTitoliS24O},
        {QStringLiteral("B_24ONM.TXT"), kNewspaperPageMinBytes, PageTitoliS24O},
        {QStringLiteral("B_24OIIT.TXT"), kNewspaperPageMinBytes, PageIndiciS24O},
        {QStringLiteral("B_24OIMO.TXT"), kNewspaperPageMinBytes, PageIndiciS24O},
    };
    // Slots 8 to 22 inclusive add 15 positions, giving 20 in all.
    for (int slot = 8; slot <= 22; ++slot)
        positions.append({pageSlots.slot(slot).FileName, kYahooFileMinBytes, PageTitoliYahoo});
    // 20 positions at 4 each move the progress on by 80.
    return importPages(folder, positions, 4, progress, passedOver);
}

PageImportOutcome PageImportF(const QString& folder, const PageImportProgress& progress, const QStringList& passedOver) {
    QList<PagePosition> positions;
    for (int page = 1; page <= 5; ++page)
        positions.append({QStringLiteral("F_24OP%1.TXT").arg(page), kNewspaperPageMinBytes, PageFondiS24O});
    // 5 positions at 15 each move the progress on by 75.
    return importPages(folder, positions, 15, progress, passedOver);
}
