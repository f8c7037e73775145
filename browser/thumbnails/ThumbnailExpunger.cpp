/*
 * Removes thumbnails whose database row or original file is gone, on a thread that sleeps until
 * resume() brings the pause count back to zero. A wake-up leads to a pass only if a day has gone
 * by since the last one ended, and a running pass holds between two entries while paused. The
 * pause count, the flags and the time of the last pass are shared under m_mutex, which is released
 * during file and database work.
 */
#include "browser/thumbnails/ThumbnailExpunger.h"

#include "browser/thumbnails/ThumbnailDatabase.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMutexLocker>

namespace {
// One millisecond short of a day: with the strict comparison in run(), 86400000 is the first
// distance that passes.
const qint64 kDayMinusOne = 86399999;
}

ThumbnailExpunger* ThumbnailExpunger::instance()
{
    static ThumbnailExpunger* object = nullptr;
    static QMutex creation;
    QMutexLocker locker(&creation);
    if (!object) {
        object = new ThumbnailExpunger(QCoreApplication::instance());
        object->start();
    }
    return object;
}

ThumbnailExpunger::ThumbnailExpunger(QObject* parent, ThumbnailDatabase* database)
    : QThread(parent), m_database(database ? database : ThumbnailDatabase::instance())
{
    m_thumbnailsFolder = m_database->thumbnailsFolder();
}

ThumbnailExpunger::~ThumbnailExpunger()
{
    {
        QMutexLocker locker(&m_mutex);
        m_quit = true;
        m_condition.wakeAll();
    }
    wait();
}

void ThumbnailExpunger::pause()
{
    QMutexLocker locker(&m_mutex);
    ++m_pauseCount;
}

void ThumbnailExpunger::resume()
{
    QMutexLocker locker(&m_mutex);
    if (m_pauseCount <= 0)
        return;
    // Pauses nest: after two of them the first resume only lowers the count to 1, and the second
    // wakes the thread.
    if (--m_pauseCount == 0) {
        m_woken = true;
        m_condition.wakeAll();
    }
}

qint64 ThumbnailExpunger::lastPass() const
{
    QMutexLocker locker(&m_mutex);
    return m_lastPass;
}

// Holds between two thumbnails while paused; false when quitting.
bool ThumbnailExpunger::waitWhilePaused()
{
    {
        QMutexLocker locker(&m_mutex);
        while (!m_quit && m_pauseCount != 0)
            m_condition.wait(&m_mutex);
        if (m_quit)
            return false;
    }
    QThread::msleep(1);
    return true;
}

void ThumbnailExpunger::run()
{
    for (;;) {
        {
            QMutexLocker locker(&m_mutex);
            for (;;) {
                // A resume that came before this wait still counts as a wake-up.
                while (!m_woken && !m_quit)
                    m_condition.wait(&m_mutex);
                m_woken = false;
                if (m_quit)
                    return;
                if (m_pauseCount != 0)
                    continue;
                const qint64 since = QDateTime::currentMSecsSinceEpoch() - m_lastPass;
                // m_lastPass starts at 0, so the first wake-up leads to a pass. The negative bound
                // lets a clock set back by a day or more start one too, instead of holding passes
                // off until the old time is reached again.
                if (since > kDayMinusOne || since < -kDayMinusOne)
                    break;
            }
        }
        const QDir root(m_thumbnailsFolder);
        const QStringList buckets = root.entryList(QDir::Dirs | QDir::Files | QDir::Hidden | QDir::System
                                                   | QDir::NoDotAndDotDot, QDir::Unsorted);
        for (const QString& bucket : buckets) {
            bool numeric = false;
            bucket.toLong(&numeric, 10);
            if (!numeric)
                continue;
            const QDir folder(root.filePath(bucket));
            const QStringList names = folder.entryList(QDir::Files | QDir::Dirs | QDir::Hidden | QDir::System
                                                       | QDir::NoDotAndDotDot, QDir::Unsorted);
            for (const QString& name : names) {
                bool ok = false;
                const qint64 id = name.toLong(&ok, 10);
                if (!ok)
                    continue;
                QString filePath;
                // On a false return the thumbnail stays; a deletion needs a lookup that returned
                // true.
                if (m_database->imageFilePath(id, &filePath)) {
                    const QString thumb = folder.filePath(name);
                    if (filePath.isEmpty()) {
                        QFile::remove(thumb);
                    } else if (!QFileInfo::exists(filePath)) {
                        m_database->deleteImage(id, true);
                        QFile::remove(thumb);
                    }
                }
                if (!waitWhilePaused())
                    return;
            }
        }
        {
            QMutexLocker locker(&m_mutex);
            // Set only after a full pass, so one cut short by quitting does not count. A resume
            // during the pass leaves m_woken set; the next round then finds a distance near 0 and
            // waits again.
            m_lastPass = QDateTime::currentMSecsSinceEpoch();
        }
        emit passFinished();
    }
}
