/*
 * Draws font names as painter paths on one worker thread and keeps the results in two tables:
 * placeholders in the default font, and samples in the family's own font. request() queues a
 * placeholder and path() queues a real sample, each at the front, so the latest wish is served
 * first. path() answers without waiting for the worker, and the cached signal tells listeners when
 * the real sample is ready. The queue, the tables and the flags are shared between threads and
 * touched only under m_mutex.
 */
#include "common/pickers/CoFontPathCache.h"

#include <QCoreApplication>
#include <QFont>
#include <QGuiApplication>
#include <QMutexLocker>
#include <QPointer>

namespace {
QPointer<CoFontPathCache> theInstance;
}

CoFontPathCache* CoFontPathCache::instance()
{
    if (!theInstance)
        theInstance = new CoFontPathCache(QCoreApplication::instance());
    return theInstance;
}

CoFontPathCache::CoFontPathCache(QObject* parent)
    : QThread(parent)
{
}

CoFontPathCache::~CoFontPathCache()
{
    {
        // The lock is released before wait(), because the worker needs it to see m_stop. A drawing
        // in progress is finished first; whatever is still queued is dropped.
        QMutexLocker lock(&m_mutex);
        m_stop = true;
        m_wake.wakeAll();
    }
    wait();
}

QPainterPath CoFontPathCache::makeSample(const QFont& font, const QString& text)
{
    QPainterPath path;
    path.addText(0, 0, font, text);
    // Text is placed on its baseline, so most of it lies above y = 0; bounds starting at (1, -12)
    // are moved by (-1, 12) to put the top left corner at the origin.
    const QRectF bounds = path.boundingRect();
    path.translate(-bounds.topLeft());
    return path;
}

int CoFontPathCache::indexOfRequest(const QString& family, bool placeholder) const
{
    for (int i = 0; i < m_queue.size(); ++i) {
        if (m_queue.at(i).placeholder == placeholder && m_queue.at(i).family == family)
            return i;
    }
    return -1;
}

void CoFontPathCache::wakeOrStart()
{
    // Called with the mutex held.
    if (isRunning()) {
        // Remembers the wake in case the worker is busy drawing and not waiting. The thread starts
        // on first use and then runs until m_stop.
        m_wakePending = true;
        m_wake.wakeAll();
    } else if (!m_stop) {
        start(QThread::InheritPriority);
    }
}

void CoFontPathCache::request(const QString& family, const QString& displayName)
{
    QMutexLocker lock(&m_mutex);
    if (m_fontSamples.contains(family) || m_placeholders.contains(family))
        return;
    const int queued = indexOfRequest(family, true);
    if (queued >= 0) {
        m_queue.move(queued, 0);
        return;
    }
    m_queue.prepend(Request{family, displayName, true});
    wakeOrStart();
}

QPainterPath CoFontPathCache::path(const QString& family, const QString& displayName)
{
    QMutexLocker lock(&m_mutex);
    const auto sample = m_fontSamples.constFind(family);
    if (sample != m_fontSamples.constEnd()) {
        // An empty sample means the font gave no outline for the name, so the placeholder is used
        // instead.
        if (!sample.value().isEmpty())
            return sample.value();
        return m_placeholders.value(family);
    }
    QPainterPath answer;
    const auto placeholder = m_placeholders.constFind(family);
    if (placeholder != m_placeholders.constEnd())
        answer = placeholder.value();
    else
        answer = makeSample(QGuiApplication::font(), family);
    const int queued = indexOfRequest(family, false);
    if (queued >= 0) {
        m_queue.move(queued, 0);
    } else {
        m_queue.prepend(Request{family, displayName, false});
        wakeOrStart();
    }
    return answer;
}

void CoFontPathCache::cancelAllRequest()
{
    QMutexLocker lock(&m_mutex);
    // Backwards, so a removal does not shift entries still to be visited; placeholders stay
    // queued.
    for (int i = m_queue.size() - 1; i >= 0; --i) {
        if (!m_queue.at(i).placeholder)
            m_queue.removeAt(i);
    }
}

QStringList CoFontPathCache::queuedRequests() const
{
    QMutexLocker lock(&m_mutex);
    QStringList list;
    for (const Request& r : m_queue)
        list << (r.placeholder ? r.family + QLatin1Char('*') : r.family);
    return list;
}

bool CoFontPathCache::hasFontSample(const QString& family) const
{
    QMutexLocker lock(&m_mutex);
    return m_fontSamples.contains(family);
}

bool CoFontPathCache::hasPlaceholder(const QString& family) const
{
    QMutexLocker lock(&m_mutex);
    return m_placeholders.contains(family);
}

bool CoFontPathCache::isSleeping() const
{
    QMutexLocker lock(&m_mutex);
    return m_sleeping;
}

void CoFontPathCache::setHeld(bool held)
{
    QMutexLocker lock(&m_mutex);
    m_held = held;
    m_wakePending = true;
    m_wake.wakeAll();
}

void CoFontPathCache::run()
{
    for (;;) {
        Request request;
        {
            QMutexLocker lock(&m_mutex);
            if (m_stop)
                return;
            if (!m_queue.isEmpty() && !m_held) {
                request = m_queue.takeFirst();
            } else {
                // A wake sent before the worker got here skips the wait once, so it is not lost;
                // the loop then looks at the queue again.
                if (!m_wakePending) {
                    m_sleeping = true;
                    m_wake.wait(&m_mutex);
                    m_sleeping = false;
                }
                m_wakePending = false;
                if (m_stop)
                    return;
                continue;
            }
        }
        QFont font;
        if (!request.placeholder)
            font = QFont(request.family, -1, -1, false);
        font.setPixelSize(16);
        const QPainterPath sample = makeSample(font, request.displayName);
        {
            QMutexLocker lock(&m_mutex);
            if (request.placeholder)
                m_placeholders.insert(request.family, sample);
            else
                m_fontSamples.insert(request.family, sample);
        }
        // Sent after the lock is released, so a directly connected slot can call path() without a
        // deadlock. Placeholders are not announced.
        if (!request.placeholder)
            emit cached(request.family, sample);
    }
}
