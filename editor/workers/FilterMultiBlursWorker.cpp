/*
 * Forwards a blur request to one of four sub-workers that are built once and kept for the life of
 * this object.
 */
#include "editor/workers/FilterMultiBlursWorker.h"

#include "editor/workers/FilterDenoiseWorker.h"
#include "editor/workers/FilterLensblurWorker.h"
#include "editor/filter/FilterBlurWorker.h"
#include "editor/filter/ImageUtil.h"

namespace {

// Noise types of the denoise worker.
constexpr int kBilateralNoise = 1;
constexpr int kMedianNoise = 6;

} // namespace

FilterMultiBlursWorker::FilterMultiBlursWorker()
    : m_blur(std::make_unique<FilterBlurWorker>())
    , m_lensBlur(std::make_unique<FilterLensblurWorker>())
    , m_median(std::make_unique<FilterDenoiseWorker>(kMedianNoise, 0))
    , m_bilateral(std::make_unique<FilterDenoiseWorker>(kBilateralNoise, 0))
{
}

// Defined here because the header just forward-declares the sub-workers, and unique_ptr needs
// their complete types to delete them.
FilterMultiBlursWorker::~FilterMultiBlursWorker() = default;

QImage FilterMultiBlursWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                       int progressTo)
{
    FilterWorker* worker = nullptr;
    // A missing or non-numeric "blurtype" reads as 0 and so means plain blur; a number outside 0
    // to 3 returns the picture unblurred, in premultiplied ARGB.
    switch (parameters.value(QStringLiteral("blurtype")).toInt()) {
    case 0:
        worker = m_blur.get();
        break;
    case 1:
        worker = m_lensBlur.get();
        break;
    case 2:
        worker = m_median.get();
        break;
    case 3:
        worker = m_bilateral.get();
        break;
    default:
        break;
    }
    if (!worker)
        return image.isNull() ? QImage() : premultipliedArgb(image);
    // Passed on at every call, so the sub-worker follows the controller this object has now.
    worker->setController(controller());
    return worker->process(image, parameters, progressFrom, progressTo);
}
