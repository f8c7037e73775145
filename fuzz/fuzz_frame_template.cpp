// Frame templates: the ".frt" text and the picture beside it, laid out and drawn small.
// Input: a 16-bit little-endian length, that many bytes of template text, then the picture.
#include "FuzzSupport.h"
#include "ImageFuzzCaps.h"

#include "editor/scene/decoration/FrameTemplate.h"

#include <QFile>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 || size > 64 * 1024)
        return 0;
    // The template text first, then the picture: a 16-bit length splits the input.
    const size_t textLength = qMin(size - 2, size_t(data[0]) | (size_t(data[1]) << 8));
    const QByteArray text(reinterpret_cast<const char*>(data + 2), int(textLength));
    const QByteArray picture(reinterpret_cast<const char*>(data + 2 + textLength),
                             int(size - 2 - textLength));
    if (!Fuzz::announcedSizeFits(picture, Fuzz::MaxFullDecodePixels))
        return 0;
    Fuzz::writeFile(QStringLiteral("frame.png"), picture);
    Fuzz::writeFile(QStringLiteral("frame.svg"), picture);
    const QString path = Fuzz::writeFile(QStringLiteral("frame.frt"), text);

    const FrameTemplate frame = parseFrameTemplate(path);
    if (frame.valid && (frame.imageRect.isEmpty() || frame.cropRect.isEmpty()))
        abort();
    (void)layoutFramePieces(200, 150, frame.pieces, 0.5f);
    if (frame.valid)
        (void)frame.renderImage(64, 48);
    return 0;
}
