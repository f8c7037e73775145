#include "tools/batch/BatchCopyWorker.h"

#include "browser/copy/FileCopier.h"
#include "browser/thumbnails/ThumbnailDatabase.h"
#include "common/fs/FileOperations.h"
#include "common/platform/FileRename.h"
#include "common/fs/RegularFile.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <limits>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

BatchCopyWorker::BatchCopyWorker() = default;

QString BatchCopyWorker::copyToTemporary(const QString& src, const QString& folder)
{
    const QString temp = FS::tempFileName(folder, QStringLiteral(".dmxcopy-"));
    if (temp.isEmpty())
        return QString();
    // Only a regular file is copied: a FIFO would block the copy for good, a device never ends.
    QFile source;
    const int in = RegularFile::open(source, src, std::numeric_limits<qint64>::max()) ? ::dup(source.handle()) : -1;
    // The file is new and empty: no O_TRUNC, which makes ext4 force the blocks out at close.
    const int out = ::open(QFile::encodeName(temp).constData(), O_WRONLY | O_CLOEXEC);
    bool ok = in >= 0 && out >= 0;
    struct stat st {};
    ok = ok && ::fstat(in, &st) == 0;
    if (ok) {
        // The kernel copies without a trip through user space where it can.
        off_t left = st.st_size;
        bool fallback = false;
        while (left > 0) {
            const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(qMin<off_t>(left, 1 << 30)), 0);
            if (n > 0) {
                left -= n;
                continue;
            }
            if (n < 0 && (errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP))
                fallback = true;
            else if (n < 0 && errno == EINTR)
                continue;
            else
                ok = false;
            break;
        }
        if (ok && fallback) {
            static const size_t kChunk = 1 << 20;
            QByteArray buffer(int(kChunk), Qt::Uninitialized);
            ::lseek(in, st.st_size - left, SEEK_SET);
            while (ok && left > 0) {
                const ssize_t r = ::read(in, buffer.data(), kChunk);
                if (r < 0 && errno == EINTR)
                    continue;
                if (r <= 0) {
                    ok = false;
                    break;
                }
                for (ssize_t done = 0; ok && done < r;) {
                    const ssize_t w = ::write(out, buffer.constData() + done, size_t(r - done));
                    if (w < 0 && errno == EINTR)
                        continue;
                    ok = w > 0;
                    done += qMax<ssize_t>(0, w);
                }
                left -= r;
            }
        }
        ok = ok && left == 0;
        if (ok) {
            ::fchmod(out, st.st_mode & 07777);
            const struct timespec times[2] = {st.st_atim, st.st_mtim};
            ::futimens(out, times);
        }
    }
    if (out >= 0 && ::close(out) != 0)
        ok = false;
    if (in >= 0)
        ::close(in);
    if (!ok) {
        QFile::remove(temp);
        return QString();
    }
    return temp;
}

void BatchCopyWorker::process(QString src, QVariantMap parameters)
{
    const QString folder = parameters.value(QStringLiteral("folder")).toString();
    const bool move = parameters.value(QStringLiteral("move")).toBool();
    const QString answer = parameters.value(QStringLiteral("overwriteMode")).toString();
    const QFileInfo info(src);
    if (!info.exists())
        return reportProcessed(src, QString(), Failed, NoSource);
    if (folder.isEmpty() || !QFileInfo(folder).isDir() || !info.isFile())
        return reportProcessed(src, QString(), Failed, InvalidParameters);
    const QString dst = QFileInfo(folder).absoluteFilePath() + QLatin1Char('/') + info.fileName();
    if (QFileInfo(dst) == info)
        return reportProcessed(src, dst, Skipped, NoFailure);
    const bool exists = QFileInfo::exists(dst) || QFileInfo(dst).isSymLink();
    if (exists && answer == QLatin1String("skip"))
        return reportProcessed(src, dst, Skipped, NoFailure);
    if (exists && answer == QLatin1String("keepboth"))
        return keepBoth(src, dst, move);
    if (exists && answer != QLatin1String("overwrite"))
        return reportProcessed(src, dst, Failed, DestinationExists);
    if (move) {
        const bool moved = exists ? FS::moveFile(src, dst) : FS::Platform::renameNoReplace(src, dst);
        if (moved) {
            if (exists)
                ThumbnailDatabase::instance()->invalidateThumbnail(dst);
            return reportProcessed(src, dst, exists ? Overwritten : Done, NoFailure);
        }
        if (!exists && QFileInfo::exists(dst))
            return reportProcessed(src, dst, Failed, DestinationExists);
    }
    const QString temp = copyToTemporary(src, QFileInfo(dst).absolutePath());
    if (temp.isEmpty())
        return reportProcessed(src, dst, Failed, WriteFailed);
    const bool placed = exists ? FS::moveFile(temp, dst) : FS::Platform::renameNoReplace(temp, dst);
    if (!placed) {
        QFile::remove(temp);
        return reportProcessed(src, dst, Failed, QFileInfo::exists(dst) && !exists ? DestinationExists : WriteFailed);
    }
    // A move across file systems removes the source only once the copy is in place.
    if (move && !QFile::remove(src))
        return reportProcessed(src, dst, Failed, WriteFailed);
    if (exists)
        ThumbnailDatabase::instance()->invalidateThumbnail(dst);
    reportProcessed(src, dst, exists ? Overwritten : Done, NoFailure);
}

void BatchCopyWorker::keepBoth(const QString& src, const QString& dst, bool move)
{
    // Never over a file: a name taken between the look and the rename moves on to the next one.
    QString temp;
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString target = FileCopier::uniqueFilePath(dst);
        if (target.isEmpty())
            break;
        if (move && temp.isEmpty()) {
            if (FS::Platform::renameNoReplace(src, target))
                return reportProcessed(src, target, Done, NoFailure);
            if (errno == EEXIST)
                continue;
            if (errno != EXDEV)
                break;
        }
        if (temp.isEmpty())
            temp = copyToTemporary(src, QFileInfo(dst).absolutePath());
        if (temp.isEmpty())
            break;
        if (FS::Platform::renameNoReplace(temp, target)) {
            if (move && !QFile::remove(src))
                return reportProcessed(src, target, Failed, WriteFailed);
            return reportProcessed(src, target, Done, NoFailure);
        }
        if (errno != EEXIST)
            break;
    }
    if (!temp.isEmpty())
        QFile::remove(temp);
    reportProcessed(src, dst, Failed, WriteFailed);
}
