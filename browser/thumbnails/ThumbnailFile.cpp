/*
 * Brings requested files up to date on one thread: request() queues a path and starts or wakes the
 * thread, and run() takes the whole queue, has the database build each item and reports it through
 * itemUpdated. An item whose build returns false is dropped without a signal. The queue and the
 * wake and quit flags are shared under m_mutex, which is not held while an item is built.
 */
#include "browser/thumbnails/ThumbnailFile.h"

#include "browser/thumbnails/ThumbnailCache.h"
#include "browser/thumbnails/ThumbnailDatabase.h"
#include "common/platform/ShellNamespace.h"
#include "image/DecodeControl.h"

#include <QMutexLocker>

ThumbnailFile::ThumbnailFile(QObject* parent)
    : ThumbnailFile(parent, ThumbnailDatabase::instance(), ThumbnailCache::instance())
{
}

ThumbnailFile::ThumbnailFile(QObject* parent, ThumbnailDatabase* database, ThumbnailCache* cache)
    : QThread(parent), m_database(database), m_cache(cache)
{
    registerFileItemTypes();
}

ThumbnailFile::~ThumbnailFile()
{
    {
        QMutexLocker locker(&m_mutex);
        // Two flags for one event: m_quit is read under the mutex by the loop, m_quitting without
        // it by a decode in progress.
        m_quit = true;
        m_quitting = true;
        m_condition.wakeAll();
    }
    wait();
}

void ThumbnailFile::request(const QString& filePath, bool force, bool selected, bool thumbnailChanged)
{
    QMutexLocker locker(&m_mutex);
    m_requests.append(Request{filePath, force, selected, thumbnailChanged});
    if (isRunning()) {
        m_wake = true;
        m_condition.wakeAll();
    } else {
        start();
    }
}

bool ThumbnailFile::takeNext(int, FileItem&)
{
    // This thread works through its own list in run(), so there is nothing to hand out here.
    return false;
}

void ThumbnailFile::itemDone(const FileItem& item, bool valid)
{
    emit itemUpdated(item, valid, item.selected);
}

void ThumbnailFile::run()
{
    const IMG::DecodeControl::Scope scope(&m_quitting);
    auto quitting = [this] {
        QMutexLocker locker(&m_mutex);
        return m_quit;
    };
    for (;;) {
        QList<Request> requests;
        {
            QMutexLocker locker(&m_mutex);
            requests.swap(m_requests);
            if (m_quit)
                return;
        }
        QList<FileItem> items;
        for (const Request& r : qAsConst(requests)) {
            const QString path = FS::filePathOf(FS::pathIdFromPath(r.filePath));
            FileItem item(path);
            item.dirty = r.force;
            item.selected = r.selected;
            item.thumbnailChanged = r.thumbnailChanged;
            items.append(item);
        }
        while (!quitting() && !items.isEmpty()) {
            FileItem item = items.takeFirst();
            bool valid = true;
            const bool ok = m_database->buildItem(item, &valid);
            if (quitting())
                break;
            if (ok) {
                // Must come before the signal, or a receiver asking the cache at once could still
                // get the old picture.
                if (item.dirty || item.thumbnailChanged)
                    m_cache->remove(item.imageId);
                itemDone(item, valid);
            }
        }
        {
            QMutexLocker locker(&m_mutex);
            // A request made during the batch has set m_wake, so the wait is skipped and the next
            // round takes it. A wake-up without a request merely runs a round over an empty list.
            if (!m_wake && !m_quit && m_requests.isEmpty())
                m_condition.wait(&m_mutex);
            m_wake = false;
            if (m_quit)
                return;
        }
    }
}
