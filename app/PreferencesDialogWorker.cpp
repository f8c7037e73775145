/*
 * Each slot blocks the thread it is called on until its work is done and then emits finished(),
 * with the cache size as a qint64 from the measuring job and an empty QVariant from the others.
 * The two jobs that delete thumbnail files first change the database, then sleep for the settle
 * delay, and only then remove the files.
 */
#include "app/PreferencesDialogWorker.h"

#include "browser/favorites/DirFavManager.h"
#include "browser/thumbnails/ThumbnailDatabase.h"
#include "browser/thumbnails/ThumbnailExpunger.h"
#include "common/shell/CoConfigStore.h"
#include "common/shell/CoSandbox.h"

#include <QThread>

#include <atomic>

namespace {
// In milliseconds; atomic because it may be set on one thread while a job reads it on another.
std::atomic<int> g_settleDelay{1000};
}

void PreferencesDialogWorker::setSettleDelay(int ms)
{
    // Negative values become 0, because msleep() takes an unsigned count and -1 would turn into an
    // enormous wait.
    g_settleDelay = qMax(0, ms);
}

void PreferencesDialogWorker::processCacheSize()
{
    emit finished(QVariant::fromValue<qint64>(ThumbnailDatabase::instance()->thumbnailsSize()));
}

void PreferencesDialogWorker::processPurgeCache()
{
    ThumbnailExpunger::instance()->pause();
    ThumbnailDatabase::instance()->purge();
    QThread::msleep(g_settleDelay);
    ThumbnailDatabase::instance()->removeThumbnails();
    ThumbnailExpunger::instance()->resume();
    emit finished(QVariant());
}

void PreferencesDialogWorker::processResetAll()
{
    CoConfigStore::reset();
    DirFavManager::instance()->reset();
    // The expunger stays paused: the process restarts after this job.
    ThumbnailExpunger::instance()->pause();
    ThumbnailDatabase::instance()->reset();
    QThread::msleep(g_settleDelay);
    ThumbnailDatabase::instance()->removeThumbnails();
    emit finished(QVariant());
}

void PreferencesDialogWorker::processResetAccessPermissions()
{
    ThumbnailExpunger::instance()->pause();
    CoSandbox::resetAccessPermissions();
    CoConfigStore::setValue(QStringLiteral("ExplorerWidget/Location"), QByteArray());
    emit finished(QVariant());
}
