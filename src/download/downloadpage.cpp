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
} // namespace

QString DownloadStatusText(const QString& url) {
    if (url.size() < kStatusTail)
        return url + QStringLiteral(" ...");
    return QStringLiteral(" ... ") + url.right(kStatusTail);
}

bool DownloadPage(const QString& url, const PageEntry& page, int timeoutMs) {
    ShowStatus(DownloadStatusText(url));
    QString path = DownloadFilePath(MManager::DownloadFolder, page.FileName);
    // Names differing only in case are one page: the earlier file is replaced, never left beside.
    if (!path.isEmpty()) {
        if (const QString earlier = FindFileNoCase(MManager::DownloadFolder, page.FileName); !earlier.isEmpty())
            path = earlier;
    }
    const QUrl address(url, QUrl::TolerantMode);
    qint64 written = -1;
    if (!path.isEmpty()) {
        QFile file(path);
        // Emptied before the transfer, and also when the address is refused: a page of an earlier
        // run never passes for today's.
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate, QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
            written = 0;
            const HttpFetcher::Reply reply = fetchable(address)
                                                 ? Seams::http().fetch(address, timeoutMs, kMaxPageBodyBytes)
                                                 : HttpFetcher::Reply{Result::failure(url), {}};
            if (reply.result) {
                const QByteArray content = '"' + reply.body + "\"\r\n";
                if (file.write(content) == content.size() && file.flush())
                    written = content.size();
            }
            file.close();
        }
    }
    if (written > kFetchedAbove)
        return true;
    ShowStatusPause(QStringLiteral("Errore nello scaricamento della Pagina ") + page.FileName +
                    QStringLiteral(" !!!"));
    return false;
}
