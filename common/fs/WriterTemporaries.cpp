#include "common/fs/WriterTemporaries.h"

#include "common/shell/WritableLocations.h"
#include "common/fs/AtomicFile.h"
#include "common/platform/TempFiles.h"
#include "common/fs/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <fcntl.h>
#include <algorithm>
#include <functional>
#include <limits>
#include <dirent.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QMutex& listMutex()
{
    static QMutex mutex;
    return mutex;
}

// One path a line, percent-encoded so that a name holding a line break stays one entry.
QStringList parse(const QByteArray& bytes)
{
    QStringList paths;
    const QList<QByteArray> lines = bytes.split('\n');
    for (const QByteArray& line : lines) {
        if (!line.isEmpty())
            paths.append(QFile::decodeName(QByteArray::fromPercentEncoding(line)));
    }
    return paths;
}

QStringList readList(const QString& path)
{
    return parse(RegularFile::read(path, qint64(64) << 20, false));
}

// Replaces the list whole; an empty list leaves no file.
bool writeList(const QString& path, const QStringList& paths)
{
    if (paths.isEmpty())
        return !QFile::exists(path) || QFile::remove(path);
    QByteArray bytes;
    for (const QString& p : paths)
        bytes += QFile::encodeName(p).toPercentEncoding("/") + '\n';
    // Its copy is "<list>.XXXXXX" (leftCopies), made here: a temporary of the road would be
    // listed, under the lock this writer holds.
    QByteArray name = QFile::encodeName(path) + ".XXXXXX";
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = true;
    for (qint64 done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        done += qMax<ssize_t>(0, n);
    }
    ok = ::close(fd) == 0 && ok;
    FS::AtomicFile list(path, QStringLiteral("list"));
    if (!list.adopt(QFile::decodeName(name), false, nullptr))
        return false;
    if (!ok)
        return false; // the adopted copy goes with it
    return list.commit(nullptr);
}

// Holds the user's lock on the list: an flock on "temporaries.lock" beside it, which the
// system lets go when its process ends, killed or not, so a kill never leaves the list locked.
class ListLock {
public:
    explicit ListLock(const QString& listPath)
    {
        const QByteArray name = QFile::encodeName(QFileInfo(listPath).absolutePath()
                                                  + QStringLiteral("/temporaries.lock"));
        m_fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0)
            return;
        int rc;
        do {
            rc = ::flock(m_fd, LOCK_EX);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ListLock(const ListLock&) = delete;
    ListLock& operator=(const ListLock&) = delete;
    ~ListLock()
    {
        if (m_fd >= 0)
            ::close(m_fd); // lets the lock go
    }
    bool isHeld() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

// Runs change on the list under the process's mutex and the user's lock and writes the list back
// when change answers true. create: make the data folder if it is missing. Without the lock
// the change runs on an empty list that is not written: a writer then goes on unlisted (the next
// write in its folder still removes a temporary it leaves). False when it ran without the lock.
// change is told whether it holds the list (a change may then write it itself).
bool updateHeld(bool create, const std::function<bool(QStringList&, bool held)>& change)
{
    const QString path = WriterTemporaries::listPath();
    QMutexLocker locker(&listMutex());
    const QString folder = path.isEmpty() ? QString() : QFileInfo(path).absolutePath();
    const bool haveFolder = !folder.isEmpty() && (QFileInfo(folder).isDir() || (create && QDir().mkpath(folder)));
    if (!haveFolder) {
        QStringList none;
        change(none, false);
        return false;
    }
    const ListLock lock(path);
    if (!lock.isHeld()) {
        QStringList none;
        change(none, false);
        return false;
    }
    QStringList paths = readList(path);
    if (change(paths, true))
        writeList(path, paths);
    return true;
}

bool update(bool create, const std::function<bool(QStringList&)>& change)
{
    return updateHeld(create, [&](QStringList& paths, bool) { return change(paths); });
}

bool lstatIs(const QString& path, struct stat* info)
{
    return ::lstat(QFile::encodeName(path).constData(), info) == 0;
}

// The names in folder that may be temporaries, read without a stat of every entry: thumbnail
// folders hold a thousand files and are written to for each of them.
QStringList temporaryNamesIn(const QString& folder)
{
    QStringList names;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir)
        return names;
    while (const dirent* entry = ::readdir(dir)) {
        const char* name = entry->d_name;
        if (std::strstr(name, ".dmxpart-") || std::strncmp(name, ".dmxcopy-", 9) == 0
            || std::strncmp(name, "Duskmeadow-", 11) == 0) {
            const QString decoded = QFile::decodeName(name);
            if (WriterTemporaries::isTemporaryName(decoded, nullptr))
                names.append(decoded);
        }
    }
    ::closedir(dir);
    return names;
}

// The copies "<list>.XXXXXX" that processes killed while rewriting the list left beside it. Only
// the holder of the lock writes such a copy, so none of them is being written now.
QStringList leftCopies(const QString& path)
{
    const QFileInfo list(path);
    const QRegularExpression copy(QStringLiteral("^") + QRegularExpression::escape(list.fileName())
                                  + QStringLiteral("\\.[A-Za-z0-9]{6}$"));
    const QStringList names = QDir(list.absolutePath()).entryList({list.fileName() + QStringLiteral(".*")},
                                                                  QDir::Files | QDir::Hidden | QDir::System);
    QStringList copies;
    for (const QString& name : names) {
        if (copy.match(name).hasMatch())
            copies.append(list.absolutePath() + QLatin1Char('/') + name);
    }
    return copies;
}

} // namespace

QString WriterTemporaries::listPath()
{
    const QString folder = appDataPath();
    if (folder.isEmpty())
        return QString();
    return folder + QStringLiteral("/temporaries.list");
}

namespace {

// Drops the entries whose file is gone: renamed over its target or removed by its writer.
void dropGone(QStringList& paths)
{
    struct stat info {};
    paths.erase(std::remove_if(paths.begin(), paths.end(), [&](const QString& p) { return !lstatIs(p, &info); }),
                paths.end());
}

} // namespace

void WriterTemporaries::record(const QString& part)
{
    if (!QDir::isAbsolutePath(part))
        return;
    update(true, [&](QStringList& paths) {
        dropGone(paths);
        if (!paths.contains(part))
            paths.append(part);
        return true;
    });
}

QString WriterTemporaries::create(const QString& folder, const QString& prefix, bool listed)
{
    if (folder.isEmpty() || prefix.contains(QLatin1Char('/')))
        return QString();
    const QString clean = QDir::cleanPath(QDir::fromNativeSeparators(folder));
    removeDeadIn(clean);
    static const char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const QString base = clean + QLatin1Char('/') + prefix + QString::number(::getpid()) + QLatin1Char('-');
    QString made;
    // Tries names until one is free; beforeOpen lists a name before its file is made.
    const auto make = [&](const std::function<bool(const QString&)>& beforeOpen) {
        for (int attempt = 0; attempt < 64; ++attempt) {
            QString path = base;
            for (int i = 0; i < 8; ++i)
                path += QLatin1Char(Letters[QRandomGenerator::global()->bounded(int(sizeof(Letters) - 1))]);
            struct stat info {};
            if (lstatIs(path, &info))
                continue;
            if (beforeOpen && !beforeOpen(path))
                return;
            const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0) {
                if (errno == EEXIST)
                    continue;
                return;
            }
            ::fchmod(fd, FS::Platform::newFileMode());
            ::close(fd);
            made = path;
            return;
        }
    };
    if (!listed || !QDir::isAbsolutePath(clean)) {
        make(nullptr);
        return made;
    }
    // Listed before it is made, under the list's lock: a kill at any point leaves no file that
    // the list does not name, and no other writer drops the entry meanwhile.
    const QString listFile = listPath();
    updateHeld(true, [&](QStringList& paths, bool held) {
        if (!held) {
            make(nullptr);
            return false;
        }
        dropGone(paths);
        // A list that cannot be written leaves the file unlisted, not unmade.
        make([&](const QString& path) {
            writeList(listFile, paths + QStringList{path});
            return true;
        });
        if (!made.isEmpty())
            paths.append(made);
        return true;
    });
    return made;
}

int WriterTemporaries::removeDeadIn(const QString& folder)
{
    if (folder.isEmpty())
        return 0;
    QStringList removed;
    const QStringList names = temporaryNamesIn(folder);
    for (const QString& name : names) {
        qint64 pid = 0;
        if (!isTemporaryName(name, &pid) || !writerIsGone(pid))
            continue;
        const QString path = folder + QLatin1Char('/') + name;
        // Files and links only; a link is removed itself, never what it points at.
        struct stat info {};
        if (!lstatIs(path, &info) || !(S_ISREG(info.st_mode) || S_ISLNK(info.st_mode)))
            continue;
        if (::unlink(QFile::encodeName(path).constData()) == 0)
            removed.append(path);
    }
    if (!removed.isEmpty())
        forget(removed);
    return removed.size();
}

void WriterTemporaries::forget(const QStringList& parts)
{
    if (parts.isEmpty())
        return;
    update(false, [&](QStringList& paths) {
        int removed = 0;
        for (const QString& part : parts)
            removed += paths.removeAll(part);
        return removed > 0;
    });
}

QStringList WriterTemporaries::entries()
{
    const QString path = listPath();
    if (path.isEmpty())
        return {};
    QMutexLocker locker(&listMutex());
    return readList(path);
}

namespace {

// The writer's process id a temporary's name carries in its first capture; false when the name
// is not of that kind or the number is no process id.
bool matchedPid(const QRegularExpression& pattern, const QString& name, qint64* pid)
{
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return false;
    bool ok = false;
    const qint64 value = match.captured(1).toLongLong(&ok);
    if (!ok || value <= 0 || value > std::numeric_limits<pid_t>::max())
        return false;
    if (pid)
        *pid = value;
    return true;
}

} // namespace

bool WriterTemporaries::isTemporaryName(const QString& name, qint64* pid)
{
    if (isPartName(name, pid))
        return true;
    // ".dmxcopy-<pid>-<random>" and "Duskmeadow-<kind>-<pid>-<random>".
    static const QRegularExpression pattern(
        QStringLiteral("^(?:\\.dmxcopy|Duskmeadow-[A-Za-z]+)-(\\d+)-[A-Za-z0-9]{6,}$"));
    return matchedPid(pattern, name, pid);
}

bool WriterTemporaries::isPartName(const QString& name, qint64* pid)
{
    // "<file name>.dmxpart-<pid>-<random>", and libzip's own "<that>.<random>" beside it.
    static const QRegularExpression pattern(QStringLiteral("^.+\\.dmxpart-(\\d+)-[^/]+$"));
    return matchedPid(pattern, name, pid);
}

bool WriterTemporaries::writerIsGone(qint64 pid)
{
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max() || pid_t(pid) == ::getpid())
        return false;
    // EPERM: a process of another user has that id now; it is left alone.
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

int WriterTemporaries::sweep()
{
    // Nothing listed: the data folder is left as it is.
    const QString path = listPath();
    if (path.isEmpty() || (!QFileInfo::exists(path) && leftCopies(path).isEmpty()))
        return 0;
    int removedFiles = 0;
    update(false, [&](QStringList& paths) {
        QStringList kept;
        for (const QString& path : qAsConst(paths)) {
            const QFileInfo info(path);
            const QString name = info.fileName();
            qint64 pid = 0;
            // Refused: the path must name a temporary itself, with no ".." or "." on the way.
            if (!QDir::isAbsolutePath(path) || QDir::cleanPath(path) != path || !isTemporaryName(name, &pid))
                continue;
            if (!writerIsGone(pid)) {
                kept.append(path);
                continue;
            }
            // libzip's own file beside the part ("<part>.<random>"), left when the kill fell
            // into the archive's close.
            const QString folder = info.absolutePath();
            const QStringList beside = QDir(folder).entryList({QStringLiteral("*.dmxpart-*")},
                                                              QDir::Files | QDir::Hidden | QDir::System);
            for (const QString& other : beside) {
                qint64 otherPid = 0;
                if (other.startsWith(name + QLatin1Char('.')) && isPartName(other, &otherPid)
                    && otherPid == pid && QFile::remove(folder + QLatin1Char('/') + other))
                    ++removedFiles;
            }
            // Files and links only; a link is removed itself, never what it points at.
            if (!info.isSymLink() && !info.isFile())
                continue;
            if (QFile::remove(path))
                ++removedFiles;
            else if (info.isSymLink() || QFileInfo::exists(path))
                kept.append(path);
        }
        const QStringList copies = leftCopies(path);
        for (const QString& copy : copies)
            QFile::remove(copy);
        const bool changed = kept != paths;
        paths = kept;
        return changed;
    });
    return removedFiles;
}
