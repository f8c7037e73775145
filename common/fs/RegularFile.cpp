#include "common/fs/RegularFile.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

QByteArray read(const QString& path, qint64 maxBytes, bool prefixOnly)
{
    if (path.isEmpty())
        return {};
    // Checked on the descriptor itself: a FIFO would wait for a writer, "/dev/zero" would
    // never end and a folder has no bytes.
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || (!prefixOnly && info.st_size > maxBytes)) {
        ::close(fd);
        return {};
    }
    QFile file;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return {};
    }
    QByteArray bytes = file.read(prefixOnly ? maxBytes : maxBytes + 1);
    if (!prefixOnly && bytes.size() > maxBytes)
        return {};
    if (bytes.isNull())
        bytes = QByteArray("");
    return bytes;
}

} // namespace RegularFile
