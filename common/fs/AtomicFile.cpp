/*
 * Replaces or creates files so that a reader meets either the old content or the complete new one.
 * The data goes to a temporary file, is synced to the disk and is then renamed to its final name,
 * after which the folder is synced as well. An AtomicFile is opened by open, openMade or adopt;
 * the first two are followed by writing, finish and commit, while an adopted file is filled
 * elsewhere and goes straight to commit. Until the rename the object owns the temporary file, and
 * discard or the destructor removes it. The static functions run such sequences in one call.
 */
#include "common/fs/AtomicFile.h"

#include "common/fs/AtomicWrite.h"
#include "common/fs/FileOperations.h"
#include "common/fs/RegularFile.h"
#include "common/platform/FileRename.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace FS {

namespace {

// Set while a test's FailingSyncs lives: the error each data or folder sync then gives.
std::atomic<int> g_failingFileSyncs{0};
std::atomic<int> g_failingFolderSyncs{0};

// A chain of links longer than the system follows is a loop.
constexpr int MostLinks = 40;

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The messages are looked up by key in the "FS" context; without a translation the key itself is
// shown.
QString text(const char* key)
{
    return QCoreApplication::translate("FS", key);
}

// 0 when the descriptor's data is on the disk, else the error.
int syncDescriptor(int fd, bool folder)
{
    // A test's error is returned before the real sync, so nothing is synced in that case.
    const int failing = (folder ? g_failingFolderSyncs : g_failingFileSyncs).load();
    if (failing)
        return failing;
    int rc;
    // A signal can interrupt fsync, which says nothing about the data, so it is tried again.
    do {
        rc = ::fsync(fd);
    } while (rc != 0 && errno == EINTR);
    return rc == 0 ? 0 : errno;
}

// 0 when the file's data is on the disk, else the error.
int syncPath(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno ? errno : EIO;
    // The error is held in a variable because close may change errno.
    const int error = syncDescriptor(fd, false);
    ::close(fd);
    return error;
}

// 0 when the folder's entries are on the disk, else the error.
int syncFolderOf(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder the user may write but not read cannot be opened to sync: its rename stands.
    if (fd < 0)
        return 0;
    int error = syncDescriptor(fd, true);
    ::close(fd);
    // File systems that keep no folder syncs say so.
    if (error == EINVAL || error == ENOTSUP || error == EOPNOTSUPP)
        error = 0;
    return error;
}

// Copies the rest of in into out, by the kernel where it can; 0 or the error.
int copyBytes(int in, int out, off_t size)
{
    off_t left = size;
    bool fallback = false;
    while (left > 0) {
        // With null offsets the kernel moves the positions of both descriptors, so each round goes
        // on where the last one ended. A round asks for at most 1 GiB.
        const ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, size_t(qMin<off_t>(left, off_t(1) << 30)), 0);
        if (n > 0) {
            left -= n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // These results mean that the kernel cannot do this copy, not that the copy failed. A
        // result of 0 with bytes left is also passed on, and the read loop then finds out whether
        // the source has really ended.
        if (n == 0 || errno == EXDEV || errno == ENOSYS || errno == EINVAL || errno == EOPNOTSUPP) {
            fallback = true;
            break;
        }
        return errno;
    }
    if (!fallback)
        return 0;
    // Goes on after the bytes already copied; in must have started at offset 0 for this to be
    // right. With a size of 3 GiB and 1 GiB done, left is 2 GiB and reading resumes at 1 GiB. The
    // position of out is already correct.
    if (::lseek(in, size - left, SEEK_SET) < 0)
        return errno;
    QByteArray buffer(1 << 20, Qt::Uninitialized);
    while (left > 0) {
        const ssize_t r = ::read(in, buffer.data(), size_t(buffer.size()));
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            return errno;
        if (r == 0)
            return EIO; // the source became shorter while it was copied
        // write may take only part of the buffer, so the rest is offered again from done onwards.
        for (ssize_t done = 0; done < r;) {
            const ssize_t w = ::write(out, buffer.constData() + done, size_t(r - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0)
                return w < 0 ? errno : EIO;
            done += w;
        }
        left -= r;
    }
    return 0;
}

} // namespace

// A QFile that keeps the reason of its first failed write: Qt's image writers go on after a
// failed write, and some report success.
class AtomicFile::WatchedFile : public QFile {
public:
    explicit WatchedFile(const QString& name) : QFile(name) {}
    QString failure;

protected:
    qint64 writeData(const char* data, qint64 size) override
    {
        // Cleared so that an error left by an earlier call is not taken for the reason of this
        // write.
        errno = 0;
        const qint64 written = QFile::writeData(data, size);
        // Only the first failure is kept, since later ones are often just its consequences. A
        // short write counts as a failure too.
        if (written != size && failure.isEmpty()) {
            const int error = errno;
            failure = error ? systemReason(error) : errorString();
            if (failure.isEmpty())
                failure = text("error/write");
        }
        return written;
    }
};

AtomicFile::AtomicFile(const QString& target, const QString& kind)
    : m_target(target)
    , m_kind(kind)
{
}

AtomicFile::~AtomicFile()
{
    // Any early return by the owner thus removes the temporary file. After a commit there is
    // nothing left to remove.
    if (!m_committed)
        discard();
}

QString AtomicFile::writeFailure(int systemError)
{
    // An error of 0 would be shown as "Success", so EIO stands in for it.
    return text("error/writereason").arg(systemReason(systemError ? systemError : EIO));
}

// Follows the links at the end of the path by hand and returns the file they lead to, so that a
// commit replaces that file and leaves the links in place. An empty result means refusal, with the
// reason in error if one was passed.
QString AtomicFile::writtenFileOf(const QString& path, QString* error)
{
    if (path.isEmpty()) {
        if (error)
            *error = text("error/invaliddestinationpath");
        return QString();
    }
    QString at = QFileInfo(path).absoluteFilePath();
    // A chain of 40 links is still resolved, as hop 40 then looks at the file itself; a 41st link
    // ends the loop with ELOOP.
    for (int hop = 0; hop <= MostLinks; ++hop) {
        struct stat st {};
        const QByteArray name = QFile::encodeName(at);
        if (::lstat(name.constData(), &st) != 0) {
            // Nothing there yet: a new file (a missing folder is the open's to name).
            if (hop == 0)
                return at;
            // A link to nothing: nothing is made in its place nor where it points.
            if (error)
                *error = text("error/brokenlink").arg(nativePath(path), nativePath(at));
            return QString();
        }
        if (!S_ISLNK(st.st_mode)) {
            if (hop == 0)
                return at;
            // The folder as it really is, so the temporary and the rename meet the same file.
            const QFileInfo info(at);
            const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
            if (folder.isEmpty())
                return at;
            // The check for a final slash matters for the root folder, where "/" must not give
            // "//name".
            return (folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/')) + info.fileName();
        }
        QByteArray named(PATH_MAX + 1, Qt::Uninitialized);
        const ssize_t n = ::readlink(name.constData(), named.data(), size_t(named.size()));
        // readlink cuts a long name without saying so, so a completely filled buffer is treated as
        // too long. It also writes no end mark, hence the truncate below.
        if (n <= 0 || n >= named.size()) {
            if (error)
                *error = writeFailure(n < 0 ? errno : ENAMETOOLONG);
            return QString();
        }
        named.truncate(int(n));
        const QString next = QFile::decodeName(named);
        // A relative link counts from the folder that holds it: "/a/link" pointing to "../b/f"
        // gives "/a/../b/f".
        at = QDir::isAbsolutePath(next) ? next : QFileInfo(at).absolutePath() + QLatin1Char('/') + next;
    }
    if (error)
        *error = writeFailure(ELOOP);
    return QString();
}

// Finds out why no file can be made beside the target and returns that as text, or an empty string
// when it sees no obstacle. It creates nothing; open, openMade and copyFile ask it after the
// temporary file could not be made.
QString AtomicFile::folderRefusal(const QString& target)
{
    QString broken;
    const QString written = writtenFileOf(target, &broken);
    if (written.isEmpty())
        return broken;
    const QFileInfo folder(QFileInfo(written).absolutePath());
    if (!folder.exists())
        return text("error/nofolder").arg(nativePath(folder.filePath()));
    if (!folder.isDir())
        return text("error/invaliddestinationpath");
    // Making an entry in a folder needs both the write and the search permission.
    if (::access(QFile::encodeName(folder.filePath()).constData(), W_OK | X_OK) != 0)
        return text("error/cannotcreate").arg(nativePath(folder.filePath()), systemReason(errno));
    return QString();
}

bool AtomicFile::open(QString* error)
{
    // Drops what an earlier, uncommitted round left, so one object can be opened again.
    discard();
    m_committed = false;
    m_synced = false;
    m_keepMode = false;
    if (m_target.isEmpty()) {
        if (error)
            *error = text("error/invaliddestinationpath");
        return false;
    }
    m_written = writtenFileOf(m_target, error);
    if (m_written.isEmpty())
        return false;
    if (QFileInfo(m_written).isDir()) {
        if (error)
            *error = text("error/invaliddestinationpath");
        return false;
    }
    // Lets the code below tell whether the helper left a system error; 0 leads to the general
    // message.
    errno = 0;
    m_temporary = tempFileFor(m_written, m_kind);
    if (m_temporary.isEmpty()) {
        // Saved at once, because the checks in folderRefusal make system calls that change errno.
        const int cause = errno;
        if (error) {
            *error = folderRefusal(m_written);
            if (error->isEmpty())
                *error = text("error/cannotcreate")
                    .arg(nativePath(QFileInfo(m_written).absolutePath()),
                         cause ? systemReason(cause) : text("error/write"));
        }
        return false;
    }
    return openTemporary(error);
}

// Like open, but with a temporary file the caller has already made. The object owns that file from
// here on and removes it even when this call fails. An empty name means that the caller could not
// make one, and the reason is then looked for in the target's folder.
bool AtomicFile::openMade(const QString& temporary, QString* error)
{
    discard();
    m_committed = false;
    m_synced = false;
    m_keepMode = false;
    m_temporary = temporary;
    if (m_temporary.isEmpty()) {
        if (error)
            *error = folderRefusal(m_target);
        if (error && error->isEmpty())
            *error = text("error/write");
        return false;
    }
    m_written = writtenFileOf(m_target, error);
    if (m_written.isEmpty()) {
        discard();
        return false;
    }
    return openTemporary(error);
}

// Takes over a temporary file that someone else fills. No device is opened, so device() is null,
// handle() is -1 and finish fails; the caller closes its own descriptor and calls commit. With
// keepMode set, commit leaves the file's mode as the caller set it.
bool AtomicFile::adopt(const QString& temporary, bool keepMode, QString* error)
{
    discard();
    m_committed = false;
    m_synced = false;
    m_keepMode = keepMode;
    m_temporary = temporary;
    if (m_temporary.isEmpty()) {
        if (error)
            *error = text("error/write");
        return false;
    }
    m_written = writtenFileOf(m_target, error);
    if (m_written.isEmpty()) {
        discard();
        return false;
    }
    return true;
}

bool AtomicFile::openTemporary(QString* error)
{
    m_file = new WatchedFile(m_temporary);
    // Unbuffered, so each write reaches the system at once and WatchedFile sees the error of that
    // very write instead of a later flush.
    if (!m_file->open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Unbuffered)) {
        if (error)
            *error = text("error/cannotcreate")
                .arg(nativePath(QFileInfo(m_written).absolutePath()), m_file->errorString());
        discard();
        return false;
    }
    return true;
}

QIODevice* AtomicFile::device()
{
    return m_file;
}

int AtomicFile::handle() const
{
    return m_file && m_file->isOpen() ? m_file->handle() : -1;
}

// Copies a regular file into the opened temporary file, so it needs open or openMade first;
// otherwise the error is EBADF. The bytes go to the descriptor directly and past WatchedFile, so a
// failure here is known only from the return value and not from failedWrite.
bool AtomicFile::fillFrom(const QString& source, QString* error)
{
    QFile in;
    RegularFile::Refusal refusal = RegularFile::Refusal::None;
    if (!RegularFile::open(in, source, std::numeric_limits<qint64>::max(), &refusal)) {
        if (error)
            *error = RegularFile::refusalText(refusal);
        return false;
    }
    struct stat st {};
    const int out = handle();
    int cause = out < 0 ? EBADF : 0;
    if (!cause && ::fstat(in.handle(), &st) != 0)
        cause = errno;
    if (!cause)
        cause = copyBytes(in.handle(), out, st.st_size);
    if (cause && error)
        *error = writeFailure(cause);
    return cause == 0;
}

QString AtomicFile::failedWrite() const
{
    return m_file ? m_file->failure : QString();
}

// Ends the writing: it checks for a remembered failure, then flushes, syncs and closes, and
// reports the first thing that went wrong. Call commit only after this returned true. On failure
// the temporary file stays until discard or the destructor.
bool AtomicFile::finish(QString* error)
{
    if (!m_file || !m_file->isOpen()) {
        // Keeps a reason that the caller already has in error.
        if (error && error->isEmpty())
            *error = text("error/write");
        return false;
    }
    QString why = m_file->failure;
    if (why.isEmpty() && !m_file->flush())
        why = m_file->failure.isEmpty() ? m_file->errorString() : m_file->failure;
    if (why.isEmpty()) {
        const int synced = syncDescriptor(m_file->handle(), false);
        if (synced)
            why = systemReason(synced);
    }
    m_file->close();
    // Some errors show only at close, so the state is looked at once more.
    if (why.isEmpty() && m_file->error() != QFileDevice::NoError)
        why = m_file->errorString();
    if (why.isEmpty()) {
        m_synced = true;
        return true;
    }
    if (error)
        *error = text("error/writereason").arg(why);
    return false;
}

// Records the step and its error for the caller and returns false, so commit can end with a single
// statement. errno is set last, since building the message may change it.
bool AtomicFile::failCommit(Step step, int systemError, const QString& why, QString* error)
{
    m_failedStep = step;
    m_failedError = systemError;
    if (error)
        *error = why;
    errno = systemError;
    return false;
}

bool AtomicFile::commit(QString* error, Placement placement)
{
    m_failedStep = NoStep;
    m_failedError = 0;
    // An open file may still receive data after the rename, so finish, or the caller of adopt, has
    // to close it first.
    if (m_temporary.isEmpty() || m_written.isEmpty() || (m_file && m_file->isOpen()))
        return failCommit(RenameStep, EIO, text("error/write"), error);
    // What another writer filled is on the disk before it takes the file's place.
    if (!m_synced) {
        const int synced = syncPath(m_temporary);
        if (synced)
            return failCommit(SyncStep, synced, writeFailure(synced), error);
        m_synced = true;
    }
    // The mode was given when the temporary was made; the target may have appeared since.
    if (!m_keepMode)
        giveTargetMode(m_temporary, m_written);
    errno = 0;
    const bool placed = placement == Replace ? Platform::moveReplacing(m_temporary, m_written)
                                             : Platform::renameNoReplace(m_temporary, m_written);
    // The temporary file is still there and still owned, so commit can be tried again or the
    // object dropped.
    if (!placed) {
        const int cause = errno ? errno : EIO;
        return failCommit(RenameStep, cause,
                          text("error/cannotreplace").arg(nativePath(m_target), systemReason(cause)), error);
    }
    // From here the new file is in place, and the temporary name is forgotten so that nothing
    // removes it. If the folder sync below fails, commit returns false although the target has
    // been replaced; FolderSyncStep tells this case from the others.
    m_committed = true;
    delete m_file;
    m_file = nullptr;
    m_temporary.clear();
    // The rename itself reaches the disk with its folder.
    const int synced = syncFolderOf(QFileInfo(m_written).absolutePath());
    if (synced)
        return failCommit(FolderSyncStep, synced,
                          text("error/foldersync").arg(nativePath(m_target), systemReason(synced)), error);
    return true;
}

// Can be called at any time and more than once, since both members are reset after use.
void AtomicFile::discard()
{
    if (m_file) {
        m_file->close();
        delete m_file;
        m_file = nullptr;
    }
    if (!m_temporary.isEmpty()) {
        QFile::remove(m_temporary);
        m_temporary.clear();
    }
}

bool AtomicFile::writeWhole(const QString& target, const QByteArray& bytes, const QString& kind, QString* error)
{
    AtomicFile file(target, kind);
    if (!file.open(error))
        return false;
    // A failed write is remembered and named by finish.
    file.device()->write(bytes);
    // commit runs only when finish succeeded, so incomplete data does not replace the target. In
    // all failing cases the local object's destructor cleans up.
    return file.finish(error) && file.commit(error);
}

// Copies content, mode and times into a temporary file in the target's folder and lets commit put
// it in place. With Replace, links at the target are followed; with NoReplace the name itself has
// to be free. systemError gets 0 on success, otherwise the cause.
bool AtomicFile::copyFile(const QString& source, const QString& target, Placement placement, QString* error,
                          int* systemError)
{
    if (systemError)
        *systemError = 0;
    auto fail = [&](int cause, const QString& why) {
        if (systemError)
            *systemError = cause;
        if (error)
            *error = why;
        return false;
    };
    QString why;
    const QString written = placement == Replace ? writtenFileOf(target, &why) : QFileInfo(target).absoluteFilePath();
    if (written.isEmpty())
        return fail(ENOENT, why);
    struct stat there {};
    // lstat makes a link count as existing, even one that leads nowhere. This check spares a
    // useless copy; commit then renames without replacing, which covers a file that appears in the
    // meantime.
    if (placement == NoReplace && ::lstat(QFile::encodeName(written).constData(), &there) == 0)
        return fail(EEXIST, text("error/destinationexists"));
    // Only a regular file is copied: a FIFO would block the copy for good, a device never ends.
    QFile in;
    RegularFile::Refusal refusal = RegularFile::Refusal::None;
    if (!RegularFile::open(in, source, std::numeric_limits<qint64>::max(), &refusal))
        return fail(EIO, RegularFile::refusalText(refusal));
    const QString folder = QFileInfo(written).absolutePath();
    errno = 0;
    // Made in the target's own folder so that the final rename does not have to cross file
    // systems.
    const QString temporary = tempFileName(folder, QStringLiteral(".dmxcopy-"));
    if (temporary.isEmpty()) {
        const int cause = errno ? errno : EIO;
        why = folderRefusal(written);
        return fail(cause, why.isEmpty() ? text("error/cannotcreate").arg(nativePath(folder), systemReason(cause)) : why);
    }
    AtomicFile file(written, QStringLiteral("copy"));
    // The object owns the temporary file from here, so the returns below need no clean-up. The
    // mode is kept because it is copied from the source further down.
    if (!file.adopt(temporary, true, error))
        return fail(EIO, error ? *error : QString());
    struct stat st {};
    // The file is new and empty: no O_TRUNC, which makes ext4 force the blocks out at close.
    const int out = ::open(QFile::encodeName(temporary).constData(), O_WRONLY | O_CLOEXEC);
    int cause = out < 0 ? errno : 0;
    if (!cause && ::fstat(in.handle(), &st) != 0)
        cause = errno;
    if (!cause)
        cause = copyBytes(in.handle(), out, st.st_size);
    // Mode and times are set after the data, since writing would change the modification time
    // again, and before the sync. The mask drops the file type: 0100644 becomes 0644.
    if (!cause) {
        ::fchmod(out, st.st_mode & 07777);
        const struct timespec times[2] = {st.st_atim, st.st_mtim};
        ::futimens(out, times);
        const int synced = syncDescriptor(out, false);
        if (synced)
            cause = synced;
    }
    // Closed on each path, but an error from close counts only when there was none before.
    if (out >= 0 && ::close(out) != 0 && !cause)
        cause = errno;
    if (cause)
        return fail(cause, writeFailure(cause));
    // Synced above; commit renames it and syncs the folder.
    file.m_synced = true;
    if (!file.commit(error, placement))
        return fail(file.failedError(), error ? *error : QString());
    return true;
}

// Renames an existing file without a temporary one, then syncs the folders involved. It returns
// false when a folder sync fails, although the file has already moved by then; the error text
// tells the two cases apart.
bool AtomicFile::moveFile(const QString& from, const QString& target, Placement placement, QString* error,
                          int* systemError)
{
    if (systemError)
        *systemError = 0;
    auto fail = [&](int cause, const QString& why) {
        if (systemError)
            *systemError = cause;
        if (error)
            *error = why;
        errno = cause;
        return false;
    };
    QString why;
    const QString written = placement == Replace ? writtenFileOf(target, &why) : QFileInfo(target).absoluteFilePath();
    if (written.isEmpty())
        return fail(ENOENT, why);
    errno = 0;
    const bool moved = placement == Replace ? Platform::moveReplacing(from, written)
                                            : Platform::renameNoReplace(from, written);
    if (!moved) {
        const int cause = errno ? errno : EIO;
        return fail(cause, text("error/cannotreplace").arg(nativePath(target), systemReason(cause)));
    }
    // The new name and the old one's going reach the disk with their folders.
    const QString toFolder = QFileInfo(written).absolutePath();
    const QString fromFolder = QFileInfo(from).absolutePath();
    int synced = syncFolderOf(toFolder);
    // A move inside one folder needs one sync. From "/a/x" to "/b/x" it syncs "/b" first and then
    // "/a", and skips the second if the first failed.
    if (!synced && QFileInfo(fromFolder) != QFileInfo(toFolder))
        synced = syncFolderOf(fromFolder);
    if (synced)
        return fail(synced, text("error/foldersync").arg(nativePath(target), systemReason(synced)));
    return true;
}

// Also true for a folder that cannot be opened, or whose file system has no folder syncs, as
// syncFolderOf counts both as no error.
bool AtomicFile::syncFolder(const QString& folder, QString* error)
{
    const int synced = syncFolderOf(folder);
    if (synced && error)
        *error = writeFailure(synced);
    return synced == 0;
}

// The bits in which choose the kind of sync that fails; the other kind keeps its present setting.
AtomicFile::FailingSyncs::FailingSyncs(int systemError, int which)
{
    if (which & Files)
        g_failingFileSyncs = systemError;
    if (which & Folders)
        g_failingFolderSyncs = systemError;
}

AtomicFile::FailingSyncs::~FailingSyncs()
{
    // Both are set to 0 and not to their earlier values, so the lifetimes of two such objects
    // should not overlap.
    g_failingFileSyncs = 0;
    g_failingFolderSyncs = 0;
}

} // namespace FS
