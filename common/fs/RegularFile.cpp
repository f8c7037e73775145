#include "common/fs/RegularFile.h"

#include <QFile>

#include <algorithm>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

QByteArray readUpTo(QFile& file, qint64 limit)
{
    if (limit <= 0)
        return {};
    const qint64 held = std::max<qint64>(0, file.size() - file.pos());
    QByteArray bytes = file.read(std::min(limit, held + 1));
    while (bytes.size() < limit) {
        const QByteArray more = file.read(std::min<qint64>(64 * 1024, limit - bytes.size()));
        if (more.isEmpty())
            break;
        bytes += more;
    }
    return bytes;
}

QByteArray read(const QString& path, qint64 maxBytes, bool prefixOnly)
{
    if (path.isEmpty())
        return {};
    QByteArray bytes;
    if (path.startsWith(QLatin1Char(':'))) {
        // Entries of the resource tree live in memory and are always plain files.
        QFile resource(path);
        if (!resource.open(QIODevice::ReadOnly) || (!prefixOnly && resource.size() > maxBytes))
            return {};
        bytes = readUpTo(resource, prefixOnly ? maxBytes : maxBytes + 1);
        if (!prefixOnly && bytes.size() > maxBytes)
            return {};
        return bytes.isNull() ? QByteArray("") : bytes;
    }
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
    bytes = readUpTo(file, prefixOnly ? maxBytes : maxBytes + 1);
    if (!prefixOnly && bytes.size() > maxBytes)
        return {};
    if (bytes.isNull())
        bytes = QByteArray("");
    return bytes;
}

} // namespace RegularFile
