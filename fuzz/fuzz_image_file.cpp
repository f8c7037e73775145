// IMG::Image by path: the routes a file name picks (built-in readers, HEIF, project files).
// The input is the whole file; its name suffix follows its content (or, for content not told
// apart, its length), and an odd length asks for a thumbnail box.
#include "FuzzSupport.h"
#include "ImageRoutes.h"
#include "ImageFuzzCaps.h"
#include "InputKind.h"

#include "image/Image.h"
#include "image/project/ProjectImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::installImageRoutes();
    static const char* const suffixes[] = {"jpg", "png", "gif", "bmp", "tif", "webp",
                                           "svg", "heic", "avif", "dmxprj", "ico", "jpeg"};
    if (size > size_t(Fuzz::MaxImageInputBytes))
        return 0;
    const QByteArray bytes = Fuzz::bytes(data, size);
    const bool thumbnail = size & 1;
    const char* suffix = Fuzz::suffixOf(bytes, suffixes[(size / 2) % (sizeof(suffixes) / sizeof(suffixes[0]))]);
    const QString path = Fuzz::writeFile(QStringLiteral("input.") + QLatin1String(suffix), bytes);
    // The size the program reports for the file is the one the cap asks of its bytes (a
    // project's is its own, and a zip's pictures are looked at one by one): asking twice cost
    // a twelfth of a run.
    const QSize reported = IMG::imageSize(path);
    const bool project = qstrcmp(suffix, "dmxprj") == 0;
    const Fuzz::DecodeScale scale = thumbnail ? Fuzz::DecodeScale::Reduced : Fuzz::DecodeScale::Full;
    if (!Fuzz::announcedSizeFits(bytes, Fuzz::MaxFullDecodePixels, scale, project ? QSize() : reported))
        return 0;

    IMG::Image image;
    if (thumbnail)
        image.load(path, QSize(96, 64), 0u, 0);
    else
        image.load(path, 0u, 0);
    if (image.isNull() && image.errorText().isEmpty())
        abort();
    (void)image.exif().entries();
    return 0;
}
