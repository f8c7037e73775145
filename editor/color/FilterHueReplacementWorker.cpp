/*
 * Recolours the pixels selected by a key colour. The input is brought to premultiplied ARGB, the
 * stored parameters are bounded into a fresh map, and kernelFor picks the kernel that fills a new
 * image of the same size. When asked to, the run also hands the kernel a mask bitmap owned by the
 * caller's MaskSource.
 */
#include "editor/color/FilterHueReplacementWorker.h"

#include "editor/filter/ColorUtil.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/StoredValue.h"
#include "editor/mask/MaskSource.h"
#include "imageworker/ImagePointer.h"

FilterHueReplacementWorker::FilterHueReplacementWorker() = default;

QString FilterHueReplacementWorker::kernelFor(quint32 key)
{
    // The dark test comes first, so it wins for a key that is both dark and grey: s = 40 with v =
    // 30 gives the Black kernel, s = 40 with v = 200 the Sat one.
    int h = -1, s = 0, v = 0;
    ColorUtil::rgbToHsv(qRed(key), qGreen(key), qBlue(key), &h, &s, &v);
    if (v < 51)
        return QStringLiteral("HueReplacementBlack");
    if (s < 51)
        return QStringLiteral("HueReplacementSat");
    return QStringLiteral("HueReplacement");
}

QImage FilterHueReplacementWorker::process(const QImage& input, const QVariantMap& parameters, int from, int to)
{
    const QImage source = input.format() == QImage::Format_ARGB32_Premultiplied
                                  ? input
                                  : input.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (source.isNull())
        return QImage();
    const int tolerance = StoredValue::integer(parameters, "tolerance", 0, 0, 180);
    const bool makeBitmap = parameters.value(QStringLiteral("makeMaskBitmapImage")).toBool();
    bool ok = false;
    quint32 key = parameters.value(QStringLiteral("color")).toUInt(&ok);
    if (!ok)
        key = 0;
    // A missing or unreadable colour ends here too, with the picture unchanged. Opaque black is
    // 0xff000000, not 0, and goes on.
    if (key == 0)
        return source;

    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return result;
    // The kernels read these as ints; stored actions may hold anything, so they arrive bounded.
    QVariantMap band{{"tolerance", tolerance},
                     {"newHue", StoredValue::real(parameters, "hue", 0, -1e6, 1e6)},
                     {"color", uint(key)},
                     {"saturation", StoredValue::real(parameters, "saturation", 0, -100, 100)},
                     {"lightness", StoredValue::real(parameters, "lightness", 0, -100, 100)}};
    // The variant must hold a void* made from a MaskSource*; without one this is null and no mask
    // is written.
    auto* pair = static_cast<MaskSource*>(qvariant_cast<void*>(parameters.value(QStringLiteral("_maskSourcePtr"))));
    if (pair && makeBitmap) {
        pair->allocateMask(source.size());
        // If the mask could not be allocated, the recolouring still runs, just without it.
        if (!pair->mask.isNull())
            band.insert(QStringLiteral("maskBitmapPtr"), pointerVariant(&pair->mask));
    }
    FilterThreadWorkerReq request;
    request.name = kernelFor(key);
    request.setImages(source, result);
    runKernelRows(&request, band, true, from, to);
    return result;
}
