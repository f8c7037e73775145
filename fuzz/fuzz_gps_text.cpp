// Locations typed or pasted as text (the GPS field's paste button reads the clipboard): a
// location read is on the globe, no location is 0, 0, and the program's own text form of a
// location reads back.
#include "FuzzSupport.h"

#include "browser/viewer/GpsTextParser.h"

#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const QString text = QString::fromUtf8(Fuzz::bytes(data, size));
    const IMG::ExifGpsTag tag = parseGpsText(text);
    if (!tag.valid) {
        if (tag.latitude != 0.0f || tag.longitude != 0.0f)
            abort();
        return 0;
    }
    if (!std::isfinite(tag.latitude) || !std::isfinite(tag.longitude) || std::fabs(tag.latitude) > 90.0f
        || std::fabs(tag.longitude) > 180.0f)
        abort();
    const IMG::ExifGpsTag again = parseGpsText(tag.toString());
    // The text form keeps tenths of a second: within a few millionths of a degree.
    if (!again.valid || std::fabs(again.latitude - tag.latitude) > 1e-4f || std::fabs(again.longitude - tag.longitude) > 1e-4f)
        abort();
    return 0;
}
