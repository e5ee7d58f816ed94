#pragma once
// The fetch of one page or quote file into the download folder.

#include "core/pagetable.h"

#include <QString>

// Long enough for a slow newspaper server, short enough that a dead one does not hold the
// evening's download for minutes.
inline constexpr int kPageFetchTimeoutMs = 30000;

// The first status panel while `url` is fetched: the address and " ...", or " ... " and its last
// 85 characters when it is longer than 84.
QString DownloadStatusText(const QString& url);

// Fetches `url` (read tolerantly: a blank goes as %20, nothing else is encoded; only http and
// https) into the download folder under the entry's file name, rewritten from the start: '"', the
// body's bytes as they came, '"', CR LF. A failed transfer (no answer in time, an error status,
// no network) leaves the file empty; an address of another kind or a name that is no plain file
// name writes nothing. A file of 105 bytes or less is a failed fetch: its error text is shown
// for a second. True when the page was fetched.
bool DownloadPage(const QString& url, const PageEntry& page, int timeoutMs = kPageFetchTimeoutMs);
