#pragma once
// The fetch of one page or quote file into the download folder.

#include "core/pagetable.h"
#include "core/result.h"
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

// True when a slot's address is more than blanks; a slot without one is not fetched.
bool HasPageAddress(const QString& url);

// Empties the entry's file in the download folder (made when missing; an earlier file whose name
// differs only in case is the one emptied), so that no page of an earlier run is converted or
// imported in place of today's. Nothing for a name that is no plain file name. The failure names
// the file and the system's reason.
Result EmptyPageFile(const PageEntry& page);

// Fetches `url` (read tolerantly: a blank goes as %20, nothing else is encoded; only http and
// https) into the download folder under the entry's file name: the file is emptied first, then
// replaced whole by '"', the body's bytes as they came, '"', CR LF. A failed transfer (no answer
// in time, an error status, no network, a body over kMaxPageBodyBytes), a refused address (empty,
// of another kind, no host) and a page that cannot be written whole (a full disk) leave the file
// empty; a name that is no plain file name writes nothing. A file of 105 bytes or less is a failed
// fetch. A failure shows "Errore nello scaricamento della Pagina <name> !!!" for a second, followed
// by the file's failure when the file could not be written. True when the page was fetched.
bool DownloadPage(const QString& url, const PageEntry& page, int timeoutMs = kPageFetchTimeoutMs);
