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

// The name the installer builds a database under until it is whole (one installer at a time holds
// the install lock, so the name is fixed and a stale one is the installer's to remove).
QString PartialFileName(const QString& path);

// Renames `from` to `to` unless `to` already exists, in one step.
Result RenameNoReplace(const QString& from, const QString& to);

// Replaces `path` whole or not at all. The bytes go first to a partial file of this write alone,
// ".<name>.<eight letters or digits>.tmp" beside the file, so two writers of one file never touch
// each other's; every write is checked, and the data is synced and the file closed before that
// partial file is renamed over `path`. Any failure removes the partial file, leaves the earlier file
// as it was and gives "Impossibile scrivere il file <path>: <the system's reason>".
// A new file is the user's only (0600); an existing one keeps its mode. A link is followed to the
// file it names. What is not a regular file, or a file the user may not write, is not replaced.
class ReplacedFile {
public:
    explicit ReplacedFile(const QString& path);
    ~ReplacedFile(); // a partial file never committed is removed
    ReplacedFile(const ReplacedFile&) = delete;
    ReplacedFile& operator=(const ReplacedFile&) = delete;

    Result open();
    // All of `bytes`, or the failure; after one, every later call gives that same failure.
    Result write(const QByteArray& bytes);
    // Syncs and closes the partial file: after success only the rename is left, so several files
    // can be finished first and committed together.
    Result finish();
    // finish() when not done yet, then the rename over `path`.
    Result commit();
    const QString& path() const { return path_; }

private:
    Result fail(int error);
    QString path_;
    QString target_;  // the file replaced: `path` or the file its link names
    QString partial_; // this write's own partial file, once opened
    int fd_ = -1;
    bool opened_ = false;
    bool finished_ = false;
    bool committed_ = false;
    Result state_;
};

// `bytes` as the whole new content of `path`, through ReplacedFile.
Result ReplaceFile(const QString& path, const QByteArray& bytes);

// Removes, from `folder`, the partial files that ReplacedFile and WriteNewFile name
// (".<name>.<eight letters or digits>.tmp") and a killed write left: only those untouched for at
// least an hour, so that a write still going on, in this copy or another, is never disturbed.
void RemoveLeftoverPartials(const QString& folder);

// Creates `path` with `bytes`, readable by the user only (0600), never over an existing file:
// written under a partial file of its own (as ReplacedFile names it), then renamed, so the name
// shows only a whole file.
Result WriteNewFile(const QString& path, const QByteArray& bytes);
