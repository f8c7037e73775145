#pragma once

#include "common/fs/PathInfo.h"

#include <QThread>
#include <QVariant>

namespace FS {

// The process-wide source of folder change events that every FS::Watcher listens to.
// Events carry a flag (9 file added or changed, 10 folder added, 17 file removed, 18 folder
// removed) and a routing parameter: the low 16 bits are the registration slot, the bits above
// 0 for a plain item event, RemovedMarker when the watched path went away, RescanMarker when it
// must be listed again.
class WatcherEngine : public QThread {
    Q_OBJECT
public:
    enum : int {
        FlagFile = 1,
        FlagFolder = 2,
        FlagAdded = 8,
        FlagRemoved = 16,
        RemovedMarker = 0x10000,
        RescanMarker = 0x20000,
    };

    // The one engine, created on first use with the application object as parent.
    static WatcherEngine* instance();
    // The engine if it exists (null once the application object has taken it down).
    static WatcherEngine* existingInstance();

    // Registers a location; a path with no levels shares the root registration. -1 when refused.
    virtual int addPath(const PathInfo& path, bool folders, bool files, bool recursive) = 0;
    virtual void removePath(int id) = 0;

signals:
    void itemChanged(int eventFlag, FS::PathInfo pathInfo, QVariant param);

protected:
    explicit WatcherEngine(QObject* parent);

protected slots:
    void processItemChanged(int eventFlag, FS::PathInfo pathInfo, QVariant param);
    // Mount changes arrive as root-registration item events here; nothing more to do.
    void processMountChanged(FS::PathInfo pathInfo);
};

} // namespace FS
