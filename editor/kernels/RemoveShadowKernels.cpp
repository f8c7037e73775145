/*
 * Processes a band of rows of float images for shadow removal, with the pixels laid out blue,
 * green, red. Each kernel checks its parameters, cuts its rows and width to the image through
 * floatRows, then goes row by row, stepping progress and testing for cancellation. The map is
 * filled from the photo, divided by the reference colour and then used as divisor for the photo,
 * so normalising must come before applying: it replaces divisors that are zero, negative or not a
 * number. Bands share the nearest-pixel result, which is merged under the worker's mutex.
 */
#include "editor/kernels/RemoveShadowKernels.h"

#include "editor/kernels/ShadowMapClustering.h"
#include "editor/kernels/KernelRows.h"

#include "common/graphics/HsvColor.h"

#include <QMutexLocker>

#include <cfloat>

using namespace KernelRows;

namespace {

// A missing key reads as 0, so a band without "width", "height" or "endN" counts as empty instead
// of running on a stray size.
int intOf(const QVariantMap& band, const char* key)
{
    return band.value(QLatin1String(key)).toInt();
}

// The band's rows of a three-float image of at least width x height; false when there is none.
bool floatRows(const QVariantMap& band, const cv::Mat* image, int* start, int* end, int* width)
{
    // The kernels step through rows as three floats per pixel, so another type must be refused
    // before ptr<float> is used.
    if (!image || image->type() != CV_32FC3)
        return false;
    *width = std::min(intOf(band, "width"), image->cols);
    *start = std::max(0, intOf(band, "startN"));
    *end = std::min({intOf(band, "endN"), intOf(band, "height"), image->rows});
    return *start < *end && *width > 0;
}

} // namespace

void kernelRemoveShadow(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const auto* image = pointer<const cv::Mat>(band, "image");
    auto* map = pointer<cv::Mat>(band, "shadowMap");
    const auto* randInd = pointer<const int>(band, "randInd");
    int start, end, width;
    if (!map || map->type() != CV_32FC3 || !randInd || !floatRows(band, image, &start, &end, &width))
        return;
    // Height of the whole image, not of the band: blocks near the band's edge are extracted
    // against the image's limits.
    const int height = std::min(intOf(band, "height"), image->rows);
    const int stride = intOf(band, "stride"), blockSize = intOf(band, "blockSize");
    const int channels = std::clamp(intOf(band, "channels"), 1, 3);
    const int clusters = intOf(band, "numOfClusters"), samples = intOf(band, "numOfLocalSamples");
    // The mixture cannot be trained on fewer samples than clusters, and a stride of 0 would break
    // the modulo and the column loop below.
    if (stride < 1 || blockSize < 1 || clusters < 1 || samples < clusters)
        return;
    // One model per band, retrained for every block.
    cv::Ptr<cv::ml::EM> model = cv::ml::EM::create();
    model->setClustersNumber(clusters);
    model->setCovarianceMatrixType(cv::ml::EM::COV_MAT_DIAGONAL);
    // Training stops at whichever limit is met first, the iteration count or the epsilon.
    model->setTermCriteria(cv::TermCriteria(cv::TermCriteria::COUNT + cv::TermCriteria::EPS, intOf(band, "maxIters"),
                                            band.value(QStringLiteral("emEps")).toDouble()));
    cv::Mat patch, means;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        // Tests the absolute row, so the block grid is the same however the image is cut: with
        // stride 4, a band of rows 10 to 19 trains at rows 12 and 16 only.
        if (y % stride == 0) {
            for (int x = 0; x < width; x += stride) {
                extractReflectedPatch(x, y, patch, *image, width, height, blockSize, channels);
                try {
                    clusterPatchMeans(model, patch, randInd, samples, blockSize, channels, means);
                } catch (const cv::Exception&) {
                    // A block the mixture cannot fit keeps its cell.
                    continue;
                }
                storeBrightestMean(x, y, means, *map, clusters, channels, stride);
            }
        }
        worker->stepProgress(1);
        if (worker->isCanceled())
            return;
    }
}

void kernelRemoveShadowIndex(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    const auto* image = pointer<const cv::Mat>(band, "image");
    const auto* ref = pointer<const float>(band, "ref");
    auto* refMin = pointer<float>(band, "refMin");
    auto* refIndex = pointer<int>(band, "refIndex");
    int start, end, width;
    if (!ref || !refMin || !refIndex || !floatRows(band, image, &start, &end, &width))
        return;
    float best = FLT_MAX;
    int bestIndex = -1;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        const float* in = image->ptr<float>(y);
        for (int x = 0; x < width; ++x) {
            const float d0 = in[x * 3] - ref[0], d1 = in[x * 3 + 1] - ref[1], d2 = in[x * 3 + 2] - ref[2];
            // The squared distance orders pixels as the true distance does, without a square root.
            // A not-a-number distance fails the comparison and is passed over.
            const float d = d0 * d0 + d1 * d1 + d2 * d2;
            if (d < best) {
                best = d;
                // Packed with the clamped width, so it must be unpacked with the same one: at
                // width 100, row 2 and column 5 give 205.
                bestIndex = y * width + x;
            }
        }
        worker->stepProgress(1);
        // A cancelled band still offers what it found so far.
        if (worker->isCanceled())
            break;
    }
    if (bestIndex < 0)
        return;
    // Taken once per band after the scan, so bands do not wait for each other pixel by pixel.
    QMutexLocker lock(worker->sharedMutex());
    // Equal distances go to the earlier pixel, so the answer does not depend on which band
    // stores first: the page's result repeats from run to run.
    if (best < *refMin || (best == *refMin && *refIndex >= 0 && bestIndex < *refIndex)) {
        *refMin = best;
        *refIndex = bestIndex;
    }
}

// Works in place: a second run over the same rows would divide by the reference again.
void kernelRemoveShadowNormalize(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    auto* map = pointer<cv::Mat>(band, "shadowMap");
    const auto* ref = pointer<const float>(band, "ref");
    int start, end, width;
    if (!ref || !floatRows(band, map, &start, &end, &width))
        return;
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        float* row = map->ptr<float>(y);
        for (int i = 0; i < width * 3; ++i) {
            // A map value of 180 against a reference of 200 becomes 0.9, and a photo value of 90
            // is later lifted to 100.
            const float q = row[i] / ref[i % 3];
            // Not-a-number (0 over 0) is no usable divisor either.
            row[i] = q > 0 ? q : 0.000001f;
        }
        worker->stepProgress(1);
        if (worker->isCanceled())
            return;
    }
}

void kernelRemoveShadowApplymap(FilterThreadWorkerReq* req, const QVariantMap& band, FilterThreadWorker* worker)
{
    auto* image = pointer<cv::Mat>(band, "image");
    const auto* map = pointer<const cv::Mat>(band, "shadowMap");
    const bool preserve = band.value(QStringLiteral("preserve")).toBool();
    int start, end, width;
    if (!map || map->type() != CV_32FC3 || !floatRows(band, image, &start, &end, &width))
        return;
    // floatRows knew only the photo's size; pixels beyond a smaller map stay as they are.
    end = std::min(end, map->rows);
    width = std::min(width, map->cols);
    worker->initProgress(start, end, req->progressFrom, req->progressTo);
    for (int y = start; y < end; ++y) {
        float* in = image->ptr<float>(y);
        const float* m = map->ptr<float>(y);
        for (int x = 0; x < width; ++x) {
            float* p = in + x * 3;
            const float* d = m + x * 3;
            if (!preserve) {
                // The quotient stays a float and is not limited here, so it can pass 255.
                p[0] /= d[0];
                p[1] /= d[1];
                p[2] /= d[2];
                continue;
            }
            // Hue and saturation of the photo's own colour, value of the divided colour.
            const int r = roundByte(p[2]), g = roundByte(p[1]), b = roundByte(p[0]);
            int h, sat, v;
            ColorUtil::rgbToHsv(r, g, b, &h, &sat, &v);
            // The largest divided channel is the new value: red 100, green 50 and blue 25 over a
            // map of 0.5 give 200, while hue and saturation stay those of the photo.
            const int value =
                std::max({roundByte(float(r) / d[2]), roundByte(float(g) / d[1]), roundByte(float(b) / d[0])});
            int outR, outG, outB;
            ColorUtil::hsvToRgb(h, sat, value, &outR, &outG, &outB);
            p[0] = float(outB);
            p[1] = float(outG);
            p[2] = float(outR);
        }
        worker->stepProgress(1);
        if (worker->isCanceled())
            return;
    }
}
