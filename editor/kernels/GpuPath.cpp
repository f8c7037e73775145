/*
 * Takes a request along the OpenCL road: the images are checked, a program and its kernel are
 * opened, the arguments are added and the planned pieces run in order. Failures are recorded on
 * the worker as setGpuError(1). A row-window kernel calls openRowWindowProgram, may add arguments
 * of its own, and ends with runRowWindowPieces.
 */
#include "editor/kernels/GpuPath.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/GpuKernelRunner.h"
#include "editor/filter/FilterThreadWorker.h"

#include <QString>

#include <algorithm>

bool gpuRunUnavailable(FilterThreadWorkerReq*, FilterThreadWorker* worker)
{
    worker->setGpuError(1);
    // True even though the error is set, so here the recorded error alone tells of the failure.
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
    // Missing or empty images answer false with no error recorded, unlike the size mismatch below.
    if (!request->srcBits || !request->dstBits || request->srcWidth <= 0 || request->srcHeight <= 0)
        return false;
    if (request->srcWidth != request->dstWidth || request->srcHeight != request->dstHeight) {
        worker->setGpuError(1);
        return false;
    }
    return true;
}

bool openGpuProgram(GpuKernelRunner& runner, FilterThreadWorker* worker, const QString& program, const QString& kernel,
                    int width, int height, int bytesPerPixel, int mode)
{
    if (!runner.loadProgram(program, width, height, bytesPerPixel) || !runner.createKernel(kernel, mode)) {
        worker->setGpuError(1);
        return false;
    }
    return true;
}

bool openRowWindowProgram(GpuKernelRunner& runner, const FilterThreadWorkerReq* request, FilterThreadWorker* worker,
                          const QString& program, const QString& kernel, int above, int below)
{
    const int w = request->srcWidth, h = request->srcHeight;
    if (!openGpuProgram(runner, worker, program, kernel, w, h, 4, 1))
        return false;
    runner.setImages(request->srcBits, request->dstBits, w, h);
    // A margin is capped at the image height: a window reaching 10 rows up in a 4-row image asks
    // for 4.
    if (above > 0 || below > 0)
        runner.setMargins(std::min(above, h), std::min(below, h));
    runner.addSourceArg();
    runner.addDestArg();
    runner.addIntArg(w);
    runner.addPieceValueArg(1);
    return true;
}

bool runRowWindowPieces(GpuKernelRunner& runner, const FilterThreadWorkerReq* request, FilterThreadWorker* worker)
{
    // The two offsets must come last, after the leading arguments and whatever the caller added in
    // between.
    runner.addOffsetArg();
    runner.addOffsetTotalArg();
    return runGpuPieces(runner, runner.planPieces(2, request->srcWidth, request->srcHeight, 0, 0), request, worker);
}
