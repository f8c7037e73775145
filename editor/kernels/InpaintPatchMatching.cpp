/*
 * Finds for image positions an offset to a similar patch elsewhere, then rebuilds masked pixels
 * from the places those offsets lead to. The shared state is the shift map, three planes of w * h
 * floats: x offset, y offset and the distance of that match. initDisplacementField fills all
 * three, calcPatchDistances measures the third again from the first two, iterationPatch lowers it
 * with neighbours' and random offsets, and reconstructImage only reads the map. Bands write their
 * own rows; where they read shift or feature rows that another band writes, waitForAllBands keeps
 * that reading ahead of the writing.
 */
#include "editor/kernels/InpaintPatchMatching.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/FilterThreadWorker.h"
#include "editor/kernels/KernelRows.h"

#include <QHash>
#include <QMutex>
#include <QSize>
#include <QWaitCondition>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace {

using KernelRows::pointer;

// The reconstruction window is at most (pw + 1) x (ph + 1) positions for pw * ph <= 100.
constexpr int MaxPatchArea = 100;
// An even side makes the window one wider than the patch. The largest case, 2 x 50, needs 3 x 51 =
// 153 slots, so this bound must be checked again if MaxPatchArea grows.
constexpr int MaxWindowSlots = 256;
constexpr int DrawAttempts = 501;

// Draws 0..32767 from a sequence of the call's own, seeded per band so that a band split repeats.
class PatchRandom {
public:
    explicit PatchRandom(int seed) : m_state(quint32(seed)) {}
    int next()
    {
        // Unsigned arithmetic wraps modulo 2^32, which the sequence relies on; signed overflow
        // would be undefined.
        m_state = m_state * 214013u + 2531011u;
        // The upper bits are taken because the low bits of such a generator repeat after few
        // draws. Seed 10 gives state 4671141, and 4671141 >> 16 = 71 is the first draw.
        return int((m_state >> 16) & 0x7fff);
    }
    // Both ends can be reached: a draw of 0 gives low and 32767 gives high.
    float inRange(float low, float high) { return low + (high - low) * (float(next()) / 32767.0f); }

private:
    quint32 m_state;
};

// Holds each band until every active band of the request has arrived, so that what one band
// reads of another's rows is taken before any of them writes. Every active band runs the kernel
// and reaches this point (the early returns depend only on the shared parameters).
void waitForAllBands(const FilterThreadWorkerReq* req)
{
    const int bands = req->activeBands;
    if (bands <= 1)
        return;
    // One lock, one condition and one table serve all requests, so the counts are kept per request
    // address.
    static QMutex mutex;
    static QWaitCondition arrived;
    static QHash<const FilterThreadWorkerReq*, int> counts;
    QMutexLocker lock(&mutex);
    const int count = counts.value(req) + 1;
    // The last band never stores its count; removing the entry is what releases the others. With
    // three bands the count goes 1, 2, and the third arrival clears it.
    if (count >= bands) {
        counts.remove(req);
        arrived.wakeAll();
        return;
    }
    counts.insert(req, count);
    // Checked again after each wake-up, since the condition also wakes for other requests and may
    // wake without cause.
    while (counts.contains(req))
        arrived.wait(&mutex);
}

// The image being filled, its patch geometry and its shift map.
struct Field {
    int w = 0, h = 0, pw = 0, ph = 0, hw = 0, hh = 0;
    // Pixels in one plane, and so the step from a value to the same pixel's value in the next
    // plane.
    qsizetype area = 0;
    const float* image = nullptr;
    const float* occ = nullptr;
    const float* gradX = nullptr;
    const float* gradY = nullptr;
    // Plane 0 holds the x offset, plane 1 the y offset and plane 2 the distance, with FLT_MAX for
    // no measured match.
    float* shift = nullptr;
    int partial = 0;

    // True for centres whose whole patch lies in the image. With w = 10 and pw = 3, hw is 1 and x
    // may run from 1 to 8.
    bool inside(qint64 x, qint64 y) const { return x >= hw && y >= hh && x < w - hw && y < h - hh; }
    float occAt(qsizetype i) const { return occ ? occ[i] : 0.0f; }
    // A target is refused when its occlusion value is above 0.
    bool target(qint64 x, qint64 y) const { return inside(x, y) && occAt(qsizetype(y) * w + x) <= 0.0f; }
    // On false one or both outputs may be unset, so they may be read only after a true result.
    bool offset(qsizetype i, int* dx, int* dy) const
    {
        return patchOffset(shift[i], dx) && patchOffset(shift[area + i], dy);
    }
    float distance(int x, int y, qint64 x2, qint64 y2, float bound) const
    {
        // Gives the same answers as patchDistance for a bad centre, but before the 64-bit
        // coordinates are narrowed to int.
        if (!inside(x2, y2))
            return bound == -1.0f ? FLT_MAX : -1.0f;
        return patchDistance(image, occ, gradX, gradY, x, y, int(x2), int(y2), bound, w, h, pw, ph, partial);
    }
};

// Fills the geometry and planes from the band map; imageKey names the image to compare. Mask and
// feature planes may be absent, while a missing image or shift map, or an empty size, gives false.
bool readField(const QVariantMap& band, const char* imageKey, Field* f)
{
    const QSize size = band.value(QStringLiteral("srcSize")).toSize();
    const QSize patch = band.value(QStringLiteral("patchSize")).toSize();
    f->w = size.width();
    f->h = size.height();
    f->pw = patch.width();
    f->ph = patch.height();
    f->hw = f->pw / 2;
    f->hh = f->ph / 2;
    f->area = qsizetype(f->w) * f->h;
    f->image = pointer<const float>(band, imageKey);
    f->occ = pointer<const float>(band, "occ");
    f->gradX = pointer<const float>(band, "gradX");
    f->gradY = pointer<const float>(band, "gradY");
    // The feature term needs both planes.
    if (!f->gradX || !f->gradY)
        f->gradX = f->gradY = nullptr;
    f->shift = pointer<float>(band, "shiftMap");
    f->partial = band.value(QStringLiteral("partialComparison")).toInt();
    return f->w > 0 && f->h > 0 && f->pw > 0 && f->ph > 0 && f->image && f->shift;
}

} // namespace

float patchDistance(const float* image, const float* occ, const float* gradX, const float* gradY, int x, int y,
                    int x2, int y2, float bound, int w, int h, int pw, int ph, int partial)
{
    const int hw = pw / 2, hh = ph / 2;
    // The second patch must lie wholly inside because its pixels are read below without a test of
    // their own. The first may hang over the edge and is clipped.
    if (w <= 0 || h <= 0 || pw <= 0 || ph <= 0 || x2 < hw || y2 < hh || x2 >= w - hw || y2 >= h - hh)
        return bound == -1.0f ? FLT_MAX : -1.0f;
    const qsizetype area = qsizetype(w) * h;
    const int left = x - hw, top = y - hh, left2 = x2 - hw, top2 = y2 - hh;
    float n = 0;
    // The divisor is the number of pixels compared, so that clipped patches stay comparable with
    // whole ones. In partial mode only pixels marked 0 are counted.
    if (partial) {
        for (int j = 0; j < ph; ++j) {
            const int py = top + j;
            for (int i = 0; py >= 0 && py < h && i < pw; ++i) {
                const int px = left + i;
                if (px >= 0 && px < w && (!occ || occ[qsizetype(py) * w + px] == 0.0f))
                    n += 1;
            }
        }
    } else {
        // The clipped patch area, without a loop. A 3 x 3 patch around (0, 0) in a larger image
        // gives (1 - 0 + 1) * (1 - 0 + 1) = 4.
        n = float(qint64(std::min(y + hh, h - 1) - std::max(y - hh, 0) + 1) *
                  (std::min(x + hw, w - 1) - std::max(x - hw, 0) + 1));
    }
    // A partial patch without a single counted pixel would otherwise divide by zero.
    if (n <= 0)
        n = 1;
    float sum = 0;
    for (int j = 0; j < ph; ++j) {
        const int py = top + j;
        if (py < 0 || py >= h)
            continue;
        for (int i = 0; i < pw; ++i) {
            const int px = left + i;
            const qsizetype p = qsizetype(py) * w + px;
            // The column test stands first, so the mask is not read with an index outside the row.
            if (px < 0 || px >= w || (partial && occ && occ[p] == 1.0f))
                continue;
            const qsizetype q = qsizetype(top2 + j) * w + left2 + i;
            for (int c = 0; c < 3; ++c) {
                const float d = image[c * area + p] - image[c * area + q];
                // Each term is divided as it is added, which keeps the running sum on the scale of
                // the bound and makes the early exit possible. A difference of 2 with n = 4 adds
                // 1.
                sum += d * d / n;
            }
            if (gradX && gradY) {
                const float dx = gradX[p] - gradX[q], dy = gradY[p] - gradY[q];
                sum += 50.0f * dx * dx / n + 50.0f * dy * dy / n;
            }
            // A sum equal to the bound still passes, so callers that want a real improvement must
            // compare again. Distances are never negative, which leaves -1 free as a marker.
            if (bound != -1.0f && sum > bound)
                return -1.0f;
        }
    }
    return sum;
}

namespace InpaintPatchMatching {

// Measures the stored offsets against "imgIn" without a bound and rewrites only the distance
// plane. The mask does not refuse a target here, and centres too near the edge get FLT_MAX.
void calcPatchDistances(const FilterThreadWorkerReq*, const QVariantMap& band, FilterThreadWorker* worker,
                        int start, int end)
{
    Field f;
    if (!readField(band, "imgIn", &f))
        return;
    end = std::min(end, f.h);
    for (int y = start; y < end; ++y) {
        for (int x = 0; x < f.w; ++x) {
            const qsizetype i = qsizetype(y) * f.w + x;
            int dx, dy;
            // A stored offset that leads off the valid centres has no distance to measure.
            float d = FLT_MAX;
            // The order matters: dx and dy are set only once offset() has succeeded.
            if (f.inside(x, y) && f.offset(i, &dx, &dy))
                d = f.distance(x, y, qint64(x) + dx, qint64(y) + dy, -1.0f);
            f.shift[2 * f.area + i] = d;
        }
        worker->stepProgress(1);
    }
}

// Starts each pixel from "firstGuess" when that lands on a valid, unmasked centre. A masked
// landing place leads to draws around it, and an unusable guess to draws over the image.
void initDisplacementField(const FilterThreadWorkerReq*, const QVariantMap& band, FilterThreadWorker*, int start,
                           int end)
{
    Field f;
    const auto* guess = pointer<const float>(band, "firstGuess");
    if (!readField(band, "src", &f) || !guess)
        return;
    const qsizetype a = f.area;
    const int hwF = f.pw / 2, hhF = f.ph / 2, hwC = (f.pw + 1) / 2, hhC = (f.ph + 1) / 2;
    // The uniform draw has no range when the image leaves no room beside the patch.
    const int spanX = f.w - 2 * hwC - 1, spanY = f.h - 2 * hhC - 1;
    PatchRandom random(band.value(QStringLiteral("startN")).toInt() + 10);
    end = std::min(end, f.h);
    for (int y = start; y < end; ++y) {
        for (int x = 0; x < f.w; ++x) {
            const qsizetype i = qsizetype(y) * f.w + x;
            int gx, gy, L = 0, K = 0;
            bool accepted = false, window = false;
            qint64 left = 0, right = 0, top = 0, bottom = 0;
            if (patchOffset(guess[i], &gx) && patchOffset(guess[a + i], &gy) &&
                f.inside(qint64(x) + gx, qint64(y) + gy)) {
                L = gx;
                K = gy;
                const qint64 tx = qint64(x) + gx, ty = qint64(y) + gy;
                accepted = f.occAt(ty * f.w + tx) <= 0.0f;
                // Refused target: search the valid centres around it.
                window = true;
                // The reach is the image width in both directions. Across, that always covers
                // every valid centre; down, it can cut the range only in an image taller than it
                // is wide.
                left = std::max<qint64>(tx - f.w, hwF);
                right = std::min<qint64>(tx + f.w, f.w - hwF - 1);
                top = std::max<qint64>(ty - f.w, hhF);
                bottom = std::min<qint64>(ty + f.w, f.h - hhF - 1);
            }
            // Both coordinates are drawn anew in each attempt. When the attempts run out, the last
            // draw is stored although its target was refused.
            for (int attempt = 0; !accepted && attempt < DrawAttempts; ++attempt) {
                // A patch as wide as the image has no room to move sideways.
                if (f.w == f.pw)
                    L = 0;
                else if (window)
                    L = int(std::round(random.inRange(float(left), float(right)))) - x;
                else
                    L = (spanX > 0 ? random.next() % spanX : 0) + hwF - x;
                if (f.h == f.ph)
                    K = 0;
                else if (window)
                    K = int(std::round(random.inRange(float(top), float(bottom))) - float(y));
                else
                    K = (spanY > 0 ? random.next() % spanY : 0) + hhF - y;
                accepted = f.target(qint64(x) + L, qint64(y) + K);
            }
            f.shift[i] = float(L);
            f.shift[a + i] = float(K);
            // The distance is stored along with the offset because iterationPatch takes it as the
            // value to beat.
            f.shift[2 * a + i] = f.inside(x, y) ? f.distance(x, y, qint64(x) + L, qint64(y) + K, -1.0f) : FLT_MAX;
        }
    }
}

// One sweep of the PatchMatch scheme: each pixel first tries the offsets of two neighbours, then
// random targets around its match. Even iterations run down and to the right, odd ones up and to
// the left, so good offsets spread both ways. Needs a shift map with all three planes filled.
void iterationPatch(const FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker, int start,
                    int end)
{
    Field f;
    const auto* mod = pointer<const float>(band, "mod");
    const auto* radii = pointer<const float>(band, "wValues");
    // A negative count becomes 0, which leaves propagation alone at work.
    const int radiusCount = std::max(0, band.value(QStringLiteral("wValuesNum")).toInt());
    if (!readField(band, "src", &f) || !mod || (radiusCount > 0 && !radii))
        return;
    const qsizetype a = f.area;
    const bool backwards = band.value(QStringLiteral("iteration")).toInt() % 2 != 0;
    end = std::min(end, f.h);
    // Propagation reads the row next to the band, which its own band rewrites meanwhile: every
    // band reads it from a copy taken before any band writes.
    const int borderRow = backwards ? end : start - 1;
    const bool hasBorder = start < end && borderRow >= 0 && borderRow < f.h;
    std::vector<float> border(hasBorder ? size_t(3) * f.w : 0);
    for (int c = 0; hasBorder && c < 3; ++c)
        std::copy_n(f.shift + c * a + qsizetype(borderRow) * f.w, f.w, border.data() + size_t(c) * f.w);
    // Stands outside any test for rows: a band with none must arrive too, or the others would wait
    // without end. After this point no band reads shift values from another's rows.
    waitForAllBands(req);

    // Rows of the band are read live, with this sweep's changes; the only other row asked for is
    // the copied one.
    const auto shiftAt = [&](int nx, int ny, int plane) {
        if (ny >= start && ny < end)
            return f.shift[plane * a + qsizetype(ny) * f.w + nx];
        return border[size_t(plane) * f.w + nx];
    };
    PatchRandom random(band.value(QStringLiteral("startN")).toInt() + 10);

    const auto propagate = [&](int x, int y) {
        const qsizetype i = qsizetype(y) * f.w + x;
        // The neighbours are those the sweep has already passed. At an image edge the index falls
        // back on the pixel itself, whose offset is then skipped as its own.
        const int nx[2] = {backwards ? std::min(x + 1, f.w - 1) : std::max(x - 1, 0), x};
        const int ny[2] = {y, backwards ? std::min(y + 1, f.h - 1) : std::max(y - 1, 0)};
        int dx, dy;
        const bool own = f.offset(i, &dx, &dy);
        // May be FLT_MAX, as initDisplacementField stores for centres near the edge. Since
        // patchDistance clips the first patch, such a pixel can still gain a match here.
        const float current = f.shift[2 * a + i];
        int winner = -1;
        float best = 0;
        for (int k = 0; k < 2; ++k) {
            int ndx, ndy;
            if (!patchOffset(shiftAt(nx[k], ny[k], 0), &ndx) || !patchOffset(shiftAt(nx[k], ny[k], 1), &ndy))
                continue;
            if ((own && ndx == dx && ndy == dy) || !f.target(qint64(x) + ndx, qint64(y) + ndy))
                continue;
            const float d = f.distance(x, y, qint64(x) + ndx, qint64(y) + ndy, current);
            // Only a strict gain counts, and on a tie the side neighbour wins. With a current
            // distance of 5, side 3 and row 3 choose the side, while row 2 would choose the row.
            if (d != -1.0f && d < current && (winner < 0 || d < best)) {
                winner = k;
                best = d;
            }
        }
        if (winner >= 0) {
            // The neighbour's offset is taken over unchanged, so the target moves along with the
            // pixel and adjoining pixels copy adjoining places.
            f.shift[i] = shiftAt(nx[winner], ny[winner], 0);
            f.shift[a + i] = shiftAt(nx[winner], ny[winner], 1);
            f.shift[2 * a + i] = best;
        }
    };

    const auto randomSearch = [&](int x, int y) {
        const qsizetype i = qsizetype(y) * f.w + x;
        // A pixel whose "mod" value is 0 is left out of the random search only; propagation has
        // already treated it.
        if (mod[i] == 0.0f)
            return;
        float bound = f.shift[2 * a + i];
        for (int k = 0; k < radiusCount; ++k) {
            int r, dx, dy;
            if (!patchOffset(radii[k], &r))
                continue;
            // Read again for each radius, since a hit moves the centre of the next window. Without
            // a usable offset there is no centre to search around.
            if (!f.offset(i, &dx, &dy))
                return;
            const qint64 cx = qint64(x) + dx, cy = qint64(y) + dy;
            // With cx = 5, r = 3, hw = 1 and w = 10 the window runs from 2 to 8, which makes 7
            // columns.
            const qint64 left = std::max<qint64>(cx - r, f.hw), right = std::min<qint64>(cx + r, f.w - f.hw - 1);
            const qint64 top = std::max<qint64>(cy - r, f.hh), bottom = std::min<qint64>(cy + r, f.h - f.hh - 1);
            const qint64 width = right - left + 1, height = bottom - top + 1;
            // A match off the valid centres leaves no window to draw from.
            if (width <= 0 || height <= 0)
                continue;
            // A window one position wide uses no draw, so it does not advance the sequence.
            const qint64 px = left + (width > 1 ? random.next() % width : 0);
            const qint64 py = top + (height > 1 ? random.next() % height : 0);
            if (!f.target(px, py))
                continue;
            const float d = f.distance(x, y, px, py, bound);
            // Any result other than -1 is at most the bound, so an equally good target replaces
            // the present one too. The offset and its distance must change together.
            if (d != -1.0f) {
                f.shift[i] = float(px - x);
                f.shift[a + i] = float(py - y);
                f.shift[2 * a + i] = d;
                bound = d;
            } else {
                bound = f.shift[2 * a + i];
            }
        }
    };

    for (int n = start; n < end; ++n) {
        // For rows 10 to 19 a backward sweep turns n = 10 into y = 19.
        const int y = backwards ? end - 1 - (n - start) : n;
        for (int m = 0; m < f.w; ++m) {
            const int x = backwards ? f.w - 1 - m : m;
            propagate(x, y);
            randomSearch(x, y);
        }
        worker->stepProgress(1);
    }
}

// Rebuilds masked pixels from the matches. Type 1 copies the pixel's own match, type 3 takes the
// vote with the smallest distance, and other types average the votes by weight. With features the
// gradient planes are averaged as well, though only on that last path.
void reconstructImage(const FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker,
                      int start, int end, bool features)
{
    const QSize size = band.value(QStringLiteral("srcSize")).toSize();
    const QSize patch = band.value(QStringLiteral("patchSize")).toSize();
    const int w = size.width(), h = size.height(), pw = patch.width(), ph = patch.height();
    auto* dst = pointer<float>(band, "dst");
    const auto* src = pointer<const float>(band, "src");
    const auto* shift = pointer<const float>(band, "shiftMap");
    const auto* occ = pointer<const float>(band, "occ");
    auto* gradX = pointer<float>(band, "gradX");
    auto* gradY = pointer<float>(band, "gradY");
    // The window scratch is fixed; larger patches are refused rather than overrun it.
    if (!dst || !src || !shift || (features && (!gradX || !gradY)) || pw < 1 || ph < 1 ||
        qint64(pw) * ph > MaxPatchArea || w < pw || h < ph)
        return;
    const qsizetype a = qsizetype(w) * h;
    const int hw = pw / 2, hh = ph / 2, windowWidth = 2 * hw + 1;
    const int type = band.value(QStringLiteral("reconstructionType")).toInt();
    const float sigmaColour = band.value(QStringLiteral("sigmaColour")).toFloat();
    const bool initialisation = band.value(QStringLiteral("initialisation")).toBool();
    end = std::min(end, h);
    // Without a mask every value is 0, so the loop below rebuilds no pixel.
    const auto occAt = [&](qsizetype i) { return occ ? occ[i] : 0.0f; };
    // Applies the offset stored at q to the pixel (x, y). If q holds (10, 0), pixel (5, 5) is
    // offered the colour at (15, 5).
    const auto proposed = [&](qsizetype q, int x, int y, qsizetype* p) {
        int dx, dy;
        if (!patchOffset(shift[q], &dx) || !patchOffset(shift[a + q], &dy))
            return false;
        const qint64 px = qint64(x) + dx, py = qint64(y) + dy;
        // A match that proposes a colour from outside the image does not vote.
        if (px < 0 || py < 0 || px >= w || py >= h)
            return false;
        *p = qsizetype(py) * w + px;
        return true;
    };

    // Features are read at proposed positions in any row: the band's new values wait until every
    // band has finished reading.
    const qsizetype bandRows = std::max(0, end - start);
    std::vector<float> rebuilt(features ? size_t(2 * bandRows * w) : 0);
    if (features && bandRows > 0) {
        // Starting from the present values lets pixels that the loop skips be written back
        // unchanged.
        std::copy_n(gradX + qsizetype(start) * w, bandRows * w, rebuilt.data());
        std::copy_n(gradY + qsizetype(start) * w, bandRows * w, rebuilt.data() + bandRows * w);
    }

    float slotDistance[MaxWindowSlots], slotColour[3][MaxWindowSlots], sorted[MaxWindowSlots];
    qsizetype slotSource[MaxWindowSlots];
    bool voted[MaxWindowSlots];
    for (int y = start; y < end; ++y) {
        for (int x = 0; x < w; ++x) {
            const qsizetype i = qsizetype(y) * w + x;
            const float o = occAt(i);
            // Pixels marked 0 or 2 keep what dst holds.
            if (o == 0.0f || o == 2.0f)
                continue;
            if (type == 1) {
                qsizetype p;
                if (proposed(i, x, y, &p)) {
                    for (int c = 0; c < 3; ++c)
                        dst[c * a + i] = src[c * a + p];
                }
                continue;
            }
            const int left = std::max(x - hw, 0), right = std::min(x + hw, w - 1);
            const int top = std::max(y - hh, 0), bottom = std::min(y + hh, h - 1);
            const int slotCount = (2 * hh + 1) * windowWidth;
            // The slots still hold the previous pixel's votes, and a clipped window does not fill
            // them all; -1 marks an empty one.
            std::fill_n(slotDistance, slotCount, -1.0f);
            for (int c = 0; c < 3; ++c)
                std::fill_n(slotColour[c], slotCount, -1.0f);
            std::fill_n(voted, slotCount, false);
            int voters = 0;
            for (int j = top; j <= bottom; ++j) {
                for (int k = left; k <= right; ++k) {
                    const qsizetype q = qsizetype(j) * w + k;
                    const float oq = occAt(q);
                    qsizetype p;
                    // During initialisation only neighbours marked 0 vote, and those marked -1 too
                    // when features are off. Otherwise every neighbour with a usable offset votes.
                    if ((initialisation && oq != 0.0f && (features || oq != -1.0f)) || !proposed(q, x, y, &p))
                        continue;
                    // Slots count from the clipped corner but keep the full row width. For a 3 x 3
                    // patch at pixel (0, 0), neighbour (1, 1) lands in slot 1 * 3 + 1 = 4.
                    const int s = (j - top) * windowWidth + (k - left);
                    slotDistance[s] = shift[2 * a + q];
                    for (int c = 0; c < 3; ++c)
                        slotColour[c][s] = src[c * a + p];
                    slotSource[s] = p;
                    voted[s] = true;
                    ++voters;
                }
            }
            if (voters == 0)
                continue;
            if (type == 3) {
                int best = -1;
                for (int s = 0; s < slotCount; ++s) {
                    const float d = slotDistance[s];
                    // The upper limit keeps FLT_MAX, a match never measured, from winning. Equal
                    // distances keep the first slot in row order.
                    if (d != -1.0f && d < 2147483648.0f && (best < 0 || d < slotDistance[best]))
                        best = s;
                }
                best = std::max(best, 0);
                for (int c = 0; c < 3; ++c)
                    dst[c * a + i] = slotColour[c][best];
                continue;
            }
            int counted = 0;
            for (int s = 0; s < slotCount; ++s) {
                if (slotDistance[s] != -1.0f)
                    sorted[counted++] = slotDistance[s];
            }
            std::sort(sorted, sorted + counted);
            double sigma = 0.1;
            if (counted > 0) {
                // sigmaColour is a percentile of the sorted distances: 50 with 9 votes gives
                // floor(0.5 * 8) = 4, the median.
                const double at = std::floor(double(sigmaColour) / 100.0 * (counted - 1));
                // Compared as doubles before the conversion, so NaN or a negative value gives
                // index 0 and a huge one the last index.
                const int index = at > 0 ? (at < counted - 1 ? int(at) : counted - 1) : 0;
                // The floor of 0.1 keeps the division below from meeting zero when the chosen
                // distance is 0.
                sigma = std::max(0.1, std::sqrt(double(std::max(0.0f, sorted[index]))));
            }
            double sum[5] = {0, 0, 0, 0, 0}, weights = 0;
            for (int s = 0; s < slotCount; ++s) {
                if (!voted[s])
                    continue;
                // A chosen distance of 4 gives sigma 2, so a vote at distance 4 weighs exp(-4 /
                // 8), about 0.61, and one at 0 weighs 1.
                const double weight = std::exp(-double(slotDistance[s]) / (2.0 * sigma * sigma));
                // Written as a negated test so that NaN is dropped as well as zero.
                if (!(weight > 0.0) || !std::isfinite(weight))
                    continue;
                weights += weight;
                for (int c = 0; c < 3; ++c)
                    sum[c] += weight * slotColour[c][s];
                if (features) {
                    sum[3] += weight * gradX[slotSource[s]];
                    sum[4] += weight * gradY[slotSource[s]];
                }
            }
            // Every weight lost to underflow: keep what the pixel holds.
            if (!(weights > 0.0))
                continue;
            for (int c = 0; c < 3; ++c)
                dst[c * a + i] = float(sum[c] / weights);
            if (features) {
                // The buffer counts rows from the band's first one, with the gradY half bandRows *
                // w values after the gradX half.
                const qsizetype local = qsizetype(y - start) * w + x;
                rebuilt[local] = float(sum[3] / weights);
                rebuilt[bandRows * w + local] = float(sum[4] / weights);
            }
        }
        worker->stepProgress(1);
    }
    if (!features)
        return;
    // Every band must get here, even one without rows. A return added to the loop above, for
    // instance on cancel, would leave the other bands waiting.
    waitForAllBands(req);
    if (bandRows > 0) {
        std::copy_n(rebuilt.data(), bandRows * w, gradX + qsizetype(start) * w);
        std::copy_n(rebuilt.data() + bandRows * w, bandRows * w, gradY + qsizetype(start) * w);
    }
}

} // namespace InpaintPatchMatching
