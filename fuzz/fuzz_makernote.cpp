// Makernote bytes as the Exif MakerNote entry of a camera file holds them: read into tags and
// every tag's display text made, as the information panel does.
#include "FuzzSupport.h"

#include "raw/exif/MakernoteReader.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    MakernoteReader reader;
    const bool ok = reader.read(data, size);
    if (!ok && (!reader.entries().empty() || reader.errorText().empty()))
        abort();
    for (const MakernoteReader::Entry& entry : reader.entries()) {
        const std::string text = entry.tag.valueToString();
        if (text.size() > 4096)
            abort();
    }
    reader.interpretedTexts();
    return 0;
}
