#include "common/fs/RegularFile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace RegularFile {

namespace {

bool refuse(Refusal* why, Refusal reason)
{
    if (why)
        *why = reason;
    return false;
}

bool isResourcePath(const QString& path)
{
    return path.startsWith(QLatin1Char(':')) || path.startsWith(QLatin1String("qrc:"));
}

// Entries of the resource tree live in memory and are always plain files.
bool openResource(QFile& file, const QString& path, qint64 maxBytes, Refusal* why)
{
    const QString name = path.startsWith(QLatin1String("qrc:")) ? path.mid(3) : path;
    const QFileInfo info(name);
    if (!info.exists())
        return refuse(why, Refusal::Missing);
    if (!info.isFile())
        return refuse(why, Refusal::NotRegular);
    if (info.size() > maxBytes)
        return refuse(why, Refusal::TooLarge);
    file.setFileName(name);
    if (!file.open(QIODevice::ReadOnly))
        return refuse(why, Refusal::Unreadable);
    return true;
}

// The look at a path before it is opened: stat follows links, so a link must lead to a
// regular file.
bool look(const QByteArray& native, qint64 maxBytes, struct stat* info, Refusal* why)
{
    if (::stat(native.constData(), info) != 0)
        return refuse(why, errno == ENOENT || errno == ENOTDIR ? Refusal::Missing : Refusal::Unreadable);
    if (!S_ISREG(info->st_mode))
        return refuse(why, Refusal::NotRegular);
    if (info->st_size > maxBytes)
        return refuse(why, Refusal::TooLarge);
    return true;
}

} // namespace

bool check(const QString& path, qint64 maxBytes, Refusal* why)
{
    refuse(why, Refusal::None);
    if (path.isEmpty())
        return refuse(why, Refusal::Missing);
    if (isResourcePath(path)) {
        QFile resource;
        return openResource(resource, path, maxBytes, why);
    }
    struct stat info {};
    return look(QFile::encodeName(path), maxBytes, &info, why);
}

bool open(QFile& file, const QString& path, qint64 maxBytes, Refusal* why)
{
    if (file.isOpen())
        file.close();
    refuse(why, Refusal::None);
    if (path.isEmpty())
        return refuse(why, Refusal::Missing);
    if (isResourcePath(path))
        return openResource(file, path, maxBytes, why);
    // Looked at first, so that a FIFO or a device is never opened at all (opening some
    // devices has effects of its own).
    const QByteArray native = QFile::encodeName(path);
    struct stat named {};
    if (!look(native, maxBytes, &named, why))
        return false;
    // Without blocking: something swapped in for the file after the look may be a FIFO. The
    // descriptor is what is read, so it is checked again itself.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return refuse(why, errno == ENOENT ? Refusal::Missing : Refusal::Unreadable);
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        ::close(fd);
        return refuse(why, Refusal::Unreadable);
    }
    if (!S_ISREG(opened.st_mode) || opened.st_dev != named.st_dev || opened.st_ino != named.st_ino) {
        ::close(fd);
        return refuse(why, Refusal::NotRegular);
    }
    if (opened.st_size > maxBytes) {
        ::close(fd);
        return refuse(why, Refusal::TooLarge);
    }
    // Reads of a regular file never wait; the flag is dropped so nothing reports EAGAIN.
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags >= 0)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    file.setFileName(path);
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return refuse(why, Refusal::Unreadable);
    }
    return true;
}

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

QByteArray read(const QString& path, qint64 maxBytes, bool prefixOnly, Refusal* why)
{
    QFile file;
    if (!open(file, path, prefixOnly ? std::numeric_limits<qint64>::max() : maxBytes, why))
        return {};
    // The file may grow after the check: never more than the cap is read.
    QByteArray bytes = readUpTo(file, prefixOnly ? maxBytes : maxBytes + 1);
    if (!prefixOnly && bytes.size() > maxBytes) {
        refuse(why, Refusal::TooLarge);
        return {};
    }
    if (bytes.isNull())
        bytes = QByteArray("");
    return bytes;
}

QString refusalText(Refusal why)
{
    switch (why) {
    case Refusal::None:
        return QString();
    case Refusal::Missing:
        return QCoreApplication::translate("FS", "error/nofile");
    case Refusal::NotRegular:
        return QCoreApplication::translate("FS", "error/notregular");
    case Refusal::TooLarge:
        return QCoreApplication::translate("FS", "error/toolarge");
    case Refusal::Unreadable:
        break;
    }
    return QCoreApplication::translate("FS", "error/read");
}

} // namespace RegularFile
