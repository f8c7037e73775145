/*
 * Corrects a picture in a fixed order: red/cyan fringes, blue/yellow fringes, radial distortion,
 * then perspective through a worker of its own. Steps of strength 0 are skipped, but perspective
 * runs whenever nothing is cached. The finished picture is cached before a background is laid
 * under it, so a change of background alone skips the kernels. Access to the cache goes through
 * one mutex, which is not held while kernels run.
 */
#include "editor/basic/FilterLensCorrectionWorker.h"

#include "common/pickers/CoBrush.h"
#include "editor/basic/ComposeOverBackgroundBrush.h"
#include "editor/basic/FilterPerspectiveWorker.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/ImageUtil.h"
#include "editor/filter/WeightedStepPlan.h"

#include <QMutexLocker>

#include <algorithm>

namespace {

const QString BrushKey = QStringLiteral("backgroundBrush");
const QString ImageStage = QStringLiteral("image");

// Stored strengths are outside input: the pages' range is all the kernels are meant for, and
// far outside it their own arithmetic would overflow.
int strength(const QVariantMap& parameters, const char* key)
{
    // Read as 64 bits and limited before narrowing to int: 250 becomes 100. A missing key reads as
    // 0, which switches its step off.
    return int(std::clamp<qint64>(parameters.value(QLatin1String(key)).toLongLong(), -100, 100));
}

QVariantMap cacheKey(const QVariantMap& parameters)
{
    // Any other parameter stays in the key, so changing one makes process compute again.
    QVariantMap key = parameters;
    key.remove(BrushKey);
    return key;
}

} // namespace

FilterLensCorrectionWorker::FilterLensCorrectionWorker()
    : m_perspective(new FilterPerspectiveWorker)
{
}

FilterLensCorrectionWorker::~FilterLensCorrectionWorker()
{
    delete m_perspective;
}

void FilterLensCorrectionWorker::resetCache(const QVariant&)
{
    QMutexLocker lock(&m_cacheMutex);
    m_cache.clear();
}

bool FilterLensCorrectionWorker::hasCachedImage(const QVariantMap& parameters, const QSize& size) const
{
    QMutexLocker lock(&m_cacheMutex);
    // Uses the same stage and key as process, so a yes here means that process finds the picture
    // for this size.
    return !m_cache.image(ImageStage, cacheKey(parameters), size).isNull();
}

QImage FilterLensCorrectionWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                           int progressTo)
{
    if (image.isNull())
        return QImage();
    const QImage source = premultipliedArgb(image);
    const int redCyan = strength(parameters, "redcyan");
    const int blueYellow = strength(parameters, "blueyellow");
    const int distortion = strength(parameters, "distortion");
    const QVariantMap key = cacheKey(parameters);
    const QSize size = source.size();

    QImage corrected;
    {
        // The block ends the lock right after the lookup. The mutex is not recursive, so holding
        // it on to the store below would deadlock.
        QMutexLocker lock(&m_cacheMutex);
        // Stage, parameters and size are all that is looked up, and nothing here identifies the
        // picture itself. A new picture of the same size needs resetCache first.
        corrected = m_cache.image(ImageStage, key, size);
    }
    if (corrected.isNull()) {
        WeightedStepPlan plan(progressFrom, progressTo);
        if (redCyan != 0)
            plan.addStep("redcyan", 69);
        if (blueYellow != 0)
            plan.addStep("blueyellow", 69);
        if (distortion != 0)
            plan.addStep("distortion", 279);
        plan.addStep("perspective", 89);
        plan.update();

        // A deep copy, because the red/cyan kernel reads source while it writes working. Without
        // that step the copy itself is what the next step reads.
        QImage working = source.copy();
        QImage target(size, QImage::Format_ARGB32_Premultiplied);
        if (working.isNull() || target.isNull())
            return QImage();
        if (redCyan != 0) {
            const auto range = plan.beginStep("redcyan");
            FilterThreadWorkerReq request;
            request.name = QStringLiteral("ColorAberration");
            request.setImages(source, working);
            runKernelRows(&request, {{QStringLiteral("redcyan"), redCyan}}, true, int(range.first), int(range.second));
        }
        if (blueYellow != 0) {
            // Reads what the red/cyan step left.
            const auto range = plan.beginStep("blueyellow");
            FilterThreadWorkerReq request;
            request.name = QStringLiteral("ColorAberration");
            request.setImages(working, target);
            runKernelRows(&request, {{QStringLiteral("blueyellow"), blueYellow}}, true, int(range.first),
                          int(range.second));
            // Distortion reads working and writes target, so working needs pixels of its own.
            working = target.copy();
        }
        if (distortion != 0) {
            // What the lens maps from outside the source stays clear for the background.
            target.fill(Qt::transparent);
            const auto range = plan.beginStep("distortion");
            FilterThreadWorkerReq request;
            request.name = QStringLiteral("Distortion");
            request.setImages(working, target);
            runKernelRows(&request,
                          {{QStringLiteral("amount"), distortion},
                           {QStringLiteral("crop"), parameters.value(QStringLiteral("crop")).toBool()}},
                          true, int(range.first), int(range.second));
        } else {
            // Perspective reads target in either case; here it holds the fringe steps' outcome or
            // the untouched copy.
            target = working;
        }
        if (isCanceled())
            return QImage();

        const auto range = plan.beginStep("perspective");
        // The key has no background brush, so the perspective worker is not given one and the
        // cached picture stays free of the fill.
        QVariantMap perspective = key;
        perspective.insert(QStringLiteral("p_mode"), 1);
        // Lent for this one call and taken back afterwards, so the inner worker keeps no pointer
        // to a controller that may not outlive the run.
        m_perspective->setController(controller());
        corrected = m_perspective->process(target, perspective, int(range.first), int(range.second));
        m_perspective->setController(nullptr);
        // Tested before the store, so a canceled, possibly incomplete picture never enters the
        // cache.
        if (isCanceled())
            return QImage();
        QMutexLocker lock(&m_cacheMutex);
        m_cache.setImage(ImageStage, 0, key, corrected, size);
    }

    // With no brush, or one of opacity 0, areas that the correction left clear stay clear.
    if (!corrected.isNull() && parameters.contains(BrushKey)
        && CoBrush(parameters.value(BrushKey).toString()).opacity() != 0)
        return composeOverBackgroundBrush(corrected, parameters);
    return corrected;
}
