#pragma once

#include <QMutex>
#include <QSize>
#include <QWaitCondition>

namespace IMG {

// Bytes that decodes may hold at once. Each reader takes what a picture will cost before it
// allocates and gives it back after; a cost larger than the whole capacity is granted only to a
// reader that asks to decode alone (takeAlone).
// The listing's workers share one (shared()), so no folder can take the program past it; a
// reader of one container takes from one of its own, so the whole container is counted.
class DecodeBudget {
public:
    explicit DecodeBudget(quint64 capacity);

    // The most the decodes that run side by side (thumbnail listing) hold at once: a fixed
    // ceiling, so that a folder of pictures stating large canvases lists in well under a
    // gigabyte whatever the machine; a decode waits for room rather than going over.
    static constexpr quint64 SharedCeiling = quint64(512) << 20;
    // The budget of those decodes: the ceiling, or an eighth of a smaller machine's physical
    // memory (at least 128 MiB).
    static DecodeBudget& shared();
    static quint64 physicalMemory();
    // Bytes of a picture of this size at 32 bits a pixel; the most for an invalid size.
    static quint64 pictureBytes(const QSize& size);

    quint64 capacity() const;
    // For the tests: a smaller capacity, with the high-water mark reset.
    void setCapacity(quint64 bytes);
    // Takes bytes when they are free now; false, taking nothing, when they are not.
    bool tryTake(quint64 bytes);
    // Waits until bytes are free and takes them; false at once when bytes exceed the capacity.
    bool take(quint64 bytes);
    // As take, but a cost larger than the capacity waits until nothing else is held and then
    // holds the whole budget, so such decodes run one at a time with nothing beside them; while
    // one waits, no other take begins. False when the request decoding on this thread is
    // cancelled while it waits.
    bool takeAlone(quint64 bytes);
    void give(quint64 bytes);
    quint64 inUse() const;
    // The most bytes taken at once since the budget was made or the mark reset.
    quint64 highWater() const;
    void resetHighWater();

    // Holds bytes of a budget for one scope.
    class Hold {
    public:
        Hold() = default;
        enum Share { WithinCapacity, AloneWhenLarger };
        // Waits for the bytes (take, or takeAlone when asked); granted() tells whether they were
        // taken.
        Hold(DecodeBudget& budget, quint64 bytes, Share share = WithinCapacity);
        ~Hold();
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;
        bool granted() const { return m_budget != nullptr; }

    private:
        DecodeBudget* m_budget = nullptr;
        quint64 m_bytes = 0;
    };

private:
    bool takeLocked(quint64 bytes);

    mutable QMutex m_mutex;
    QWaitCondition m_freed;
    quint64 m_capacity;
    quint64 m_used = 0;
    quint64 m_highWater = 0;
    int m_waitingAlone = 0;
};

} // namespace IMG
