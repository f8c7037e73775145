/*
 * Counts the bytes that concurrent decodes hold against one capacity, under a single mutex.
 * takeLocked does the check and the booking for tryTake, take and takeAlone; the two that wait
 * sleep on m_freed and test again once give or setCapacity wakes them. A cost above the capacity
 * is booked only by takeAlone, which waits for an empty budget and then fills it. Hold pairs a
 * granted take with one give.
 */
#include "image/DecodeBudget.h"

#include "image/DecodeControl.h"

#include <QMutexLocker>

#include <limits>
#include <unistd.h>

namespace IMG {

DecodeBudget::DecodeBudget(quint64 capacity) : m_capacity(capacity) {}

quint64 DecodeBudget::physicalMemory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0)
        return quint64(4) << 30;
    return quint64(pages) * quint64(pageSize);
}

DecodeBudget& DecodeBudget::shared()
{
    // An eighth of 2 GiB gives 256 MiB; 512 MiB of memory is raised to 128 MiB, and 16 GiB is cut
    // to 512 MiB.
    static DecodeBudget budget(qMin(SharedCeiling, qMax(quint64(128) << 20, physicalMemory() / 8)));
    return budget;
}

quint64 DecodeBudget::pictureBytes(const QSize& size)
{
    if (!size.isValid() || size.isEmpty())
        return std::numeric_limits<quint64>::max();
    return quint64(size.width()) * quint64(size.height()) * 4;
}

quint64 DecodeBudget::capacity() const
{
    QMutexLocker locker(&m_mutex);
    return m_capacity;
}

void DecodeBudget::setCapacity(quint64 bytes)
{
    QMutexLocker locker(&m_mutex);
    m_capacity = bytes;
    m_highWater = m_used;
    m_freed.wakeAll();
}

bool DecodeBudget::takeLocked(quint64 bytes)
{
    // Testing bytes against the capacity first keeps the subtraction from wrapping, and
    // subtracting avoids a sum that could overflow.
    if (m_waitingAlone > 0 || bytes > m_capacity || m_used > m_capacity - bytes)
        return false;
    m_used += bytes;
    m_highWater = qMax(m_highWater, m_used);
    return true;
}

bool DecodeBudget::tryTake(quint64 bytes)
{
    QMutexLocker locker(&m_mutex);
    return takeLocked(bytes);
}

bool DecodeBudget::take(quint64 bytes)
{
    QMutexLocker locker(&m_mutex);
    while (!takeLocked(bytes)) {
        if (bytes > m_capacity)
            return false;
        m_freed.wait(&m_mutex);
    }
    return true;
}

bool DecodeBudget::takeAlone(quint64 bytes)
{
    QMutexLocker locker(&m_mutex);
    if (bytes <= m_capacity) {
        while (!takeLocked(bytes))
            m_freed.wait(&m_mutex);
        return true;
    }
    // Cancel is a flag of the request, not a wake-up: the wait looks at it now and then.
    ++m_waitingAlone;
    while (m_used != 0) {
        if (DecodeControl::cancelled()) {
            --m_waitingAlone;
            // Takes that takeLocked refused because of this waiter would otherwise sleep on until
            // the next give.
            m_freed.wakeAll();
            return false;
        }
        m_freed.wait(&m_mutex, 50);
    }
    --m_waitingAlone;
    m_used = m_capacity;
    m_highWater = qMax(m_highWater, m_used);
    return true;
}

void DecodeBudget::give(quint64 bytes)
{
    QMutexLocker locker(&m_mutex);
    // After takeAlone a Hold gives back more than was booked: with a capacity of 512, a cost of
    // 700 books 512 and returns to 0.
    m_used -= qMin(bytes, m_used);
    m_freed.wakeAll();
}

quint64 DecodeBudget::inUse() const
{
    QMutexLocker locker(&m_mutex);
    return m_used;
}

quint64 DecodeBudget::highWater() const
{
    QMutexLocker locker(&m_mutex);
    return m_highWater;
}

void DecodeBudget::resetHighWater()
{
    QMutexLocker locker(&m_mutex);
    m_highWater = m_used;
}

DecodeBudget::Hold::Hold(DecodeBudget& budget, quint64 bytes, Share share)
{
    if (share == AloneWhenLarger ? budget.takeAlone(bytes) : budget.take(bytes)) {
        m_budget = &budget;
        m_bytes = bytes;
    }
}

DecodeBudget::Hold::~Hold()
{
    if (m_budget)
        m_budget->give(m_bytes);
}

} // namespace IMG
