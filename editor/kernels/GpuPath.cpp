#include "GpuPath.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/GpuKernelRunner.h"
#include "kernels/FilterThreadWorker.h"

bool gpuRunUnavailable(FilterThreadWorkerReq*, FilterThreadWorker* worker)
{
    worker->setGpuError(1);
    return true;
}

bool runGpuPieces(GpuKernelRunner& runner, int pieces, const FilterThreadWorkerReq* request,
                  FilterThreadWorker* worker)
{
    if (pieces <= 0) {
        worker->setGpuError(1);
        return false;
    }
    worker->initProgress(0, pieces, request->progressFrom, request->progressTo);
    for (int i = 0; i < pieces; ++i) {
        if (!runner.runPiece(i)) {
            worker->setGpuError(1);
            return false;
        }
        worker->stepProgress(1);
    }
    return true;
}

bool gpuImagesUsable(const FilterThreadWorkerReq* request, FilterThreadWorker* worker)
{
    if (!request->srcBits || !request->dstBits || request->srcWidth <= 0 || request->srcHeight <= 0)
        return false;
    if (request->srcWidth != request->dstWidth || request->srcHeight != request->dstHeight) {
        worker->setGpuError(1);
        return false;
    }
    return true;
}
