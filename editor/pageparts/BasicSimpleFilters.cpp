#include "editor/pageparts/BasicSimpleFilters.h"

#include "editor/workers/FilterSimpleWorker.h"

namespace BasicSimpleFilters {

namespace {

struct Range {
    const char* action;
    const char* kernel;
    const char* key;
    double minimum;
    double maximum;
};

const Range Ranges[] = {
    {"Wave", "Wave", "wavelength", 1, 200},
    {"Wave", "Wave", "amplitudeAmount", 1, 100},
    {"MotionBlur", "MotionBlur", "amount", 1, 100},
    {"MotionBlur", "MotionBlur", "angle", 0, 360},
    {"RadialBlur", "RadialBlur", "angle", 1, 20},
    {"GlassTile", "GlassTile", "widthAmount", 10, 100},
    {"GlassTile", "GlassTile", "heightAmount", 10, 100},
    {"ZoomBlur", "ZoomBlur", "amount", 1, 100},
    {"Swirl", "Swirl", "amount", 1, 200},
    {"Kaleidoscope", "Kaleidoscope", "amount", 0, 100},
    {"Kaleidoscope", "Kaleidoscope", "angle", -180, 180},
};

} // namespace

FilterSimpleWorker* createWorker(const QString& action)
{
    FilterSimpleWorker* worker = nullptr;
    for (const Range& range : Ranges) {
        if (action != QLatin1String(range.action))
            continue;
        if (!worker)
            worker = new FilterSimpleWorker(QString::fromLatin1(range.kernel));
        worker->setParameterRange(QString::fromLatin1(range.key), range.minimum, range.maximum);
    }
    return worker;
}

} // namespace BasicSimpleFilters
