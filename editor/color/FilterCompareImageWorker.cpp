/*
 * Chooses between the edited image, a second image and their difference, by "type". The checks run
 * in a fixed order: a missing second image gives back the source whatever the type is, and type 1
 * returns before the sizes are compared. Only the difference needs equal sizes, and a mismatch
 * gives a null image.
 */
#include "editor/color/FilterCompareImageWorker.h"

#include <algorithm>
#include <cstdlib>

namespace {

bool argbLayout(const QImage& image)
{
    const QImage::Format f = image.format();
    return f == QImage::Format_RGB32 || f == QImage::Format_ARGB32 || f == QImage::Format_ARGB32_Premultiplied;
}

} // namespace

FilterCompareImageWorker::FilterCompareImageWorker() = default;

QImage FilterCompareImageWorker::process(const QImage& source, const QVariantMap& parameters, int, int)
{
    const int type = parameters.value(QStringLiteral("type")).toInt();
    // Any other value that cannot become a picture reads as none.
    const QImage compare = parameters.value(QStringLiteral("image")).value<QImage>();
    if (compare.isNull())
        return source;
    if (type == 1)
        return compare;
    // Types other than 1, 2 and 3 show the source.
    if (type != 2 && type != 3)
        return source;
    if (source.size() != compare.size())
        return QImage();

    // Both are read as 32-bit pixels with red in bits 16..23; other layouts are brought to it.
    const QImage a = argbLayout(source) ? source : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage b = argbLayout(compare) ? compare : compare.convertToFormat(QImage::Format_ARGB32);
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (a.isNull() || b.isNull() || result.isNull())
        return QImage();
    const int m = type == 3 ? 10 : 1;
    // The factor applies before the cap: with type 3, 120 against 110 gives 100, and 200 against
    // 150 gives 500, held at 255.
    auto diff = [m](int x, int y) { return std::min(std::abs(x - y) * m, 255); };
    const int w = source.width();
    for (int y = 0; y < source.height(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        // Alpha is set to 255, so the premultiplied result holds the differences unscaled.
        for (int x = 0; x < w; ++x)
            out[x] = qRgba(diff(qRed(pa[x]), qRed(pb[x])), diff(qGreen(pa[x]), qGreen(pb[x])),
                           diff(qBlue(pa[x]), qBlue(pb[x])), 255);
    }
    return result;
}
