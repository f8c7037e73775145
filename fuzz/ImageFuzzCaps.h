#pragma once

#include "image/PngChunks.h"
#include "image/project/ProjectImage.h"

#include <QByteArray>
#include <QSize>

#include <zip.h>

// Caps that keep the picture targets near a thousand runs a second: small inputs and small
// decoded pictures. They leave the decoders' own limits to the decoders.
namespace Fuzz {

constexpr int MaxImageInputBytes = 32 * 1024;
constexpr qint64 MaxFullDecodePixels = 256 * 256;

// How a picture is asked for: at full size, or at a reduced size (a box or a pixel budget).
enum class DecodeScale { Full, Reduced };

// False when the header announces a picture larger than the cap at the scale it is decoded at.
// Only JPEG decodes a reduced size directly (down to an eighth of each side); every other format
// decodes at full size first and is scaled afterwards.
// known is a size already read for these bytes (the program's report, a header's field); when
// it is invalid the bytes are asked.
inline bool headerFits(const QByteArray& bytes, qint64 maxPixels, DecodeScale scale, const QSize& known = QSize())
{
    // The program refuses these before libpng sees them; asking Qt here would not.
    if (!IMG::pngChunksFit(bytes, true))
        return true;
    // The program's own size query: its raw picture form as well as every Qt format.
    const QSize size = known.isValid() ? known : IMG::imageSizeFromBytes(bytes);
    if (!size.isValid())
        return true;
    const bool jpeg = bytes.startsWith("\xff\xd8");
    const qint64 cap = scale == DecodeScale::Reduced && jpeg ? 64 * maxPixels : maxPixels;
    return qint64(size.width()) * qint64(size.height()) <= cap;
}

// Entries larger than this when inflated make the whole container too large to take.
constexpr zip_uint64_t MaxZipEntryBytes = 4 * 1024 * 1024;

// False when a zip (a project container) holds an entry past the caps: the project routes
// decode the pictures they find there at full size, whether or not the container is whole
// enough for the project reader. libzip finds an archive from its end record, so bytes before
// it (a picture, anything) do not hide it. Anything that is no zip fits.
inline bool zipPicturesFit(const QByteArray& bytes, qint64 maxPixels)
{
    if (!bytes.contains("PK\x05\x06"))
        return true;
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
    if (!source)
        return true;
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    zip_error_fini(&error);
    if (!archive) {
        zip_source_free(source);
        return true;
    }
    bool fits = true;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; fits && i < count; ++i) {
        zip_stat_t stat;
        if (zip_stat_index(archive, zip_uint64_t(i), 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE))
            continue;
        if (stat.size > MaxZipEntryBytes) {
            fits = false;
            break;
        }
        zip_file_t* file = zip_fopen_index(archive, zip_uint64_t(i), 0);
        if (!file)
            continue;
        QByteArray entry(int(stat.size), Qt::Uninitialized);
        const zip_int64_t read = zip_fread(file, entry.data(), stat.size);
        zip_fclose(file);
        if (read > 0) {
            entry.truncate(int(read));
            fits = headerFits(entry, maxPixels, DecodeScale::Full);
        }
    }
    zip_discard(archive);
    return fits;
}

// headerFits for a picture (with the size already known for it, if any), zipPicturesFit for a
// project container; a picture with an archive behind it must pass both.
inline bool announcedSizeFits(const QByteArray& bytes, qint64 maxPixels, DecodeScale scale = DecodeScale::Full,
                              const QSize& known = QSize())
{
    return zipPicturesFit(bytes, maxPixels) && (bytes.startsWith("PK") || headerFits(bytes, maxPixels, scale, known));
}

} // namespace Fuzz
