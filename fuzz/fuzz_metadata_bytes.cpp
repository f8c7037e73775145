// Exif, IPTC and XMP read from encoded bytes (a picture in memory, the clipboard's tiny JPEG).
#include "ExifFuzzReads.h"
#include "FuzzSupport.h"

#include "image/Exif.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 32 * 1024)
        return 0;
    IMG::Exif exif;
    exif.load(Fuzz::bytes(data, size));
    Fuzz::readAllOf(exif);
    // A copy reads the same.
    const IMG::Exif copy(exif);
    if (copy.entries().size() != exif.entries().size())
        abort();
    return 0;
}
