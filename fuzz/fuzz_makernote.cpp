// Makernote bytes as the Exif MakerNote entry of a camera file holds them: read into tags and
// every tag's display text made, as the information panel does.
#include "FuzzSupport.h"

#include "raw/exif/MakernoteReader.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    MakernoteReader reader;
    // Unplaced, then placed as the older form's offsets need (the byte order from the first byte).
    for (const int64_t place : {int64_t(-1), int64_t(96)}) {
        const bool ok = reader.read(data, size, place, size > 0 && (data[0] & 1));
        if (!ok && (!reader.entries().empty() || reader.errorText().empty()))
            abort();
        for (const MakernoteReader::Entry& entry : reader.entries()) {
            const std::string text = entry.tag.valueToString();
            if (text.size() > 4096)
                abort();
        }
        reader.interpretedTexts();
    }
    return 0;
}
