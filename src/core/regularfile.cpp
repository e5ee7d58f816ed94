/*
 * Reads at most `maxBytes` of a file into `out` through POSIX calls, refusing anything but a
 * regular file.
 */
#include "core/regularfile.h"

#include <cerrno>
#include <fcntl.h>
#include <QFile>
#include <sys/stat.h>
#include <unistd.h>

bool ReadRegularFile(const QString& path, qint64 maxBytes, QByteArray* out) {
    // O_NONBLOCK keeps the open of a pipe with no writer from blocking before fstat can refuse it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (ok) {
        // A 5000-byte file with a 4096 limit reads 4096 bytes.
        out->resize(qsizetype(qMin<qint64>(st.st_size, maxBytes)));
        qsizetype done = 0;
        while (done < out->size()) {
            const ssize_t n = ::read(fd, out->data() + done, size_t(out->size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break; // the file shrank meanwhile: what was read is what there is
            done += n;
        }
        // Shrinks the buffer to the bytes actually read.
        out->truncate(done);
    }
    ::close(fd);
    return ok;
}
