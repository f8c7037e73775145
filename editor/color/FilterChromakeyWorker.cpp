/*
 * Keys out a colour by one of two roads chosen by "type". Type 0 runs a single hue or brightness
 * kernel; other types measure distance in a Lab table of the source. That table is cached between
 * runs under the picture size alone, so resetCache() has to be called before another photo of the
 * same size is processed. Both roads read the same band parameters, which process() bounds first.
 */
#include "editor/color/FilterChromakeyWorker.h"

#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/StoredValue.h"
#include "editor/filter/WeightedStepPlan.h"
#include "editor/mask/MaskSource.h"
#include "imageworker/ImagePointer.h"

namespace {

const QString LabStage = QStringLiteral("lab");

} // namespace

FilterChromakeyWorker::FilterChromakeyWorker() = default;

FilterChromakeyWorker::~FilterChromakeyWorker() = default;

void FilterChromakeyWorker::resetCache(const QVariant&)
{
    // The pointer refers to pixels of the cached table, so it is cleared together with the cache.
    m_cache.clear();
    m_labTable = nullptr;
}

// Hue says little for dark or pale keys, so these go to the "ChromakeyBW" kernel. A grey key has
// saturation 0 and lands there whatever its brightness.
QString FilterChromakeyWorker::hueKernelFor(quint32 key)
{
    int h = -1, s = 0, v = 0;
    ColorUtil::rgbToHsv(qRed(key), qGreen(key), qBlue(key), &h, &s, &v);
    return (v < 51 || s < 51) ? QStringLiteral("ChromakeyBW") : QStringLiteral("Chromakey");
}

QImage FilterChromakeyWorker::process(const QImage& input, const QVariantMap& parameters, int from, int to)
{
    const QImage source = input.format() == QImage::Format_ARGB32_Premultiplied
                                  ? input
                                  : input.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (source.isNull())
        return QImage();
    const bool makeBitmap = parameters.value(QStringLiteral("makeMaskBitmapImage")).toBool();
    bool ok = false;
    quint32 colour = parameters.value(QStringLiteral("color")).toUInt(&ok);
    // A missing or unreadable colour becomes 0, which is black and so takes the "ChromakeyBW"
    // kernel on the hue road.
    if (!ok)
        colour = 0;
    const int type = parameters.value(QStringLiteral("type")).toInt();

    WeightedStepPlan plan(from, to);
    plan.addStep("lab", 300);
    plan.addStep("distance", 30);
    plan.addStep("chroma", 30);
    // The plan starts with the steps of both roads and drops those of the road not taken, so
    // progress is shared out only among steps that can run.
    if (type != 0) {
        plan.removeStep("chroma", false);
    } else {
        plan.removeStep("lab", false);
        plan.removeStep("distance", false);
    }
    plan.update();

    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return result;
    int hue = -1, saturation = 0, value = 0;
    ColorUtil::rgbToHsv(qRed(colour), qGreen(colour), qBlue(colour), &hue, &saturation, &value);

    // The kernels read these as ints; the page's ranges bound them, so a stray value cannot
    // overflow the hue arithmetic.
    QVariantMap band = parameters;
    band.insert(QStringLiteral("type"), type);
    band.insert(QStringLiteral("tolerance"), StoredValue::real(parameters, "tolerance", 0, 0, 100));
    band.insert(QStringLiteral("feathering"), StoredValue::real(parameters, "feathering", 0, 0, 100));
    for (const char* key : {"hr0", "hr1", "hr2", "hr3"})
        band.insert(QLatin1String(key), StoredValue::integer(parameters, key, 0, -1080, 1080));
    band.insert(QStringLiteral("color"), uint(colour));
    band.insert(QStringLiteral("hue"), hue);
    band.insert(QStringLiteral("value"), value);
    // The mask holder arrives as a raw pointer and stays the caller's. A missing entry casts to
    // null and the mask is skipped.
    auto* pair = static_cast<MaskSource*>(qvariant_cast<void*>(parameters.value(QStringLiteral("_maskSourcePtr"))));
    if (pair && makeBitmap) {
        pair->allocateMask(source.size());
        // The kernel is told of a mask only if its allocation succeeded; otherwise keying goes on
        // without one.
        if (!pair->mask.isNull())
            band.insert(QStringLiteral("maskBitmapPtr"), pointerVariant(&pair->mask));
    }

    FilterThreadWorkerReq request;
    request.setImages(source, result);
    if (type != 0) {
        // Three floats per pixel fill exactly an ARGB32 image three times the source's height.
        const QSize tableSize(source.width(), source.height() * 3);
        // Kept as a value so that the size alone is its key.
        QImage table = m_cache.value(LabStage, QVariantMap(), tableSize).value<QImage>();
        if (table.isNull()) {
            // A 100 x 50 photo gets a 100 x 150 image: 60000 bytes, or 15000 floats for 5000
            // pixels. Lines of 32-bit pixels need no padding, so the floats lie without gaps.
            table = QImage(tableSize, QImage::Format_ARGB32);
            if (table.isNull())
                return QImage();
            ++m_labRuns;
            m_labTable = reinterpret_cast<const float*>(table.bits());
            const auto range = plan.beginStep("lab");
            FilterThreadWorkerReq labRequest;
            labRequest.name = QStringLiteral("Rgb2LAB");
            // No result image is set, as this pass writes only into the table.
            labRequest.setSourceImage(source);
            runKernelRows(&labRequest, {{"labTable", pointerVariant(m_labTable)}}, true, int(range.first),
                          int(range.second));
            // A cut-off table must not be kept for the next run.
            if (isCanceled())
                return QImage();
            m_cache.setValue(LabStage, 0, QVariantMap(), table, tableSize);
        } else {
            // On a cache hit no Lab pass runs, so its step leaves the plan before the distance
            // step asks for its range.
            plan.removeStep("lab", true);
            // The image shares its data with the cache here; bits() would detach it and copy the
            // whole table.
            m_labTable = reinterpret_cast<const float*>(table.constBits());
        }
        band.insert(QStringLiteral("labTable"), pointerVariant(m_labTable));
        const auto range = plan.beginStep("distance");
        request.name = QStringLiteral("ChromakeyDistance");
        runKernelRows(&request, band, true, int(range.first), int(range.second));
    } else {
        const auto range = plan.beginStep("chroma");
        request.name = hueKernelFor(colour);
        runKernelRows(&request, band, true, int(range.first), int(range.second));
    }
    return result;
}
