/*
 * Reads and sets file times in whole seconds, using statx with stat as the fallback for reading,
 * and utimensat for writing. When reading fails, both outputs keep their old values.
 */
#include "common/platform/FileTimes.h"

#include <QFile>

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

namespace FS::Platform {

bool readFileTimes(const QString& path, qint64* creation, qint64* modification)
{
    const QByteArray native = QFile::encodeName(path);
    struct statx sx;
    if (::statx(AT_FDCWD, native.constData(), 0, STATX_MTIME | STATX_BTIME, &sx) == 0) {
        // The returned mask tells which fields were really filled in; asking for a birth time does
        // not mean the file system has one.
        if (!(sx.stx_mask & STATX_MTIME))
            return false;
        *modification = qint64(sx.stx_mtime.tv_sec);
        *creation = (sx.stx_mask & STATX_BTIME) ? qint64(sx.stx_btime.tv_sec) : *modification;
        return true;
    }
    // Only a missing system call is worth a second try; other errors, such as a missing file, are
    // final.
    if (errno != ENOSYS)
        return false;
    // Kernels or sandboxes without statx.
    struct stat st;
    if (::stat(native.constData(), &st) != 0)
        return false;
    *modification = qint64(st.st_mtim.tv_sec);
    *creation = *modification;
    return true;
}

bool writeModificationTime(const QString& path, qint64 modification)
{
    const QByteArray native = QFile::encodeName(path);
    // utimensat with nothing to change succeeds without looking at the path; a missing file must
    // still fail.
    struct stat st;
    if (::stat(native.constData(), &st) != 0)
        return false;
    struct timespec times[2];
    // Entry 0 is the access time and entry 1 the modification time.
    times[0].tv_sec = 0;
    times[0].tv_nsec = UTIME_OMIT;
    if (modification == 0) {
        times[1].tv_sec = 0;
        times[1].tv_nsec = UTIME_OMIT;
    } else {
        times[1].tv_sec = time_t(modification);
        times[1].tv_nsec = 0;
    }
    return ::utimensat(AT_FDCWD, native.constData(), times, 0) == 0;
}

} // namespace FS::Platform
