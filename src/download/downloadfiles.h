#pragma once
// Files of the download folder: the path a page slot's name stands for, and the lines of a page.

#include <optional>
#include <QFileInfoList>
#include <QString>
#include <QStringList>

// `folder` (with its trailing "/") followed by `name` when `name` is one plain file name: not
// empty, no "/", "\" or NUL, not "." or "..". Empty for any other name, so a name read from the
// page table never reaches outside the download folder.
QString DownloadFilePath(const QString& folder, const QString& name);

// Far above any page or quote file; a larger file is something else and is not read.
inline constexpr qint64 kMaxPageFileBytes = 32ll * 1024 * 1024;

// The lines of a page or quote file (Windows-1252; lines ending in CR LF, LF or CR, the ends
// removed); nullopt when it is no regular file, is too large or cannot be read (`failure`, when
// given, then says why).
std::optional<QStringList> ReadPageLines(const QString& path, QString* failure = nullptr);

// The files of `folder` itself (sub-folders aside) whose names match `pattern` ("*" and "?")
// without regard to case, in name order.
QFileInfoList MatchingFiles(const QString& folder, const QString& pattern);
// Deletes those files; a file that cannot be deleted stays, unreported.
void DeleteMatchingFiles(const QString& folder, const QString& pattern);
