#pragma once

#include "image/DecodeLimits.h"

#include <QByteArray>
#include <QString>

struct zip;
typedef struct zip zip_t;
struct zip_file;
typedef struct zip_file zip_file_t;

// Opens the zip container at path with libzip flags (0 read-write, 16 read-only); null on
// failure, with libzip's error code in *error.
// An existing container is opened only when it is a regular file of at most MaxArchiveBytes
// (never a FIFO, a device or a folder): ZIP_ER_OPEN otherwise.
constexpr qint64 MaxArchiveBytes = qint64(16) << 30;
zip_t* openZipArchive(const QString& path, int flags, int* error = nullptr);

// The deflate level the project writer stores its members at: the fastest, as the
// uncompressed PNG of a camera photo takes many seconds at the default level for a fifth less.
constexpr int ProjectDeflateLevel = 1;

// A member that inflates to more than MaxInflationRatio times its stored bytes, beyond the
// floor, is a bomb and is refused before it is inflated. The writer's members inflate at most
// about 188 times at ProjectDeflateLevel: its PNGs are stored blocks in IDAT chunks of 8 KiB
// whose headers and CRCs deflate cannot match away (a blank 5000 x 5000 canvas 178.5, a clear
// 30000 x 800 one 188.1, every size measured 155 to 188); a third more, rounded up, is the margin.
constexpr qint64 MaxInflationRatio = 256;
constexpr qint64 InflationFloorBytes = qint64(4) << 20;
inline bool inflatesPastRatio(qint64 size, qint64 stored)
{
    return size > InflationFloorBytes + MaxInflationRatio * (stored < size ? stored : size);
}

// The inflated bytes of the largest picture member the writer makes: the PNG of a picture at the
// decode limit at 32 bits a pixel, its rows stored with a filter byte each (at most a million
// rows: libpng writes no taller picture), stored-block and chunk headers adding a few bytes in a
// thousand (1/256 here), and room for its other chunks.
constexpr qint64 MaxPictureMemberBytes =
    (qint64(IMG::MaxDecodePixels) * 4 + 1000000) * 257 / 256 + (qint64(16) << 20);

// Reads one entry by its UTF-8 name into out (cleared first). An entry of size 0 counts as
// read, with empty bytes. An entry stating more bytes than its first bytes allow
// (IMG::entryByteBound), or inflating past the ratio, is refused before it is inflated.
bool readZipEntryByName(zip_t* archive, const QString& name, QByteArray& out);

// The first bytes of member index, at most length of them, the rest left uninflated; false when
// the member cannot be opened or read.
bool readZipHead(zip_t* archive, qint64 index, int length, QByteArray& head);

// Reads an opened member to its end in chunks, so that libzip checks its CRC, holding no more
// than the member's stated size (itself at most cap). False, with out empty, on a read error,
// a CRC mismatch, or more or fewer bytes than stated; the file's error then becomes the
// archive's.
bool readZipFileToEnd(zip_t* archive, zip_file_t* file, qint64 statedSize, qint64 cap, QByteArray& out);
