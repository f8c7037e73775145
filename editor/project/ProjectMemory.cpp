/*
 * Works out how much memory a project may take, from a fixed cap and a machine size that can be
 * overridden process-wide.
 */
#include "editor/project/ProjectMemory.h"

#include "editor/project/ProjectLimits.h"
#include "image/DecodeBudget.h"

#include <QAtomicInteger>

namespace ProjectMemory {

namespace {
QAtomicInteger<qint64> g_standIn(0);
}

qint64 machineMemory()
{
    const qint64 standIn = g_standIn.loadAcquire();
    return standIn > 0 ? standIn : qint64(IMG::DecodeBudget::physicalMemory());
}

qint64 figure()
{
    return qMin<qint64>(ProjectLimits::MaxProjectMemory, machineMemory());
}

void setMachineMemory(qint64 bytes)
{
    // Negative values become 0, which means no override.
    g_standIn.storeRelease(qMax<qint64>(0, bytes));
}

} // namespace ProjectMemory
