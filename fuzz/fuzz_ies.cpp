// IES photometric files: parsed from the bytes, and when accepted rendered into a small wall
// pattern with parameters taken from the input's first bytes, then drawn once as the "ies"
// element of a light preset would draw it. No file may crash the reader or the pattern, nor
// make either allocate without bound.
#include "FuzzSupport.h"
#include "ObjectFuzzSupport.h"

#include "editor/render/IesLightPattern.h"
#include "editor/render/IesPhotometricData.h"
#include "editor/render/LightElementRenderer.h"

#include <QImage>

#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    Fuzz::useImageBands(2);
    const QByteArray bytes = Fuzz::bytes(data, size);
    IesPhotometricData ies;
    const bool parsed = parseIesData(bytes.constData(), bytes.size(), &ies);
    if (parsed != ies.error.isEmpty())
        abort();
    if (!parsed)
        return 0;
    if (ies.verticalAngles.size() != ies.verticalAngleCount || ies.horizontalAngles.size() != ies.horizontalAngleCount
        || ies.candelaValues.size() != qint64(ies.verticalAngleCount) * ies.horizontalAngleCount
        || ies.candelaValues.size() > MaxIesCandelaValues)
        abort();
    // A few bytes can name thousands of planes, each sampled for every entry of the pattern's
    // curve: larger tables stop after the reader's checks, as oversized pictures do elsewhere.
    if (ies.horizontalAngleCount > 64 || ies.candelaValues.size() > 65536)
        return 0;

    // Parameters from the text's own bytes, so mutations reach every branch of the pattern.
    const auto at = [&](int i) { return size > size_t(i) ? int(static_cast<signed char>(data[i])) : 0; };
    IesLightPattern pattern;
    pattern.setParameters(at(1) * 2, at(2), at(3) * 2);
    pattern.setOffset(float(at(4)) / 64.0f);
    const int w = 1 + (at(5) & 31), h = 1 + (at(6) & 31);
    const int channels = (at(7) & 1) ? 3 : 1;
    std::vector<unsigned char> buffer(size_t(w * h * channels), 0);
    (void)pattern.render(ies, buffer.data(), w, h, channels);

    // Scaled to a 160-pixel photo at the smallest size: a 16-pixel wall is drawn by the same code
    // as the largest, and each of its pixels costs a pattern sample and a scan.
    const QString file = Fuzz::writeFile(QStringLiteral("lamp.ies"), bytes);
    const QVariantMap element{{"type", "ies"}, {"file", file}, {"scaletype", "scale"}, {"size", 0.1},
                              {"brightness", at(1)}, {"zoom", at(2)}, {"distance", at(3)}, {"offset", 0.5},
                              {"color", "255,200,100"}};
    const QImage picture = renderLightElement(element, QSize(160, 160));
    if (picture.width() > 16384 || picture.height() > 16384)
        abort();
    return 0;
}
