#include "core/files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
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

Result WriteNewFile(const QString& path, const QByteArray& bytes) {
    const QString partial = PartialFileName(path);
    const QByteArray native = QFile::encodeName(partial);
    const auto failure = [&](int error) {
        ::unlink(native.constData());
        return Result::failure(QStringLiteral("Impossibile creare il file %1: %2").arg(path, systemError(error)));
    };
    ::unlink(native.constData()); // left by a write that was interrupted
    Fd fd(::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR));
    if (fd.get() < 0)
        return Result::failure(QStringLiteral("Impossibile creare il file %1: %2").arg(path, systemError(errno)));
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
    const Result renamed = RenameNoReplace(partial, path);
    if (!renamed)
        ::unlink(native.constData());
    return renamed;
}
