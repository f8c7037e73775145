#include "editor/basic/FilterBlurTypesWorker.h"

#include "editor/basic/FilterBoxblurWorker.h"
#include "editor/workers/FilterDenoiseWorker.h"
#include "editor/workers/FilterLensblurWorker.h"

namespace {

// Noise types of the denoise worker for the page's median, bilateral and fast bilateral types.
constexpr int kDenoiseTypes[FilterBlurTypesWorker::TypeCount] = {0, 0, 0, 6, 1, 8};

} // namespace

FilterBlurTypesWorker::FilterBlurTypesWorker() = default;

FilterBlurTypesWorker::~FilterBlurTypesWorker() = default;

int FilterBlurTypesWorker::denoiseType(int type)
{
    return type >= 0 && type < TypeCount ? kDenoiseTypes[type] : 0;
}

FilterWorker* FilterBlurTypesWorker::createTypeWorker(int type)
{
    switch (type) {
    case 0:
        return new FilterBlurWorker;
    case 1:
        return new FilterBoxblurWorker;
    case 2:
        return new FilterLensblurWorker;
    case 3:
    case 4:
    case 5:
        return new FilterDenoiseWorker(kDenoiseTypes[type], 0);
    default:
        return nullptr;
    }
}

QImage FilterBlurTypesWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                      int progressTo)
{
    bool ok = false;
    const int type = parameters.value(QStringLiteral("index")).toInt(&ok);
    // A missing index, and one the page does not know, is the plain blur the page falls back to.
    if (!ok || type <= 0 || type >= TypeCount)
        return FilterBlurWorker::process(image, parameters, progressFrom, progressTo);
    if (!m_types[type])
        m_types[type].reset(createTypeWorker(type));
    FilterWorker* worker = m_types[type].get();
    worker->setController(controller());
    return worker->process(image, parameters, progressFrom, progressTo);
}
