// The browser's thumbnail reader: a preview within a pixel budget and the facts kept per file,
// read by walking the file's own JPEG segments, PNG and WebP chunks, TIFF directories,
// Photoshop resources, IPTC and XMP. The input is the whole file; its suffix follows its
// content, and an odd-length TIFF is named as a raw file, which takes the raw road's walk.
#include "FuzzSupport.h"
#include "ImageFuzzCaps.h"
#include "ImageRoutes.h"
#include "InputKind.h"

#include "browser/files/FilePreviewLoader.h"

#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::installImageRoutes();
    if (size > size_t(Fuzz::MaxImageInputBytes))
        return 0;
    const QByteArray bytes = Fuzz::bytes(data, size);
    if (!Fuzz::announcedSizeFits(bytes, Fuzz::MaxFullDecodePixels, Fuzz::DecodeScale::Reduced))
        return 0;
    const char* suffix = Fuzz::suffixOf(bytes, "jpg");
    if (std::strcmp(suffix, "tif") == 0 && (size & 1))
        suffix = "dng";
    const QString path = Fuzz::writeFile(QStringLiteral("preview.") + QLatin1String(suffix), bytes);

    FilePreviewLoader loader(QString{});
    loader.load(path, 4096);
    // What the thumbnail store keeps of the file.
    const QImage image = loader.image();
    if (!image.isNull() && (image.width() <= 0 || image.height() <= 0))
        abort();
    (void)loader.fileType();
    (void)loader.previewState();
    (void)loader.size();
    (void)loader.imageCount();
    (void)loader.orientation();
    (void)loader.takenTime();
    (void)loader.rating();
    (void)loader.make();
    (void)loader.model();
    (void)loader.keywords();
    (void)loader.hasGps();
    (void)loader.latitude();
    (void)loader.longitude();
    return 0;
}
