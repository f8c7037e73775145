// Metadata read from files: the suffix picks the reader (JPEG, PNG, TIFF, WebP, HEIF, CR3, ...).
// The input is the whole file; its suffix follows its content, else its length.
#include "ExifFuzzReads.h"
#include "FuzzSupport.h"
#include "ImageRoutes.h"
#include "InputKind.h"

#include "image/Exif.h"
#include "image/metafile/MetadataFiles.h"
#include "image/project/ProjectImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::installImageRoutes();
    static const char* const suffixes[] = {"jpg", "png", "tif", "webp", "heic", "avif",
                                           "cr3", "gif", "dmxprj", "dng", "xmp", "psd"};
    if (size > 32 * 1024)
        return 0;
    const QByteArray bytes = Fuzz::bytes(data, size);
    const char* suffix = Fuzz::suffixOf(bytes, suffixes[size % (sizeof(suffixes) / sizeof(suffixes[0]))]);
    const QString path = Fuzz::writeFile(QStringLiteral("meta.") + QLatin1String(suffix), bytes);
    IMG::Exif exif;
    exif.load(path);
    Fuzz::readAllOf(exif);
    IMG::Exif heif;
    // The HEIF library refuses a file that holds no "ftyp" box and the value stays as it is;
    // setting up the library's context for every such input was about a twelfth of a run.
    if (bytes.contains("ftyp"))
        IMG::MetadataFiles::loadHeif(heif, path);
    Fuzz::readAllOf(heif);
    return 0;
}
