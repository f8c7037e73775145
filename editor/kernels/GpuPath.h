#pragma once

class FilterThreadWorker;
class GpuKernelRunner;
struct FilterThreadWorkerReq;

// Entry of a GPU-flagged kernel whose OpenCL road is not built yet: it records a GPU failure on
// its band context, and the framework reruns the request on the CPU.
bool gpuRunUnavailable(FilterThreadWorkerReq* request, FilterThreadWorker* worker);

// Runs the planned pieces of the runner's current kernel with one progress step after each.
// On any failure (pieces is 0 when planning failed) it records the GPU failure and answers false.
bool runGpuPieces(GpuKernelRunner& runner, int pieces, const FilterThreadWorkerReq* request,
                  FilterThreadWorker* worker);

// True when the request's images can go to the device whole; a destination of another size
// records a GPU failure, so the CPU form handles it.
bool gpuImagesUsable(const FilterThreadWorkerReq* request, FilterThreadWorker* worker);
