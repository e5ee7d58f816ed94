#pragma once
// The fetch of one page or quote file into the download folder.

#include "core/pagetable.h"
#include "download/downloadfiles.h"

#include <QString>

// Long enough for a slow newspaper server, short enough that a dead one does not hold the
// evening's download for minutes.
inline constexpr int kPageFetchTimeoutMs = 30000;

// The largest body taken: its file, with the quotes and line end around it, is still one the
// page readers accept.
inline constexpr qint64 kMaxPageBodyBytes = kMaxPageFileBytes - 4;

// The first status panel while `url` is fetched: the address and " ...", or " ... " and its last
// 85 characters when it is longer than 84.
QString DownloadStatusText(const QString& url);

// Fetches `url` (read tolerantly: a blank goes as %20, nothing else is encoded; only http and
// https) into the download folder under the entry's file name, rewritten from the start: '"', the
// body's bytes as they came, '"', CR LF. A failed transfer (no answer in time, an error status,
// no network, a body over kMaxPageBodyBytes) and a refused address (empty, of another kind, no
// host) leave the file empty; a name that is no plain file name writes nothing. A file of 105 bytes or less is a failed fetch: its error text is shown
// for a second. True when the page was fetched.
bool DownloadPage(const QString& url, const PageEntry& page, int timeoutMs = kPageFetchTimeoutMs);
