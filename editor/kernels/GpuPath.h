#pragma once

class FilterThreadWorker;
struct FilterThreadWorkerReq;

// Entry of a GPU-flagged kernel's OpenCL road. Returns false when the kernel must leave the run
// to the framework's CPU rerun (it has then recorded the GPU failure on its band context).
// No OpenCL runner is built in yet, so every GPU run is handed back to the CPU path.
bool gpuRunUnavailable(FilterThreadWorkerReq* request, FilterThreadWorker* worker);
