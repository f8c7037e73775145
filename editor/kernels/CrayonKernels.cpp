/*
 * Fills rows of one band with either of two picture effects, reading source pixels outside the
 * band where needed. The crayon effect divides each channel by its largest value in the window
 * around the pixel, so flat areas turn bright and edges stay dark, then bends that brightness and
 * adds colour back. The crystal effect gives a pixel the colour under the nearest seed of a grid
 * that the band supplies. Both leave the output alone when the row range is refused.
 */
#include "editor/kernels/CrayonKernels.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterThreadWorker.h"
#include "editor/kernels/KernelRows.h"

#include <algorithm>
#include <cmath>

namespace {

using KernelRows::argb;
using KernelRows::forEachRow;
using KernelRows::pointer;
using KernelRows::rowBand;
using KernelRows::sameSizeRowBand;

// Rounds half away from zero into 0..alpha.
inline int channel(double v, int alpha)
{
    const double scaled = std::round(v * 255.0);
    // Written as a negated test so that NaN also ends as 0.
    if (!(scaled > 0.0))
        return 0;
    // The 255 test comes before the cast, so a huge value never reaches int. A v of 0.5 gives 128,
    // but only 100 under an alpha of 100.
    return std::min(scaled >= 255.0 ? 255 : int(scaled), alpha);
}

// The brightness below which a pixel leans towards its normalised colour (about 57 / 255).
constexpr float kDarkLimit = 0.223529f;

// Laid directly over the band's "pts" memory, so the field order and the 32-bit widths are part of
// the data format.
struct Seed {
    qint32 x, y;
};

} // namespace

void kernelCrayon(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!sameSizeRowBand(req, band, &start, &end))
        return;
    // An amount of 50 gives the exponent 1 and keeps the brightness; 100 gives 2, which takes 0.5
    // down to 0.25; 0 turns every brightness into 1.
    const float p = float(band.value(QStringLiteral("amount")).toInt() / 50.0);
    const int w = req->srcWidth, h = req->srcHeight;
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    forEachRow(req, start, end, worker, [&](int y, const quint32* in, quint32* out) {
        const int top = std::max(0, y - 2), bottom = std::min(h - 1, y + 2);
        for (int x = 0; x < w; ++x) {
            const int left = std::max(0, x - 2), right = std::min(w - 1, x + 2);
            int mr = 0, mg = 0, mb = 0;
            for (int yy = top; yy <= bottom; ++yy) {
                const quint32* line = src + qsizetype(yy) * w;
                for (int xx = left; xx <= right; ++xx) {
                    mr = std::max(mr, KernelRows::red(line[xx]));
                    mg = std::max(mg, KernelRows::green(line[xx]));
                    mb = std::max(mb, KernelRows::blue(line[xx]));
                }
            }
            const quint32 pixel = in[x];
            const int r = KernelRows::red(pixel), g = KernelRows::green(pixel), b = KernelRows::blue(pixel);
            const int alpha = KernelRows::alpha(pixel);
            // The window holds the pixel itself, so a ratio stays within 0..1: 50 under a maximum
            // of 200 gives 0.25. A maximum of 0 would divide 0 by 0.
            const double nr = mr ? double(r) / mr : 0.0, ng = mg ? double(g) / mg : 0.0, nb = mb ? double(b) / mb : 0.0;
            const float base = float(0.587 * ng + 0.299 * nr + 0.114 * nb);
            // At or above the limit t is 1 and the plain colour is used; at half the limit it is
            // an even mix with the ratios.
            const float t = std::min(base, kDarkLimit) / kDarkLimit;
            const float rr = float(r / 255.0 * t + nr * (1.0f - t));
            const float gg = float(g / 255.0 * t + ng * (1.0f - t));
            const float bb = float(b / 255.0 * t + nb * (1.0f - t));
            const float luma = std::clamp(std::pow(base, p), 0.0f, 1.0f);
            // The weights of i and of q each sum to zero, so a grey rr = gg = bb adds no colour
            // and leaves just luma.
            const float i = float(0.596 * rr - 0.275 * gg - 0.321 * bb);
            const float q = float(0.212 * rr - 0.523 * gg + 0.311 * bb);
            // The colour keeps its chroma and takes the curved brightness.
            const double outR = luma + 0.956 * i + 0.621 * q;
            const double outG = luma - 0.272 * i - 0.647 * q;
            const double outB = luma - 1.106 * i + 1.703 * q;
            out[x] = argb(alpha, channel(outR, alpha), channel(outG, alpha), channel(outB, alpha));
        }
    });
}

void kernelCrystallize(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    int start, end;
    if (!rowBand(req, band, &start, &end) || req->srcWidth <= 0)
        return;
    const int cell = band.value(QStringLiteral("cellSize")).toInt();
    const int rows = band.value(QStringLiteral("rows")).toInt();
    const int cols = band.value(QStringLiteral("cols")).toInt();
    const auto* seeds = pointer<const Seed>(band, "pts");
    if (cell <= 0 || rows <= 0 || cols <= 0 || !seeds)
        return;
    const int w = req->srcWidth, h = req->srcHeight, dw = req->dstWidth;
    const auto* src = reinterpret_cast<const quint32*>(req->srcBits);
    forEachRow(req, start, end, worker, [&](int y, const quint32*, quint32* out) {
        // A grid smaller than the picture leaves the last cells to serve the rest.
        const int row = std::min(y / cell, rows - 1);
        // Seeds can lie off their cell's centre, so up to two cells each way are searched. With a
        // cell of 10, y = 37 falls in row 3 and rows 1 to 5 are tried.
        const int rowFirst = std::max(row - 2, 0), rowLast = std::min(rows - 1, row + 2);
        for (int x = 0; x < dw; ++x) {
            const int col = std::min(x / cell, cols - 1);
            const Seed* best = seeds + qsizetype(row) * cols + col;
            auto distance = [&](const Seed& s) {
                const qint64 dx = qint64(x) - s.x, dy = qint64(y) - s.y;
                return dx * dx + dy * dy;
            };
            qint64 nearest = distance(*best);
            const int colFirst = std::max(col - 2, 0), colLast = std::min(cols - 1, col + 2);
            for (int cy = rowFirst; cy <= rowLast; ++cy) {
                const Seed* line = seeds + qsizetype(cy) * cols;
                for (int cx = colFirst; cx <= colLast; ++cx) {
                    const qint64 d = distance(line[cx]);
                    // On a tie the pixel's own cell wins, then the earliest cell in row order,
                    // whatever band the pixel is in.
                    if (d < nearest) {
                        nearest = d;
                        best = line + cx;
                    }
                }
            }
            // A seed may lie outside the picture; it then takes the nearest edge pixel.
            const int sx = std::clamp(best->x, 0, w - 1), sy = std::clamp(best->y, 0, h - 1);
            out[x] = src[qsizetype(sy) * w + sx];
        }
    });
}
