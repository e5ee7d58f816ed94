#pragma once
// Files of the data folder and files written on Windows: lookups without regard to letter case
// ("MASTER", "f1.DAT", "velantis.ini"), bounded reads of regular files only, and files and
// folders created whole and private to the user.

#include "core/result.h"

#include <QByteArray>
#include <QHash>
#include <QString>

// `name` inside `folder`: the exact name when it is a file, else one whose name differs only in
// letter case; empty when there is none.
QString FindFileNoCase(const QString& folder, const QString& name);

// The files of one folder, listed once, for many lookups without regard to letter case.
class FolderFiles {
public:
    explicit FolderFiles(const QString& folder);
    // The full path as FindFileNoCase gives it, or empty. Where several names differ only in
    // case, the first in name order is taken.
    QString find(const QString& name) const;

private:
    QString folder_;
    QHash<QString, QString> byLowerName_;
};

// What ReadRegularFile gives: the bytes, or a failure whose text names the file
// ("Impossibile leggere il file <path>: <reason>"); `reason` alone, for messages that name the
// file in words of their own.
struct RegularFileRead {
    QByteArray bytes;
    Result result;
    QString reason;
};

// The whole of a regular file (or of a link to one) of at most `maxBytes`. A folder, a named
// pipe, a device or a socket is refused without reading it, and so is a larger file: nothing
// waits for a writer or reads without end.
RegularFileRead ReadRegularFile(const QString& path, qint64 maxBytes);
// The same, but a larger file gives its first `maxBytes` (formats whose header cannot address more).
RegularFileRead ReadRegularFileStart(const QString& path, qint64 maxBytes);

// Why `path` cannot be taken as a regular file ("il percorso è una cartella, non un file"; the
// system's description when it cannot be looked at); empty when it is one or a link to one.
QString NotRegularFileReason(const QString& path);

// Creates `folder` and every missing folder above it, each readable by the user only (0700).
// Existing folders are left as they are.
Result CreatePrivateFolder(const QString& folder);

// The name a file is written under until it is whole.
QString PartialFileName(const QString& path);

// Renames `from` to `to` unless `to` already exists, in one step.
Result RenameNoReplace(const QString& from, const QString& to);

// Creates `path` with `bytes`, readable by the user only (0600), never over an existing file:
// written under PartialFileName first (a stale one is replaced), then renamed, so the name
// shows only a whole file.
Result WriteNewFile(const QString& path, const QByteArray& bytes);
