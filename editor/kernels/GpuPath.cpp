#include "GpuPath.h"

#include "kernels/FilterThreadWorker.h"

bool gpuRunUnavailable(FilterThreadWorkerReq*, FilterThreadWorker* worker)
{
    worker->setGpuError(1);
    return true;
}
