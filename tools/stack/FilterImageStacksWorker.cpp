/*
 * Turns a list of photos of one scene into a single merged image. process() drives the run: it
 * reads the options and the image list, plans weighted progress steps, then sorts, converts,
 * aligns or crops the frames and hands them to mergeHdr or mergeFocus. Frames travel as QImage up
 * to convertImages and as cv::Mat from there on. m_error holds the reason of a failed run,
 * m_results the images of the merge. Cancellation is checked between the steps, and a run stopped
 * there returns a null image without an error text.
 */
#include "tools/stack/FilterImageStacksWorker.h"

#include "tools/stack/FilterImageStacksAligner.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/WeightedStepPlan.h"

#include <QCoreApplication>
#include <QMetaType>

#include <algorithm>
#include <cmath>

namespace {

// Step weights in running order; process() adds just those the options call for. With HDR and
// alignment the plan is sort, convert, align and hdr, 3 + 3 + 131 + 378 = 515, so hdr carries
// about 73 percent of the weight.
const WeightedStepPlan::StepList& stepTable()
{
    static const WeightedStepPlan::StepList steps{{"sort", 3.0},  {"convert", 3.0}, {"align", 131.0},
                                                  {"resize", 3.0}, {"hdr", 378.0},   {"focus", 88.0}};
    return steps;
}

std::pair<int, int> range(WeightedStepPlan& plan, const char* name, int index = -1)
{
    const auto r = plan.beginStep(QByteArray(name), index);
    return {int(r.first), int(r.second)};
}

} // namespace

FilterImageStacksWorker::FilterImageStacksWorker()
{
    registerMetaTypes();
}

FilterImageStacksWorker::~FilterImageStacksWorker() = default;

void FilterImageStacksWorker::registerMetaTypes()
{
    // The static initializer runs once however many workers are constructed; a second thread
    // arriving meanwhile waits for it.
    static const bool registered = [] {
        qRegisterMetaType<QVector<cv::Mat>>("QVector<Mat>");
        qRegisterMetaType<QList<QImage>>("QList<QImage>");
        return true;
    }();
    Q_UNUSED(registered);
}

void FilterImageStacksWorker::resetCache(const QVariant&)
{
}

// Wraps an address for a kernel's parameter map. Ownership stays with the caller, so the object
// must outlive the kernel call; the const is cast away because the variant carries a plain void*.
QVariant FilterImageStacksWorker::pointerValue(const void* pointer)
{
    return QVariant::fromValue(const_cast<void*>(pointer));
}

void FilterImageStacksWorker::runKernel(const char* name, const QVariantMap& parameters, int count, int progressFrom,
                                        int progressTo)
{
    if (count <= 0)
        return;
    FilterThreadWorkerReq request;
    request.name = QString::fromLatin1(name);
    runKernelN(&request, parameters, count, progressFrom, progressTo);
}

QImage FilterImageStacksWorker::process(const QImage&, const QVariantMap& parameters, int from, int to)
{
    m_error.clear();
    const bool useHdr = parameters.value(QStringLiteral("usehdr"), false).toBool();
    const bool useAlign = parameters.value(QStringLiteral("usealign"), false).toBool();
    QList<QImage> list;
    const QVariant value = parameters.value(QStringLiteral("imageList"));
    const int listType = qMetaTypeId<QList<QImage>>();
    if (value.userType() == listType) {
        list = value.value<QList<QImage>>();
    } else if (value.isValid()) {
        // convert() changes the variant in place, so it works on a copy. If it fails, the list
        // stays empty and the run ends in the frame count error below.
        QVariant converted = value;
        if (converted.convert(listType))
            list = converted.value<QList<QImage>>();
    }
    setProgress(from + 1);

    // A merge needs two frames at least; a null frame cannot take part.
    list.erase(std::remove_if(list.begin(), list.end(), [](const QImage& i) { return i.isNull(); }), list.end());
    if (list.size() < 2) {
        m_error = QCoreApplication::translate("", "error/stackframes");
        return QImage();
    }

    WeightedStepPlan plan(from + 1, to);
    for (const auto& step : stepTable()) {
        const QByteArray& name = step.first;
        // The two filters together keep "sort" for HDR with alignment only, and choose one of
        // hdr/focus and one of align/resize. The names must match those passed to range() and
        // beginStep() further down.
        if ((useHdr && name == "focus") || (!useHdr && (name == "hdr" || name == "sort")))
            continue;
        if ((useAlign && name == "resize") || (!useAlign && (name == "align" || name == "sort")))
            continue;
        plan.addStep(name, step.second);
    }
    plan.update();

    QVector<QImage> images;
    if (useHdr && useAlign) {
        const auto r = range(plan, "sort");
        images = sortBySimilarity(list, r.first, r.second);
    } else {
        images = list.toVector();
    }
    if (isCanceled())
        return QImage();

    const auto convert = range(plan, "convert");
    std::vector<cv::Mat> frames = convertImages(images, convert.first, convert.second);
    if (isCanceled())
        return QImage();

    if (useAlign) {
        const auto r = range(plan, "align");
        frames = alignFrames(frames, parameters, r.first, r.second);
        if (isCanceled())
            return QImage();
    } else {
        plan.beginStep("resize");
        int rows = frames.front().rows, cols = frames.front().cols;
        for (const cv::Mat& f : frames) {
            rows = std::min(rows, f.rows);
            cols = std::min(cols, f.cols);
        }
        for (cv::Mat& f : frames) {
            // Cropping keeps the top left corner and scales nothing: frames of 4000 x 3000 and
            // 3990 x 3010 both become 3990 x 3000. clone() gives the crop its own memory, as the
            // bare rectangle would be a view into the larger frame with that frame's row step.
            if (f.rows != rows || f.cols != cols)
                f = f(cv::Rect(0, 0, cols, rows)).clone();
        }
    }

    // The merges read every frame at the first one's size.
    const cv::Size size = frames.front().size();
    const bool sameSize =
        std::all_of(frames.begin(), frames.end(), [&](const cv::Mat& f) { return f.size() == size; });
    if (!sameSize || size.width < 1 || size.height < 1) {
        m_error = QCoreApplication::translate("", "error/stacksize");
        return QImage();
    }

    if (useHdr) {
        const auto r = range(plan, "hdr");
        m_results = mergeHdr(frames, r.first, r.second);
    } else {
        const auto r = range(plan, "focus");
        m_results = mergeFocus(frames, r.first, r.second);
    }
    if (isCanceled() || m_results.isEmpty())
        return QImage();
    // QImage shares its pixels between copies; copy() detaches the returned image from the one
    // kept in m_results.
    return m_results.last().copy();
}

std::vector<cv::Mat> FilterImageStacksWorker::alignFrames(std::vector<cv::Mat> frames, const QVariantMap&,
                                                          int progressFrom, int progressTo)
{
    // Nested on this run's controller, so its kernels, progress and cancel are this run's.
    FilterImageStacksAligner aligner;
    aligner.setController(controller());
    return aligner.alignImages(std::move(frames), progressFrom, progressTo);
}

// Chains the frames greedily: the first frame stays first, and each following place goes to a
// remaining frame that resembles the one just placed. Four frames need three steps, with scans
// over 3 and 2 candidates; the last frame is appended without a comparison.
QVector<QImage> FilterImageStacksWorker::sortBySimilarity(const QList<QImage>& frames, int from, int to)
{
    QVector<QImage> picked;
    if (frames.isEmpty())
        return picked;
    const int n = frames.size();
    WeightedStepPlan plan(from, to);
    plan.addNumberedSteps("psnr", n - 1, 100);
    plan.update();
    QList<QImage> remaining = frames.mid(1);
    picked.append(frames.first());
    QImage reference = frames.first();
    while (!remaining.isEmpty()) {
        const int k = picked.size() - 1;
        const auto r = plan.beginStep("psnr", k);
        int choice = 0;
        if (remaining.size() >= 2) {
            WeightedStepPlan scan(int(r.first), int(r.second));
            scan.addNumberedSteps("psnr", remaining.size(), 100);
            scan.update();
            double best = 0.0;
            for (int i = 0; i < remaining.size(); ++i) {
                const auto s = scan.beginStep("psnr", i);
                const double value = psnr(reference, remaining.at(i), int(s.first), int(s.second));
                // Any match above 10 dB ends the scan, so this is not a search for the best one:
                // values of 8, 12 and 15 choose the second frame and never compute the third. If
                // no value exceeds 0, choice stays 0 and the next frame in list order is taken.
                if (value > best) {
                    best = value;
                    choice = i;
                    if (value > 10.0)
                        break;
                }
            }
            // An early break leaves scan steps unused, so progress is moved to the end of this
            // range explicitly.
            setProgress(int(r.second));
        }
        reference = remaining.takeAt(choice);
        picked.append(reference);
    }
    return picked;
}

// Peak signal-to-noise ratio in decibels, higher for more similar images. The kernel adds its
// error sum into total through the pointer, and 65025 is 255 squared: a mean error of 6502.5 per
// pixel gives 10 dB, one of 650.25 gives 20 dB. A null image gives 0.
double FilterImageStacksWorker::psnr(const QImage& reference, const QImage& other, int from, int to)
{
    if (reference.isNull() || other.isNull())
        return 0.0;
    const QImage a = reference.convertToFormat(QImage::Format_ARGB32);
    const QImage b = other.convertToFormat(QImage::Format_ARGB32);
    double total = 0.0;
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("ImageStacksPSNR");
    request.setSourceImage(a);
    runKernelRows(&request, {{"image", pointerValue(&b)}, {"value", pointerValue(&total)}}, true, from, to);
    // Keeps a vanishing sum out of the divisor below.
    if (total <= 1e-10)
        return 0.0;
    return 10.0 * std::log10(65025.0 / (total / (double(a.height()) * a.width())));
}
