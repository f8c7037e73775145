/*
 * Smooths areas while keeping edges: each pixel becomes the mean of itself and those pixels in a
 * square window whose colour is close to its own. Neighbours are read from the source image and
 * results go to the output row, so rows do not depend on each other's results. The work per pixel
 * grows with the square of the radius.
 */
#include "editor/kernels/SurfaceBlurKernel.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterThreadWorker.h"
#include "editor/kernels/KernelRows.h"

#include <algorithm>

using namespace KernelRows;

void kernelSurfaceBlur(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!sameSizeRowBand(req, band, &start, &end))
        return;
    const int W = req->srcWidth, H = req->srcHeight;
    // A window wider than the image reads nothing more than the whole image.
    const int radius = std::clamp(band.value(QStringLiteral("radius")).toInt(), 0, std::max(W, H));
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    forEachRow(req, start, end, worker, [&](int y, const quint32* in, quint32* out) {
        for (int x = 0; x < W; ++x) {
            const quint32 c = in[x];
            const int R = red(c), G = green(c), B = blue(c), A = alpha(c);
            int n = 0;
            double sr = 0, sg = 0, sb = 0;
            for (int dy = -radius; dy <= radius; ++dy) {
                const int yy = y + dy;
                if (yy < 0)
                    continue;
                if (yy >= H)
                    break;
                const quint32* line = src + qsizetype(yy) * W;
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int xx = x + dx;
                    // The centre is skipped here because it is added once in the final mean.
                    if ((dx == 0 && dy == 0) || xx < 0 || xx >= W)
                        continue;
                    const quint32 q = line[xx];
                    const int r = red(q), g = green(q), b = blue(q);
                    // Squared colour distance: a difference of 12 in all three channels gives 432
                    // and counts, 13 gives 507 and does not.
                    if ((B - b) * (B - b) + (R - r) * (R - r) + (G - g) * (G - g) <= 500) {
                        ++n;
                        sr += r;
                        sg += g;
                        sb += b;
                    }
                }
            }
            if (n == 0) {
                out[x] = clampToAlpha(c);
                continue;
            }
            // Red 100 with close neighbours 110 and 105 gives 315 / 3 = 105. Alpha is the centre's
            // own.
            out[x] = argbLimited(A, truncByte((R + sr) / (n + 1)), truncByte((G + sg) / (n + 1)),
                                 truncByte((B + sb) / (n + 1)));
        }
    });
}
