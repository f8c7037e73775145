/*
 * Fills a hole by PatchMatch over an image pyramid: a shift map gives each pixel the offset of a
 * similar patch, and hole pixels are rebuilt from the pixels those offsets lead to. inpaint()
 * converts the images and calls inpaintPyramid(), which works from the smallest level up, matches
 * and rebuilds in turn, and hands the enlarged shift map to the next level. Shift maps have three
 * planes: x offset, y offset and patch distance. Heavy steps go to m_bandWorker if there is one,
 * otherwise to the plain loops here. Steps without a progress range of their own use the current
 * m_progress.
 */
#include "editor/brushengine/engines/BrushInpaintPatchEngine.h"

#include "editor/brushengine/FilterInpaintPatchWorker.h"
#include "editor/filter/FilterWorkerController.h"
#include "editor/filter/WeightedStepPlan.h"

#include <QImage>
#include <QSize>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <vector>

namespace {

// The worker map carries buffers as bare addresses, so each buffer has to live until runBand()
// returns.
QVariant ptr(const void* data)
{
    return QVariant::fromValue(const_cast<void*>(data));
}

QSize sizeOf(const PatchImage& image)
{
    return QSize(image.width, image.height);
}

// Reads the whole-pixel offset stored at (x, y). The negated test also rejects NaN, and the limit
// keeps the conversion to int in range. On false the outputs are untouched.
bool shiftOf(const PatchImage& shift, int x, int y, int* dx, int* dy)
{
    const float fx = shift.value(x, y, 0), fy = shift.value(x, y, 1);
    if (!(std::fabs(fx) < 1.0e8f && std::fabs(fy) < 1.0e8f))
        return false;
    *dx = int(fx);
    *dy = int(fy);
    return true;
}

// The pair holds the start and the end of the step on the progress scale.
std::pair<double, double> stepRange(WeightedStepPlan& plan, const char* name, int index = -1)
{
    return plan.beginStep(QByteArray(name), index);
}

} // namespace

// The weights are not normalised, because the convolutions divide by the sum of the weights they
// used. For 3 x 3 and sigma 1.5 the centre is 1, a side exp(-1 / 4.5) = 0.80 and a corner exp(-2 /
// 4.5) = 0.64. Only the start of the name is compared.
PatchImage makeFilterKernel(const char* name, int width, int height, float sigma)
{
    PatchImage kernel(width, height, 1, 0, 0);
    if (kernel.isNull())
        return kernel;
    const QByteArray n(name);
    if (n.startsWith("gaussian")) {
        const int hw = width / 2, hh = height / 2;
        for (int i = -hw; i <= hw; ++i) {
            for (int j = -hh; j <= hh; ++j) {
                // With an even size the last step lands one past the end: width 4 gives hw = 2 and
                // index 4.
                if (hw + i < width && hh + j < height)
                    kernel.at(hw + i, hh + j, 0) =
                            float(std::exp(double(float(i * i + j * j) / (-2.0f * sigma * sigma))));
            }
        }
    } else if (n.startsWith("average")) {
        std::fill_n(kernel.data, kernel.sampleCount(), 1.0f);
    }
    return kernel;
}

// The element is a list of offsets, not of weights: plane 0 holds x and plane 1 holds y. A width
// of 3 gives -1, 0, 1 and a width of 4 gives -2 to 1. Any name but "rectangle" gives a null image.
PatchImage makeStructuringElement(const char* name, int width, int height)
{
    if (QByteArray(name) != "rectangle")
        return PatchImage();
    PatchImage element(width, height, 2, 0, 0);
    for (int j = 0; !element.isNull() && j < height; ++j) {
        for (int i = 0; i < width; ++i) {
            element.at(i, j, 0) = float(i - width / 2);
            element.at(i, j, 1) = float(j - height / 2);
        }
    }
    return element;
}

// Three colour planes scaled to 0..1, without alpha. The patch size of 5 x 5 set here is what the
// later steps read from the image.
PatchImage imageToPatchImage(const QImage& source)
{
    PatchImage image(source.width(), source.height(), 3, 5, 5);
    if (image.isNull() || source.depth() != 32)
        return image;
    for (int y = 0; y < source.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            image.at(x, y, 0) = float(qRed(line[x])) / 255.0f;
            image.at(x, y, 1) = float(qGreen(line[x])) / 255.0f;
            image.at(x, y, 2) = float(qBlue(line[x])) / 255.0f;
        }
    }
    return image;
}

// Writes the colours back with the alpha of source. destination is left as it was unless sizes,
// depths and plane count fit.
void patchImageToImage(const QImage& source, QImage& destination, const PatchImage& colours)
{
    if (source.depth() != 32 || destination.size() != source.size() || destination.depth() != 32 ||
        colours.width != source.width() || colours.height != source.height() || colours.planes < 3)
        return;
    const auto channel = [](float v, int a) {
        // NaN and values below 0 give 0; premultiplied colours never pass alpha.
        const float scaled = v * 255.0f + 0.5f;
        // A value of 0.5 becomes 128, which an alpha of 100 then cuts to 100. The limit of 255 is
        // applied before the conversion, so a huge value cannot overflow int.
        const int c = scaled > 0.0f ? int(std::min(scaled, 255.0f)) : 0;
        return std::min(c, a);
    };
    for (int y = 0; y < source.height(); ++y) {
        const auto* in = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(destination.scanLine(y));
        for (int x = 0; x < source.width(); ++x) {
            const int a = qAlpha(in[x]);
            out[x] = qRgba(channel(colours.value(x, y, 0), a), channel(colours.value(x, y, 1), a),
                           channel(colours.value(x, y, 2), a), a);
        }
    }
}

// Copies the mask bytes into out as floats, packed row after row, and tells whether a 6 x 6 block
// of zero bytes exists; inpaint() stops without one. out needs room for width * height values.
bool maskToOcclusion(float* out, const QImage& mask)
{
    if (!out || mask.isNull() || mask.depth() != 8)
        return false;
    const int w = mask.width(), h = mask.height();
    bool found = false;
    for (int i = 0; i < h; ++i) {
        const uchar* line = mask.constScanLine(i);
        for (int x = 0; x < w; ++x)
            out[qsizetype(i) * w + x] = float(line[x]);
        // Once a block is found, only the copying goes on.
        if (found)
            continue;
        // Counts the zero bytes of one column in the six rows from i. Near the bottom fewer rows
        // are left, so the total cannot reach 36 there.
        const auto zeros = [&](int column) {
            int n = 0;
            for (int r = i; r < std::min(i + 6, h); ++r)
                n += mask.constScanLine(r)[column] == 0 ? 1 : 0;
            return n;
        };
        int count = 0;
        for (int c = 0; c < std::min(6, w); ++c)
            count += zeros(c);
        // The window slides by one column: the leftmost count goes out and the next one comes in,
        // so a step reads two columns instead of six. A total of 36 means that all 6 * 6 bytes are
        // zero. A mask narrower than 6 does not enter the loop and gives false.
        for (int c = 0; c + 6 <= w; ++c) {
            if (count == 36) {
                found = true;
                break;
            }
            count -= zeros(c);
            if (c + 6 < w)
                count += zeros(c + 6);
        }
    }
    return found;
}

// Without a worker m_bandWorker stays null; the steps then run in the plain loops and cancelled()
// is always false. The band worker uses the controller of the given worker and is deleted by this
// object.
BrushInpaintPatchEngine::BrushInpaintPatchEngine(FilterWorker* worker, int mode, QObject* parent)
    : QObject(parent)
    , m_mode(uint8_t(mode))
{
    if (worker) {
        m_bandWorker = new FilterInpaintPatchWorker;
        m_bandWorker->setController(worker->controller());
    }
}

BrushInpaintPatchEngine::~BrushInpaintPatchEngine()
{
    delete m_bandWorker;
}

// Call it once per engine: a second call with a controller would add another connection and
// deliver each progress value twice.
void BrushInpaintPatchEngine::setProgressRange(int from, int to, FilterWorker* worker)
{
    m_progressFrom = from;
    m_progressTo = to;
    if (worker && worker->controller())
        connect(this, SIGNAL(progressChanged(int)), worker->controller(), SLOT(emitProgressChanged(int)));
}

bool BrushInpaintPatchEngine::cancelled() const
{
    return m_bandWorker && m_bandWorker->isCanceled();
}

// Sends a value only when its whole part differs from the last one; 12.2 and 12.9 both count as
// 12.
void BrushInpaintPatchEngine::report(double value)
{
    const int v = int(value);
    if (v == m_progress)
        return;
    m_progress = v;
    emit progressChanged(v);
}

// count is the number of rows, or of columns for the vertical convolution, in the step. Callers
// use the output buffers as soon as this returns. The map is taken by value, so "num" does not end
// up in the caller's map.
void BrushInpaintPatchEngine::runBand(QVariantMap map, int count, int from, int to)
{
    map.insert(QStringLiteral("num"), count);
    m_bandWorker->process(QImage(), map, from, to);
}

// Fills the masked area of source into destination. destination is written only at the end and
// only when there is a result, so the early returns leave it as it was.
void BrushInpaintPatchEngine::inpaint(const QImage& source, QImage& destination, const QImage& mask, QRect region,
                                      int iterations)
{
    m_progress = m_progressFrom;
    emit progressChanged(m_progressFrom + 1);
    // Moves the start on by one, so that the plan of the pyramid begins at the value just sent.
    m_progressFrom += 1;
    const int W = source.width(), H = source.height();
    if (source.isNull() || mask.size() != source.size() || destination.size() != source.size())
        return;
    std::vector<float> occ;
    try {
        occ.assign(size_t(qsizetype(W) * H), 0.0f);
    } catch (const std::bad_alloc&) {
        return;
    }
    if (!maskToOcclusion(occ.data(), mask))
        return;
    PatchImage image = imageToPatchImage(source);
    if (image.isNull() || cancelled())
        return;
    PatchMatchParameters settings;
    settings.patchWidth = 5;
    settings.patchHeight = 5;
    // Zero or less selects the default of 3.
    settings.iterations = iterations > 0 ? iterations : 3;
    // As wide as the longer side; with the decay of 0.5 the random search halves this radius from
    // one try to the next.
    settings.searchRadius = std::max(W, H);
    settings.radiusDecay = 0.5f;
    settings.partialComparison = 0;
    settings.mode = m_mode;
    settings.region = region;
    InpaintParameters loop;
    // borrow() works on the memory of occ, so occ has to outlive this object. The values are still
    // mask bytes such as 255, while the later steps compare with 0, 1 and 2, hence the binarise()
    // that follows.
    PatchImage occlusion = PatchImage::borrow(occ.data(), W, H, 1, image.patchWidth, image.patchHeight);
    occlusion.binarise();
    const PatchImage result = inpaintPyramid(image, occlusion, settings, loop);
    if (!result.isNull())
        patchImageToImage(source, destination, result);
    report(m_progressTo);
}

// Returns the filled image at full size, or a null image if it stops before the last level has
// been rebuilt. Index 0 is full size and L - 1 the smallest level. loop.levels is filled in when
// it was -1, so the caller's struct changes.
PatchImage BrushInpaintPatchEngine::inpaintPyramid(const PatchImage& image, const PatchImage& occlusion,
                                                   PatchMatchParameters& settings, InpaintParameters& loop)
{
    WeightedStepPlan plan(m_progressFrom, m_progressTo);
    if (loop.levels == -1) {
        int n = 1;
        double a = double(occlusion.width) * occlusion.height;
        // 1000 x 800 is 800000, then 200000, 50000 and 12500, which makes 4 levels. No more than 7
        // are chosen.
        while (a > 20000) {
            a *= 0.25;
            ++n;
        }
        loop.levels = std::min(n, 7);
    }
    const int L = std::max(1, loop.levels);
    plan.append({{"imgpyramid", 26}, {"occpyramid", 13}, {"featurepyramid", 15}});
    plan.addDoublingSteps("inpaint", L, 50);
    plan.setStepRate("inpaint", 0, 238);
    plan.update();

    const PatchImage gaussian = makeFilterKernel("gaussian", 3, 3, 1.5f);
    std::vector<PatchImage> images, occlusions;
    images.push_back(image.clone());
    // Each level is blurred before every second pixel is dropped; without that, fine detail would
    // alias into the smaller image.
    for (int i = 1; i < L; ++i)
        images.push_back(subsample(convolutionMasked(images.back(), gaussian, nullptr), 2.0f));
    m_progress = int(stepRange(plan, "imgpyramid").second);
    emit progressChanged(m_progress);
    occlusions.push_back(occlusion.clone());
    occlusions.back().binarise();
    for (int i = 1; i < L; ++i) {
        occlusions.push_back(subsample(convolutionMasked(occlusions.back(), gaussian, nullptr), 2.0f));
        // Blurring leaves fractions at the rim, so the mask is made two-valued again before the
        // next level is taken from it.
        occlusions.back().binarise();
    }
    m_progress = int(stepRange(plan, "occpyramid").second);
    emit progressChanged(m_progress);
    for (int i = 0; i < L; ++i) {
        // A level too small to allocate ends the run rather than read a null buffer.
        if (images[size_t(i)].isNull() || occlusions[size_t(i)].isNull())
            return PatchImage();
    }

    FeaturePyramid features;
    const auto featureRange = stepRange(plan, "featurepyramid");
    // If features are off, the end of the step is still sent, so the progress does not lag behind
    // the plan.
    if (loop.useFeatures == 1)
        features = textureFeatures(image, occlusion, L, int(featureRange.first), int(featureRange.second));
    else
        emit progressChanged(int(featureRange.second));
    if (cancelled())
        return PatchImage();

    // The size of a patch, so dilating the hole with it marks the pixels whose patch touches the
    // hole, not just the hole itself.
    const PatchImage element = makeStructuringElement("rectangle", image.patchWidth, image.patchHeight);
    PatchImage shift;
    PatchImage result;
    const bool useFeatures = features.count > 0;
    // The smallest level comes first; each larger one starts from the shift map found below it.
    for (int l = L - 1; l >= 0; --l) {
        const auto range = stepRange(plan, "inpaint", L - 1 - l);
        WeightedStepPlan sub(int(range.first), int(range.second));
        sub.addStep("dilate", 4);
        if (l == L - 1)
            sub.addStep("initialize", 221);
        else
            sub.addStep("reconstruct", 26);
        sub.addStep("distance", 37);
        sub.addStep("residual", 821);
        sub.addStep(l == 0 ? "reconstructlast" : "upsample", l == 0 ? 64 : 6);
        sub.update();

        PatchImage img = images[size_t(l)].clone();
        const PatchImage occ = occlusions[size_t(l)].clone();
        const auto dilateRange = stepRange(sub, "dilate");
        const PatchImage occD = dilate(occ, element, int(dilateRange.first), int(dilateRange.second));
        if (img.isNull() || occ.isNull() || occD.isNull())
            break;
        settings.gradX = settings.gradY = nullptr;
        // textureFeatures() can stop early and return fewer levels than count says, so the list
        // size and the pointers are both tested.
        if (useFeatures && l < features.gradX.size() && features.gradX[l] && features.gradY[l]) {
            // Clones, because rebuilding also fills in the gradients inside the hole and must not
            // change the pyramid.
            m_gradX = features.gradX[l]->clone();
            m_gradY = features.gradY[l]->clone();
            settings.gradX = &m_gradX;
            settings.gradY = &m_gradY;
        }
        // Captures by reference, so each call uses the present img and shift. Gradients, if there
        // are any, are rebuilt together with the colours.
        const auto rebuild = [&](int type) {
            if (settings.gradX && settings.gradY)
                reconstructImageFeatures(img, occ, m_gradX, m_gradY, shift, 75.0f, type, false);
            else
                reconstructImage(img, occ, shift, 75.0f, type, false);
        };
        // The smallest level has no shift map to start from and is filled from the rim inwards.
        // initialiseHole() leaves partialComparison at 1, so it is set back to 0 before the full
        // matching starts.
        if (l == L - 1) {
            shift = PatchImage(img.width, img.height, 3, img.patchWidth, img.patchHeight);
            const auto init = stepRange(sub, "initialize");
            initialiseHole(img, occ, features, shift, settings, int(init.first), int(init.second));
            settings.partialComparison = 0;
        } else {
            const auto rec = stepRange(sub, "reconstruct");
            m_progress = int(rec.first);
            // The enlarged shift map gives this level its first fill; the distances below are then
            // measured on the filled image.
            rebuild(0);
            report(rec.second);
        }
        if (cancelled() || shift.isNull())
            break;
        const auto distance = stepRange(sub, "distance");
        // The image has just changed, so the distances in plane 2 no longer fit it. Matching
        // accepts only candidates that beat the stored distance, so they have to be measured again
        // first.
        calcPatchDistances(img, shift, occD, settings, int(distance.first), int(distance.second));

        const auto residual = stepRange(sub, "residual");
        const double C = residual.first, D = residual.second;
        if (loop.residualThreshold < FLT_MAX) {
            // The number of rounds is not known beforehand, so each takes a share of the range, a
            // third to begin with.
            double step = (D - C) / 3.0;
            double I = C;
            for (int iteration = 0; iteration < loop.maxIterations; ++iteration) {
                const PatchImage before = img.clone();
                m_progress = int(I);
                const double K = I + step;
                // The image is matched against itself, with occD both as the targets and as the
                // area in which random search is worth doing.
                patchMatch(img, img, shift, occD, occD, settings, nullptr, int(I), int(K));
                m_progress = int(K);
                rebuild(0);
                const float r = img.meanAbsoluteDifference(before, occ);
                if (r > loop.residualThreshold) {
                    // The share follows the change r. For r = 0.4 the divisor is 2 * log2(4) = 4,
                    // so a range from 10 to 70 gives a step of 15. Below 0.1 the logarithm is
                    // negative and the divisor is held at 1.
                    const float divisor = 2.0f * std::log(10.0f * r) / std::log(2.0f);
                    step = (D - C) / std::max(1.0f, divisor);
                    // At most half of what remains, so that later rounds still have room: with D =
                    // 70 and K = 30, no more than 20.
                    if (step > (D - K) / 2.0)
                        step = (D - K) / 2.0;
                }
                // Ends the rounds once the fill has settled. The negated comparison also ends them
                // if r is NaN.
                if (cancelled() || !(r > loop.residualThreshold))
                    break;
                I = K;
            }
        }
        report(D);
        m_progress = int(D);
        if (l == 0) {
            // The final rebuild uses type 3, the colour of the best match, in place of the blend
            // used so far, which would soften the texture. Gradients are no longer needed.
            reconstructImage(img, occ, shift, 75.0f, 3, false);
            report(stepRange(sub, "reconstructlast").second);
            result = img.clone();
        } else {
            // Offsets grow with the image, so a shift of 3 becomes 6. The reference fixes the
            // exact size: a level 101 wide was reduced to 51, which would double to 102.
            shift = upsample(shift, 2.0f, &images[size_t(l - 1)]);
            report(stepRange(sub, "upsample").second);
        }
        // The pointers aim at the two members, so they are cleared together with them.
        settings.gradX = settings.gradY = nullptr;
        m_gradX = PatchImage();
        m_gradY = PatchImage();
        if (cancelled())
            break;
    }
    // Repeated for the ways out by break, so the caller's settings do not keep pointers into this
    // object.
    settings.gradX = settings.gradY = nullptr;
    m_gradX = PatchImage();
    m_gradY = PatchImage();
    return result;
}

// Measures how well the present shift of each pixel fits and stores it in plane 2. In the loop,
// pixels closer to the edge than half a patch, or without a readable shift, get FLT_MAX, which any
// real match beats.
void BrushInpaintPatchEngine::calcPatchDistances(const PatchImage& image, PatchImage& shift,
                                                 const PatchImage& occlusion, const PatchMatchParameters& settings,
                                                 int from, int to)
{
    if (shift.isNull() || shift.planes < 3 || image.isNull() || shift.width != image.width ||
        shift.height != image.height)
        return;
    if (m_bandWorker) {
        QVariantMap map{
                {QStringLiteral("func"), QStringLiteral("calcPatchDistances")},
                {QStringLiteral("imgIn"), ptr(image.data)},
                {QStringLiteral("srcSize"), sizeOf(image)},
                {QStringLiteral("shiftMap"), ptr(shift.data)},
                {QStringLiteral("occ"), ptr(occlusion.isNull() ? nullptr : occlusion.data)},
                {QStringLiteral("patchSize"), QSize(image.patchWidth, image.patchHeight)},
                {QStringLiteral("partialComparison"), int(settings.partialComparison)},
        };
        if (settings.gradX && settings.gradY) {
            map.insert(QStringLiteral("gradX"), ptr(settings.gradX->data));
            map.insert(QStringLiteral("gradY"), ptr(settings.gradY->data));
        }
        runBand(map, image.height, from, to);
        return;
    }
    for (int y = 0; y < shift.height; ++y) {
        for (int x = 0; x < shift.width; ++x) {
            int dx, dy;
            float d = FLT_MAX;
            if (x >= image.halfPatchWidth && x < image.width - image.halfPatchWidth && y >= image.halfPatchHeight &&
                y < image.height - image.halfPatchHeight && shiftOf(shift, x, y, &dx, &dy))
                d = patchDistance(image, image, occlusion, x, y, x + dx, y + dy, -1.0f, settings);
            shift.at(x, y, 2) = d;
        }
    }
}

// Improves the shift map in place over settings.iterations passes. With firstGuess the map is set
// up from that guess first. A map that fails the validity test gets no passes, and only the
// progress moves on.
void BrushInpaintPatchEngine::patchMatch(const PatchImage& a, const PatchImage& b, PatchImage& shift,
                                         const PatchImage& targets, const PatchImage& searchArea,
                                         const PatchMatchParameters& settings, const PatchImage* firstGuess,
                                         int from, int to)
{
    if (firstGuess) {
        shift.initialiseShiftMap(b, *firstGuess, targets, settings, m_random);
        if (m_bandWorker)
            calcPatchDistances(a, shift, targets, settings, m_progress, m_progress);
    }
    if (!shift.shiftsAreValid(a, b, targets)) {
        report(to);
        return;
    }
    const int iterations = std::max(0, settings.iterations);
    // From 10 to 40 with 3 iterations the reports are 20, 30 and 40. With to = 0 the passes send
    // nothing.
    const double step = to - from > 0 && iterations > 0 ? double(to - from) / iterations : 0.0;
    double position = from;
    for (int i = 0; i < iterations; ++i) {
        patchMatchIteration(shift, a, b, targets, searchArea, settings, i);
        if (to > 0) {
            position += step;
            report(position);
        }
    }
    if (to > 0)
        report(to);
}

// One pass: a pixel first takes over a better shift from a neighbour, then tries random ones. The
// map is changed in place, so a good shift travels right and down in an even pass and, with the
// scan reversed, left and up in an odd one. The order of the pixels is therefore part of the
// method.
void BrushInpaintPatchEngine::patchMatchIteration(PatchImage& shift, const PatchImage& a, const PatchImage& b,
                                                  const PatchImage& targets, const PatchImage& searchArea,
                                                  const PatchMatchParameters& settings, int iteration)
{
    QList<int> radii;
    const int m = std::min(settings.searchRadius, std::max(b.width, b.height));
    // A decay outside 0..1 would give no usable count, so the list stays empty and only
    // propagation works.
    if (m > 1 && settings.radiusDecay > 0.0f && settings.radiusDecay < 1.0f) {
        // With a radius of 100, a decay of 0.5 and an image at least 100 pixels long, count is
        // ceil(6.64) = 7 and the radii are 100, 50, 25, 13, 6, 3 and 2.
        const int count = int(std::ceil(-std::log(double(m)) / std::log(double(settings.radiusDecay))));
        for (int k = 0; k < count; ++k)
            radii.append(int(std::round(float(std::pow(double(settings.radiusDecay), k)) * settings.searchRadius)));
    }
    const bool even = iteration % 2 == 0;
    for (int n = 0; n < shift.height; ++n) {
        const int y = even ? n : shift.height - 1 - n;
        for (int k = 0; k < shift.width; ++k) {
            const int x = even ? k : shift.width - 1 - k;
            propagate(shift, a, b, targets, settings, x, y, iteration);
            randomSearch(shift, a, b, targets, searchArea, settings, radii, x, y);
        }
    }
}

// Tests the shifts of the two neighbours already visited in this pass: left and upper in even
// passes, right and lower in odd ones. A distance of -1 marks a neighbour that cannot be used; its
// cx and cy may be unset and must not be read.
void BrushInpaintPatchEngine::propagationCandidates(const PatchImage& shift, const PatchImage& a,
                                                    const PatchImage& b, const PatchImage& targets,
                                                    const PatchMatchParameters& settings, int x, int y,
                                                    int iteration, float current, float distances[2], int cx[2],
                                                    int cy[2])
{
    const bool even = iteration % 2 == 0;
    // At the edge the neighbour is the pixel itself, whose shift equals its own and is dropped
    // below.
    const int nx[2] = {even ? std::max(x - 1, 0) : std::min(x + 1, shift.width - 1), x};
    const int ny[2] = {y, even ? std::max(y - 1, 0) : std::min(y + 1, shift.height - 1)};
    int ox = 0, oy = 0;
    const bool own = shiftOf(shift, x, y, &ox, &oy);
    for (int k = 0; k < 2; ++k) {
        distances[k] = -1.0f;
        if (!shiftOf(shift, nx[k], ny[k], &cx[k], &cy[k]))
            continue;
        const qint64 tx = qint64(x) + cx[k], ty = qint64(y) + cy[k];
        // The neighbour's offset is applied to this pixel, so it can lead to a place that is off
        // the valid centres or not free although it was fine for the neighbour.
        if (!isValidCentre(b, tx, ty) || !isFreeTarget(targets, tx, ty) || (own && cx[k] == ox && cy[k] == oy))
            continue;
        distances[k] = patchDistance(a, b, targets, x, y, int(tx), int(ty), current, settings);
    }
}

// Relies on plane 2 being up to date, since a neighbour's shift is taken only if it is strictly
// better. Offset and distance are written together to keep the three planes in step.
void BrushInpaintPatchEngine::propagate(PatchImage& shift, const PatchImage& a, const PatchImage& b,
                                        const PatchImage& targets, const PatchMatchParameters& settings, int x,
                                        int y, int iteration)
{
    const float current = shift.planes >= 3 ? shift.value(x, y, 2) : -1.0f;
    float distances[2];
    int cx[2], cy[2];
    propagationCandidates(shift, a, b, targets, settings, x, y, iteration, current, distances, cx, cy);
    float best = current;
    int chosen = -1;
    for (int k = 0; k < 2; ++k) {
        if (distances[k] != -1.0f && distances[k] < best) {
            best = distances[k];
            chosen = k;
        }
    }
    if (chosen < 0 || shift.planes < 3)
        return;
    shift.at(x, y, 0) = float(cx[chosen]);
    shift.at(x, y, 1) = float(cy[chosen]);
    shift.at(x, y, 2) = best;
}

// Tries one random centre per radius around the present match and keeps each improvement. Pixels
// with 0 in searchArea are passed over, so the work is limited to the surroundings of the hole.
void BrushInpaintPatchEngine::randomSearch(PatchImage& shift, const PatchImage& a, const PatchImage& b,
                                           const PatchImage& targets, const PatchImage& searchArea,
                                           const PatchMatchParameters& settings, const QList<int>& radii, int x,
                                           int y)
{
    if (searchArea.width > 0 && searchArea.planes > 0 && x < searchArea.width && y < searchArea.height &&
        searchArea.value(x, y, 0) == 0.0f)
        return;
    if (shift.planes < 3)
        return;
    float best = shift.value(x, y, 2);
    const int hw = shift.patchWidth / 2, hh = shift.patchHeight / 2;
    for (int r : radii) {
        int dx, dy;
        // Read again for each radius, because an improvement moves the centre of the next window.
        if (!shiftOf(shift, x, y, &dx, &dy))
            return;
        // The limits keep the whole patch inside b. With x = 50, dx = 10, r = 25, a width of 100
        // and hw = 2, the window spans columns 35 to 85.
        const int lo = std::max(x + dx - r, hw), hi = std::min(x + dx + r, b.width - hw - 1);
        const int loY = std::max(y + dy - r, hh), hiY = std::min(y + dy + r, b.height - hh - 1);
        // A shift off the valid centres leaves an empty window.
        if (hi < lo || hiY < loY)
            continue;
        // Both ends belong to the window, hence the + 1: columns 35 to 85 are 51 choices.
        const int column = lo != hi ? lo + m_random.next() % (hi - lo + 1) : lo;
        const int row = loY != hiY ? loY + m_random.next() % (hiY - loY + 1) : loY;
        if (!isValidCentre(b, column, row) || !isFreeTarget(targets, column, row))
            continue;
        const float d = patchDistance(a, b, targets, x, y, column, row, best, settings);
        // -1 is treated as no improvement; any other distance is stored without a further
        // comparison.
        if (d == -1.0f) {
            best = shift.value(x, y, 2);
            continue;
        }
        shift.at(x, y, 0) = float(column - x);
        shift.at(x, y, 1) = float(row - y);
        shift.at(x, y, 2) = d;
        best = d;
    }
}

// Fills the hole on the smallest level ring by ring from the rim, so that each ring can build on
// the one before. A 5 x 5 hole inside the image shrinks from 25 to 9 to 1 pixel and is done after
// three passes. partialComparison is set to 1 and stays so on return.
void BrushInpaintPatchEngine::initialiseHole(PatchImage& image, const PatchImage& occlusion,
                                             const FeaturePyramid& features, PatchImage& shift,
                                             PatchMatchParameters& settings, int from, int to)
{
    WeightedStepPlan plan(from, to);
    plan.addStep("dialate", 1);
    plan.addNumberedSteps("init", 20, 100);
    plan.update();
    settings.partialComparison = 1;
    PatchImage current = occlusion.clone();
    // A fixed seed makes the random offsets repeatable, so the same input starts from the same
    // sequence.
    m_random.seed(3);
    m_progress = from;
    const PatchImage peel = makeStructuringElement("rectangle", 3, 3);
    const PatchImage element = makeStructuringElement("rectangle", image.patchWidth, image.patchHeight);
    const auto dilateRange = stepRange(plan, "dialate");
    const PatchImage dilated = dilate(occlusion, element, int(dilateRange.first), int(dilateRange.second));
    if (current.isNull() || dilated.isNull())
        return;
    const bool useFeatures = features.count > 0 && !features.gradX.isEmpty() && !features.gradY.isEmpty() &&
                             features.gradX.last() && features.gradY.last();
    // The last entries belong to the smallest level, the one filled here. The settings keep
    // pointing at the members on return, so the caller goes on with the gradients completed here.
    if (useFeatures) {
        m_gradX = features.gradX.last()->clone();
        m_gradY = features.gradY.last()->clone();
        settings.gradX = &m_gradX;
        settings.gradY = &m_gradY;
    }
    double previous = -1;
    for (int pass = 0;; ++pass) {
        double s = 0;
        for (qsizetype i = 0; i < current.sampleCount(); ++i)
            s += std::round(current.data[i]);
        // Stops when nothing is left or when the last pass removed nothing. Erosion ignores places
        // off the image, so a hole that covers all of it does not shrink and would loop without
        // end.
        if (s < 1 || s == previous)
            break;
        previous = s;
        const auto range = stepRange(plan, "init", pass);
        WeightedStepPlan sub(int(range.first), int(range.second));
        sub.build({{"erode", 1}, {"set1", 1}, {"patchmatch", 100}, {"reconstruct", 1}, {"set2", 1}});
        m_progress = int(range.first);
        const auto erodeRange = stepRange(sub, "erode");
        const PatchImage eroded = erode(current, peel, int(erodeRange.first), int(erodeRange.second));
        PatchImage targets = dilated.clone();
        if (eroded.isNull() || targets.isNull())
            break;
        // Afterwards 1 stands for pixels still missing, 2 for known or already filled pixels
        // inside the dilated area, and 0 for the rest.
        for (qsizetype i = 0; i < targets.sampleCount(); ++i) {
            if (dilated.data[i] - current.data[i] == 1.0f)
                targets.data[i] = 2.0f;
        }
        // A snapshot of the last pass, because patchMatch() sets up shift itself anew from this
        // guess.
        const PatchImage firstGuess = shift.clone();
        const auto match = stepRange(sub, "patchmatch");
        patchMatch(image, image, shift, targets, dilated, settings, &firstGuess, int(match.first), int(match.second));
        if (cancelled())
            break;
        PatchImage layer = current.clone();
        if (layer.isNull())
            break;
        // The ring peeled off in this pass gets 1 and is what reconstruct() fills; the deeper hole
        // gets 2 and waits; the rest gets 0. In one row, 11111 eroded to 01110 gives 12221.
        for (qsizetype i = 0; i < layer.sampleCount(); ++i)
            layer.data[i] = eroded.data[i] == 1.0f ? 2.0f : std::fabs(current.data[i] - eroded.data[i]);
        m_progress = int(stepRange(sub, "reconstruct").first);
        if (useFeatures)
            reconstructImageFeatures(image, layer, m_gradX, m_gradY, shift, 75.0f, 0, true);
        else
            reconstructImage(image, layer, shift, 75.0f, 0, true);
        // The inner remainder is the hole of the next pass.
        current = eroded.clone();
        if (cancelled())
            break;
    }
    report(to);
}

void BrushInpaintPatchEngine::reconstructImage(PatchImage& image, const PatchImage& occlusion,
                                               const PatchImage& shift, float sigmaColour, int reconstructionType,
                                               bool initialisation)
{
    reconstruct(image, occlusion, nullptr, nullptr, shift, sigmaColour, reconstructionType, initialisation);
}

void BrushInpaintPatchEngine::reconstructImageFeatures(PatchImage& image, const PatchImage& occlusion,
                                                       PatchImage& gradX, PatchImage& gradY, const PatchImage& shift,
                                                       float sigmaColour, int reconstructionType,
                                                       bool initialisation)
{
    reconstruct(image, occlusion, &gradX, &gradY, shift, sigmaColour, reconstructionType, initialisation);
}

// Rebuilds the pixels whose occ is neither 0 nor 2. Each neighbour in the patch window proposes
// the pixel that (x, y) lands on under that neighbour's shift. Type 1 copies the pixel's own match
// instead, type 3 hands the proposals to copyBestPatchColour(), and other types take a weighted
// mean. Images that do not agree in size are left alone.
void BrushInpaintPatchEngine::reconstruct(PatchImage& image, const PatchImage& occ, PatchImage* gradX,
                                          PatchImage* gradY, const PatchImage& shift, float sigmaColour, int type,
                                          bool initialisation)
{
    const int W = image.width, H = image.height, p = image.patchWidth, q = image.patchHeight;
    const bool features = gradX && gradY && !gradX->isNull() && !gradY->isNull();
    if (image.isNull() || occ.isNull() || shift.isNull() || shift.planes < 3 || p < 1 || q < 1 || W < p || H < q ||
        shift.width != W || shift.height != H || occ.width != W || occ.height != H)
        return;
    if (m_bandWorker) {
        // The step reads from this copy while it writes into image, so the result does not depend
        // on the order in which the rows are done.
        const PatchImage copy = image.clone();
        if (copy.isNull())
            return;
        QVariantMap map{
                {QStringLiteral("func"),
                 features ? QStringLiteral("reconstructImageFeatures") : QStringLiteral("reconstructImage")},
                {QStringLiteral("src"), ptr(copy.data)},
                {QStringLiteral("dst"), ptr(image.data)},
                {QStringLiteral("srcSize"), sizeOf(image)},
                {QStringLiteral("shiftMap"), ptr(shift.data)},
                {QStringLiteral("occ"), ptr(occ.data)},
                {QStringLiteral("patchSize"), QSize(p, q)},
                {QStringLiteral("sigmaColour"), sigmaColour},
                {QStringLiteral("reconstructionType"), type},
                {QStringLiteral("initialisation"), initialisation},
        };
        if (features) {
            map.insert(QStringLiteral("gradX"), ptr(gradX->data));
            map.insert(QStringLiteral("gradY"), ptr(gradY->data));
        }
        // Start and end are the same, so this step does not move the progress.
        runBand(map, H, m_progress, m_progress);
        return;
    }
    const int entries = p * q, h = p / 2, k = q / 2;
    const size_t n = size_t(entries);
    std::vector<float> distances(n), colours(n * size_t(image.planes));
    std::vector<int> sx(n), sy(n);
    std::vector<char> used(n);
    std::vector<double> sums(static_cast<size_t>(image.planes));
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const int o = int(occ.value(x, y, 0));
            if (o == 0 || o == 2)
                continue;
            if (type == 1) {
                int dx, dy;
                if (shiftOf(shift, x, y, &dx, &dy))
                    image.copyPixel(image, x + dx, y + dy, x, y);
                continue;
            }
            // -1 marks slots without a proposal; the window is cut at the image edge, so some
            // slots can stay empty.
            std::fill(distances.begin(), distances.end(), -1.0f);
            std::fill(colours.begin(), colours.end(), -1.0f);
            std::fill(used.begin(), used.end(), 0);
            const int top = std::max(y - k, 0), bottom = std::min(y + k, H - 1);
            const int left = std::max(x - h, 0), right = std::min(x + h, W - 1);
            bool any = false;
            for (int v = top; v <= bottom; ++v) {
                for (int u = left; u <= right; ++u) {
                    // Slots count from the corner of the cut window. For 5 x 5, a neighbour 3
                    // columns and 2 rows from that corner has slot 5 * 2 + 3 = 13.
                    const int e = p * (v - top) + (u - left);
                    int su, sv;
                    // In the first fill only neighbours with occ 0 may propose, since the others
                    // are themselves still missing or only being filled in this pass.
                    if ((initialisation && occ.value(u, v, 0) != 0.0f) || !shiftOf(shift, u, v, &su, &sv))
                        continue;
                    distances[size_t(e)] = shift.value(u, v, 2);
                    // Stored plane after plane: all slots of the first colour, then all of the
                    // next.
                    for (int c = 0; c < image.planes; ++c)
                        colours[size_t(e + c * entries)] = image.value(x + su, y + sv, c);
                    sx[size_t(e)] = x + su;
                    sy[size_t(e)] = y + sv;
                    used[size_t(e)] = 1;
                    any = true;
                }
            }
            if (!any)
                continue;
            if (type == 3) {
                image.copyBestPatchColour(distances.data(), entries, colours.data(), x, y);
                continue;
            }
            // The floor of 0.1 keeps the divisor of the weight away from 0 when the distances are
            // all tiny.
            const float sigma = std::max(adaptiveSigma(distances.data(), entries, sigmaColour), 0.1f);
            std::fill(sums.begin(), sums.end(), 0.0);
            double sumW = 0, gx = 0, gy = 0;
            for (int e = 0; e < entries; ++e) {
                if (!used[size_t(e)])
                    continue;
                // The weight is exp(-d / (2 * sigma * sigma)). With sigma 0.1 a distance of 0
                // gives 1 and 0.02 gives 0.37. A distance of FLT_MAX ends at 0 and drops out.
                const float w = float(std::exp(double(distances[size_t(e)] / (-2.0f * sigma * sigma))));
                if (!(w > 0.0f))
                    continue;
                sumW += w;
                for (int c = 0; c < image.planes; ++c)
                    sums[size_t(c)] += double(w) * image.value(sx[size_t(e)], sy[size_t(e)], c);
                // Gradients are averaged from the same pixels with the same weights, so they stay
                // in step with the colours.
                if (features) {
                    gx += double(w) * gradX->value(sx[size_t(e)], sy[size_t(e)], 0);
                    gy += double(w) * gradY->value(sx[size_t(e)], sy[size_t(e)], 0);
                }
            }
            // Every weight lost to underflow: the pixel keeps what it holds.
            if (!(sumW > 0))
                continue;
            for (int c = 0; c < image.planes; ++c)
                image.at(x, y, c) = float(sums[size_t(c)] / sumW);
            if (features) {
                gradX->at(x, y, 0) = float(gx / sumW);
                gradY->at(x, y, 0) = float(gy / sumW);
            }
        }
    }
}

// Weighted mean over the kernel window. Samples off the image or under the occlusion are left out
// and the sum is divided by the weights really used, so edges do not darken: a 3 x 3 average in a
// corner takes 4 samples and divides by 4. With no usable sample the result is 0.
PatchImage BrushInpaintPatchEngine::convolutionMasked(const PatchImage& input, const PatchImage& kernel,
                                                      const PatchImage* occlusion)
{
    PatchImage out(input.width, input.height, input.planes, input.patchWidth, input.patchHeight);
    if (out.isNull() || kernel.isNull())
        return out;
    const bool masked = occlusion && !occlusion->isNull();
    if (m_bandWorker) {
        QVariantMap map{
                {QStringLiteral("func"), QStringLiteral("convolutionMasked")},
                {QStringLiteral("tupleSize"), input.planes},
                {QStringLiteral("src"), ptr(input.data)},
                {QStringLiteral("srcSize"), sizeOf(input)},
                {QStringLiteral("dst"), ptr(out.data)},
                {QStringLiteral("kernel"), ptr(kernel.data)},
                {QStringLiteral("kernelSize"), sizeOf(kernel)},
        };
        // The map carries no size for the occlusion, so it is passed on only when it matches the
        // input.
        if (masked && occlusion->width == input.width && occlusion->height == input.height)
            map.insert(QStringLiteral("occ"), ptr(occlusion->data));
        runBand(map, input.height, m_progress, m_progress);
        return out;
    }
    const int kw = kernel.width, kh = kernel.height;
    for (int c = 0; c < input.planes; ++c) {
        for (int y = 0; y < input.height; ++y) {
            for (int x = 0; x < input.width; ++x) {
                float sumW = 0, acc = 0;
                for (int i = 0; i < kw; ++i) {
                    for (int j = 0; j < kh; ++j) {
                        const int u = x + i - kw / 2, v = y + j - kh / 2;
                        if (u < 0 || v < 0 || u >= input.width || v >= input.height)
                            continue;
                        if (masked && (u >= occlusion->width || v >= occlusion->height ||
                                       occlusion->value(u, v, 0) != 0.0f))
                            continue;
                        const float kv = kernel.value(i, j, 0);
                        sumW += kv;
                        acc += kv * input.value(u, v, c);
                    }
                }
                out.at(x, y, c) = sumW != 0.0f ? acc / sumW : 0.0f;
            }
        }
    }
    return out;
}

// Two one-dimensional passes, rows and then columns, replace a square kernel: for a length of 16
// that is 16 + 16 samples a pixel instead of 256. An occlusion of another size is ignored.
PatchImage BrushInpaintPatchEngine::convolutionMaskedXY(const PatchImage& input, const PatchImage& kernelX,
                                                        const PatchImage& kernelY, const PatchImage* occlusion,
                                                        int from, int to)
{
    const bool masked = occlusion && !occlusion->isNull() && occlusion->width == input.width &&
                        occlusion->height == input.height;
    if (m_bandWorker) {
        PatchImage out(input.width, input.height, input.planes, input.patchWidth, input.patchHeight);
        if (out.isNull() || kernelX.isNull() || kernelY.isNull())
            return out;
        const int mid = int((to - from) * 0.5 + from);
        QVariantMap x{
                {QStringLiteral("func"), QStringLiteral("convolutionMaskedX")},
                {QStringLiteral("tupleSize"), input.planes},
                {QStringLiteral("src"), ptr(input.data)},
                {QStringLiteral("srcSize"), sizeOf(input)},
                {QStringLiteral("dst"), ptr(out.data)},
                {QStringLiteral("kernel"), ptr(kernelX.data)},
                {QStringLiteral("kernelSize"), sizeOf(kernelX)},
        };
        if (masked)
            x.insert(QStringLiteral("occ"), ptr(occlusion->data));
        runBand(x, input.height, from, mid);
        // The copy keeps dst, occ, srcSize and tupleSize; only the function, the source and the
        // kernel change. The second pass reads what the first wrote, so the two cannot be swapped
        // or run side by side.
        QVariantMap y = x;
        y.insert(QStringLiteral("func"), QStringLiteral("convolutionMaskedY"));
        y.insert(QStringLiteral("src"), ptr(out.data));
        y.insert(QStringLiteral("kernel"), ptr(kernelY.data));
        y.insert(QStringLiteral("kernelSize"), sizeOf(kernelY));
        // This pass works along columns, so its count is the width.
        runBand(y, input.width, mid, to);
        return out;
    }
    PatchImage t = convolutionMasked(input, kernelX, masked ? occlusion : nullptr);
    if (t.isNull() || kernelY.isNull())
        return t;
    const int kw = kernelY.width, kh = kernelY.height;
    for (int c = 0; c < t.planes; ++c) {
        for (int x = 0; x < t.width; ++x) {
            for (int y = 0; y < t.height; ++y) {
                float sumW = 0, acc = 0;
                for (int i = 0; i < kw; ++i) {
                    for (int j = 0; j < kh; ++j) {
                        const int u = x + i - kw / 2, v = y + j - kh / 2;
                        if (u < 0 || v < 0 || u >= t.width || v >= t.height)
                            continue;
                        if (masked && occlusion->value(u, v, 0) != 0.0f)
                            continue;
                        const float kv = kernelY.value(i, j, 0);
                        sumW += kv;
                        acc += kv * t.value(u, v, c);
                    }
                }
                t.at(x, y, c) = sumW != 0.0f ? acc / sumW : 0.0f;
            }
        }
    }
    return t;
}

// Takes the maximum for dilation or the minimum for erosion over the offsets in element, starting
// from the pixel's own value. Places off the image are skipped, so a hole at the border is not
// eroded from that side. Only plane 0 of the input is used.
PatchImage BrushInpaintPatchEngine::morphology(const PatchImage& input, const PatchImage& element, int from, int to,
                                               bool dilation)
{
    PatchImage out(input.width, input.height, 1, input.patchWidth, input.patchHeight);
    if (out.isNull() || element.isNull() || element.planes < 2)
        return out;
    if (m_bandWorker) {
        const QVariantMap map{
                {QStringLiteral("func"), dilation ? QStringLiteral("dilate") : QStringLiteral("erode")},
                {QStringLiteral("src"), ptr(input.data)},
                {QStringLiteral("srcSize"), sizeOf(input)},
                {QStringLiteral("mask"), ptr(element.data)},
                {QStringLiteral("maskSize"), sizeOf(element)},
                {QStringLiteral("dst"), ptr(out.data)},
        };
        runBand(map, input.height, from, to);
        return out;
    }
    for (int y = 0; y < input.height; ++y) {
        for (int x = 0; x < input.width; ++x) {
            float v = input.value(x, y, 0);
            for (int j = 0; j < element.height; ++j) {
                for (int i = 0; i < element.width; ++i) {
                    const float fx = element.value(i, j, 0), fy = element.value(i, j, 1);
                    // Sorts out NaN and huge offsets before they are converted to integers.
                    if (!(std::fabs(fx) < 1.0e8f && std::fabs(fy) < 1.0e8f))
                        continue;
                    const qint64 u = x + qint64(fx), w = y + qint64(fy);
                    if (u < 0 || w < 0 || u >= input.width || w >= input.height)
                        continue;
                    const float s = input.value(int(u), int(w), 0);
                    v = dilation ? std::max(v, s) : std::min(v, s);
                }
            }
            out.at(x, y, 0) = v;
        }
    }
    return out;
}

PatchImage BrushInpaintPatchEngine::dilate(const PatchImage& input, const PatchImage& element, int from, int to)
{
    return morphology(input, element, from, to, true);
}

PatchImage BrushInpaintPatchEngine::erode(const PatchImage& input, const PatchImage& element, int from, int to)
{
    return morphology(input, element, from, to, false);
}

// Difference of the two neighbours divided by their distance. In the loop, values of 0.2 at x = 3
// and 0.6 at x = 5 give 0.2 at x = 4. A three-plane input is reduced to luminance first; otherwise
// plane 0 is used.
PatchImage BrushInpaintPatchEngine::gradient(const PatchImage& input, bool horizontal)
{
    PatchImage out(input.width, input.height, 1, input.patchWidth, input.patchHeight);
    if (out.isNull())
        return out;
    // The band step reads three colour planes.
    if (m_bandWorker && input.planes >= 3) {
        const QVariantMap map{
                {QStringLiteral("func"), horizontal ? QStringLiteral("gradientX") : QStringLiteral("gradientY")},
                {QStringLiteral("src"), ptr(input.data)},
                {QStringLiteral("srcSize"), sizeOf(input)},
                {horizontal ? QStringLiteral("gradX") : QStringLiteral("gradY"), ptr(out.data)},
        };
        runBand(map, input.height, m_progress, m_progress);
        return out;
    }
    PatchImage lum = input.planes == 3 ? input.luminance() : PatchImage();
    const PatchImage& s = input.planes == 3 ? lum : input;
    if (s.isNull())
        return out;
    for (int y = 0; y < input.height; ++y) {
        for (int x = 0; x < input.width; ++x) {
            const int at = horizontal ? x : y, last = (horizontal ? input.width : input.height) - 1;
            // Clamping makes the difference one-sided at the edges: at 0 the indices are 1 and 0
            // and the divisor is 1 instead of 2.
            const int plus = std::min(at + 1, last), minus = std::max(at - 1, 0);
            // One pixel wide: no neighbour to differ from.
            if (plus == minus)
                continue;
            const float a = horizontal ? s.value(plus, y, 0) : s.value(x, plus, 0);
            const float b = horizontal ? s.value(minus, y, 0) : s.value(x, minus, 0);
            out.at(x, y, 0) = (a - b) / float(plus - minus);
        }
    }
    return out;
}

PatchImage BrushInpaintPatchEngine::gradientX(const PatchImage& input)
{
    return gradient(input, true);
}

PatchImage BrushInpaintPatchEngine::gradientY(const PatchImage& input)
{
    return gradient(input, false);
}

// Picks single pixels without smoothing, so images have to be blurred before they are reduced.
// Enlarging also multiplies the values by factor, which suits shift maps, whose offsets grow with
// the image; the distance plane is scaled along with them.
PatchImage BrushInpaintPatchEngine::resample(const PatchImage& input, float factor, int ow, int oh, bool up)
{
    PatchImage out(ow, oh, input.planes, input.patchWidth, input.patchHeight);
    if (out.isNull() || input.isNull() || !(factor > 0.0f))
        return out;
    if (m_bandWorker) {
        const QVariantMap map{
                {QStringLiteral("func"), up ? QStringLiteral("upsample") : QStringLiteral("subsample")},
                {QStringLiteral("src"), ptr(input.data)},
                {QStringLiteral("srcSize"), sizeOf(input)},
                {QStringLiteral("dst"), ptr(out.data)},
                {QStringLiteral("dstSize"), QSize(ow, oh)},
                {QStringLiteral("factor"), factor},
                {QStringLiteral("tupleSize"), input.planes},
        };
        runBand(map, oh, m_progress, m_progress);
        return out;
    }
    const float inverse = 1.0f / factor;
    for (int c = 0; c < input.planes; ++c) {
        for (int y = 0; y < oh; ++y) {
            for (int x = 0; x < ow; ++x) {
                // With factor 2, columns 4 and 5 of the output both read column 2 of the input.
                if (up)
                    out.at(x, y, c) = factor * input.value(int(std::floor(x * inverse)), int(std::floor(y * inverse)), c);
                else
                    out.at(x, y, c) = input.value(int(x * factor), int(y * factor), c);
            }
        }
    }
    return out;
}

// Rounds up, so the last column of an odd width is kept: 101 becomes 51, and the last one reads
// column 100.
PatchImage BrushInpaintPatchEngine::subsample(const PatchImage& input, float factor)
{
    // Tested before the divisions below; NaN fails the test as well.
    if (!(factor > 0.0f))
        return PatchImage();
    return resample(input, factor, int(std::ceil(input.width / factor)), int(std::ceil(input.height / factor)),
                    false);
}

// Only the size of reference is used, not its pixels; without it the size is computed from factor.
PatchImage BrushInpaintPatchEngine::upsample(const PatchImage& input, float factor, const PatchImage* reference)
{
    if (!(factor > 0.0f))
        return PatchImage();
    const int w = reference ? reference->width : int(std::ceil(input.width * factor));
    const int h = reference ? reference->height : int(std::ceil(input.height * factor));
    return resample(input, factor, w, h, true);
}

// Builds smoothed gradients for each level, index 0 at full size. The averaging length is 2 to the
// power of L, 16 pixels for 4 levels and at most 128, and pixels in the hole are left out so that
// the missing area does not colour its surroundings.
FeaturePyramid BrushInpaintPatchEngine::textureFeatures(const PatchImage& image, const PatchImage& occlusion,
                                                        int levels, int from, int to)
{
    FeaturePyramid pyramid;
    const int L = std::clamp(levels, 1, 7);
    const PatchImage kx = makeFilterKernel("average", 1 << L, 1, 0.0f);
    const PatchImage ky = makeFilterKernel("average", 1, 1 << L, 0.0f);
    // Also sets m_progress, which the two gradient steps below pass on as their range.
    report(from);
    const PatchImage gx = gradientX(image);
    const PatchImage gy = gradientY(image);
    const int mid = int((to - from) * 0.5 + from);
    PatchImage fx = convolutionMaskedXY(gx, kx, ky, &occlusion, from, mid);
    report(mid);
    PatchImage fy = convolutionMaskedXY(gy, kx, ky, &occlusion, mid, to);
    // Set before the cancel test, so a cancelled run returns a count above 0 with empty lists.
    // Readers have to look at the lists too.
    pyramid.count = L;
    if (m_bandWorker && cancelled()) {
        report(to);
        return pyramid;
    }
    pyramid.gradX.append(new PatchImage(std::move(fx)));
    pyramid.gradY.append(new PatchImage(std::move(fy)));
    // The first entry is already averaged over a wide window, so the smaller levels are taken from
    // it without another blur.
    for (int i = 1; i < L; ++i) {
        // Stopping here leaves both lists equally long but shorter than count.
        if (m_bandWorker && cancelled())
            break;
        pyramid.gradX.append(new PatchImage(subsample(*pyramid.gradX.last(), 2.0f)));
        pyramid.gradY.append(new PatchImage(subsample(*pyramid.gradY.last(), 2.0f)));
    }
    report(to);
    return pyramid;
}
