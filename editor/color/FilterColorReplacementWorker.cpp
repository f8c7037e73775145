/*
 * Recolours in two stages: "Rgb2LAB" turns the source into a float table, then "ColorReplacement"
 * reads that table and writes the result. The table is stored inside a QImage so that it can sit
 * in the cache. m_labTable is a bare pointer into those pixels, set again in each run that reaches
 * the table stage, while the local image keeps them alive until the kernels are done.
 */
#include "editor/color/FilterColorReplacementWorker.h"

#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/StoredValue.h"
#include "editor/filter/WeightedStepPlan.h"
#include "editor/mask/MaskSource.h"
#include "imageworker/ImagePointer.h"

namespace {

const QString LabStage = QStringLiteral("lab");

} // namespace

FilterColorReplacementWorker::FilterColorReplacementWorker() = default;

FilterColorReplacementWorker::~FilterColorReplacementWorker() = default;

// The size alone finds the table, so this has to run when the picture changes; another picture of
// equal size would otherwise meet the old table. The pointer is dropped along with the pixels it
// may point into.
void FilterColorReplacementWorker::resetCache(const QVariant&)
{
    m_cache.clear();
    m_labTable = nullptr;
}

QImage FilterColorReplacementWorker::process(const QImage& input, const QVariantMap& parameters, int from, int to)
{
    const QImage source = input.format() == QImage::Format_ARGB32_Premultiplied
                                  ? input
                                  : input.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (source.isNull())
        return QImage();
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return result;
    const int tolerance = StoredValue::integer(parameters, "tolerance", 0, 0, 180);
    const bool makeBitmap = parameters.value(QStringLiteral("makeMaskBitmapImage")).toBool();
    bool ok = false;
    quint32 colour = parameters.value(QStringLiteral("color")).toUInt(&ok);
    // A colour that does not read as an unsigned number counts as 0.
    if (!ok)
        colour = 0;

    WeightedStepPlan plan(from, to);
    // The weights are relative: 300 to 30 gives the table about ten elevenths of the progress
    // range.
    plan.build({{"lab", 300.0}, {"replacement", 30.0}});

    // Three floats per pixel fill exactly an ARGB32 image three times the source's height.
    const QSize tableSize(source.width(), source.height() * 3);
    // Kept as a value so that the size alone is its key.
    QImage table = m_cache.value(LabStage, QVariantMap(), tableSize).value<QImage>();
    if (table.isNull()) {
        table = QImage(tableSize, QImage::Format_ARGB32);
        if (table.isNull())
            return QImage();
        ++m_labRuns;
        // bits() is called while this image is the sole holder of its pixels, so it does not
        // detach and the pointer stays valid after the cache takes its copy.
        m_labTable = reinterpret_cast<const float*>(table.bits());
        const auto range = plan.beginStep("lab");
        FilterThreadWorkerReq labRequest;
        labRequest.name = QStringLiteral("Rgb2LAB");
        labRequest.setSourceImage(source);
        runKernelRows(&labRequest, {{"labTable", pointerVariant(m_labTable)}}, true, int(range.first), int(range.second));
        // A cancelled run leaves before setValue, so a half-filled table is not kept.
        if (isCanceled())
            return QImage();
        m_cache.setValue(LabStage, 0, QVariantMap(), table, tableSize);
    } else {
        plan.removeStep("lab", true);
        // constBits() avoids the deep copy that bits() would make here, where the cache shares the
        // pixels.
        m_labTable = reinterpret_cast<const float*>(table.constBits());
    }

    QVariantMap band{{"tolerance", tolerance},
                     {"newHue", StoredValue::real(parameters, "hue", 0, -1e6, 1e6)},
                     {"color", uint(colour)},
                     {"saturation", StoredValue::real(parameters, "saturation", 0, -100, 100)},
                     {"lightness", StoredValue::real(parameters, "lightness", 0, -100, 100)},
                     {"labTable", pointerVariant(m_labTable)}};
    auto* pair = static_cast<MaskSource*>(qvariant_cast<void*>(parameters.value(QStringLiteral("_maskSourcePtr"))));
    // The mask is optional: if it cannot be allocated, its key is left out and the recolouring
    // still runs.
    if (pair && makeBitmap) {
        pair->allocateMask(source.size());
        if (!pair->mask.isNull())
            band.insert(QStringLiteral("maskBitmapPtr"), pointerVariant(&pair->mask));
    }
    const auto range = plan.beginStep("replacement");
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("ColorReplacement");
    request.setImages(source, result);
    runKernelRows(&request, band, true, int(range.first), int(range.second));
    return result;
}
