#pragma once

class FilterThreadWorker;
class QString;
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

// Loads the program for pixels of bytesPerPixel bytes and creates its kernel in the given mode; a
// device that cannot records a GPU failure.
bool openGpuProgram(GpuKernelRunner& runner, FilterThreadWorker* worker, const QString& program, const QString& kernel,
                    int width, int height, int bytesPerPixel, int mode);

// Opens a row-window program on the request's images: loads the program for four-byte pixels,
// creates the kernel with one output, uploads the images with the margin rows its window reaches
// above and below each piece, and adds the leading arguments such programs take (source,
// destination, width, rows of the piece). A device that cannot run it records a GPU failure.
bool openRowWindowProgram(GpuKernelRunner& runner, const FilterThreadWorkerReq* request, FilterThreadWorker* worker,
                          const QString& program, const QString& kernel, int above, int below);

// Ends a row-window program's arguments with where each piece begins in its uploaded band and in
// the image, then runs its pieces over the request's images.
bool runRowWindowPieces(GpuKernelRunner& runner, const FilterThreadWorkerReq* request, FilterThreadWorker* worker);
