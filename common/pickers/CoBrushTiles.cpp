/*
 * Decodes fill tiles on the global thread pool, sharing one job per key among its askers. request
 * joins or registers a job in a mutex-guarded table. The pool work stores the image in the job,
 * wakes the waiters and queues finished, which drops the job and emits tileReady. How long request
 * blocks is set by two thread-local values that Collect and Wait save and restore, so those scopes
 * must close in reverse order on the thread that opened them.
 */
#include "common/pickers/CoBrushTiles.h"

#include "common/pickers/CoBrush.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QThread>
#include <QThreadPool>
#include <QWaitCondition>

// The mutex guards finished and image. Table, pool work and waiters share ownership, so a job
// removed from the table lives on while a waiter still reads it.
struct CoBrushTiles::Job {
    QMutex mutex;
    QWaitCondition done;
    bool finished = false;
    QImage image;
};

namespace {

// Never destroyed: pool work may still end while the program's statics go.
QMutex& jobsMutex()
{
    static auto* mutex = new QMutex;
    return *mutex;
}

QHash<QString, std::shared_ptr<CoBrushTiles::Job>>& jobs()
{
    static auto* all = new QHash<QString, std::shared_ptr<CoBrushTiles::Job>>;
    return *all;
}

// How long a caller on the window's thread that does not repaint waits for a tile.
constexpr int kUnscopedWaitMs = 30000;

thread_local CoBrushTiles::Collect* t_collect = nullptr;
thread_local int t_waitMsecs = -1;

bool isUnder(const QString& file, const QString& folder)
{
    if (folder.isEmpty())
        return false;
    const QString root = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    const QString path = QDir::cleanPath(QFileInfo(file).absoluteFilePath());
    // The added slash keeps a sibling out: /a/pat does not hold /a/patterns/x.png.
    return path.startsWith(root + QLatin1Char('/'));
}

// Waits for a job until the deadline; true when it ended.
bool waitFor(CoBrushTiles::Job& job, const QDeadlineTimer& deadline)
{
    QMutexLocker locker(&job.mutex);
    while (!job.finished) {
        // The wait releases the mutex while it sleeps, and the loop rechecks finished because
        // wake-ups may be spurious. On a timeout the flag is read once more, in case the job ended
        // just then.
        if (!job.done.wait(&job.mutex, deadline))
            return job.finished;
    }
    return true;
}

} // namespace

CoBrushTiles* CoBrushTiles::instance()
{
    // Never deleted: pool work finishing while the program ends still finds it.
    static CoBrushTiles* tiles = [] {
        auto* made = new CoBrushTiles;
        // The first call may come from a worker thread; without the move the queued finished calls
        // would go to that thread.
        if (QCoreApplication* app = QCoreApplication::instance())
            made->moveToThread(app->thread());
        return made;
    }();
    return tiles;
}

bool CoBrushTiles::decodesLater()
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

bool CoBrushTiles::isOwnFile(const QString& file)
{
    if (file.startsWith(QLatin1Char(':')) || file.startsWith(QLatin1String("qrc:")))
        return true;
    return isUnder(file, CoBrush::patternPath()) || isUnder(file, CoBrush::texturePath());
}

QImage CoBrushTiles::request(const QString& key, std::function<QImage()> work)
{
    std::shared_ptr<Job> j;
    bool start = false;
    {
        QMutexLocker locker(&jobsMutex());
        // Lookup and insertion happen under one lock, otherwise two threads could both miss the
        // key and decode it twice.
        j = jobs().value(key);
        if (!j) {
            j = std::make_shared<Job>();
            jobs().insert(key, j);
            start = true;
        }
    }
    if (start) {
        CoBrushTiles* tiles = instance();
        QThreadPool::globalInstance()->start([j, key, work = std::move(work), tiles] {
            // Runs with no lock held, so others can poll or join the job during a long decode.
            const QImage image = work();
            {
                QMutexLocker locker(&j->mutex);
                j->image = image;
                j->finished = true;
            }
            j->done.wakeAll();
            QMetaObject::invokeMethod(tiles, [tiles, key] { tiles->finished(key); }, Qt::QueuedConnection);
        });
    }
    // An open Wait wins over a Collect: with Wait(500) it is 500 ms, with only a Collect 0 (a mere
    // poll), with neither 30000.
    const int waitMs = t_waitMsecs >= 0 ? t_waitMsecs : t_collect ? 0 : kUnscopedWaitMs;
    // A job that ended hands its tile over even when the store dropped it meanwhile.
    if (waitFor(*j, QDeadlineTimer(waitMs))) {
        QMutexLocker locker(&j->mutex);
        return j->image;
    }
    // Also reached when a Wait ran out inside a Collect, so the late tile is still noted.
    if (t_collect)
        t_collect->m_keys.insert(key);
    return QImage();
}

bool CoBrushTiles::isPending(const QString& key) const
{
    const std::shared_ptr<Job> j = job(key);
    if (!j)
        return false;
    QMutexLocker locker(&j->mutex);
    return !j->finished;
}

bool CoBrushTiles::wait(const QSet<QString>& keys, int msecs)
{
    // One deadline covers all the keys, so msecs bounds the whole call and not each tile.
    const QDeadlineTimer deadline(msecs);
    bool all = true;
    for (const QString& key : keys) {
        // A key without a job counts as ended. waitFor stands left of && so that the remaining
        // keys are still checked after one has timed out.
        if (const std::shared_ptr<Job> j = job(key))
            all = waitFor(*j, deadline) && all;
    }
    return all;
}

void CoBrushTiles::finished(const QString& key)
{
    {
        QMutexLocker locker(&jobsMutex());
        // Removed, and the lock released, before the signal: a slot may call request or isPending
        // without a deadlock or meeting the ended job.
        jobs().remove(key);
    }
    emit tileReady(key);
}

std::shared_ptr<CoBrushTiles::Job> CoBrushTiles::job(const QString& key) const
{
    QMutexLocker locker(&jobsMutex());
    return jobs().value(key);
}

CoBrushTiles::Collect::Collect() : m_outer(t_collect)
{
    t_collect = this;
}

CoBrushTiles::Collect::~Collect()
{
    t_collect = m_outer;
    // An item painted inside another's paint leaves its keys to the outer one too.
    if (m_outer)
        m_outer->m_keys.unite(m_keys);
}

CoBrushTiles::Wait::Wait(int msecs) : m_outer(t_waitMsecs)
{
    // Negative limits become 0, since a negative t_waitMsecs means that no Wait is open.
    t_waitMsecs = qMax(0, msecs);
}

CoBrushTiles::Wait::~Wait()
{
    t_waitMsecs = m_outer;
}
