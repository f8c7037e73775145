// CR3 boxes: the block offsets found in the box tree and the metadata read from those blocks.
#include "ExifFuzzReads.h"
#include "FuzzSupport.h"

#include "image/Exif.h"
#include "image/cr3/Cr3Blocks.h"
#include "image/cr3/Cr3Reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 32 * 1024)
        return 0;
    const QString path = Fuzz::writeFile(QStringLiteral("camera.cr3"), Fuzz::bytes(data, size));
    Cr3Blocks blocks;
    if (cr3MetadataBlocks(path, blocks)) {
        // Found blocks lie inside the file.
        for (qint32 offset : blocks.offsets) {
            if (offset >= 0 && quint64(offset) > size)
                abort();
        }
    }
    IMG::Exif exif;
    IMG::readCr3(exif, path);
    Fuzz::readAllOf(exif);
    return 0;
}
