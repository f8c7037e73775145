#include "common/platform/TempFiles.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <cstdlib>

#include <fcntl.h>

#include <sys/stat.h>
#include <unistd.h>

namespace FS::Platform {

namespace {

// The process umask, read without changing it (umask(2) would race with other threads).
mode_t currentUmask()
{
    // The file reports a size of 0: it is read to its end, not up to its size.
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        const QList<QByteArray> lines = status.readAll().split('\n');
        for (const QByteArray& line : lines) {
            if (line.startsWith("Umask:")) {
                bool ok = false;
                const uint mask = line.mid(6).trimmed().toUInt(&ok, 8);
                if (ok)
                    return mode_t(mask & 0777);
            }
        }
    }
    return 022;
}

} // namespace

QString createUniqueFile(const QString& folder, const QString& prefix)
{
    if (folder.isEmpty())
        return QString();
    // mkstemp fills six placeholders; the first two of the eight are drawn here.
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    QString leading;
    for (int i = 0; i < 2; ++i)
        leading += QLatin1Char(alphabet[QRandomGenerator::global()->bounded(62)]);
    QByteArray name = QFile::encodeName(QDir::fromNativeSeparators(folder) + QLatin1Char('/') + prefix + leading)
        + "XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return QString();
    ::fchmod(fd, newFileMode());
    ::close(fd);
    return QFile::decodeName(name);
}

unsigned newFileMode()
{
    return 0666 & ~currentUmask();
}

bool giveTargetMode(const QString& file, const QString& target)
{
    struct stat st;
    const mode_t mode = ::stat(QFile::encodeName(target).constData(), &st) == 0 ? (st.st_mode & 0777) : newFileMode();
    return ::chmod(QFile::encodeName(file).constData(), mode) == 0;
}

} // namespace FS::Platform
