#pragma once

#include "image/DecodeControl.h"

#include <QElapsedTimer>
#include <QThread>

namespace TestSupport {

// Works as a slow decoder does, polling its request's cancel at each step for at most ms: true,
// the decode stopped as cancelled, when the cancel reached it.
inline bool decodeUntilCancelled(int ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        if (IMG::DecodeControl::cancelled()) {
            IMG::DecodeControl::stop("image/cancelled");
            return true;
        }
        QThread::msleep(1);
    }
    return false;
}

} // namespace TestSupport
