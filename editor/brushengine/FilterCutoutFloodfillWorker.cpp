/*
 * Selects pixels by their colour distance from a reference and returns the mask, where a selected
 * pixel goes down to 0 and a feathered edge lies in between. process prepares a Lab table (cached
 * between calls), then either floods from a seed point or cuts over the whole picture, and may
 * also write a blurred copy of the result. floodFill relies on members that process sets just
 * before it: the size, the stack and the Lab pointer. It first marks each pixel as passing or not,
 * in row bands where it can, and then fills whole spans by reading those marks.
 */
#include "editor/brushengine/FilterCutoutFloodfillWorker.h"

#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/WeightedStepPlan.h"
#include "editor/kernels/LabDistanceKernels.h"
#include "imageworker/ImagePointer.h"

#include <QtGlobal>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace {

// Names the table in the cache; lookup and store must use the same one.
const QString kLab = QStringLiteral("lab");

// A selection mask of the source's size as Alpha8; any 8-bit mask is taken byte for byte
// (a grey conversion would turn every value into opaque alpha).
QImage alphaMask(const QImage& mask, const QSize& size)
{
    // A mask of another size is refused with a null image, which makes process give a null result.
    if (mask.isNull() || mask.size() != size)
        return QImage();
    if (mask.format() == QImage::Format_Alpha8)
        return mask;
    if (mask.depth() != 8)
        return mask.convertToFormat(QImage::Format_Alpha8);
    QImage out(size, QImage::Format_Alpha8);
    if (out.isNull())
        return out;
    // Row by row, since the two formats' scan lines may be padded and only the width holds pixels.
    for (int y = 0; y < size.height(); ++y)
        std::memcpy(out.scanLine(y), mask.constScanLine(y), size_t(size.width()));
    return out;
}

// Turns tolerance and feathering into a distance band: up to lower a pixel is fully selected,
// across the band it is graded. Tolerance 100 with feathering 50 gives a base of 33 and a
// half-width of 3.3, so the band runs from 29.7 to 36.3.
struct Thresholds {
    double lower = 0;
    double upper = 0;
    double band = 0;

    Thresholds(int tolerance, int feathering)
    {
        const double base = 0.33 * tolerance;
        const double e = base * 0.2 * feathering / 100.0;
        lower = base - e;
        upper = base + e;
        band = upper - lower;
    }
    int grade(double d) const
    {
        // Without feathering the band is 0 wide; this returns before the division by it.
        if (d <= lower || !(band > 0))
            return 0;
        // Grows from 0 at lower to 255 at upper: in a band 8 wide, a distance 2 above lower gives
        // floor(63.75) = 63.
        return std::clamp(int(std::floor(255.0 * (d - lower) / band)), 0, 255);
    }
};

} // namespace

// Goes by the shorter side: 600 x 2000 gives 2. The bucket and the cut-out brush size their blur
// margins by this radius, the bucket with a fixed 4, so a larger value here needs a wider margin
// there.
int maskBlurRadius(const QSize& size)
{
    const int m = std::min(size.width(), size.height());
    if (m <= 500)
        return 1;
    if (m <= 750)
        return 2;
    if (m <= 1000)
        return 3;
    return 4;
}

// Built once on first use and never changed, so kernels may keep its address while they run, on
// several threads too.
const std::array<uchar, 256>& maskBlurTable()
{
    static const std::array<uchar, 256> table = [] {
        std::array<uchar, 256> t{};
        // Drops the lower half of the blurred values and stretches the upper: 127 and below become
        // 0, 128 gives 1, 191 gives 127 and 255 stays 255.
        for (int i = 0; i < 256; ++i)
            t[size_t(i)] = uchar(std::max(0, 2 * i - 255));
        return t;
    }();
    return table;
}

FilterCutoutFloodfillWorker::FilterCutoutFloodfillWorker() = default;

FilterCutoutFloodfillWorker::~FilterCutoutFloodfillWorker()
{
    m_cache.clear();
}

void FilterCutoutFloodfillWorker::resetCache(const QVariant&)
{
    m_cache.clear();
    // The pointer leads into the table's own memory, so it must not outlive the cached image.
    m_lab = nullptr;
}

QImage FilterCutoutFloodfillWorker::process(const QImage& image, const QVariantMap& request, int progressFrom,
                                            int progressTo)
{
    // The request's "type" and "color" are read here for the cut; floodFill reads the request
    // again for itself.
    const quint32 colour = request.value(QStringLiteral("color")).toUInt();
    const int type = request.value(QStringLiteral("type")).toInt();
    const bool contiguous = request.value(QStringLiteral("contiguous")).toBool();
    const bool noThread = request.value(QStringLiteral("noThread")).toBool();
    // Optional: a picture of the caller's that receives the blurred result.
    auto* blurTarget = static_cast<QImage*>(qvariant_cast<void*>(request.value(QStringLiteral("maskBlurPtr"))));

    // The kernels read 32-bit rows.
    const QImage source = image.depth() == 32 ? image : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = source.width(), h = source.height();
    const QImage mask = alphaMask(request.value(QStringLiteral("mask")).value<QImage>(), source.size());
    QImage result;
    // The Lab table has three rows per source row and the stack one int per pixel.
    const bool usable = !source.isNull() && !mask.isNull() && qint64(w) * h < INT_MAX && qint64(h) * 3 < INT_MAX;

    WeightedStepPlan plan(progressFrom, progressTo);
    plan.addStep("lab", 288);
    plan.addStep("distance", 39);
    plan.addStep("fill", 25);
    plan.addStep("cut", 28);
    plan.addStep("blur", 50);
    // A flood never runs the cut and a cut never runs the two flood steps, so the unused ones
    // leave the plan before the first range is taken.
    if (contiguous)
        plan.removeStep("cut", false);
    else {
        plan.removeStep("distance", false);
        plan.removeStep("fill", false);
    }
    plan.update();

    if (usable) {
        // Three floats a pixel, stored as a 32-bit picture of three times the height so that the
        // image cache can hold it. Rows of 32-bit pixels have no padding, so the floats of row y
        // start at y * w * 3.
        const QSize labSize(w, 3 * h);
        // The cache keeps no size for an empty parameter map, so the size is the parameter.
        const QVariantMap labKey{{QStringLiteral("size"), labSize}};
        // The lookup knows the picture only by its size, so another picture of the same size needs
        // a resetCache first.
        QImage lab = m_cache.image(kLab, labKey, labSize);
        // A flood reaches only part of the picture: it needs no whole table of its own.
        const bool lazy = contiguous && !noThread;
        if (!lab.isNull()) {
            // constBits does not detach, so this is the cached memory itself; the local image
            // keeps it alive while the pointer is in use.
            m_lab = reinterpret_cast<float*>(const_cast<uchar*>(lab.constBits()));
            plan.removeStep("lab", true);
        } else if (lazy) {
            // With no table, floodFill works the distances out from the pixels.
            m_lab = nullptr;
            plan.removeStep("lab", true);
        } else {
            lab = QImage(labSize, QImage::Format_ARGB32);
            m_lab = lab.isNull() ? nullptr : reinterpret_cast<float*>(lab.bits());
            // Converted on the calling thread, with no kernel involved.
            if (m_lab && noThread) {
                for (int y = 0; y < h; ++y) {
                    const auto* in = reinterpret_cast<const quint32*>(source.constScanLine(y));
                    float* out = m_lab + qsizetype(y) * w * 3;
                    for (int x = 0; x < w; ++x, out += 3)
                        ColorUtil::rgbToLab(int(in[x] >> 16 & 0xff), int(in[x] >> 8 & 0xff), int(in[x] & 0xff), out,
                                            out + 1, out + 2);
                }
            } else if (m_lab) {
                const auto range = plan.beginStep("lab");
                FilterThreadWorkerReq req;
                req.name = QStringLiteral("Rgb2LAB");
                req.setSourceImage(source);
                // Row bands write straight into the table, each at the offset of its own rows.
                runKernelRows(&req, {{QStringLiteral("labTable"), pointerVariant(m_lab)}}, true, int(range.first),
                              int(range.second));
            }
            if (m_lab)
                m_cache.setImage(kLab, 0, labKey, lab, labSize);
        }
        if (contiguous && (m_lab || lazy)) {
            m_width = w;
            m_height = h;
            // One entry a pixel; w * h fits an int because of the check above.
            m_stackCapacity = w * h;
            // If this allocation fails the stack is null, and floodFill answers with a null image.
            m_stackStore.reset(new (std::nothrow) int[size_t(m_stackCapacity)]);
            m_stack = m_stackStore.get();
            m_stackCount = 0;
            QVariantMap fillRequest = request;
            // Replaces the caller's mask with the Alpha8 one, so floodFill need not convert it
            // again.
            fillRequest.insert(QStringLiteral("mask"), mask);
            const auto passRange = plan.beginStep("distance");
            fillRequest.insert(QStringLiteral("passFrom"), int(passRange.first));
            fillRequest.insert(QStringLiteral("passTo"), int(passRange.second));
            const auto range = plan.beginStep("fill");
            result = floodFill(source, fillRequest);
            setProgress(int(range.second));
            // The stack can be as large as four bytes a pixel, so it is given back at once and not
            // held until the next call.
            m_stackStore.reset();
            m_stack = nullptr;
            m_stackCount = 0;
        } else if (m_lab) {
            result = QImage(w, h, QImage::Format_Alpha8);
            if (!result.isNull()) {
                result.fill(0);
                const auto range = plan.beginStep("cut");
                FilterThreadWorkerReq req;
                req.name = QStringLiteral("ChromakeyDistanceCut");
                req.setSourceImage(source);
                // The mask and the result are passed by address and belong to this function, so
                // the bands must end before they go out of scope.
                runKernelRows(&req,
                              {{QStringLiteral("type"), type},
                               {QStringLiteral("mask"), pointerVariant(&mask)},
                               {QStringLiteral("dstMask"), pointerVariant(&result)},
                               {QStringLiteral("tolerance"), request.value(QStringLiteral("tolerance")).toInt()},
                               {QStringLiteral("feathering"), request.value(QStringLiteral("feathering")).toInt()},
                               {QStringLiteral("color"), colour},
                               {QStringLiteral("labTable"), pointerVariant(m_lab)}},
                              true, int(range.first), int(range.second));
            }
        }
        // Cleared before the local image goes: a later call must not find a pointer into freed
        // memory.
        m_lab = nullptr;
    }

    if (blurTarget) {
        // A failed selection also clears the caller's blurred picture, so that no earlier blur is
        // left beside a null mask.
        if (result.isNull()) {
            *blurTarget = QImage();
        } else {
            QImage blurred(result.size(), QImage::Format_Alpha8);
            if (!blurred.isNull()) {
                blurred.fill(0);
                const auto range = plan.beginStep("blur");
                FilterThreadWorkerReq req;
                req.name = QStringLiteral("BlurAlpha8");
                req.setImages(result, blurred);
                runKernelRowsThenColumns(&req,
                                         {{QStringLiteral("radius"), maskBlurRadius(QSize(w, h))},
                                          {QStringLiteral("lut"), pointerVariant(maskBlurTable().data())}},
                                         true, int(range.first), int(range.second));
            }
            *blurTarget = blurred;
        }
    }
    return result;
}

// Answers a null image when its inputs cannot be used, and an unchanged copy of the mask when the
// seed is outside, memory runs out or the pass is cancelled. Once the marks are there, each stack
// entry is widened to a full horizontal span, filled, and followed by the passing runs in the rows
// above and below.
QImage FilterCutoutFloodfillWorker::floodFill(const QImage& source, const QVariantMap& request)
{
    const int w = m_width, h = m_height;
    const QImage mask = alphaMask(request.value(QStringLiteral("mask")).value<QImage>(), QSize(w, h));
    if (mask.isNull() || !m_stack || w <= 0 || h <= 0)
        return QImage();
    // Without a Lab table the distances are worked out from the pixels.
    const QImage pixels = m_lab || source.depth() == 32 ? source : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Without the table the pass reads the pixels themselves, so they must match the size and be
    // 32-bit.
    if (!m_lab && (pixels.size() != QSize(w, h) || pixels.depth() != 32))
        return QImage();
    const QPoint seed = request.value(QStringLiteral("point")).toPoint();
    // A seed off the picture selects nothing.
    if (seed.x() < 0 || seed.y() < 0 || seed.x() >= w || seed.y() >= h)
        return mask.copy();
    // The pass copies the mask into it row by row.
    QImage out(w, h, QImage::Format_Alpha8);
    if (out.isNull())
        return out;
    const Thresholds limits(request.value(QStringLiteral("tolerance")).toInt(),
                            request.value(QStringLiteral("feathering")).toInt());
    // Only a graded band needs the distances themselves.
    const bool graded = limits.band > 0;
    std::unique_ptr<float[]> distances;
    if (graded) {
        // Uninitialised on purpose as far as this function goes: entries are read only for pixels
        // of a span, after the pass has run.
        distances.reset(new (std::nothrow) float[size_t(w) * size_t(h)]);
        if (!distances)
            return mask.copy();
    }
    // One byte a pixel: the pass bits of LabFloodPass, then queued and filled. The pass writes
    // every row, so nothing is cleared first.
    constexpr uchar kPassFloat = LabFloodPass::kFloodPassFloat, kPassDouble = LabFloodPass::kFloodPassDouble;
    // These two share the byte with the pass bits, so none of the four may overlap; kState covers
    // what the fill itself adds.
    constexpr uchar kQueued = 4, kFilled = 8, kState = kQueued | kFilled;
    const std::unique_ptr<uchar[]> flagStore(new (std::nothrow) uchar[size_t(w) * size_t(h)]);
    uchar* F = flagStore.get();
    if (!F)
        return mask.copy();

    const quint32 colour = request.value(QStringLiteral("color")).toUInt();
    // The calling thread's road (the paint bucket's) measures by CIE 1976 whatever is asked.
    const bool noThread = request.value(QStringLiteral("noThread")).toBool();
    const int type = noThread ? 1 : request.value(QStringLiteral("type")).toInt();
    // Describes the work by bare pointers, so the mask, pixels, flags, distances and output must
    // stay alive and must not be detached until the pass is over.
    LabFloodPass pass;
    pass.pixels = pixels.constBits();
    pass.pixelStride = pixels.bytesPerLine();
    pass.lab = m_lab;
    pass.mask = mask.constBits();
    pass.maskStride = mask.bytesPerLine();
    pass.flags = F;
    pass.distances = distances.get();
    pass.out = out.bits();
    pass.outStride = out.bytesPerLine();
    pass.width = w;
    pass.height = h;
    // The reference is the first triple: CIE94 and CMC weight by its chroma ("LabDistance").
    pass.type = type;
    ColorUtil::rgbToLab(int(colour >> 16 & 0xff), int(colour >> 8 & 0xff), int(colour & 0xff), &pass.L0, &pass.a0,
                        &pass.b0);
    // The upper edge decides whether a pixel passes at all; where between full and none it lies is
    // graded later, from its distance.
    pass.upper = limits.upper;
    // Answers by colour spare most pixels their Lab conversion.
    LabFloodBlocks blocks;
    // Only a successful build is handed over; otherwise the pass runs without the blocks.
    if (pixels.size() == QSize(w, h) && pixels.depth() == 32 && blocks.build(pass, limits.lower, graded))
        pass.blocks = &blocks;
    // Every pixel's distance and test in row bands first ("LabDistance" on its flood road): the
    // fill itself then only reads bytes.
    if (controller() && !noThread) {
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("LabDistance");
        // The picture given here supplies the rows to split into bands; the mask stands in when
        // the source does not match, as it has the right height.
        req.setSourceImage(pixels.size() == QSize(w, h) ? pixels : mask);
        runKernelRows(&req,
                      {{QStringLiteral("color"), colour},
                       {QStringLiteral("type"), type},
                       {QStringLiteral("labTable"), pointerVariant(m_lab)},
                       {QStringLiteral("dTable"), pointerVariant(distances.get())},
                       {QStringLiteral("floodPass"), pointerVariant(&pass)}},
                      true, request.value(QStringLiteral("passFrom")).toInt(),
                      request.value(QStringLiteral("passTo")).toInt());
        // Rows a cancelled pass did not reach hold nothing yet.
        if (isCanceled())
            return mask.copy();
    } else {
        // The same pass over all rows at once, on this thread.
        labFloodPassRows(pass, 0, h);
    }

    const uchar* M = mask.constBits();
    const qsizetype mStride = mask.bytesPerLine();
    // By now the pass has copied the mask into the output, so stopping the fill at any point still
    // leaves a complete picture.
    uchar* O = out.bits();
    const qsizetype oStride = out.bytesPerLine();
    const float* D = distances.get();
    auto push = [&](int x, int y) {
        // The count is raised before the write, so slot 0 stays unused and a capacity of 12 holds
        // 11 entries. When full, the fill ends and keeps what it has.
        if (m_stackCount >= m_stackCapacity - 1)
            return false;
        // One int holds both coordinates: with h = 100, column 3 and row 7 give 307, and 307 / 100
        // and 307 % 100 bring back 3 and 7.
        m_stack[++m_stackCount] = x * h + y;
        return true;
    };
    // Eight bytes at once where the whole group answers alike.
    constexpr quint64 kEach = 0x0101010101010101ull;
    auto eight = [](const uchar* p) {
        quint64 v;
        // memcpy allows any alignment. Byte order does not matter, as the same test is made on
        // each byte.
        std::memcpy(&v, p, sizeof v);
        return v;
    };
    // A neighbour row under a span x0..x1: only the first pixel of each passing run is queued
    // (pixels that do not pass are never queued nor filled). Returns the queued columns in order.
    auto look = [&](uchar* row, int x0, int x1, std::vector<int>& queued) {
        // The vectors are reused from span to span, which saves an allocation for each.
        queued.clear();
        constexpr quint64 kPasses = kEach * kPassDouble;
        int x = x0;
        while (x < x1) {
            // Up to the next passing pixel, sixteen and eight at a step.
            while (x + 16 <= x1 && ((eight(row + x) | eight(row + x + 8)) & kPasses) == 0)
                x += 16;
            while (x + 8 <= x1 && (eight(row + x) & kPasses) == 0)
                x += 8;
            while (x < x1 && !(row[x] & kPassDouble))
                ++x;
            if (x == x1)
                break;
            uchar& f = row[x];
            // A pixel already queued or filled is not queued again, but its run is still skipped
            // below. One entry a run is enough, because a popped position is widened both ways
            // before it is filled.
            if ((f & kState) == 0) {
                f |= kQueued;
                queued.push_back(x);
            }
            // Through its run.
            ++x;
            // All bits must be set to leap here, where the search for a run needed them all clear.
            while (x + 16 <= x1 && (eight(row + x) & eight(row + x + 8) & kPasses) == kPasses)
                x += 16;
            while (x + 8 <= x1 && (eight(row + x) & kPasses) == kPasses)
                x += 8;
            while (x < x1 && (row[x] & kPassDouble))
                ++x;
        }
    };

    std::vector<int> queuedAbove, queuedBelow;
    if (!push(seed.x(), seed.y()))
        return out;
    while (m_stackCount > 0) {
        const int pos = m_stack[m_stackCount--];
        int x = pos / h;
        const int y = pos % h;
        uchar* row = F + qsizetype(y) * w;
        // Walks left over passing pixels, filled or not, and leaps by eight when the eight before
        // x all pass. It stops on the first that fails, or at -1.
        while (x >= 0 && (row[x] & kPassFloat)) {
            if (x >= 8 && (eight(row + x - 8) & (kEach * kPassFloat)) == kEach * kPassFloat)
                x -= 8;
            else
                --x;
        }
        // With pixels 4 to 9 passing, x stops at 3 and the span starts at 4.
        const int x0 = x + 1;
        // The span: passing pixels not yet filled.
        constexpr uchar kOpen = kPassFloat | kFilled;
        int x1 = x0;
        // The masked byte equals kPassFloat only if the pixel passes and is not filled, so one
        // comparison checks both for eight pixels.
        while (x1 + 8 <= w && (eight(row + x1) & (kEach * kOpen)) == kEach * kPassFloat)
            x1 += 8;
        while (x1 < w && (row[x1] & kOpen) == kPassFloat)
            ++x1;
        // An entry whose span was filled meanwhile through another one ends here, which is also
        // what lets the loop come to an end.
        if (x1 == x0)
            continue;
        uchar* outRow = O + y * oStride;
        if (graded) {
            const uchar* maskRow = M + y * mStride;
            const float* distanceRow = D + qsizetype(y) * w;
            // The smaller value wins, so a pixel already selected further is not weakened: a mask
            // of 100 with a grade of 127 stays 100.
            for (int i = x0; i < x1; ++i)
                outRow[i] = uchar(std::min(int(maskRow[i]), limits.grade(distanceRow[i])));
        } else {
            std::memset(outRow + x0, 0, size_t(x1 - x0));
        }
        // The pass bits are kept, since later walks over this row still read them; only queued is
        // exchanged for filled.
        for (int i = x0; i < x1; ++i)
            row[i] = uchar((row[i] & ~kState) | kFilled);
        // Only the columns of this span are searched, and the first and last rows have a neighbour
        // on one side only.
        if (y > 0)
            look(row - w, x0, x1, queuedAbove);
        else
            queuedAbove.clear();
        if (y < h - 1)
            look(row + w, x0, x1, queuedBelow);
        else
            queuedBelow.clear();
        // Queued column by column, the row above first, as a pixel-by-pixel walk queues them.
        size_t a = 0, b = 0;
        // Merges two ascending lists, with the row above first on a tie: above {3, 9} and below
        // {3, 5} are pushed as above 3, below 3, below 5, above 9. The stack then takes the last
        // one first.
        while (a < queuedAbove.size() || b < queuedBelow.size()) {
            const bool above = b == queuedBelow.size() || (a < queuedAbove.size() && queuedAbove[a] <= queuedBelow[b]);
            if (!(above ? push(queuedAbove[a++], y - 1) : push(queuedBelow[b++], y + 1)))
                return out;
        }
    }
    return out;
}
