/*
 * Implements the float buffers of the patch search: their ownership, the filling and checking of
 * shift maps, the distance between two patches and the choice of a colour among candidates. A
 * shift map stores offsets, so pixel (x, y) refers to the patch centred at (x + dx, y + dy).
 * Filling and checking use the same tests for a valid and free centre. patchDistance() returns -1
 * for a rejected patch, and copyBestPatchColour() and adaptiveSigma() skip that value.
 */
#include "editor/brushengine/engines/PatchImage.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <new>
#include <vector>

namespace {

// Far beyond any crop the engine makes (at most the stroke plus 200 pixels a side).
constexpr qint64 MaxSamples = qint64(1) << 28;

// A draw window [lo, hi] as the search takes it: one number when the ends meet.
int drawInWindow(PatchRandom& random, int lo, int hi)
{
    // A window of one number takes no draw, so the random sequence does not advance here.
    if (lo == hi)
        return lo;
    // Both ends can be reached. For the window 10..20 a draw of 16384 gives about 15.0002, which
    // rounds to 15.
    const float s = float(random.next()) / 32767.0f * float(hi - lo) + float(lo);
    return int(std::round(s));
}

} // namespace

PatchImage::PatchImage(int w, int h, int p, int pw, int ph)
{
    // The product is taken in 64 bits because 50000 x 50000 samples already exceed an int. A
    // rejected size leaves the image null with all sizes 0, so value() returns -1 everywhere.
    if (w <= 0 || h <= 0 || p <= 0 || qint64(w) * h * p > MaxSamples)
        return;
    // A failed allocation yields null instead of an exception, and the trailing parentheses set
    // all samples to 0.
    data = new (std::nothrow) float[size_t(qint64(w) * h * p)]();
    if (!data)
        return;
    ownsData = 1;
    planes = p;
    width = w;
    height = h;
    patchWidth = pw;
    patchHeight = ph;
    // Integer halves: a patch of 5 reaches 2 samples to each side of its centre.
    halfPatchWidth = pw / 2;
    halfPatchHeight = ph / 2;
    // The limit on samples above keeps this product within an int.
    planeSize = w * h;
    rowStride = w;
    planeStride = w * h;
}

// The caller keeps the memory alive for as long as the image is used and must supply w * h * p
// packed floats, plane after plane.
PatchImage PatchImage::borrow(float* samples, int w, int h, int p, int pw, int ph)
{
    PatchImage image;
    if (!samples || w <= 0 || h <= 0 || p <= 0)
        return image;
    image.data = samples;
    image.planes = p;
    image.width = w;
    image.height = h;
    image.patchWidth = pw;
    image.patchHeight = ph;
    image.halfPatchWidth = pw / 2;
    image.halfPatchHeight = ph / 2;
    image.planeSize = w * h;
    image.rowStride = w;
    image.planeStride = w * h;
    image.ownsData = 0;
    return image;
}

PatchImage::~PatchImage()
{
    release();
}

// A second call does nothing. The sizes keep their values, so isNull() and not the width tells
// whether samples are present.
void PatchImage::release()
{
    if (ownsData)
        delete[] data;
    data = nullptr;
    ownsData = 0;
}

// The members already hold their defaults here, so the release() inside the assignment finds
// nothing to free.
PatchImage::PatchImage(PatchImage&& other) noexcept
{
    *this = std::move(other);
}

PatchImage& PatchImage::operator=(PatchImage&& o) noexcept
{
    // Without this test a self-move would free the very buffer it is about to take.
    if (this == &o)
        return *this;
    release();
    data = o.data;
    planes = o.planes;
    width = o.width;
    height = o.height;
    patchWidth = o.patchWidth;
    patchHeight = o.patchHeight;
    halfPatchWidth = o.halfPatchWidth;
    halfPatchHeight = o.halfPatchHeight;
    planeSize = o.planeSize;
    columnStride = o.columnStride;
    rowStride = o.rowStride;
    planeStride = o.planeStride;
    ownsData = o.ownsData;
    // The source gives up the buffer, which prevents a double delete, and its zero sizes make
    // later value() calls return -1 instead of reading through null.
    o.data = nullptr;
    o.ownsData = 0;
    o.width = o.height = o.planes = 0;
    return *this;
}

// The copy owns its samples even when this image only borrows them. A null image with zero sizes
// gives a null copy.
PatchImage PatchImage::clone() const
{
    PatchImage copy(width, height, planes, patchWidth, patchHeight);
    if (!copy.isNull() && data)
        std::copy_n(data, sampleCount(), copy.data);
    return copy;
}

void PatchImage::binarise()
{
    // NaN fails the comparison and becomes 0, as do zero and negative samples; 0.5 becomes 1.
    for (qsizetype i = 0; data && i < sampleCount(); ++i)
        data[i] = data[i] > 0.0f ? 1.0f : 0.0f;
}

void PatchImage::copyPixel(PatchImage& target, int sx, int sy, int tx, int ty) const
{
    // A different plane count or a position outside the target leaves it untouched, whereas a
    // source position outside this image writes -1 to every plane.
    if (target.planes != planes || tx < 0 || ty < 0 || tx >= target.width || ty >= target.height)
        return;
    for (int c = 0; c < planes; ++c)
        target.at(tx, ty, c) = value(sx, sy, c);
}

PatchImage PatchImage::luminance() const
{
    PatchImage out(width, height, 1, patchWidth, patchHeight);
    // An image with fewer than three planes gives a result of the same size filled with 0.
    if (out.isNull() || planes < 3)
        return out;
    // The weights add up to 1, so a grey pixel keeps its value.
    for (qsizetype i = 0; i < planeSize; ++i)
        out.data[i] = 0.2126f * data[i] + 0.7152f * data[planeStride + i] + 0.0722f * data[2 * qsizetype(planeStride) + i];
    return out;
}

// Each pixel keeps its guess if that leads to a valid, free centre. Otherwise it draws near a
// valid but occupied guess, or across the image when there is no valid guess, until a draw passes
// both tests.
void PatchImage::initialiseShiftMap(const PatchImage& image, const PatchImage& guess, const PatchImage& occ,
                                    const PatchMatchParameters& settings, PatchRandom& random)
{
    if (isNull() || planes < 2)
        return;
    const int W = image.width, H = image.height, p = image.patchWidth, q = image.patchHeight;
    // Number of start positions for a draw over the whole image. With W = 100 and p = 5 it is 100
    // - 6 - 1 = 93, so draws land on columns 2..94, inside the valid centres 2..97.
    const int modX = W - 2 * ((p + 1) / 2) - 1, modY = H - 2 * ((q + 1) / 2) - 1;
    const int R = settings.searchRadius;
    // Where no valid centre is free the draws could go on for ever: after this many the pixel
    // keeps its guess, or no shift.
    constexpr int MaxDraws = 1000;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int dx = 0, dy = 0;
            bool done = false;
            bool haveGuess = false;
            int gx = 0, gy = 0;
            if (guess.width > 0) {
                const float fx = guess.value(x, y, 0), fy = guess.value(x, y, 1);
                // NaN and huge values fail this test, which keeps the conversion to int below
                // defined.
                if (std::fabs(fx) < 1.0e8f && std::fabs(fy) < 1.0e8f) {
                    gx = int(fx);
                    gy = int(fy);
                    haveGuess = isValidCentre(image, qint64(x) + gx, qint64(y) + gy);
                }
            }
            if (haveGuess && isFreeTarget(occ, qint64(x) + gx, qint64(y) + gy)) {
                dx = gx;
                dy = gy;
                done = true;
            }
            for (int attempt = 0; !done && attempt < MaxDraws; ++attempt) {
                if (haveGuess) {
                    // The window is clipped to valid centres. With x = 50, gx = 10, R = 60, W =
                    // 100 and p = 5 it runs from 2 to 97 instead of 0 to 120.
                    const int lo = std::max(x + gx - R, p / 2), hi = std::min(x + gx + R, W - p / 2 - 1);
                    const int column = drawInWindow(random, lo, hi);
                    const int loY = std::max(y + gy - R, q / 2), hiY = std::min(y + gy + R, H - q / 2 - 1);
                    const int row = drawInWindow(random, loY, hiY);
                    dx = column - x;
                    dy = row - y;
                } else {
                    // Two draws are used per attempt, column first, even where the modulus leaves
                    // no choice; a repeatable result depends on this order.
                    const int r1 = random.next();
                    const int r2 = random.next();
                    dx = (modX > 0 ? r1 % modX : 0) + p / 2 - x;
                    dy = (modY > 0 ? r2 % modY : 0) + q / 2 - y;
                }
                // A patch as wide as the image has no room to move sideways; the next test does
                // the same for the height.
                if (W == p)
                    dx = 0;
                if (H == q)
                    dy = 0;
                done = isValidCentre(image, qint64(x) + dx, qint64(y) + dy) &&
                       isFreeTarget(occ, qint64(x) + dx, qint64(y) + dy);
            }
            // This fallback may point to an occupied or invalid centre, so shiftsAreValid() can
            // still fail on a freshly filled map.
            if (!done) {
                dx = haveGuess ? gx : 0;
                dy = haveGuess ? gy : 0;
            }
            at(x, y, 0) = float(dx);
            at(x, y, 1) = float(dy);
        }
    }
}

// Checks only pixels at least half a patch from the map's border: with a half size of 2 and a
// width of 100, columns 2..97.
bool PatchImage::shiftsAreValid(const PatchImage& a, const PatchImage& b, const PatchImage& occ) const
{
    if (isNull() || planes < 2)
        return false;
    const int hp = a.patchWidth / 2, hq = a.patchHeight / 2;
    for (int y = hq; y < height - hq; ++y) {
        for (int x = hp; x < width - hp; ++x) {
            const float fx = value(x, y, 0), fy = value(x, y, 1);
            // Written as a negation so that NaN also counts as invalid.
            if (!(std::fabs(fx) < 1.0e8f && std::fabs(fy) < 1.0e8f))
                return false;
            const qint64 u = x + qint64(fx), v = y + qint64(fy);
            if (!isValidCentre(b, u, v) || !isFreeTarget(occ, u, v))
                return false;
        }
    }
    return true;
}

void PatchImage::copyBestPatchColour(const float* distances, int count, const float* colours, int x, int y)
{
    if (count <= 0 || x < 0 || y < 0 || x >= width || y >= height)
        return;
    // Distances of 2^31 or more can never win, and the strict comparison lets the first of equal
    // distances win.
    float best = 2147483648.0f;
    int chosen = -1;
    for (int e = 0; e < count; ++e) {
        if (distances[e] != -1.0f && distances[e] < best) {
            best = distances[e];
            chosen = e;
        }
    }
    // If no candidate was accepted the first one supplies the colour, so the pixel is written in
    // any case.
    if (chosen < 0)
        chosen = 0;
    // Colours are stored plane by plane: with count = 25, candidate 7 has its third plane at index
    // 7 + 2 * 25 = 57.
    for (int c = 0; c < planes; ++c)
        at(x, y, c) = colours[chosen + qsizetype(c) * count];
}

// Averages over samples, not pixels: ten masked pixels of three planes divide the sum by 30.
float PatchImage::meanAbsoluteDifference(const PatchImage& other, const PatchImage& mask) const
{
    double sum = 0;
    qint64 count = 0;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            if (!(mask.value(x, y, 0) > 0.0f))
                continue;
            for (int c = 0; c < planes; ++c) {
                sum += std::fabs(value(x, y, c) - other.value(x, y, c));
                ++count;
            }
        }
    }
    // No masked pixel: not a number, which ends the caller's loop.
    return count > 0 ? float(sum / double(count)) : std::nanf("");
}

FeaturePyramid::FeaturePyramid(FeaturePyramid&& other) noexcept
{
    *this = std::move(other);
}

FeaturePyramid& FeaturePyramid::operator=(FeaturePyramid&& other) noexcept
{
    if (this == &other)
        return *this;
    clear();
    gradX = other.gradX;
    gradY = other.gradY;
    count = other.count;
    // The lists hold raw pointers, so both pyramids would delete the same images if the source
    // kept its entries.
    other.gradX.clear();
    other.gradY.clear();
    other.count = -1;
    return *this;
}

void FeaturePyramid::clear()
{
    qDeleteAll(gradX);
    qDeleteAll(gradY);
    gradX.clear();
    gradY.clear();
    count = -1;
}

// Sums the squared colour differences over the patch, each divided by the number of compared
// pixels, so that clipped or partly hidden patches stay comparable with full ones.
float patchDistance(const PatchImage& a, const PatchImage& b, const PatchImage& occ, int x, int y, int u, int v,
                    float bound, const PatchMatchParameters& settings)
{
    if (a.patchWidth != b.patchWidth || a.patchHeight != b.patchHeight)
        return -1.0f;
    const int hw = a.halfPatchWidth, hh = a.halfPatchHeight;
    const bool partial = settings.partialComparison != 0;
    const bool hasOcc = !occ.isNull() && occ.width > 0;
    float n = 0;
    if (partial) {
        for (int j = 0; j < a.patchHeight; ++j) {
            for (int i = 0; i < a.patchWidth; ++i) {
                const int px = x - hw + i, py = y - hh + j;
                if (px < 0 || py < 0 || px >= a.width || py >= a.height)
                    continue;
                // Counts pixels whose occlusion is exactly 0, while the loops below skip those
                // that read 1. The two agree on a mask of zeros and ones, such as binarise()
                // produces.
                if (!hasOcc || (px < occ.width && py < occ.height && occ.value(px, py, 0) == 0.0f))
                    n += 1;
            }
        }
    } else {
        // Counts only the part of the patch inside the image: at x = 1 with hw = 2, columns 0..3
        // give 4 instead of 5.
        const qint64 w = qint64(std::min(x + hw, a.width - 1)) - std::max(x - hw, 0) + 1;
        const qint64 h = qint64(std::min(y + hh, a.height - 1)) - std::max(y - hh, 0) + 1;
        n = float(std::max<qint64>(w, 0) * std::max<qint64>(h, 0));
    }
    // Prevents a division by zero when every pixel is hidden; with a mask of zeros and ones the
    // distance is then 0.
    n = std::max(n, 1.0f);
    const PatchImage* gx = settings.gradX;
    const PatchImage* gy = settings.gradY;
    const bool features = gx && gy && !gx->isNull() && !gy->isNull();
    const int planes = std::min(a.planes, b.planes);
    const int pw = a.patchWidth, ph = a.patchHeight, left2 = u - b.halfPatchWidth, top2 = v - b.halfPatchHeight;
    // Equal strides let a single offset k address the same patch position in every buffer.
    const auto sameShape = [&](const PatchImage& other) {
        return other.width == a.width && other.height == a.height && other.rowStride == a.rowStride &&
               other.columnStride == 1;
    };
    // Both patches inside one layout: the same sums in the same order, without a check per sample.
    if (planes == 3 && a.columnStride == 1 && sameShape(b) && x - hw >= 0 && y - hh >= 0 && x - hw + pw <= a.width &&
        y - hh + ph <= a.height && left2 >= 0 && top2 >= 0 && left2 + pw <= b.width && top2 + ph <= b.height &&
        (!features || (sameShape(*gx) && sameShape(*gy))) && (!partial || !hasOcc || sameShape(occ))) {
        const qsizetype stride = a.rowStride;
        const qsizetype p0 = qsizetype(y - hh) * stride + (x - hw), q0 = qsizetype(top2) * stride + left2;
        const float* a0 = a.data + p0;
        const float* a1 = a0 + a.planeStride;
        const float* a2 = a1 + a.planeStride;
        const float* b0 = b.data + q0;
        const float* b1 = b0 + b.planeStride;
        const float* b2 = b1 + b.planeStride;
        const float* skip = partial && hasOcc ? occ.data + p0 : nullptr;
        const float* gxa = features ? gx->data + p0 : nullptr;
        const float* gxb = features ? gx->data + q0 : nullptr;
        const float* gya = features ? gy->data + p0 : nullptr;
        const float* gyb = features ? gy->data + q0 : nullptr;
        float sum = 0;
        for (int j = 0; j < ph; ++j) {
            const qsizetype row = j * stride;
            for (int i = 0; i < pw; ++i) {
                const qsizetype k = row + i;
                if (skip && int(skip[k]) == 1)
                    continue;
                const float d0 = a0[k] - b0[k];
                sum += d0 * d0 / n;
                const float d1 = a1[k] - b1[k];
                sum += d1 * d1 / n;
                const float d2 = a2[k] - b2[k];
                sum += d2 * d2 / n;
                if (features) {
                    const float ddx = gxa[k] - gxb[k];
                    const float ddy = gya[k] - gyb[k];
                    sum += 50.0f * ddx * ddx / n + 50.0f * ddy * ddy / n;
                }
                // The terms are never negative, so a sum above the bound cannot fall back and the
                // rest can be skipped. A bound of -1 turns this off, and a sum equal to the bound
                // is still accepted.
                if (bound != -1.0f && sum > bound)
                    return -1.0f;
            }
        }
        return sum;
    }
    // General path for patches that cross a border or differ in layout. Change both paths
    // together, since another order of additions can round differently and flip the comparison
    // with the bound.
    float sum = 0;
    for (int j = 0; j < a.patchHeight; ++j) {
        const int py = y - hh + j;
        if (py < 0 || py >= a.height)
            continue;
        for (int i = 0; i < a.patchWidth; ++i) {
            const int px = x - hw + i;
            if (px < 0 || px >= a.width)
                continue;
            if (partial && hasOcc && int(occ.value(px, py, 0)) == 1)
                continue;
            // Positions outside b read -1 and still count towards the sum, unlike positions
            // outside a, which are skipped.
            const int qx = u - b.halfPatchWidth + i, qy = v - b.halfPatchHeight + j;
            for (int c = 0; c < planes; ++c) {
                const float d = a.value(px, py, c) - b.value(qx, qy, c);
                sum += d * d / n;
            }
            if (features) {
                const float ddx = gx->value(px, py, 0) - gx->value(qx, qy, 0);
                const float ddy = gy->value(px, py, 0) - gy->value(qx, qy, 0);
                sum += 50.0f * ddx * ddx / n + 50.0f * ddy * ddy / n;
            }
            if (bound != -1.0f && sum > bound)
                return -1.0f;
        }
    }
    return sum;
}

// Returns the root of the distance at the given percentile, 0..100. For 1, 4, 9, 16 and 75 the
// position is 3 * 0.75 = 2.25, so index 2 holds 9 and the result is 3.
float adaptiveSigma(const float* values, int count, float percentile)
{
    std::vector<float> kept;
    kept.reserve(size_t(std::max(0, count)));
    for (int i = 0; i < count; ++i) {
        if (values[i] != -1.0f)
            kept.push_back(values[i]);
    }
    // A result of 0 means no accepted distance or an exact match at the percentile, so a caller
    // that divides by it must test first.
    if (kept.empty())
        return 0.0f;
    std::sort(kept.begin(), kept.end());
    const double at = double(kept.size() - 1) * double(percentile / 100.0f);
    const qsizetype index = std::clamp<qsizetype>(qsizetype(std::floor(at)), 0, qsizetype(kept.size()) - 1);
    return float(std::sqrt(double(std::max(0.0f, kept[size_t(index)]))));
}
