// The automatic contrast, level and colour corrections of FilterColorWorker.
#include "editor/workers/FilterColorWorker.h"

#include "editor/workers/FilterAutocolorWorker.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/Histogram.h"
#include "editor/filter/WeightedStepPlan.h"
#include "imageworker/ImagePointer.h"

#include <algorithm>
#include <cmath>
#include <memory>

// Counts the colour samples in one histogram, drops clip percent of them at each end and maps the
// rest onto 0..255 through a single table. Both kernel runs must be complete when runKernelN
// returns, since the code then uses what they filled.
QImage FilterColorWorker::autoContrast(const QImage& input, float clip, int from, int to)
{
    // The kernels step over packed 4-byte pixels.
    const QImage source = prepareSource(input);
    WeightedStepPlan plan(from, to);
    plan.build({{"histogram", 10.0}, {"stretch", 10.0}});
    const int width = source.width(), height = source.height();
    QImage counted = source.copy();
    if (counted.isNull())
        return counted;

    qint32 histogram[256] = {};
    {
        const auto range = plan.beginStep("histogram");
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("HistogramRGB");
        const QVariantMap p{{"src", pointerVariant(counted.bits())},
                            {"histogram", pointerVariant(histogram)},
                            {"srcbytes", 4},
                            {"width", width}};
        runKernelN(&req, p, height, int(range.first), int(range.second));
    }

    // One population of 3 w h samples: the same stretch for all three channels.
    const qint64 clipCount = qint64(std::round(float(width) * float(height) * 3.0f * clip / 100.0f));
    // If no bin passes the limit, low stays 256 and high stays 0, and the low < high test below
    // then leaves the picture unstretched.
    int low = 256;
    qint64 sum = 0;
    for (int i = 0; i < 256; ++i) {
        sum += histogram[i];
        if (sum > clipCount) {
            low = i;
            break;
        }
    }
    int high = 0;
    sum = 0;
    for (int i = 255; i >= 0; --i) {
        sum += histogram[i];
        if (sum > clipCount) {
            high = i;
            break;
        }
    }
    // These values make the identity table. They also stay when low equals high, where the span
    // would be a zero divisor.
    int black = 0, span = 255;
    if (low < high) {
        black = low;
        span = high - low;
    }
    uchar table[256];
    // With black 20 and span 200, level 120 becomes 127.5, rounded to 128; levels below 20 clamp
    // to 0, those above 220 to 255.
    for (int i = 0; i < 256; ++i)
        table[i] = uchar(std::clamp(int(std::round(double(i - black) * 255.0 / span)), 0, 255));

    QImage result = source.copy();
    if (result.isNull())
        return result;
    const auto range = plan.beginStep("stretch");
    FilterThreadWorkerReq req;
    req.name = QStringLiteral("StretchRGB");
    const QVariantMap p{{"src", pointerVariant(result.bits())}, {"table", pointerVariant(table)}, {"srcbytes", 4}, {"width", width}};
    runKernelN(&req, p, height, int(range.first), int(range.second));
    return result;
}

// Unlike autoContrast, each channel gets limits of its own, so the balance between the channels
// can shift.
Lut FilterColorWorker::autoLevelLut(const QImage& input, float clip, int from, int to)
{
    const QImage source = prepareSource(input);
    auto histogram = std::make_unique<Histogram>();
    {
        FilterThreadWorkerReq req;
        req.name = QStringLiteral("Histogram");
        req.srcBits = source.constBits();
        req.srcWidth = source.width();
        req.srcHeight = source.height();
        req.srcBytesPerLine = source.bytesPerLine();
        runKernelRows(&req, {{"histogram", pointerVariant(histogram.get())}}, true, from, to);
    }
    if (clip > 30)
        clip = 30;
    // Written as a negation so that NaN, which fails every comparison, also becomes 0.
    if (!(clip > 0))
        clip = 0;
    const qint64 n = qint64(float(source.height()) * float(source.width()) * clip / 100.0f);
    uchar tables[3][256];
    bool stretched = false;
    for (int c = 0; c < 3; ++c) {
        // Capped before the cast, which would wrap a larger count. One stretched channel is enough
        // to pass on all three tables, so levelsLut has to fill its table even when it returns
        // false.
        if (histogram->levelsLut(c, uint(std::min<qint64>(n, 0xffffffffLL)), tables[c]))
            stretched = true;
    }
    return stretched ? Lut(tables[0], tables[1], tables[2]) : Lut();
}

QImage FilterColorWorker::autoLevel(const QImage& source, float clip, int from, int to)
{
    const int mid = from + (to - from) / 2;
    const Lut lut = autoLevelLut(source, clip, from, mid);
    // Hands back the caller's image in its own format, without the conversion that runLut needs.
    if (lut.isIdentity())
        return source;
    return runLut(prepareSource(source), lut, mid, to);
}

QImage FilterColorWorker::autoColor(const QImage& source, float clip, int from, int to)
{
    FilterAutocolorWorker worker;
    worker.setController(controller());
    // A clip of 0.5 is passed as 50.
    return worker.process(source, {{"mode", "awb"}, {"threshold", int(clip * 100)}}, from, to);
}
