#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <functional>

namespace TestSupport {

// The longest the event loop went without serving a 10 ms timer, from start() to stop(): the
// stretch since the last tick counts too. onTick, when given, runs at every tick.
// With countWhile(busy), the ticks served while busy() holds are counted: a window's thread
// that waits for slow work serves none of them, however fast or loaded the machine is, where
// the longest gap measures the machine as much as the code.
class TickGaps {
public:
    explicit TickGaps(std::function<void()> onTick = {}) : m_onTick(std::move(onTick))
    {
        timer.setInterval(10);
        QObject::connect(&timer, &QTimer::timeout, [this] {
            note();
            ++ticks;
            if (m_busy && m_busy())
                ++servedWhileBusy;
            if (m_onTick)
                m_onTick();
        });
    }
    void start()
    {
        longest = last = 0;
        ticks = servedWhileBusy = 0;
        clock.start();
        timer.start();
    }
    void countWhile(std::function<bool()> busy) { m_busy = std::move(busy); }
    qint64 stop()
    {
        note();
        timer.stop();
        return longest;
    }

    QTimer timer;
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    int ticks = 0;
    int servedWhileBusy = 0;

private:
    void note()
    {
        const qint64 now = clock.elapsed();
        longest = std::max(longest, now - last);
        last = now;
    }

    std::function<void()> m_onTick;
    std::function<bool()> m_busy;
};

} // namespace TestSupport
