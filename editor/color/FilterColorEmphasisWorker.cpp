/*
 * Builds a saturation table with one entry per degree of hue and hands it to the "ColorEmphasis"
 * kernel. process fills the table with the outside value, then writeHueWindow lays a plateau with
 * two ramps over it for each listed colour that has a hue. Windows go in list order on top of one
 * another, so a later ramp starts from what an earlier one left. Without a usable colour the
 * picture comes back unchanged.
 */
#include "editor/color/FilterColorEmphasisWorker.h"

#include "common/graphics/HsvColor.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/mask/MaskSource.h"
#include "imageworker/ImagePointer.h"

#include <algorithm>
#include <cmath>

namespace {

int wrap(int index)
{
    // The second modulo lifts negative remainders: -20 becomes 340, while 370 becomes 10.
    return ((index % 360) + 360) % 360;
}

// Missing or unreadable values take the page's defaults; stored maps are outside input.
double realValue(const QVariantMap& parameters, const char* key, double fallback, double low, double high)
{
    const auto it = parameters.constFind(QLatin1String(key));
    if (it == parameters.constEnd())
        return fallback;
    bool ok = false;
    const double v = it.value().toDouble(&ok);
    // v == v fails only for NaN, which takes the fallback; an infinity is clamped to a bound.
    return ok && v == v ? std::clamp(v, low, high) : fallback;
}

} // namespace

FilterColorEmphasisWorker::FilterColorEmphasisWorker() = default;

// Both outer ends are read before anything is written, so the ramps join the values already there.
// With hue 30, tolerance 20, value 0.3 and a table of -1, degree 10 stays -1, degree 15 becomes
// -0.35 and degrees 20 to 40 become 0.3. Tolerance 0 sets the single entry of the hue; above 180
// the two sides would overlap, hence the clamp in process.
void FilterColorEmphasisWorker::writeHueWindow(double* table, int hue, int tolerance, double value)
{
    const int d = int(tolerance * 0.5);
    const double a = table[wrap(hue - tolerance)];
    const double b = table[wrap(hue + tolerance)];
    const double half = tolerance * 0.5;
    for (int k = 0; k < tolerance - d; ++k) {
        table[wrap(hue - tolerance + k)] = a + (value - a) * k / half;
        table[wrap(hue + tolerance - k)] = b + (value - b) * k / half;
    }
    for (int i = hue - d; i <= hue + d; ++i)
        table[wrap(i)] = value;
}

QImage FilterColorEmphasisWorker::process(const QImage& input, const QVariantMap& parameters, int from, int to)
{
    const QVariantList colours = parameters.value(QStringLiteral("colorList")).toList();
    const int tolerance = int(realValue(parameters, "tolerance", 20, 0, 180));
    const double saturationIn = realValue(parameters, "saturationIn", 0.3, -1, 1);
    const double saturationOut = realValue(parameters, "saturationOut", -1, -1, 1);
    const bool inAll = parameters.value(QStringLiteral("saturationInAll")).toBool();
    const bool makeSource = parameters.value(QStringLiteral("makeMaskSourceImage")).toBool();
    const bool makeBitmap = parameters.value(QStringLiteral("makeMaskBitmapImage")).toBool();

    const QImage source = input.format() == QImage::Format_ARGB32_Premultiplied
                                  ? input
                                  : input.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (source.isNull())
        return QImage();
    // A list holding just a zero counts as no colour chosen.
    if (colours.size() == 1 && colours.first().toLongLong() == 0)
        return source.copy();

    double table[360];
    std::fill(table, table + 360, saturationOut);
    int used = 0;
    for (const QVariant& entry : colours) {
        // The cast keeps the low 32 bits, so a colour stored as a signed number still reads:
        // -65536 becomes 0xFFFF0000, red.
        const QRgb colour = QRgb(quint32(entry.toLongLong()));
        int hue = -1, s = 0, v = 0;
        ColorUtil::rgbToHsv(qRed(colour), qGreen(colour), qBlue(colour), &hue, &s, &v);
        // A negative hue marks a colour without one, which has no place in the table.
        if (hue < 0)
            continue;
        writeHueWindow(table, std::clamp(hue, 0, 359), tolerance, saturationIn);
        ++used;
    }
    if (used == 0)
        return source.copy();

    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return result;
    // The table is passed by address from this stack, so the kernel run has to end before process
    // returns.
    QVariantMap kernel{{"saturationTable", pointerVariant(table)},
                       {"saturationIn", saturationIn},
                       {"saturationOut", saturationOut},
                       {"saturationInAll", inAll}};
    auto* pair = static_cast<MaskSource*>(qvariant_cast<void*>(parameters.value(QStringLiteral("_maskSourcePtr"))));
    if (pair && makeSource) {
        pair->allocateSource(source.size());
        if (!pair->source.isNull())
            kernel.insert(QStringLiteral("maskSourcePtr"), pointerVariant(&pair->source));
    }
    if (pair && makeBitmap) {
        pair->allocateMask(source.size());
        if (!pair->mask.isNull())
            kernel.insert(QStringLiteral("maskBitmapPtr"), pointerVariant(&pair->mask));
    }
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("ColorEmphasis");
    request.setImages(source, result);
    runKernelRows(&request, kernel, true, from, to);
    return result;
}
