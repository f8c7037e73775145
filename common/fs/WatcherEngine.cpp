/*
 * Creates the shared engine on demand and relays change events through its itemChanged signal. One
 * mutex covers creation and lookup, so two threads cannot each make an engine.
 */
#include "common/fs/WatcherEngine.h"

#include "common/platform/InotifyEngine.h"

#include <QCoreApplication>
#include <QMutex>
#include <QPointer>

namespace FS {

namespace {
QMutex engineMutex;
QPointer<WatcherEngine> engine;
} // namespace

WatcherEngine* WatcherEngine::instance()
{
    QMutexLocker locker(&engineMutex);
    if (!engine)
        engine = new InotifyEngine(QCoreApplication::instance());
    return engine;
}

WatcherEngine* WatcherEngine::existingInstance()
{
    QMutexLocker locker(&engineMutex);
    // Null before first use too; the QPointer clears itself when the engine is deleted.
    return engine;
}

WatcherEngine::WatcherEngine(QObject* parent)
    : QThread(parent)
{
    qRegisterMetaType<FS::PathInfo>("FS::PathInfo");
}

void WatcherEngine::processItemChanged(int eventFlag, FS::PathInfo pathInfo, QVariant param)
{
    emit itemChanged(eventFlag, pathInfo, param);
}

void WatcherEngine::processMountChanged(FS::PathInfo)
{
}

} // namespace FS
