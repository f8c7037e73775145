/*
 * Gives tone-mapping operators their common steps: splitting a picture into float planes,
 * measuring and normalising luminance, and turning the planes back into pixels. The planes red,
 * green, blue and gray carry the picture from step to step, so prepareChannels has to run before
 * scaleChannels or writeResult. The methods pack pointers and sizes into a request for a named
 * kernel, which does the work on the samples. Their share of the progress comes from the member
 * plan or from the from and to arguments.
 */
#include "editor/workers/FilterTonemappingEngine.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "imageworker/ImagePointer.h"

#include <cmath>

FilterTonemappingEngine::FilterTonemappingEngine(FilterWorker* owner)
    : plan(0, 100)
{
    setController(owner ? owner->controller() : nullptr);
}

FilterTonemappingEngine::~FilterTonemappingEngine() = default;

// Returns a null image whatever it is given; the mapping is reached through the operator methods
// instead.
QImage FilterTonemappingEngine::process(const QImage&, const QVariantMap&, int, int)
{
    return QImage();
}

void FilterTonemappingEngine::resetCache(const QVariant&)
{
}

void FilterTonemappingEngine::setProgressRange(int from, int to)
{
    plan.setRange(from, to);
}

std::pair<int, int> FilterTonemappingEngine::stepRange(const char* name)
{
    const auto range = plan.beginStep(QByteArray(name));
    return {int(range.first), int(range.second)};
}

// Needs a gamma other than 0, because its reciprocal is the exponent of the table.
void FilterTonemappingEngine::prepareChannels(const QImage& image, float gamma)
{
    const auto range = stepRange("prepare");
    const quint64 w = quint64(image.width()), h = quint64(image.height());
    red.allocate(w, h);
    green.allocate(w, h);
    blue.allocate(w, h);
    gray.allocate(w, h);
    // Both tables live on this stack frame and the kernel receives bare pointers to them, so they
    // are valid only until this method returns.
    float div255[256], powbuf[256];
    const float exponent = 1.0f / gamma;
    for (int i = 0; i < 256; ++i) {
        div255[i] = float(i) / 255.0f;
        // With gamma 0.5 the exponent is 2, so entry 128 goes from about 0.502 to about 0.252;
        // entries 0 and 255 stay at 0 and 1.
        powbuf[i] = std::pow(div255[i], exponent);
    }
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("TonemapChannels");
    QImage none;
    request.setImages(image, none);
    runKernelRows(&request,
                  {{"red", pointerVariant(red.data)}, {"green", pointerVariant(green.data)},
                   {"blue", pointerVariant(blue.data)}, {"gray", pointerVariant(gray.data)},
                   {"div255", pointerVariant(div255)}, {"powbuf", pointerVariant(powbuf)}},
                  true, range.first, range.second);
}

// Begins the same plan step as prepareChannels but sizes and fills gray alone; red, green and blue
// keep what they held.
void FilterTonemappingEngine::prepareLuminance(const QImage& image)
{
    const auto range = stepRange("prepare");
    gray.allocate(quint64(image.width()), quint64(image.height()));
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("TonemapTransformGRAY");
    QImage none;
    request.setImages(image, none);
    runKernelRows(&request, {{"gray", pointerVariant(gray.data)}}, true, range.first, range.second);
}

float FilterTonemappingEngine::luminanceStatistics(float& logAverage, float& maximum, float& minimum)
{
    float maxlum = 0, minlum = 0, avlum = 0;
    // The 0.0001 keeps the entry for 0 finite: it becomes about -9.21 instead of minus infinity.
    float logbuf[256];
    for (int i = 0; i < 256; ++i)
        logbuf[i] = std::log(float(i) / 255.0f + 0.0001f);
    const auto range = stepRange("luminance");
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("TonemapLuminance");
    runKernelN(&request,
               {{"gray", pointerVariant(gray.data)}, {"width", int(gray.cols)}, {"maxlum", pointerVariant(&maxlum)},
                {"minlum", pointerVariant(&minlum)}, {"avlum", pointerVariant(&avlum)}, {"logbuf", pointerVariant(logbuf)}},
               int(gray.rows), range.first, range.second);
    // With 0 as the first argument, std::max also turns a NaN into 0, so callers see neither a
    // negative value nor NaN here.
    maximum = std::max(0.0f, maxlum);
    minimum = std::max(0.0f, minlum);
    const double count = double(gray.cols) * double(gray.rows);
    // The sum of logs over the sample count, put through exp, is a geometric mean: a mean log of
    // -0.693 gives about 0.5. An empty plane gives 0 instead of a division by zero.
    logAverage = count > 0 ? float(std::exp(double(avlum) / count)) : 0.0f;
    return logAverage;
}

void FilterTonemappingEngine::minMax(const float* data, int width, int rows, float& minimum, float& maximum,
                                     int from, int to)
{
    if (!data || width <= 0 || rows <= 0)
        return;
    // Starting from a real sample matters: a start at 0 could lie outside the range of the plane.
    // For empty input the method has already returned, with both outputs untouched.
    minimum = maximum = data[0];
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("TonemapMinmax");
    runKernelN(&request,
               {{"gray", pointerVariant(data)}, {"width", width}, {"minlum", pointerVariant(&minimum)},
                {"maxlum", pointerVariant(&maximum)}},
               rows, from, to);
}

void FilterTonemappingEngine::normalizeRange(Array2D<float>& plane, int from, int to)
{
    WeightedStepPlan local(from, to);
    local.build({{"minmax", 10}, {"normalize", 10}});
    float minimum = 0, maximum = 0;
    const auto mm = local.beginStep("minmax");
    // Has to finish before the second request is built, since that one takes the two limits by
    // value.
    minMax(plane.data, int(plane.cols), int(plane.rows), minimum, maximum, int(mm.first), int(mm.second));
    const auto nr = local.beginStep("normalize");
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("TonemapNormalizeLum");
    runKernelN(&request,
               {{"gray", pointerVariant(plane.data)}, {"minlum", double(minimum)}, {"maxlum", double(maximum)},
                {"width", int(plane.cols)}},
               int(plane.rows), int(nr.first), int(nr.second));
}

// Width and row count come from level alone, so the four member planes must have its size.
void FilterTonemappingEngine::scaleChannels(const Array2D<float>& level)
{
    const auto range = stepRange("scale");
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("TonemapScale");
    runKernelN(&request,
               {{"level", pointerVariant(level.data)}, {"red", pointerVariant(red.data)},
                {"green", pointerVariant(green.data)}, {"blue", pointerVariant(blue.data)},
                {"gray", pointerVariant(gray.data)}, {"width", int(level.cols)}},
               int(level.rows), range.first, range.second);
}

void FilterTonemappingEngine::writeResult(const QImage& source, QImage& destination)
{
    // Begun ahead of the size check, so the plan moves on even when nothing is written.
    const auto range = stepRange("result");
    // The planes were made from a picture of this size; any other pair has nothing to write.
    if (source.size() != destination.size() || quint64(source.width()) != red.cols ||
        quint64(source.height()) != red.rows)
        return;
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("TonemapResult");
    request.setImages(source, destination);
    runKernelRows(&request,
                  {{"red", pointerVariant(red.data)}, {"green", pointerVariant(green.data)},
                   {"blue", pointerVariant(blue.data)}, {"amount", amount}, {"skintones", skintones},
                   {"bluetones", bluetones}},
                  true, range.first, range.second);
}
