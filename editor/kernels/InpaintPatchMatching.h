#pragma once

// The patch search and rebuild operations of "InpaintPatch"; the kernel dispatches to them.
#include <QVariantMap>

#include <cmath>

class FilterThreadWorker;
struct FilterThreadWorkerReq;

// Normalised squared difference of the patch around (x, y) and the one around (x2, y2), with the
// feature planes weighted by 50 when given; -1 as soon as the sum passes a bound other than -1.
// A second centre whose patch leaves the image is no match: FLT_MAX unbounded, else -1.
float patchDistance(const float* image, const float* occ, const float* gradX, const float* gradY, int x, int y,
                    int x2, int y2, float bound, int width, int height, int patchWidth, int patchHeight,
                    int partial);

// A whole-number offset stored as a float; false for values no image could hold (FLT_MAX, NaN).
inline bool patchOffset(float v, int* out)
{
    if (!(std::fabs(v) < 1.0e8f))
        return false;
    *out = int(v);
    return true;
}

namespace InpaintPatchMatching {

// Each works on the rows [start, end) of the band as given in the band map.
void calcPatchDistances(const FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker,
                        int start, int end);
void initDisplacementField(const FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker,
                           int start, int end);
void iterationPatch(const FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker,
                    int start, int end);
void reconstructImage(const FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker,
                      int start, int end, bool features);

} // namespace InpaintPatchMatching
