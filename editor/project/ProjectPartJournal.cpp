#include "editor/project/ProjectPartJournal.h"

#include "common/shell/WritableLocations.h"
#include "common/fs/AtomicWrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <QSaveFile>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <sys/file.h>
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
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return parse(file.readAll());
}

// Replaces the list whole; an empty list leaves no file.
bool writeList(const QString& path, const QStringList& paths)
{
    if (paths.isEmpty())
        return !QFile::exists(path) || QFile::remove(path);
    QByteArray bytes;
    for (const QString& p : paths)
        bytes += QFile::encodeName(p).toPercentEncoding("/") + '\n';
    return FS::writeFileAtomically(path, bytes);
}

// Holds the user's lock on the list: an flock on "project-parts.lock" beside it, which the
// system lets go when its process ends, killed or not, so a kill never leaves the list locked.
class ListLock {
public:
    explicit ListLock(const QString& listPath)
    {
        const QByteArray name = QFile::encodeName(QFileInfo(listPath).absolutePath()
                                                  + QStringLiteral("/project-parts.lock"));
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
// nothing is done: a writer then goes on unlisted (the next save in its folder still removes a
// part it leaves).
void update(bool create, const std::function<bool(QStringList&)>& change)
{
    const QString path = ProjectPartJournal::listPath();
    if (path.isEmpty())
        return;
    QMutexLocker locker(&listMutex());
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir() && (!create || !QDir().mkpath(folder)))
        return;
    const ListLock lock(path);
    if (!lock.isHeld())
        return;
    QStringList paths = readList(path);
    if (change(paths))
        writeList(path, paths);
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

QString ProjectPartJournal::listPath()
{
    const QString folder = appDataPath();
    if (folder.isEmpty())
        return QString();
    return folder + QStringLiteral("/project-parts.list");
}

void ProjectPartJournal::record(const QString& part)
{
    if (!QDir::isAbsolutePath(part))
        return;
    update(true, [&](QStringList& paths) {
        if (paths.contains(part))
            return false;
        paths.append(part);
        return true;
    });
}

void ProjectPartJournal::forget(const QStringList& parts)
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

QStringList ProjectPartJournal::entries()
{
    const QString path = listPath();
    if (path.isEmpty())
        return {};
    QMutexLocker locker(&listMutex());
    return readList(path);
}

bool ProjectPartJournal::isPartName(const QString& name, qint64* pid)
{
    // "<file name>.dmxpart-<pid>-<random>", and libzip's own "<that>.<random>" beside it.
    static const QRegularExpression pattern(QStringLiteral("^.+\\.dmxpart-(\\d+)-[^/]+$"));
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

bool ProjectPartJournal::writerIsGone(qint64 pid)
{
    if (pid <= 0 || pid > std::numeric_limits<pid_t>::max() || pid_t(pid) == ::getpid())
        return false;
    // EPERM: a process of another user has that id now; it is left alone.
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

int ProjectPartJournal::sweep()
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
            // Refused: the path must name a part itself, with no ".." or "." on the way.
            if (!QDir::isAbsolutePath(path) || QDir::cleanPath(path) != path || !isPartName(name, &pid))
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
