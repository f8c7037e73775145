/*
 * Lists a location on its own thread and lets a set of workers bring the found items up to date.
 * start() leaves the newest location under m_mutex and starts the thread or asks for a restart;
 * run() collects the matching files, announces them with folderStarted and starts the workers,
 * which pull items through takeNext() and report through itemDone(). A restart or stop ends the
 * listing early, and folderFinished is sent only when no restart is due.
 */
#include "browser/thumbnails/ThumbnailFolder.h"

#include "browser/thumbnails/ThumbnailCache.h"
#include "browser/thumbnails/ThumbnailDatabase.h"
#include "browser/thumbnails/ThumbnailExpunger.h"
#include "browser/thumbnails/ThumbnailWorker.h"
#include "common/fs/PathIdIterator.h"
#include "common/platform/ShellNamespace.h"
#include "common/text/PatternMatch.h"

#include <QMutexLocker>
#include <QRegExp>
#include <QSet>

ThumbnailFolder::ThumbnailFolder(QObject* parent)
    : QThread(parent), m_database(ThumbnailDatabase::instance()), m_cache(ThumbnailCache::instance()),
      m_expunger(ThumbnailExpunger::instance())
{
    init(defaultWorkerCount(QThread::idealThreadCount()));
}

ThumbnailFolder::ThumbnailFolder(QObject* parent, ThumbnailDatabase* database, ThumbnailCache* cache,
                                 ThumbnailExpunger* expunger, int workerCount)
    : QThread(parent), m_database(database), m_cache(cache), m_expunger(expunger)
{
    init(workerCount);
}

void ThumbnailFolder::init(int workerCount)
{
    registerFileItemTypes();
    qRegisterMetaType<FS::PathInfo>("FS::PathInfo");
    for (int i = 0; i < qMax(1, workerCount); ++i)
        m_workers.append(new ThumbnailWorker(this, i, m_database));
}

int ThumbnailFolder::defaultWorkerCount(int idealThreadCount)
{
    // A count of 0 or less gives 1 worker, 8 gives 8, and 32 is cut to 16.
    return qMax(1, qMin(idealThreadCount, 16));
}

ThumbnailFolder::~ThumbnailFolder()
{
    {
        QMutexLocker locker(&m_mutex);
        m_stop = true;
        m_leaving = true;
        m_condition.wakeAll();
    }
    // This thread has to end first, since run() starts the workers; after that none can start
    // again and they can be waited for and deleted.
    wait();
    for (ThumbnailWorker* w : qAsConst(m_workers)) {
        w->wait();
        delete w;
    }
}

void ThumbnailFolder::start(const FS::PathInfo& location, const QStringList& nameFilters)
{
    QMutexLocker locker(&m_mutex);
    m_location = location;
    m_nameFilters = nameFilters;
    // Only the newest location is kept: several calls during one listing lead to a single restart
    // with the last one.
    if (isRunning()) {
        m_restart = true;
        m_leaving = true;
        m_condition.wakeAll();
    } else {
        QThread::start();
    }
}

void ThumbnailFolder::clear()
{
    // An empty location has no levels, so run() sends folderStarted with no records and starts no
    // worker.
    start(FS::PathInfo(), QStringList());
}

bool ThumbnailFolder::prioritize(const FileItem& item)
{
    QMutexLocker locker(&m_mutex);
    for (int i = 0; i < m_pending.size(); ++i) {
        // An item already taken by a worker is no longer in the list, and the result is then
        // false.
        if (m_pending[i].filePath == item.filePath) {
            if (i > 0)
                m_pending.move(i, 0);
            return true;
        }
    }
    return false;
}

bool ThumbnailFolder::takeNext(int, FileItem& item)
{
    QMutexLocker locker(&m_mutex);
    // After a restart or stop each worker finishes the item in hand, gets false here and ends,
    // though items may be left.
    if (m_stop || m_restart || m_pending.isEmpty())
        return false;
    item = m_pending.takeFirst();
    return true;
}

void ThumbnailFolder::itemDone(const FileItem& item, bool valid)
{
    // Held from the count to the signal, so that two workers cannot send their progress values in
    // the wrong order. It is taken before m_mutex, which is free again when the signal goes out.
    QMutexLocker reportLocker(&m_reportMutex);
    int remaining = 0, total = 0;
    {
        QMutexLocker locker(&m_mutex);
        remaining = m_pending.size();
        total = m_total;
    }
    m_cache->remove(item.imageId);
    // With 200 items and 150 still pending this gives 25. Items being worked on count as done, so
    // 100 can be reported before the last worker has finished.
    const int progress = total > 0 ? (total - remaining) * 100 / total : 100;
    emit folderItemUpdated(item, valid, progress);
}

void ThumbnailFolder::run()
{
    for (;;) {
        FS::PathInfo location;
        QStringList filters;
        {
            QMutexLocker locker(&m_mutex);
            location = m_location;
            m_location = FS::PathInfo();
            filters = m_nameFilters;
            m_nameFilters.clear();
            m_total = 0;
            // Taking the newest location answers every restart asked so far; a restart left set
            // here (a start just before this point) dropped that location unlisted.
            m_restart = false;
            if (m_stop)
                return;
            // The workers of the listing left have all ended.
            m_leaving = false;
        }
        // Matched by the resume() after the workers have ended; no path between the two may leave
        // the loop, or the expunger would stay paused.
        m_expunger->pause();
        QList<FileItem> records;
        QStringList folders;
        QSet<QString> folderSet;
        auto interrupted = [this] {
            QMutexLocker locker(&m_mutex);
            return m_stop || m_restart;
        };
        if (location.levelCount() > 0) {
            QList<QRegExp> patterns;
            for (const QString& f : qAsConst(filters))
                patterns.append(QRegExp(f, Qt::CaseInsensitive, QRegExp::Wildcard));
            FS::PathIdIterator it(location.idList(), 2);
            while (it.next()) {
                const QString path = FS::filePathOf(it.pathId());
                if (!path.isEmpty()) {
                    const int slash = path.lastIndexOf(QLatin1Char('/'));
                    const QString name = slash < 0 ? path : path.mid(slash + 1);
                    if (matchesAnyPattern(name, patterns)) {
                        FileItem item(path);
                        records.append(item);
                        // The set keeps out duplicates while the list keeps the folders in the
                        // order found.
                        if (!folderSet.contains(item.path)) {
                            folderSet.insert(item.path);
                            folders.append(item.path);
                        }
                    }
                }
                // Asked after each entry, so that a long listing gives way soon to a new location.
                if (interrupted())
                    break;
            }
        }
        int total = 0;
        if (!interrupted()) {
            {
                QMutexLocker locker(&m_mutex);
                // Filled before folderStarted is sent, so that prioritize() already finds the
                // items when a receiver reacts to it.
                m_pending = records;
                m_total = records.size();
                total = m_total;
            }
            emit folderStarted(location, records);
            m_database->touchFolders(folders);
        }
        if (!interrupted() && total > 0) {
            m_database->beginWriteBatch();
            // No more workers than items: 3 items with 8 workers start 3.
            const int n = qMin(total, m_workers.size());
            for (int i = 0; i < n; ++i)
                m_workers[i]->start();
            // All of them must have ended before the batch is closed, so that their writes fall
            // within it, and before a next round refills m_pending.
            for (int i = 0; i < n; ++i)
                m_workers[i]->wait();
            m_database->endWriteBatch();
        }
        m_expunger->resume();
        bool restart = false;
        {
            QMutexLocker locker(&m_mutex);
            if (m_stop)
                return;
            restart = m_restart;
        }
        if (!restart)
            emit folderFinished();
        {
            QMutexLocker locker(&m_mutex);
            // An interrupted listing leaves untaken items behind; without this prioritize() would
            // still find them.
            m_pending.clear();
            // A wake-up without a request would list an empty location and clear the view.
            while (!m_restart && !m_stop)
                m_condition.wait(&m_mutex);
            if (m_stop)
                return;
        }
    }
}
