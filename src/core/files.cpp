#include "core/files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

QString FindFileNoCase(const QString& folder, const QString& name) {
    const QString exact = QDir(folder).filePath(name);
    if (QFileInfo(exact).isFile())
        return exact;
    return FolderFiles(folder).find(name);
}

FolderFiles::FolderFiles(const QString& folder) : folder_(folder) {
    const QStringList all = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString& name : all)
        if (!byLowerName_.contains(name.toLower()))
            byLowerName_.insert(name.toLower(), name);
}

QString FolderFiles::find(const QString& name) const {
    const QString exact = QDir(folder_).filePath(name);
    if (QFileInfo(exact).isFile())
        return exact;
    const auto it = byLowerName_.constFind(name.toLower());
    return it == byLowerName_.constEnd() ? QString() : QDir(folder_).filePath(*it);
}

namespace {

QString systemError(int code) { return qt_error_string(code); }

QString kindReason(mode_t mode) {
    if (S_ISDIR(mode))
        return QStringLiteral("il percorso è una cartella, non un file");
    if (S_ISFIFO(mode))
        return QStringLiteral("il percorso è una pipe con nome, non un file regolare");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return QStringLiteral("il percorso è un dispositivo, non un file regolare");
    if (S_ISSOCK(mode))
        return QStringLiteral("il percorso è un socket, non un file regolare");
    return QStringLiteral("il percorso non è un file regolare");
}

QString tooLarge(qint64 maxBytes) {
    return QStringLiteral("il file supera la dimensione massima di %1 byte").arg(maxBytes);
}

RegularFileRead readFailure(const QString& path, const QString& reason) {
    RegularFileRead r;
    r.reason = reason;
    r.result = Result::failure(QStringLiteral("Impossibile leggere il file %1: %2").arg(path, reason));
    return r;
}

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    // Closes now, reporting what the system says (a write may only fail here).
    int close() {
        const int r = ::close(fd_);
        fd_ = -1;
        return r;
    }

private:
    int fd_;
};

} // namespace

QString NotRegularFileReason(const QString& path) {
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return systemError(errno);
    return S_ISREG(st.st_mode) ? QString() : kindReason(st.st_mode);
}

namespace {
// Reads a regular file up to `maxBytes` (+ 1 with `refuseLarger`, to tell a larger file).
RegularFileRead readRegular(const QString& path, qint64 maxBytes, bool refuseLarger) {
    const QByteArray native = QFile::encodeName(path);
    // Looked at before it is opened: opening a device may act on it. Non-blocking, so a pipe put
    // there between the look and the open does not wait for a writer either.
    if (const QString reason = NotRegularFileReason(path); !reason.isEmpty())
        return readFailure(path, reason);
    Fd fd(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0)
        return readFailure(path, systemError(errno));
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0)
        return readFailure(path, systemError(errno));
    if (!S_ISREG(st.st_mode))
        return readFailure(path, kindReason(st.st_mode));
    if (refuseLarger && st.st_size > maxBytes)
        return readFailure(path, tooLarge(maxBytes));
    // The file may grow while it is read: never more than one byte past the limit.
    const qint64 cap = refuseLarger ? maxBytes + 1 : maxBytes;
    RegularFileRead r;
    r.bytes.resize(qsizetype(std::min<qint64>(st.st_size + (refuseLarger ? 1 : 0), cap)));
    qsizetype got = 0;
    for (;;) {
        if (got == r.bytes.size()) {
            if (got >= cap)
                break;
            r.bytes.resize(qsizetype(std::min<qint64>(cap, qint64(got) * 2 + 4096)));
        }
        const ssize_t n = ::read(fd.get(), r.bytes.data() + got, size_t(r.bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return readFailure(path, systemError(errno));
        if (n == 0)
            break;
        got += n;
    }
    if (refuseLarger && got > maxBytes)
        return readFailure(path, tooLarge(maxBytes));
    r.bytes.truncate(got);
    return r;
}
} // namespace

RegularFileRead ReadRegularFile(const QString& path, qint64 maxBytes) {
    return readRegular(path, maxBytes, true);
}

RegularFileRead ReadRegularFileStart(const QString& path, qint64 maxBytes) {
    return readRegular(path, maxBytes, false);
}

Result CreatePrivateFolder(const QString& folder) {
    const QString clean = QDir::cleanPath(QDir(folder).absolutePath());
    // From the outermost missing level inwards, each made 0700 as it is created.
    QStringList missing;
    for (QString level = clean; !QFileInfo::exists(level); level = QFileInfo(level).path()) {
        missing.prepend(level);
        if (level == QFileInfo(level).path())
            break;
    }
    for (const QString& level : missing)
        if (::mkdir(QFile::encodeName(level).constData(), S_IRWXU) != 0 && errno != EEXIST)
            return Result::failure(
                QStringLiteral("Impossibile creare la cartella %1: %2").arg(level, systemError(errno)));
    if (!QFileInfo(clean).isDir())
        return Result::failure(
            QStringLiteral("Impossibile creare la cartella %1: il percorso non è una cartella").arg(clean));
    return Result::success();
}

QString PartialFileName(const QString& path) { return path + QStringLiteral(".tmp"); }

Result RenameNoReplace(const QString& from, const QString& to) {
    const QByteArray src = QFile::encodeName(from);
    const QByteArray dst = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, src.constData(), AT_FDCWD, dst.constData(), RENAME_NOREPLACE) == 0)
        return Result::success();
    int error = errno;
    // A file system that cannot rename without replacing still links without replacing.
    if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP) {
        if (::link(src.constData(), dst.constData()) == 0) {
            ::unlink(src.constData());
            return Result::success();
        }
        error = errno;
    }
    return Result::failure(QStringLiteral("Impossibile creare il file %1: %2").arg(to, systemError(error)));
}

namespace {
// What a partial file is called: hidden, beside the file it becomes, with a part drawn at random
// so that each write has its own. The start's cleaning matches this exact shape and nothing else;
// a side file is the same name with the database engine's suffix.
const QRegularExpression& partialPattern() {
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.[A-Za-z0-9]{8}\\.tmp(-journal|-wal|-shm)?$"));
    return pattern;
}

const char* const kSideSuffixes[] = {"-journal", "-wal", "-shm"};
// The longest suffix a database engine adds to a file's name for its side files.
constexpr int kLongestSideSuffix = 8;

void removeWithSideFiles(const QString& partial) {
    for (const char* suffix : kSideSuffixes)
        ::unlink(QFile::encodeName(partial + QLatin1String(suffix)).constData());
    ::unlink(QFile::encodeName(partial).constData());
}

// `name` cut from its end, at a character's edge, to at most `bytes` bytes as the file system
// spells it; never to nothing.
QString shortenedName(QString name, qsizetype bytes) {
    while (name.size() > 1 && QFile::encodeName(name).size() > bytes)
        name.chop(name.size() > 1 && name.back().isLowSurrogate() ? 2 : 1);
    return name;
}

// True when the open `fd` is the file now under `path`: a start that found the file unlocked may
// have removed it between its creation and its lock.
bool stillNamed(int fd, const QByteArray& path) {
    struct stat held {}, named {};
    return ::fstat(fd, &held) == 0 && ::lstat(path.constData(), &named) == 0 && held.st_ino == named.st_ino &&
           held.st_dev == named.st_dev;
}
} // namespace

PartialFile::~PartialFile() {
    if (created_)
        removeWithSideFiles(path_);
    if (lockFd_ >= 0)
        ::close(lockFd_);
}

int PartialFile::create() {
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const QFileInfo info(target_);
    long nameMax = ::pathconf(QFile::encodeName(info.path()).constData(), _PC_NAME_MAX);
    if (nameMax <= 0)
        nameMax = 255;
    // "." + name + "." + eight + ".tmp", and room for a side file's suffix.
    const QString name = shortenedName(info.fileName(), qsizetype(nameMax) - 14 - kLongestSideSuffix);
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString random(8, QLatin1Char('0'));
        for (QChar& c : random)
            c = QLatin1Char(letters[QRandomGenerator::system()->bounded(int(sizeof letters - 1))]);
        const QString path = info.path() + QStringLiteral("/.") + name + QLatin1Char('.') + random + QStringLiteral(".tmp");
        const QByteArray native = QFile::encodeName(path);
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
        if (fd < 0 && errno == EEXIST)
            continue;
        if (fd < 0)
            return errno;
        // A file system without these locks has its leftovers removed by age only.
        const bool locked = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        const bool unlockable = !locked && errno != EWOULDBLOCK && errno != EINTR;
        if ((locked || unlockable) && stillNamed(fd, native)) {
            lockFd_ = fd;
            path_ = path;
            created_ = true;
            return 0;
        }
        // A start is removing it: another name.
        ::close(fd);
    }
    return EEXIST;
}

int PartialFile::writeDescriptor() const {
    if (lockFd_ < 0) {
        errno = EBADF;
        return -1;
    }
    // A second descriptor of the same open file: the lock belongs to the open file and lasts
    // until its last descriptor closes.
    return ::fcntl(lockFd_, F_DUPFD_CLOEXEC, 0);
}

Result WriteNewFile(const QString& path, const QByteArray& bytes) {
    const auto failure = [&](int error) {
        return Result::failure(QStringLiteral("Impossibile creare il file %1: %2").arg(path, systemError(error)));
    };
    PartialFile partial(path);
    if (const int error = partial.create())
        return failure(error);
    Fd fd(partial.writeDescriptor());
    if (fd.get() < 0)
        return failure(errno);
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd.get(), bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failure(errno);
        done += n;
    }
    if (::fsync(fd.get()) != 0 || fd.close() != 0)
        return failure(errno);
    const Result renamed = RenameNoReplace(partial.path(), path);
    if (renamed)
        partial.renamed();
    return renamed;
}

namespace {
QString replaceFailure(const QString& path, const QString& reason) {
    return QStringLiteral("Impossibile scrivere il file %1: %2").arg(path, reason);
}

// So that a rename that has happened survives a crash of the machine; the file is whole either way.
void syncFolderOf(const QString& path) {
    const int fd = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
                          O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        (void)::fsync(fd);
        ::close(fd);
    }
}
} // namespace

ReplacedFile::ReplacedFile(const QString& path) : path_(path), target_(path) {}

ReplacedFile::~ReplacedFile() {
    if (fd_ >= 0)
        ::close(fd_);
}

Result ReplacedFile::fail(int error) {
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    partial_.reset();
    opened_ = false;
    state_ = Result::failure(replaceFailure(path_, systemError(error)));
    return state_;
}

Result ReplacedFile::open() {
    const QFileInfo info(path_);
    if (info.isSymLink()) {
        const QString resolved = info.canonicalFilePath();
        if (!resolved.isEmpty())
            target_ = resolved;
    }
    struct stat existing {};
    const QByteArray target = QFile::encodeName(target_);
    const bool exists = ::stat(target.constData(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode))
        return state_ = Result::failure(replaceFailure(path_, kindReason(existing.st_mode)));
    if (exists && ::access(target.constData(), W_OK) != 0)
        return fail(errno);
    partial_ = std::make_unique<PartialFile>(target_);
    if (const int error = partial_->create())
        return fail(error);
    fd_ = partial_->writeDescriptor();
    if (fd_ < 0)
        return fail(errno);
    opened_ = true;
    if (exists && ::fchmod(fd_, existing.st_mode & 07777) != 0)
        return fail(errno);
    return state_;
}

Result ReplacedFile::write(const QByteArray& bytes) {
    if (!state_)
        return state_;
    if (!opened_ || finished_)
        return fail(EBADF);
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd_, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(errno);
        if (n == 0)
            return fail(EIO);
        done += n;
    }
    return state_;
}

Result ReplacedFile::finish() {
    if (!state_ || finished_)
        return state_;
    if (!opened_)
        return fail(EBADF);
    // Some file systems report a full disk only when the data is synced or the file closed.
    if (::fsync(fd_) != 0)
        return fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0)
        return fail(errno);
    finished_ = true;
    return state_;
}

Result ReplacedFile::commit() {
    if (const Result r = finish(); !r)
        return r;
    if (committed_)
        return state_;
    if (::rename(QFile::encodeName(partial_->path()).constData(), QFile::encodeName(target_).constData()) != 0)
        return fail(errno);
    partial_->renamed();
    committed_ = true;
    syncFolderOf(target_);
    return state_;
}

Result ReplaceFile(const QString& path, const QByteArray& bytes) {
    ReplacedFile file(path);
    if (const Result r = file.open(); !r)
        return r;
    if (const Result r = file.write(bytes); !r)
        return r;
    return file.commit();
}

void RemoveLeftoverPartials(const QString& folder) {
    const QDateTime settled = QDateTime::currentDateTimeUtc().addSecs(-3600);
    const QDir dir(folder);
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = partialPattern().match(name);
        if (!match.hasMatch())
            continue;
        const QString path = dir.filePath(name);
        if (!match.capturedView(1).isEmpty()) {
            // A side file goes with its partial file, or alone once that is gone.
            if (!QFileInfo::exists(path.chopped(match.capturedLength(1))))
                ::unlink(QFile::encodeName(path).constData());
            continue;
        }
        const QByteArray native = QFile::encodeName(path);
        Fd fd(::open(native.constData(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY));
        if (fd.get() < 0)
            continue;
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            const bool held = errno == EWOULDBLOCK || errno == EINTR;
            if (held || QFileInfo(path).lastModified().toUTC() >= settled)
                continue;
        }
        // Removed while the lock is held, and only the file that was locked: a writer that made it
        // a moment ago finds it gone and makes another.
        if (stillNamed(fd.get(), native))
            removeWithSideFiles(path);
    }
}
