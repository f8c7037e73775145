/*
 * Brings a series of frames into the geometry of the first one, so that equal pixel positions show
 * the same spot. alignImages drives the work: matchFrames finds keypoints for two frames through
 * computeFeatures and pairs them with knnMatch, a homography is fitted to the pairs, and
 * warpPerspective resamples the frame. At the end the frames are cut to the area they share, or
 * the untouched inputs are used when alignment fails. The stages divide the caller's progress
 * range with a WeightedStepPlan and pass the slices down. Keypoints are cached per frame, as one
 * frame can be matched several times.
 */
#include "tools/stack/FilterImageStacksAligner.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/WeightedStepPlan.h"
#include "tools/stack/ImageStackMatch.h"
#include "tools/stack/ImageStackSurf.h"
#include "tools/stack/ImageStackWarp.h"

#include <QRectF>
#include <QVariantMap>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

std::pair<int, int> stepRange(WeightedStepPlan& plan, const QByteArray& name, int index = -1)
{
    const auto range = plan.beginStep(name, index);
    return {int(range.first), int(range.second)};
}

} // namespace

// A single image has nothing to be aligned to, so it passes unchanged and progress goes straight
// to the end of the range.
QImage FilterImageStacksAligner::process(const QImage& image, const QVariantMap&, int, int progressTo)
{
    setProgress(progressTo);
    return image;
}

QSize FilterImageStacksAligner::detectionSize(int cols, int rows)
{
    int w = cols, h = rows;
    while (w > ImageStacking::kSurfLargestSide || h > ImageStacking::kSurfLargestSide) {
        w /= 2;
        h /= 2;
    }
    return QSize(w, h);
}

void FilterImageStacksAligner::computeFeatures(const cv::Mat& frame, std::vector<cv::KeyPoint>& keypoints,
                                               cv::Mat& descriptors, int progressFrom, int progressTo)
{
    keypoints.clear();
    const QSize size = detectionSize(frame.cols, frame.rows);
    if (frame.empty() || size.isEmpty())
        return;
    const bool halved = size != QSize(frame.cols, frame.rows);

    WeightedStepPlan plan(progressFrom, progressTo);
    plan.addStep("convert1", 6);
    plan.addStep("resize1", 7);
    plan.addStep("compute1", 80);
    if (!halved)
        plan.removeStep("resize1", false);
    plan.update();

    cv::Mat grey = cv::Mat::zeros(frame.rows, frame.cols, CV_32FC1);
    auto range = stepRange(plan, "convert1");
    toGray(frame, grey, range.first, range.second);
    if (halved) {
        range = stepRange(plan, "resize1");
        cv::Mat resized;
        resizeArray(grey, resized, size, 3, range.first, range.second);
        grey = resized;
    }
    // surfDetectAndCompute accepts only 8-bit single-channel input. Converting after the resize
    // means the resize works on unrounded values.
    grey.convertTo(grey, CV_8U);
    range = stepRange(plan, "compute1");
    surfDetectAndCompute(ImageStacking::kSurfHessianThreshold, grey, cv::noArray(), keypoints, descriptors,
                         range.first, range.second);
}

// Detects keypoints, then has SURFInvoker fill one descriptor row for each. Input other than a
// non-empty 8-bit single-channel image gives no keypoints; then, as when none are found,
// descriptors are left as passed in.
void FilterImageStacksAligner::surfDetectAndCompute(double hessianThreshold, cv::InputArray image, cv::InputArray,
                                                    std::vector<cv::KeyPoint>& keypoints,
                                                    cv::OutputArray descriptors, int progressFrom, int progressTo)
{
    const cv::Mat img = image.getMat();
    if (img.empty() || img.type() != CV_8UC1) {
        keypoints.clear();
        return;
    }
    WeightedStepPlan plan(progressFrom, progressTo);
    plan.addStep("integral", 10);
    plan.addStep("detector", 21);
    plan.addStep("invoker", 45);
    plan.update();

    auto range = stepRange(plan, "integral");
    cv::Mat sum;
    cv::integral(img, sum, CV_32S);
    setProgress(range.second);

    range = stepRange(plan, "detector");
    fastHessianDetector(sum, cv::Mat(), keypoints, ImageStacking::kSurfOctaves, ImageStacking::kSurfMiddleLayers,
                        float(hessianThreshold), range.first, range.second);
    const int n = int(keypoints.size());
    if (n == 0)
        return;

    const int length = ImageStacking::kSurfDescriptorLength;
    const bool wanted = descriptors.needed();
    const bool asVector = wanted && descriptors.isVector();
    cv::Mat desc;
    if (wanted) {
        // A vector holds one flat column, so it is viewed as n rows: two points of length L are 2L
        // values seen as 2 rows of L. The invoker writes through this view into the caller's
        // storage.
        if (asVector) {
            descriptors.create(n * length, 1, CV_32F);
            desc = descriptors.getMat().reshape(1, n);
        } else {
            descriptors.create(n, length, CV_32F);
            desc = descriptors.getMat();
        }
    }
    ImageStacking::SURFInvoker body(img, sum, keypoints, wanted ? &desc : nullptr, true, false);
    range = stepRange(plan, "invoker");
    runInvoker(QStringLiteral("SURFInvoker"), n, &body, range.first, range.second);

    // Points without room for their wavelets leave, and their descriptor rows with them.
    int kept = 0;
    // Compacts in place and keeps the order. kept never runs ahead of i, so no unread entry is
    // overwritten: sizes 5, 0, 7 leave entry 0, skip entry 1 and move entry 2 to place 1, with
    // kept ending at 2.
    for (int i = 0; i < n; ++i) {
        if (keypoints[i].size <= 0)
            continue;
        if (i != kept) {
            keypoints[kept] = keypoints[i];
            if (wanted)
                desc.row(i).copyTo(desc.row(kept));
        }
        ++kept;
    }
    if (kept == n)
        return;
    keypoints.resize(kept);
    if (wanted) {
        // desc shares the caller's buffer, so the kept rows are cloned before that buffer is
        // released. With no point kept, descriptors end up empty.
        cv::Mat rows = desc.rowRange(0, kept).clone();
        if (asVector)
            rows = rows.reshape(1, kept * length);
        desc.release();
        descriptors.release();
        if (kept > 0)
            rows.copyTo(descriptors);
    }
}

// Builds filter responses for each octave, then searches the middle layers for keypoints. An
// octave has two layers more than middleLayers, so each middle layer has a neighbour on both
// sides. With middleLayers 2, octave 0 has sides 9, 15, 21, 27 at step 1 and octave 1 has 18, 30,
// 42, 54 at step 2; the middle indices are 1, 2, 5 and 6.
void FilterImageStacksAligner::fastHessianDetector(const cv::Mat& sum, const cv::Mat& maskSum,
                                                   std::vector<cv::KeyPoint>& keypoints, int octaves,
                                                   int middleLayers, float threshold, int progressFrom,
                                                   int progressTo)
{
    WeightedStepPlan plan(progressFrom, progressTo);
    plan.addStep("build", 18);
    plan.addStep("find", 8);
    plan.update();

    keypoints.clear();
    const int perOctave = middleLayers + 2;
    const int total = perOctave * octaves;
    std::vector<cv::Mat> dets(total), traces(total);
    std::vector<int> sides(total), steps(total), middle;
    int index = 0;
    for (int o = 0; o < octaves; ++o) {
        const int step = 1 << o;
        for (int k = 0; k < perOctave; ++k, ++index) {
            // The integral is one row and column larger than the image: 100 image rows give 101
            // here and 50 at step 2. max() keeps an empty sum from giving a negative size.
            const int rows = std::max((sum.rows - 1) / step, 0);
            const int cols = std::max((sum.cols - 1) / step, 0);
            // Zeroed, so the margins that no filter reaches compare as nothing.
            dets[index] = cv::Mat::zeros(rows, cols, CV_32F);
            traces[index] = cv::Mat::zeros(rows, cols, CV_32F);
            sides[index] = (9 + 6 * k) << o;
            steps[index] = step;
            if (k >= 1 && k <= middleLayers)
                middle.push_back(index);
        }
    }

    ImageStacking::SURFBuildInvoker build(sum, sides, steps, dets, traces);
    auto range = stepRange(plan, "build");
    runInvoker(QStringLiteral("SURFBuildInvoker"), total, &build, range.first, range.second);

    ImageStacking::SURFFindInvoker find(sum, maskSum, dets, traces, sides, steps, middle, keypoints, middleLayers,
                                       threshold);
    range = stepRange(plan, "find");
    runInvoker(QStringLiteral("SURFFindInvoker"), int(middle.size()), &find, range.first, range.second);

    // matchFrames may look at only the leading matches, so this order decides which keypoints
    // count.
    std::sort(keypoints.begin(), keypoints.end(), ImageStacking::KeypointOrder());
}

// Appends matching positions to pointsA and pointsB, index by index, in full-frame pixels. The
// vectors are not cleared, so callers pass empty ones.
void FilterImageStacksAligner::matchFrames(const cv::Mat& frameA, const cv::Mat& frameB,
                                           std::vector<cv::Point2f>& pointsA, std::vector<cv::Point2f>& pointsB,
                                           FrameFeatures& featuresA, FrameFeatures& featuresB, int progressFrom,
                                           int progressTo)
{
    auto factors = [](const cv::Mat& frame) {
        const QSize size = detectionSize(frame.cols, frame.rows);
        return std::make_pair(size.width() > 0 ? double(frame.cols) / size.width() : 1.0,
                              size.height() > 0 ? double(frame.rows) / size.height() : 1.0);
    };
    const auto scaleA = factors(frameA);
    const auto scaleB = factors(frameB);

    WeightedStepPlan plan(progressFrom, progressTo);
    plan.addStep("key1", 93);
    plan.addStep("key2", 93);
    plan.addStep("knn", 37);
    // The same test on the cache decides below whether the step is begun; the two have to agree,
    // or a removed step would be asked for its range. A frame that gave no keypoints counts as not
    // cached and is computed again.
    if (!featuresA.keypoints.empty())
        plan.removeStep("key1", false);
    if (!featuresB.keypoints.empty())
        plan.removeStep("key2", false);
    plan.update();

    auto features = [&](const cv::Mat& frame, FrameFeatures& cache, const QByteArray& step,
                        std::vector<cv::KeyPoint>& keypoints, cv::Mat& descriptors) {
        if (!cache.keypoints.empty()) {
            keypoints = cache.keypoints;
            descriptors = cache.descriptors;
            return;
        }
        const auto range = stepRange(plan, step);
        computeFeatures(frame, keypoints, descriptors, range.first, range.second);
        cache.keypoints = keypoints;
        descriptors.copyTo(cache.descriptors);
    };
    std::vector<cv::KeyPoint> keypointsA, keypointsB;
    cv::Mat descriptorsA, descriptorsB;
    features(frameA, featuresA, "key1", keypointsA, descriptorsA);
    features(frameB, featuresB, "key2", keypointsB, descriptorsB);

    std::vector<std::vector<cv::DMatch>> matches;
    const auto range = stepRange(plan, "knn");
    knnMatch(descriptorsA, descriptorsB, matches, 2, false, range.first, range.second);
    if (isCanceled())
        return;

    // Only as many queries as the train set has rows less one, strongest keypoints first.
    const int limit = std::min(descriptorsB.rows - 1, int(matches.size()));
    for (int i = 0; i < limit; ++i) {
        const std::vector<cv::DMatch>& list = matches[i];
        if (list.empty() || list.size() > 2)
            continue;
        const double d1 = list[0].distance;
        const double d2 = list.size() == 2 ? double(list[1].distance) : double(FLT_MAX);
        // Keeps a pair only if the best match is clearly nearer than the second: 0.30 against 0.50
        // passes, as 0.35 > 0.30, while 0.30 against 0.40 fails with 0.28. The negated form also
        // drops NaN.
        if (!(0.7 * d2 > d1))
            continue;
        const int qa = list[0].queryIdx;
        const int tb = list[0].trainIdx;
        if (qa < 0 || qa >= int(keypointsA.size()) || tb < 0 || tb >= int(keypointsB.size()))
            continue;
        const cv::Point2f& a = keypointsA[qa].pt;
        const cv::Point2f& b = keypointsB[tb].pt;
        // Scales back from detection size: x = 500 with a factor of 4.001 becomes 2000.5. The
        // homography then fits the full frames that warpPerspective reads.
        pointsA.emplace_back(float(a.x * scaleA.first), float(a.y * scaleA.second));
        pointsB.emplace_back(float(b.x * scaleB.first), float(b.y * scaleB.second));
    }
}

// Finds up to k train rows for each query row. With compact false, matches[i] belongs to query i
// even if its list is empty; empty or unfit input leaves no entries at all.
void FilterImageStacksAligner::knnMatch(cv::InputArray query, cv::InputArray train,
                                        std::vector<std::vector<cv::DMatch>>& matches, int k, bool compact,
                                        int progressFrom, int progressTo)
{
    const cv::Mat q = query.getMat();
    const std::vector<cv::Mat> trainSet = {train.getMat()};
    matches.clear();
    if (q.empty() || trainSet.front().empty())
        return;
    // Descriptors of another type or length cannot be compared; no pairs rather than a fault.
    for (const cv::Mat& t : trainSet) {
        if (q.type() != CV_32FC1 || t.type() != CV_32FC1 || t.cols != q.cols)
            return;
    }
    matches.reserve(q.rows);
    WeightedStepPlan plan(progressFrom, progressTo);
    plan.addNumberedSteps("image", int(trainSet.size()), 10);
    plan.update();

    for (int j = 0; j < int(trainSet.size()); ++j) {
        cv::Mat dist, nidx;
        const auto range = stepRange(plan, "image", j);
        // An index packs two numbers: the train row in the low bits and the image number above
        // kMatchImageShift. With the one train image here the number is 0, so the packed value
        // equals the row.
        batchDistance(q, trainSet[j], dist, nidx, k, cv::noArray(), j << ImageStacking::kMatchImageShift,
                      range.first, range.second);
        const int trainMask = (1 << ImageStacking::kMatchImageShift) - 1;
        for (int row = 0; row < q.rows; ++row) {
            std::vector<cv::DMatch> list;
            list.reserve(k);
            const int* idx = nidx.ptr<int>(row);
            const float* d = dist.ptr<float>(row);
            for (int c = 0; c < nidx.cols; ++c) {
                if (idx[c] < 0)
                    break;
                list.emplace_back(row, idx[c] & trainMask, idx[c] >> ImageStacking::kMatchImageShift, d[c]);
            }
            if (compact && list.empty())
                continue;
            matches.push_back(std::move(list));
        }
    }
}

void FilterImageStacksAligner::batchDistance(cv::InputArray query, cv::InputArray train, cv::OutputArray dist,
                                             cv::OutputArray nidx, int K, cv::InputArray mask, int update,
                                             int progressFrom, int progressTo)
{
    const cv::Mat q = query.getMat();
    const cv::Mat t = train.getMat();
    const cv::Mat m = mask.getMat();
    // A train set smaller than K narrows the result: K = 2 with one train row gives one column.
    // When kk is 0 the width is the train row count.
    const int kk = std::min(K, t.rows);
    dist.create(q.rows, kk > 0 ? kk : t.rows, CV_32F);
    cv::Mat d = dist.getMat();
    cv::Mat n;
    if (nidx.needed()) {
        nidx.create(d.size(), CV_32S);
        n = nidx.getMat();
    }
    // Slots start out marked as empty; -1 is what knnMatch reads as the end of a row's list. A
    // non-zero update skips this reset.
    if (update == 0 && kk > 0) {
        d.setTo(cv::Scalar::all(ImageStacking::kMatchEmptyDistance));
        if (!n.empty())
            n.setTo(cv::Scalar::all(-1));
    }
    ImageStacking::BatchDistInvoker body(q, t, d, n, kk, m, update, ImageStacking::l1DistanceRow);
    runInvoker(QStringLiteral("BatchDistInvoker"), q.rows, &body, progressFrom, progressTo);
}

void FilterImageStacksAligner::warpPerspective(const cv::Mat& src, cv::Mat& dst, const cv::Mat& H, cv::Size dsize,
                                               int progressFrom, int progressTo)
{
    const cv::Size size = dsize.area() == 0 ? src.size() : dsize;
    // This second header keeps the source pixels alive if dst is the same matrix and create()
    // replaces its buffer. If create() keeps the buffer, the clone below stops pixels from being
    // read after they were overwritten.
    cv::Mat source = src;
    dst.create(size, src.type());
    if (dst.data == source.data)
        source = source.clone();
    cv::Mat M;
    H.convertTo(M, CV_64F);
    if (M.rows != 3 || M.cols != 3 || source.empty()) {
        dst.setTo(cv::Scalar::all(0));
        return;
    }
    // H leads from source to destination, but filling the output needs the source position of each
    // destination pixel, hence the inverse. Positions outside the source give 0.
    cv::invert(M, M, cv::DECOMP_LU);
    ImageStacking::WarpPerspectiveInvoker body(source, dst, M, cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                                              cv::Scalar::all(0));
    runInvoker(QStringLiteral("WarpPerspectiveInvoker"), dst.rows, &body, progressFrom, progressTo);
}

// Frame 0 is the reference and keeps its geometry. Each round moves one frame from pending to
// aligned, so the loop runs once per remaining frame. The order can change: if pending index 1
// wins the first round, four frames come back as 0, 2, 1, 3. On cancel the frames gathered so far
// are returned uncropped, so callers need to check isCanceled().
std::vector<cv::Mat> FilterImageStacksAligner::alignImages(std::vector<cv::Mat> frames, int progressFrom,
                                                           int progressTo)
{
    if (frames.empty())
        return {};
    const std::vector<cv::Mat> inputs = frames;
    frames.clear();
    const cv::Mat reference = inputs.front();
    const QRectF frameRect(0, 0, reference.cols, reference.rows);
    const cv::Size frameSize(reference.cols, reference.rows);
    QRectF valid = frameRect;
    std::vector<cv::Mat> aligned = {reference};
    // aligned runs parallel to alignedFeatures, and pending to pendingFeatures; adding to or
    // erasing from one requires the same in the other.
    std::vector<FrameFeatures> alignedFeatures(1);
    std::vector<cv::Mat> pending(inputs.begin() + 1, inputs.end());
    std::vector<FrameFeatures> pendingFeatures(pending.size());
    bool allAligned = true;

    WeightedStepPlan plan(progressFrom, progressTo);
    plan.addNumberedSteps("align", int(pending.size()), 100);
    plan.update();

    for (int iteration = 0; !pending.empty(); ++iteration) {
        const auto range = stepRange(plan, "align", iteration);
        const bool first = aligned.size() == 1;
        WeightedStepPlan sub(range.first, range.second);
        sub.addNumberedSteps("match", int(first ? pending.size() : aligned.size()), 100);
        sub.addStep("perspective", 45);
        sub.update();

        size_t candidate = 0;
        std::vector<cv::Point2f> bestCandidate, bestTarget;
        // The first round compares pending frames with the reference and takes the one with the
        // most pairs, the earlier on a tie, stopping once one has more than kEnoughPairs. Later
        // rounds fix the candidate at pending[0] and look for its best target instead.
        if (first) {
            for (size_t i = 0; i < pending.size(); ++i) {
                if (isCanceled())
                    return aligned;
                std::vector<cv::Point2f> a, b;
                const auto step = stepRange(sub, "match", int(i));
                matchFrames(pending[i], aligned[0], a, b, pendingFeatures[i], alignedFeatures[0], step.first,
                            step.second);
                if (a.size() > bestCandidate.size()) {
                    bestCandidate = std::move(a);
                    bestTarget = std::move(b);
                    candidate = i;
                    if (bestCandidate.size() > size_t(kEnoughPairs))
                        break;
                }
            }
        } else {
            // Newest aligned frame first: it is the most likely to look like the next one.
            for (int k = int(aligned.size()) - 1; k >= 0; --k) {
                if (isCanceled())
                    return aligned;
                std::vector<cv::Point2f> a, b;
                const auto step = stepRange(sub, "match", int(aligned.size()) - 1 - k);
                matchFrames(pending[0], aligned[k], a, b, pendingFeatures[0], alignedFeatures[k], step.first,
                            step.second);
                if (a.size() > bestCandidate.size()) {
                    bestCandidate = std::move(a);
                    bestTarget = std::move(b);
                }
                if (bestCandidate.size() > size_t(kEnoughPairs))
                    break;
            }
        }

        bool attempted = false;
        cv::Mat H;
        if (bestCandidate.size() >= size_t(kFewestPairs)) {
            attempted = true;
            try {
                H = cv::findHomography(bestCandidate, bestTarget, cv::RANSAC, kReprojectionThreshold, cv::noArray(),
                                       kRansacIterations, kRansacConfidence);
            } catch (const cv::Exception&) {
                H.release();
            }
            if (isCanceled())
                return aligned;
        }
        if (attempted && H.rows == 3 && H.cols == 3) {
            // Frames warped earlier are already in the reference's coordinates, so H to one of
            // them leads to the reference too, without chaining matrices. valid shrinks with each
            // warped frame.
            valid = valid.intersected(warpedInnerRect(H, frameRect));
            cv::Mat warped;
            const auto step = stepRange(sub, "perspective");
            warpPerspective(pending[candidate], warped, H, frameSize, step.first, step.second);
            aligned.push_back(warped);
        } else {
            allAligned = false;
            aligned.push_back(pending[candidate]);
        }
        // Warping moves the pixels, so keypoints cached for the pending frame no longer fit; the
        // empty entry has them computed anew when needed.
        alignedFeatures.emplace_back();
        if (attempted && isCanceled())
            return aligned;
        pending.erase(pending.begin() + long(candidate));
        pendingFeatures.erase(pendingFeatures.begin() + long(candidate));
    }

    // One unaligned frame or too small a shared area discards all warps. The inputs return in
    // their own order, and valid becomes their common size: 4000x3000 and 3990x3000 give
    // 3990x3000. Areas that do not overlap have width 0 and end here too.
    if (valid.width() <= kSmallestRegion || valid.height() <= kSmallestRegion || !allAligned) {
        valid = frameRect;
        for (size_t i = 0; i < aligned.size(); ++i) {
            aligned[i] = inputs[i];
            valid = valid.intersected(QRectF(0, 0, inputs[i].cols, inputs[i].rows));
        }
    }
    if (isCanceled())
        return aligned;

    // Whole pixels are needed: a left edge of 2.3 becomes 3 and a width of 100.9 becomes 100.
    const cv::Rect crop(int(std::ceil(valid.left())), int(std::ceil(valid.top())), int(valid.width()),
                        int(valid.height()));
    for (cv::Mat& frame : aligned) {
        if (frame.empty())
            continue;
        // Taking a region that reaches outside a matrix throws, so the crop is first cut to the
        // frame. The copy gives each result its own buffer, apart from the inputs.
        const cv::Rect inside = crop & cv::Rect(0, 0, frame.cols, frame.rows);
        cv::Mat copy;
        frame(inside).copyTo(copy);
        frame = copy;
    }
    return aligned;
}
