#include "download/downloadpage.h"
#include "core/files.h"
#include "core/helpers.h"
#include "core/mmanager.h"
#include "core/seams.h"
#include "download/downloadfiles.h"

#include <QFile>
#include <QUrl>

namespace {
// A page of 101 characters or less is an empty page or a short error line, not quotes.
constexpr qint64 kFetchedAbove = 105;
constexpr int kStatusTail = 85;

bool fetchable(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

// The page's file in the download folder; names differing only in case are one page, so the
// earlier file is the one written, never left beside. Empty for a name that is no plain file name.
QString pageFilePath(const PageEntry& page) {
    const QString path = DownloadFilePath(MManager::DownloadFolder, page.FileName);
    if (path.isEmpty())
        return {};
    const QString earlier = FindFileNoCase(MManager::DownloadFolder, page.FileName);
    return earlier.isEmpty() ? path : earlier;
}

Result emptyFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return Result::failure(QStringLiteral("Impossibile scrivere il file %1: %2").arg(path, file.errorString()));
    return Result::success();
}

// The failure shown for a second; `reason` is the system's, when the file was at fault.
bool failed(const PageEntry& page, const QString& reason = {}) {
    QString text = QStringLiteral("Errore nello scaricamento della Pagina ") + page.FileName + QStringLiteral(" !!!");
    if (!reason.isEmpty())
        text += QLatin1Char(' ') + reason;
    ShowStatusPause(text);
    return false;
}
} // namespace

QString DownloadStatusText(const QString& url) {
    if (url.size() < kStatusTail)
        return url + QStringLiteral(" ...");
    return QStringLiteral(" ... ") + url.right(kStatusTail);
}

bool HasPageAddress(const QString& url) {
    return !url.trimmed().isEmpty();
}

Result EmptyPageFile(const PageEntry& page) {
    const QString path = pageFilePath(page);
    return path.isEmpty() ? Result::success() : emptyFile(path);
}

bool DownloadPage(const QString& url, const PageEntry& page, int timeoutMs) {
    ShowStatus(DownloadStatusText(url));
    const QString path = pageFilePath(page);
    if (path.isEmpty())
        return failed(page);
    // Emptied before the transfer, and also when the address is refused: a page of an earlier
    // run never passes for today's, not even when the program is stopped during the transfer.
    if (const Result r = emptyFile(path); !r)
        return failed(page, r.error());
    const QUrl address(url, QUrl::TolerantMode);
    if (!fetchable(address))
        return failed(page);
    const HttpFetcher::Reply reply = Seams::http().fetch(address, timeoutMs, kMaxPageBodyBytes);
    if (!reply.result)
        return failed(page);
    // Whole or not at all: a page cut by a full disk would convert into a table whose last
    // number lost its digits; the file stays empty instead.
    const QByteArray content = '"' + reply.body + "\"\r\n";
    if (const Result r = ReplaceFile(path, content); !r)
        return failed(page, r.error());
    if (content.size() <= kFetchedAbove)
        return failed(page);
    return true;
}
