#pragma once

#include "common/fs/WatcherEngine.h"

#include <QHash>
#include <QMutex>
#include <QSet>
#include <QVector>

namespace FS {

// One registration of the engine. Slots are never removed: a given-up slot turns inactive and is
// reused by the next registration, so its index (the registration id) is reused too.
struct WatchSlot {
    bool active = false;
    bool folders = false;
    bool files = false;
    bool recursive = false;
    PathInfo path;
    QString dirPath;
    QVector<int> contentWatches; // the folder itself first, then its sub-folders when recursive
    QVector<int> ancestorWatches;
    bool removalReported = false;
};

// The Linux change source: one inotify descriptor read on the engine's own thread through a
// socket notifier, plus /proc/self/mountinfo for mounts (the root registration). Each watched
// folder gets an inotify watch, and so does each of its parent folders, so that renaming or
// removing any of them reports the watched location as gone.
class InotifyEngine : public WatcherEngine {
    Q_OBJECT
public:
    explicit InotifyEngine(QObject* parent);
    ~InotifyEngine() override;

    int addPath(const PathInfo& path, bool folders, bool files, bool recursive) override;
    void removePath(int id) override;

    int rootSlot() const { return m_rootSlot; }

protected:
    void run() override;

private:
    struct Watch {
        QString path;
        PathInfo info;
        int refs = 0;
        bool stale = false; // moved: its path text no longer holds
    };
    struct Event {
        int flag;
        PathInfo path;
        int param;
    };

    int addWatch(const QString& path, const PathInfo& info, quint32 mask);
    void releaseWatch(int wd);
    void addSubtree(WatchSlot& slot, const QString& path, const PathInfo& info);
    void readInotify();
    void readMounts(bool report);
    void reportRemoval(const QString& removedPath, QVector<Event>* events);
    void post(const QVector<Event>& events);

    int m_fd = -1;
    int m_mountFd = -1;
    int m_rootSlot = -1;
    QMutex m_mutex;
    QVector<WatchSlot> m_slots;
    QHash<int, Watch> m_watches;
    QSet<QString> m_mounts;
};

} // namespace FS
