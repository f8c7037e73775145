#pragma once

#include <QVariantMap>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

// Mesh warp by forward mapping through a WarpMeshEngine; "func" picks the pass: "calc"
// completes the field and its margins, "calcImage" splats, "apply" normalises the canvas;
// "splatApply" runs the splat passes listed under "passes" and "apply" strip by strip over the
// destination rows without the engine's canvas; "ranges" runs the std::function<void(int, int)>
// at "body" over ranges of "count" items, "grain" at a time, shared among the bands.
void kernelWarp(FilterThreadWorkerReq* request, const QVariantMap& band, FilterThreadWorker* worker);
