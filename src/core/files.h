#pragma once
// Files of the data folder and files written on Windows: lookups without regard to letter case
// ("MASTER", "f1.DAT", "velantis.ini"), bounded reads of regular files only, and files and
// folders created whole and private to the user.

#include "core/result.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>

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

// The partial file of one write of `path`, beside it: ".<name>.<eight letters or digits>.tmp", the
// name part shortened (from its end) where the whole, or the whole with a database's "-journal",
// would be longer than the folder allows, so that it fits wherever `path` fits. Created empty,
// readable by the user only, never over an existing file, and locked (flock) for as long as this
// object lives: the start of any copy of the program removes a partial file only once nothing holds
// its lock. Removed, with the side files a database engine writing it leaves beside it ("-journal",
// "-wal", "-shm"), when this object goes, unless it was renamed and `renamed()` said so.
class PartialFile {
public:
    explicit PartialFile(const QString& path) : target_(path) {}
    ~PartialFile();
    PartialFile(const PartialFile&) = delete;
    PartialFile& operator=(const PartialFile&) = delete;

    // Creates the file; the system's error number on failure, 0 on success.
    int create();
    // The file's name once created.
    const QString& path() const { return path_; }
    // A descriptor of the file open for writing, the caller's to close; -1 with errno set on failure.
    // Closing it does not release the lock.
    int writeDescriptor() const;
    // The file is no longer under its partial name: nothing is removed at the end.
    void renamed() { created_ = false; }

private:
    QString target_;
    QString path_;
    int lockFd_ = -1;
    bool created_ = false;
};

// Replaces `path` whole or not at all. The bytes go first to a PartialFile of this write alone,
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
    std::unique_ptr<PartialFile> partial_; // this write's own, once opened
    int fd_ = -1;
    bool opened_ = false;
    bool finished_ = false;
    bool committed_ = false;
    Result state_;
};

// `bytes` as the whole new content of `path`, through ReplacedFile.
Result ReplaceFile(const QString& path, const QByteArray& bytes);

// Removes, from `folder`, the partial files (PartialFile) that a killed write left, with their side
// files, and side files whose partial file is gone: at once when no copy of the program holds the
// partial file's lock, so that a write still going on, in this copy or another, is never disturbed.
// On a file system without such locks, only a partial file untouched for an hour goes.
void RemoveLeftoverPartials(const QString& folder);

// Creates `path` with `bytes`, readable by the user only (0600), never over an existing file:
// written under a partial file of its own (as ReplacedFile names it), then renamed, so the name
// shows only a whole file.
Result WriteNewFile(const QString& path, const QByteArray& bytes);
