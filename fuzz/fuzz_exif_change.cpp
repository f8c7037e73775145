// The entry changer: metadata read from bytes, changed entry by entry as the info panel does,
// written back into the bytes and read again.
// Input: a selector byte (its low seven bits mod 9 the change count; the high bit writes the
// changes back and reads the written bytes again), four bytes a change (kind, entry id, value
// kind, value), then the whole picture.
#include "ExifFuzzReads.h"
#include "FuzzSupport.h"

#include "image/Exif.h"

#include <QPoint>
#include <QStringList>
#include <QVariant>

namespace {

QVariant valueFor(uint8_t kind, uint8_t arg)
{
    static const char* const texts[] = {"", "0", "5", "-1", "2024:02:29 23:59:60", "a,b,,c",
                                        "Ünïcødé 写真", "1/0", "65535", "4294967296", "3/2"};
    switch (kind % 6) {
    case 0:
        return QString::fromUtf8(texts[arg % (sizeof(texts) / sizeof(texts[0]))]);
    case 1:
        return int(int8_t(arg)) * 1000;
    case 2:
        return QPoint(arg, 255 - arg);
    case 3: {
        IMG::ExifGpsTag tag;
        tag.valid = arg != 0;
        tag.latitude = float(int(arg) - 128) * 0.7f;
        tag.longitude = float(int(arg) - 128) * 1.4f;
        return QVariant::fromValue(tag);
    }
    case 4:
        return QStringList{QStringLiteral("x"), QString::number(arg)};
    default:
        return QVariant();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Up to 8 changes of four bytes each, then the picture: every change settles the entries
    // again, and eight reach every kind of change with room for a repeat.
    const uint8_t selector = Fuzz::takeByte(data, size);
    const int changes = (selector & 0x7f) % 9;
    // On a sound picture the save and the second load each cost more than the first load, the
    // changes and the reads together (the allocator and compare hooks inside the library's
    // writer and reader), and were three fifths of all runs: one input in two makes the round
    // trip, so the reader and the changes are reached more often. (Saving on one in two and
    // reading back on one in four, or both on one in four, measured no faster: round trips
    // reach the most features and fill the corpus all the same, so few seeds make one.)
    const bool roundTrip = (selector & 0x80) != 0;
    // Pictures with their metadata fit in 8 KiB (the seeds take under 2): a larger one is more
    // bytes to copy and scan in every load and save, not more code reached.
    if (size < size_t(changes) * 4 || size > 8 * 1024)
        return 0;
    const uint8_t* ops = data;
    data += changes * 4;
    size -= size_t(changes) * 4;
    QByteArray picture(reinterpret_cast<const char*>(data), int(size));

    IMG::Exif exif;
    exif.load(picture);
    for (int i = 0; i < changes; ++i) {
        const uint8_t* op = ops + i * 4;
        const int id = op[1] % IMG::Exif::EntryCount;
        switch (op[0] % 6) {
        case 0:
        case 1:
            exif.setValue(id, valueFor(op[2], op[3]));
            break;
        case 2:
            exif.removeEntry(id);
            break;
        case 3:
            exif.setDpi(op[2], op[3]);
            break;
        case 4:
            exif.removeSubImageTags();
            break;
        default:
            exif.prepareForImage(op[2] + 1, op[3] + 1, op[2] & 1);
            break;
        }
    }
    Fuzz::readAllOf(exif);
    if (roundTrip && exif.save(picture)) {
        IMG::Exif again;
        again.load(picture);
        Fuzz::readAllOf(again);
    }
    return 0;
}
