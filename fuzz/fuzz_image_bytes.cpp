// IMG::Image from bytes: every format the built-in readers take, JPEG at full and reduced scale.
// The input is the whole encoded picture; its length picks the way it is decoded (full size,
// a thumbnail box, a pixel budget, an extreme box) so any picture file can be kept as it is.
#include "FuzzSupport.h"
#include "ImageRoutes.h"
#include "ImageFuzzCaps.h"

#include "image/Image.h"
#include "image/project/ProjectImage.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::installImageRoutes();
    const size_t mode = size;
    if (size > size_t(Fuzz::MaxImageInputBytes))
        return 0;
    const QByteArray bytes = Fuzz::bytes(data, size);
    const int options = (mode & 4) ? IMG::Image::IgnoreColorProfile : 0;

    IMG::Image image;
    switch (mode % 4) {
    case 0: // full size
        if (!Fuzz::announcedSizeFits(bytes, Fuzz::MaxFullDecodePixels))
            return 0;
        image.loadFromData(bytes, 0u, options);
        break;
    case 1: // a thumbnail box: JPEG decodes at a reduced scale
        if (!Fuzz::announcedSizeFits(bytes, Fuzz::MaxFullDecodePixels, Fuzz::DecodeScale::Reduced))
            return 0;
        image.loadFromData(bytes, QSize(96, 64), 0u, options);
        break;
    case 2: // a pixel budget
        if (!Fuzz::announcedSizeFits(bytes, Fuzz::MaxFullDecodePixels, Fuzz::DecodeScale::Reduced))
            return 0;
        image.loadFromData(bytes, 4096u, options);
        break;
    default: // an extreme box
        if (!Fuzz::announcedSizeFits(bytes, Fuzz::MaxFullDecodePixels, Fuzz::DecodeScale::Reduced))
            return 0;
        image.loadFromData(bytes, QSize(1, 300), 0u, options);
        break;
    }
    // A failed load says why; a good one has a picture.
    if (image.isNull() && image.errorText().isEmpty())
        abort();
    if (!image.isNull() && image.loadStatus() == IMG::Image::LoadFailed)
        abort();
    (void)image.dpi();
    (void)image.exif().entries();
    return 0;
}
