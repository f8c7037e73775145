/*
 * Shifts colour channels in up to two passes of the "ColorAberration" kernel, first red/cyan on
 * the source, then blue/yellow on what the first pass left. The result starts as a copy of the
 * source, so a strength of 0 skips its pass and two zeros return the picture unchanged.
 */
#include "editor/workers/FilterChromaticAberrationWorker.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/ImageUtil.h"

#include <algorithm>

namespace {

// A stored strength is outside input; the page's range is all the kernel is meant for, and
// far outside it the kernel's own negation would overflow.
int strength(const QVariantMap& parameters, const QString& key)
{
    // Clamped as a 64-bit value, before the narrowing to int could wrap a huge number into the
    // valid range.
    return int(std::clamp<qint64>(parameters.value(key).toLongLong(), -100, 100));
}

} // namespace

FilterChromaticAberrationWorker::FilterChromaticAberrationWorker() = default;

QImage FilterChromaticAberrationWorker::process(const QImage& image, const QVariantMap& parameters,
                                                int progressFrom, int progressTo)
{
    if (image.isNull())
        return QImage();
    const QImage source = premultipliedArgb(image);
    const int redCyan = strength(parameters, QStringLiteral("redcyan"));
    const int blueYellow = strength(parameters, QStringLiteral("blueyellow"));
    QImage result = source.copy();
    QImage scratch(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull() || scratch.isNull())
        return QImage();
    const int span = progressTo - progressFrom;
    const int half = int(span * 0.5);
    int from = progressFrom;
    if (redCyan != 0) {
        // With both passes, 0..101 is split into 0..50 and 50..101; the odd unit falls to the
        // second.
        const int to = blueYellow != 0 ? progressFrom + half : progressTo;
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("ColorAberration");
        request.setImages(source, result);
        runKernelRows(&request, {{QStringLiteral("redcyan"), redCyan}}, true, from, to);
        from = to;
    }
    if (blueYellow != 0) {
        // Reads what the red/cyan step left.
        FilterThreadWorkerReq request;
        request.name = QStringLiteral("ColorAberration");
        // The kernel moves channels across the picture, so it needs a target apart from its
        // source.
        request.setImages(result, scratch);
        runKernelRows(&request, {{QStringLiteral("blueyellow"), blueYellow}}, true, from, from + span - half);
        result = scratch.copy();
    }
    return result;
}
