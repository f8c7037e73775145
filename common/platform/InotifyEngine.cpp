/*
 * Turns inotify events and mount table changes into queued processItemChanged calls. Each
 * registration is a slot, whose index is its id; it holds watches on the folders whose content it
 * reports and on their parents, and slots share kernel watches by reference count. The engine's
 * thread runs the notifiers that read both sources, while addPath and removePath may be called
 * from other threads, so m_mutex guards the slots, watches and mount set. Readers collect their
 * events first and post them together at the end.
 */
#include "common/platform/InotifyEngine.h"

#include <QDir>
#include <QDirIterator>
#include <QSocketNotifier>

#include <cerrno>
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace FS {

namespace {

// Written files are reported when the writer closes them, not at every write. IN_ONLYDIR makes
// adding a watch fail on anything but a folder.
constexpr quint32 kContentMask = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CLOSE_WRITE
    | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR | IN_EXCL_UNLINK;
// A parent folder only needs to tell of its sub-folders going away, so busy folders such as the
// home folder do not wake the engine for every file written there.
constexpr quint32 kAncestorMask = IN_DELETE | IN_MOVED_FROM | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

// A recursive registration stops adding sub-folders here, so one huge tree cannot use up the
// user's inotify watches.
constexpr int kMaxWatchesPerSlot = 4096;

// Extends ids and names together, so that both lists keep one entry per level.
PathInfo childInfo(const PathInfo& folder, const QString& name)
{
    QList<PathId> ids = folder.ids();
    QStringList names = folder.names();
    ids.append(levelIdOf(name.toUtf8()));
    names.append(name);
    return PathInfo(ids, names);
}

// "/a/b" covers "/a/b" and "/a/b/c" but not "/a/bc", hence the slash in the comparison. It is not
// doubled for "/", which covers every absolute path.
bool isCovered(const QString& path, const QString& removed)
{
    return path == removed || path.startsWith(removed.endsWith(QLatin1Char('/')) ? removed : removed + QLatin1Char('/'));
}

// Mount points in /proc/self/mountinfo write blanks and backslashes as octal escapes.
QString unescapeMountPoint(const QByteArray& field)
{
    QByteArray out;
    out.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        // "/mnt/My\040Disk" gives "/mnt/My Disk". A backslash not followed by three octal digits
        // is kept as it stands.
        if (field.at(i) == '\\' && i + 3 < field.size()) {
            bool ok = false;
            const int code = field.mid(i + 1, 3).toInt(&ok, 8);
            if (ok) {
                out.append(char(code));
                i += 3;
                continue;
            }
        }
        out.append(field.at(i));
    }
    return QString::fromUtf8(out);
}

} // namespace

InotifyEngine::InotifyEngine(QObject* parent)
    : WatcherEngine(parent)
{
    m_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    m_mountFd = ::open("/proc/self/mountinfo", O_RDONLY | O_CLOEXEC);
    // The first read only records what is mounted already, so that those mounts are not announced
    // as new.
    readMounts(false);

    // The root registration: the whole name space, which here means mounts coming and going.
    WatchSlot root;
    root.active = true;
    root.folders = true;
    root.recursive = true;
    m_slots.append(root);
    m_rootSlot = 0;

    start();
}

InotifyEngine::~InotifyEngine()
{
    // The thread has to end before the descriptors are closed, as its notifiers still use them.
    quit();
    wait();
    if (m_fd >= 0)
        ::close(m_fd);
    if (m_mountFd >= 0)
        ::close(m_mountFd);
}

void InotifyEngine::run()
{
    // Notifiers must be created and deleted in the thread whose event loop serves them. The
    // connections below have no context object, so the lambdas run in this thread as well.
    QSocketNotifier* inotifyNotifier = nullptr;
    QSocketNotifier* mountNotifier = nullptr;
    if (m_fd >= 0) {
        inotifyNotifier = new QSocketNotifier(m_fd, QSocketNotifier::Read);
        connect(inotifyNotifier, &QSocketNotifier::activated, [this] { readInotify(); });
    }
    if (m_mountFd >= 0) {
        // The kernel flags a changed mount table as an exceptional condition on this file.
        mountNotifier = new QSocketNotifier(m_mountFd, QSocketNotifier::Exception);
        connect(mountNotifier, &QSocketNotifier::activated, [this] { readMounts(true); });
    }
    exec();
    delete inotifyNotifier;
    delete mountNotifier;
}

int InotifyEngine::addWatch(const QString& path, const PathInfo& info, quint32 mask)
{
    if (m_fd < 0)
        return -1;
    // One watch per folder is shared by every use of it; its mask only ever grows.
    const int wd = inotify_add_watch(m_fd, QFile::encodeName(path).constData(), mask | IN_MASK_ADD);
    if (wd < 0)
        return -1;
    // The kernel returns the same descriptor for a folder that is already watched, so this finds
    // the existing entry or makes an empty one.
    Watch& watch = m_watches[wd];
    // Further uses keep the path of the first one. A stale entry gets the new path, as when a
    // folder was moved and is registered again at its new place.
    if (watch.refs == 0 || watch.stale) {
        watch.path = path;
        watch.info = info;
        watch.stale = false;
    }
    ++watch.refs;
    return wd;
}

void InotifyEngine::releaseWatch(int wd)
{
    auto it = m_watches.find(wd);
    if (it == m_watches.end())
        return;
    // Other slots still use the watch until the count reaches zero. Removing it makes the kernel
    // queue a last IN_IGNORED, which readInotify skips because the entry is gone by then.
    if (--it->refs > 0)
        return;
    m_watches.erase(it);
    inotify_rm_watch(m_fd, wd);
}

// Watches each sub-folder before listing it, so a folder created during the listing still raises
// an event. Links are not followed, which keeps loops out. The limit covers the whole recursion
// because the slot is shared: with the registered folder's own watch counted, 4095 sub-folders
// fit. A folder that cannot be watched is skipped with all below it.
void InotifyEngine::addSubtree(WatchSlot& slot, const QString& path, const PathInfo& info)
{
    QDirIterator it(path, QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    while (it.hasNext() && slot.contentWatches.size() < kMaxWatchesPerSlot) {
        const QString sub = it.next();
        const PathInfo subInfo = childInfo(info, it.fileName());
        const int wd = addWatch(sub, subInfo, kContentMask);
        if (wd < 0)
            continue;
        slot.contentWatches.append(wd);
        addSubtree(slot, sub, subInfo);
    }
}

// Returns the slot's index as the id, or -1 on failure. A path without levels gets the shared root
// slot, whatever the flags say. The new slot is filled as a local and stored only when complete.
int InotifyEngine::addPath(const PathInfo& path, bool folders, bool files, bool recursive)
{
    if (path.levelCount() == 0)
        return m_rootSlot;
    if (!folders && !files)
        return -1;
    const QString dirPath = QDir::cleanPath(path.filePath());
    if (dirPath.isEmpty())
        return -1;

    QMutexLocker locker(&m_mutex);
    WatchSlot slot;
    slot.folders = folders;
    slot.files = files;
    slot.recursive = recursive;
    slot.path = path;
    slot.dirPath = dirPath;
    const int own = addWatch(dirPath, path, kContentMask);
    if (own < 0)
        return -1;
    slot.contentWatches.append(own);
    if (recursive)
        addSubtree(slot, dirPath, path);
    // Parent folders: their renames and removals take the watched folder away too.
    for (PathInfo up = path.parent(); up.levelCount() > 0; up = up.parent()) {
        const QString upPath = QDir::cleanPath(up.filePath());
        if (upPath.isEmpty())
            break;
        // A parent that cannot be watched is left out; the registration still succeeds.
        const int wd = addWatch(upPath, up, kAncestorMask);
        if (wd >= 0)
            slot.ancestorWatches.append(wd);
        if (upPath == QLatin1String("/"))
            break;
    }
    slot.active = true;

    // Takes the first free slot before growing the list. The root slot stays active, so it is not
    // handed out here.
    int index = -1;
    for (int i = 0; i < m_slots.size(); ++i) {
        if (!m_slots.at(i).active) {
            index = i;
            break;
        }
    }
    if (index < 0) {
        // The highest id is 65534. Beyond that the watches taken above must be given back, or
        // their counts would never reach zero.
        if (m_slots.size() >= 0xFFFF) {
            for (int wd : qAsConst(slot.contentWatches))
                releaseWatch(wd);
            for (int wd : qAsConst(slot.ancestorWatches))
                releaseWatch(wd);
            return -1;
        }
        m_slots.append(WatchSlot());
        index = m_slots.size() - 1;
    }
    m_slots[index] = slot;
    return index;
}

void InotifyEngine::removePath(int id)
{
    QMutexLocker locker(&m_mutex);
    if (id < 0 || id >= m_slots.size() || id == m_rootSlot)
        return;
    WatchSlot& slot = m_slots[id];
    if (!slot.active)
        return;
    for (int wd : qAsConst(slot.contentWatches))
        releaseWatch(wd);
    for (int wd : qAsConst(slot.ancestorWatches))
        releaseWatch(wd);
    // The slot is emptied but stays in the list: ids are indexes, and erasing one would shift
    // those after it.
    slot = WatchSlot();
}

// Needs m_mutex held by the caller. Deleting a watched folder can be seen both by its own watch
// and by its parent's; removalReported lets only the first of them through. Removing /a also
// reports a slot on /a/b.
void InotifyEngine::reportRemoval(const QString& removedPath, QVector<Event>* events)
{
    for (int i = 0; i < m_slots.size(); ++i) {
        WatchSlot& slot = m_slots[i];
        if (i == m_rootSlot || !slot.active || slot.removalReported)
            continue;
        if (isCovered(slot.dirPath, removedPath)) {
            slot.removalReported = true;
            events->append({FlagFolder | FlagRemoved, slot.path, i + RemovedMarker});
        }
    }
}

void InotifyEngine::readInotify()
{
    QVector<Event> events;
    // Events have variable length, and ev->len includes the padding that keeps the next one
    // aligned, so the buffer's start must be aligned too.
    alignas(struct inotify_event) char buffer[16384];
    QMutexLocker locker(&m_mutex);
    for (;;) {
        // The descriptor is non-blocking, so the loop drains the queue until read has nothing more
        // to give.
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            break;
        }
        for (char* p = buffer; p < buffer + n;) {
            const auto* ev = reinterpret_cast<const struct inotify_event*>(p);
            p += sizeof(struct inotify_event) + ev->len;

            // An overflow event carries no valid watch descriptor, so it has to be handled before
            // the lookup below.
            if (ev->mask & IN_Q_OVERFLOW) {
                // Events were lost: every watched location must be listed again.
                for (int i = 0; i < m_slots.size(); ++i) {
                    if (i != m_rootSlot && m_slots.at(i).active)
                        events.append({FlagFolder | FlagAdded, m_slots.at(i).path, i + RescanMarker});
                }
                continue;
            }
            auto wit = m_watches.find(ev->wd);
            if (wit == m_watches.end())
                continue;
            // A copy, because addWatch further down may insert into m_watches while these values
            // are still needed.
            const Watch watch = *wit;

            if (ev->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED | IN_UNMOUNT)) {
                if (!watch.stale)
                    reportRemoval(watch.path, &events);
                if (ev->mask & IN_MOVE_SELF)
                    wit->stale = true;
                // The kernel has dropped this watch, but the entry stays until its slots release
                // it, so that the counts remain right.
                if (ev->mask & IN_IGNORED)
                    wit->stale = true;
                continue;
            }
            // Without a name the event concerns the watched folder itself; under a stale watch the
            // path would be wrong.
            if (watch.stale || ev->len == 0)
                continue;

            const QString name = QFile::decodeName(QByteArray(ev->name));
            const QString itemPath = watch.path == QLatin1String("/") ? QLatin1Char('/') + name
                                                                      : watch.path + QLatin1Char('/') + name;
            const bool isDir = ev->mask & IN_ISDIR;
            const bool removed = ev->mask & (IN_DELETE | IN_MOVED_FROM);
            const bool added = ev->mask & (IN_CREATE | IN_MOVED_TO);
            const bool changed = ev->mask & IN_CLOSE_WRITE;

            // Parent watches matter here: for a slot on /home/u/docs, the watch on /home/u tells
            // that docs was removed.
            if (isDir && removed)
                reportRemoval(itemPath, &events);

            int flag = 0;
            if (isDir && removed)
                flag = FlagFolder | FlagRemoved;
            else if (isDir && added)
                flag = FlagFolder | FlagAdded;
            else if (!isDir && removed)
                flag = FlagFile | FlagRemoved;
            else if (!isDir && (added || changed))
                flag = FlagFile | FlagAdded;
            if (!flag)
                continue;

            const PathInfo item = childInfo(watch.info, name);
            for (int i = 0; i < m_slots.size(); ++i) {
                WatchSlot& slot = m_slots[i];
                // A shared watch may be only a parent watch for this slot, and then its content is
                // not this slot's concern.
                if (i == m_rootSlot || !slot.active || !slot.contentWatches.contains(ev->wd))
                    continue;
                // Inotify does not reach into sub-folders, so a new one needs its own watch, and a
                // tree that was moved in brings more below it.
                if (isDir && added && slot.recursive && slot.contentWatches.size() < kMaxWatchesPerSlot) {
                    const int wd = addWatch(itemPath, item, kContentMask);
                    if (wd >= 0) {
                        slot.contentWatches.append(wd);
                        addSubtree(slot, itemPath, item);
                    }
                }
                if ((isDir && slot.folders) || (!isDir && slot.files)) {
                    // A new file is created and then closed after writing: report it once.
                    bool repeated = false;
                    // Only this slot's latest event in the batch is compared. Creating and closing
                    // a gives one event; creating a, creating b and then closing a gives three.
                    for (int k = events.size() - 1; k >= 0 && !repeated; --k) {
                        const Event& e = events.at(k);
                        if (e.param != i)
                            continue;
                        repeated = e.flag == flag && e.path == item;
                        break;
                    }
                    if (!repeated)
                        events.append({flag, item, i});
                }
            }
        }
    }
    post(events);
}

void InotifyEngine::readMounts(bool report)
{
    if (m_mountFd < 0)
        return;
    QByteArray text;
    char chunk[8192];
    ::lseek(m_mountFd, 0, SEEK_SET);
    // The table can come in several pieces, so it is read to the end before it is split.
    for (;;) {
        const ssize_t n = ::read(m_mountFd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(chunk, int(n));
    }
    QSet<QString> mounts;
    const QList<QByteArray> lines = text.split('\n');
    for (const QByteArray& line : lines) {
        // In "40 25 8:17 / /media/disk rw", field 4 counted from zero is "/media/disk". The empty
        // piece after the last line break has too few fields and is skipped.
        const QList<QByteArray> fields = line.split(' ');
        if (fields.size() > 4)
            mounts.insert(unescapeMountPoint(fields.at(4)));
    }

    QVector<Event> events;
    {
        QMutexLocker locker(&m_mutex);
        if (report) {
            // Going from {/, /mnt} to {/, /media} reports /media as added and /mnt as removed.
            // Paths are compared as a set, so a second mount on a path already in use reports
            // nothing.
            for (const QString& mount : qAsConst(mounts)) {
                if (!m_mounts.contains(mount))
                    events.append({FlagFolder | FlagAdded, PathInfo::fromPath(mount), m_rootSlot});
            }
            for (const QString& mount : qAsConst(m_mounts)) {
                if (!mounts.contains(mount))
                    events.append({FlagFolder | FlagRemoved, PathInfo::fromPath(mount), m_rootSlot});
            }
        }
        // Stored whether or not changes are reported, as the base of the next comparison.
        m_mounts = mounts;
    }
    post(events);
}

void InotifyEngine::post(const QVector<Event>& events)
{
    for (const Event& event : events) {
        if (event.path.levelCount() == 0)
            continue;
        // Queued, so the call runs later in the thread that owns this object, and not while
        // readInotify still holds the mutex.
        QMetaObject::invokeMethod(this, "processItemChanged", Qt::QueuedConnection, Q_ARG(int, event.flag),
                                  Q_ARG(FS::PathInfo, event.path), Q_ARG(QVariant, QVariant(event.param)));
    }
}

} // namespace FS
