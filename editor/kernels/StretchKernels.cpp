/*
 * Passes the first three bytes of each pixel in a row range through one lookup table, in place.
 * Each run applies the table again, so a row must belong to one band only.
 */
#include "editor/kernels/StretchKernels.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterThreadWorker.h"

#include <algorithm>

void kernelStretchRGB(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const int start = std::max(0, band.value(QStringLiteral("startN")).toInt());
    const int end = band.value(QStringLiteral("endN")).toInt();
    const int width = std::max(0, band.value(QStringLiteral("width")).toInt());
    const int bytes = band.value(QStringLiteral("srcbytes")).toInt();
    const auto* table = static_cast<const uchar*>(qvariant_cast<void*>(band.value(QStringLiteral("table"))));
    auto* buffer = static_cast<uchar*>(qvariant_cast<void*>(band.value(QStringLiteral("src"))));
    // Without a table or a buffer there is nothing to change.
    if (!table || !buffer || bytes < 3)
        return;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int r = start; r < end; ++r) {
        // Rows are packed without padding; the wide type keeps the offset of large images from
        // overflowing an int.
        uchar* p = buffer + qsizetype(r) * width * bytes;
        // Stepping by the pixel size leaves a fourth byte, if there is one, unchanged.
        for (int x = 0; x < width; ++x, p += bytes) {
            p[0] = table[p[0]];
            p[1] = table[p[1]];
            p[2] = table[p[2]];
        }
        if (worker->isCanceled())
            return;
        worker->stepProgress(1);
    }
}
