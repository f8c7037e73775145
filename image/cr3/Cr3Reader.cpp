/*
 * Builds a photo's Exiv2 tag list from the metadata blocks of a CR3 file. readCr3 takes the
 * offsets from cr3MetadataBlocks, reads the blocks into memory and lets Exiv2 decode the first,
 * whose tags then pass through a one-pixel TIFF that is written and read again. Blocks two and
 * three are walked here by readDirectory over a bounds-checked Directory, and chosen tags are
 * added to that result. The caller's Exif is assigned in the last step, so a failure leaves its
 * list as it was.
 */
#include "image/cr3/Cr3Reader.h"

#include "image/cr3/Cr3Blocks.h"
#include "image/ExifPrivate.h"
#include "common/fs/RegularFile.h"

#include <QBuffer>
#include <QFile>

#include <climits>
#include <limits>
#include <QImage>

#include <cstdio>
#include <memory>

namespace IMG {

namespace {

constexpr qint64 MaxBlockSize = 3145728;
constexpr int MaxEntries = 2000;

// One TIFF structure inside a block: numbers in its byte order, every read bounds-checked.
class Directory {
public:
    // Holds a reference, so bytes must outlive the object. start must not exceed the size of
    // bytes; an empty block with start 0 gives size 0, which fails readDirectory's first check.
    // Anything but "II" counts as big-endian.
    Directory(const QByteArray& bytes, int start) : m_bytes(bytes), m_start(start)
    {
        m_size = bytes.size() - start;
        m_little = m_size >= 2 && bytes.at(start) == 'I' && bytes.at(start + 1) == 'I';
    }

    qint64 size() const { return m_size; }
    Exiv2::ByteOrder byteOrder() const { return m_little ? Exiv2::littleEndian : Exiv2::bigEndian; }
    bool contains(qint64 offset, qint64 length) const
    {
        // Comparing with m_size - offset instead of adding offset and length keeps huge values
        // from overflowing.
        return offset >= 0 && length >= 0 && offset <= m_size && length <= m_size - offset;
    }
    // Does no check itself, nor do u16 and u32: call contains for the range first.
    const Exiv2::byte* at(qint64 offset) const
    {
        return reinterpret_cast<const Exiv2::byte*>(m_bytes.constData() + m_start + offset);
    }
    quint16 u16(qint64 offset) const
    {
        const uchar* p = at(offset);
        return m_little ? quint16(p[0] | p[1] << 8) : quint16(p[0] << 8 | p[1]);
    }
    quint32 u32(qint64 offset) const
    {
        const uchar* p = at(offset);
        return m_little ? quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24
                        : quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
    }

private:
    const QByteArray& m_bytes;
    int m_start;
    qint64 m_size;
    bool m_little;
};

struct Entry {
    quint16 tag;
    quint16 type;
    quint32 count;
    qint64 dataOffset; // from the structure start
    qint64 dataSize;
};

// Bytes per component, indexed by the TIFF type code: 3 (short) gives 2, 5 (rational) gives 8.
// Unknown types count as 1 byte.
qint64 typeSize(quint16 type)
{
    static const int sizes[14] = {1, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    return type < 14 ? sizes[type] : 1;
}

// Calls visit for each entry that lies, with its data, wholly inside the structure.
template <typename Visit>
void readDirectory(const Directory& dir, Visit visit)
{
    // 8 bytes of TIFF header and the 2-byte entry count; the directory is taken to start at offset
    // 8.
    if (!dir.contains(0, 10))
        return;
    const int count = dir.u16(8);
    if (count > MaxEntries)
        return;
    for (int i = 0; i < count; ++i) {
        const qint64 pos = 10 + qint64(i) * 12;
        if (pos >= dir.size())
            break;
        if (!dir.contains(pos, 12))
            continue;
        Entry e;
        e.tag = dir.u16(pos);
        e.type = dir.u16(pos + 2);
        e.count = dir.u32(pos + 4);
        e.dataSize = qint64(e.count) * typeSize(e.type);
        // Up to 4 bytes sit in the entry itself: for the first entry, at 10, one short lies at 18.
        // A rational's 8 bytes lie where the entry's last field points, counted from the structure
        // start.
        e.dataOffset = e.dataSize > 4 ? qint64(dir.u32(pos + 8)) : pos + 8;
        if (!dir.contains(e.dataOffset, e.dataSize))
            continue;
        visit(e);
    }
}

void addValue(Exiv2::ExifData& exif, const char* key, Exiv2::TypeId type, const Exiv2::byte* data,
              long size, Exiv2::ByteOrder order)
{
    try {
        Exiv2::Value::AutoPtr value = Exiv2::Value::create(type);
        if (value->read(data, size, order) != 0)
            return;
        exif.add(Exiv2::ExifKey(key), value.get());
    } catch (...) {
        // A value the library cannot read is skipped.
    }
}

struct TagRow {
    quint16 tag;
    const char* key;
    Exiv2::TypeId type;
};

// The only tags taken from block two. The type here, not the one the file states, decides how the
// bytes are read.
const TagRow ExifRows[] = {
    {0x829A, "Exif.Photo.ExposureTime", Exiv2::unsignedRational},
    {0x829D, "Exif.Photo.FNumber", Exiv2::unsignedRational},
    {0x8822, "Exif.Photo.ExposureProgram", Exiv2::unsignedShort},
    {0x8827, "Exif.Photo.ISOSpeedRatings", Exiv2::unsignedShort},
    {0x9003, "Exif.Photo.DateTimeOriginal", Exiv2::asciiString},
    {0x9201, "Exif.Photo.ShutterSpeedValue", Exiv2::signedRational},
    {0x9202, "Exif.Photo.ApertureValue", Exiv2::unsignedRational},
    {0x9204, "Exif.Photo.ExposureBiasValue", Exiv2::signedRational},
    {0x9207, "Exif.Photo.MeteringMode", Exiv2::unsignedShort},
    {0x9209, "Exif.Photo.Flash", Exiv2::unsignedShort},
    {0x920A, "Exif.Photo.FocalLength", Exiv2::unsignedRational},
    {0xA001, "Exif.Photo.ColorSpace", Exiv2::unsignedShort},
    {0xA002, "Exif.Photo.PixelXDimension", Exiv2::unsignedLong},
    {0xA003, "Exif.Photo.PixelYDimension", Exiv2::unsignedLong},
    {0xA20E, "Exif.Image.XResolution", Exiv2::unsignedRational},
    {0xA20F, "Exif.Image.YResolution", Exiv2::unsignedRational},
    {0xA210, "Exif.Image.ResolutionUnit", Exiv2::unsignedShort},
    {0xA402, "Exif.Photo.ExposureMode", Exiv2::unsignedShort},
    {0xA403, "Exif.Photo.WhiteBalance", Exiv2::unsignedShort},
};

long componentSize(Exiv2::TypeId type)
{
    switch (type) {
    case Exiv2::unsignedShort: return 2;
    case Exiv2::unsignedLong: return 4;
    case Exiv2::unsignedRational:
    case Exiv2::signedRational: return 8;
    default: return 0;
    }
}

QByteArray readBlock(QFile& file, qint32 offset, qint32 end)
{
    if (offset < 0)
        return QByteArray();
    // Runs to the common end, not the box's own, so a block also holds whatever boxes follow it:
    // offset 1008 and end 5000 give 3992 bytes.
    const qint64 length = qMin<qint64>(qAbs(qint64(end) - qint64(offset)), MaxBlockSize);
    if (!file.seek(offset))
        return QByteArray();
    return file.read(length);
}

} // namespace

void addCr3ExifBlock(Exiv2::ExifData& exif, const QByteArray& block)
{
    const Directory dir(block, 0);
    readDirectory(dir, [&](const Entry& e) {
        for (const TagRow& row : ExifRows) {
            if (row.tag != e.tag)
                continue;
            // Text takes all its bytes, a number just its first component: two shorts under
            // ISOSpeedRatings are 4 bytes, of which 2 are used. An entry with fewer bytes than the
            // row's type needs is dropped.
            long size = row.type == Exiv2::asciiString ? long(e.dataSize) : componentSize(row.type);
            if (size > e.dataSize || size <= 0)
                return;
            addValue(exif, row.key, row.type, dir.at(e.dataOffset), size, dir.byteOrder());
            return;
        }
    });
}

void addCr3MakerNoteBlock(Exiv2::ExifData& exif, const QByteArray& block)
{
    if (block.size() < 14 || !block.startsWith("CMT3"))
        return;
    // Offsets in the maker note count from behind the type code. The 14 bytes asked for above are
    // that code and the 10 readDirectory needs.
    const Directory dir(block, 4);
    readDirectory(dir, [&](const Entry& e) {
        const Exiv2::byte* data = dir.at(e.dataOffset);
        // The value is read at bytes 38 and 39, so dataSize must reach 40; the count alone does
        // not tell, as the component size depends on the type the file states.
        if (e.tag == 4 && e.count >= 41 && e.dataSize >= 40) {
            addValue(exif, "Exif.CanonSi.SubjectDistance", Exiv2::unsignedShort, data + 38, 2,
                     dir.byteOrder());
        } else if (e.tag == 1) {
            if (e.count >= 45 && e.dataSize >= 46)
                addValue(exif, "Exif.CanonCs.LensType", Exiv2::unsignedShort, data + 44, 2,
                         dir.byteOrder());
            if (e.count >= 49 && e.dataSize >= 50) {
                const int longFocal = dir.u16(e.dataOffset + 46);
                const int shortFocal = dir.u16(e.dataOffset + 48);
                char text[32];
                // Values 200 and 70 give the text "200 70 1". Two 16-bit numbers need at most 13
                // characters here, so the buffer holds them.
                std::snprintf(text, sizeof text, "%d %d 1", longFocal, shortFocal);
                try {
                    Exiv2::Value::AutoPtr value = Exiv2::Value::create(Exiv2::asciiString);
                    value->read(std::string(text));
                    exif.add(Exiv2::ExifKey("Exif.CanonCs.Lens"), value.get());
                } catch (...) {
                }
            }
        }
    });
}

bool readCr3(Exif& exif, const QString& path)
{
    Cr3Blocks blocks;
    if (!cr3MetadataBlocks(path, blocks))
        return false;
    QFile file;
    if (!RegularFile::open(file, path, std::numeric_limits<qint64>::max()))
        return false;
    QByteArray data[4];
    for (int i = 0; i < 4; ++i)
        data[i] = readBlock(file, blocks.offsets[i], blocks.end);
    file.close();

    initExiv2();
    Exiv2::ExifData result;
    try {
        Exiv2::ExifData scratchExif;
        Exiv2::IptcData scratchIptc;
        Exiv2::XmpData scratchXmp;
        if (!data[0].isEmpty())
            Exiv2::TiffParser::decode(scratchExif, scratchIptc, scratchXmp,
                                      reinterpret_cast<const Exiv2::byte*>(data[0].constData()),
                                      uint32_t(data[0].size()));

        // A tiny TIFF carries the first block's tags through the library's writer, which turns
        // them into the same list a TIFF file would give. It is the same for every file.
        static const QByteArray tiff = [] {
            QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
            pixel.fill(0);
            QByteArray bytes;
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            pixel.save(&buffer, "tiff");
            return bytes;
        }();
        // Filled once per process: when Qt cannot write TIFF, the bytes stay empty and each CR3
        // read that gets this far fails.
        if (tiff.isEmpty())
            return false;

        Exiv2::Image::AutoPtr image = openBytes(tiff);
        if (!image.get())
            return false;
        image->setExifData(scratchExif);
        image->writeMetadata();
        Exiv2::BasicIo& io = image->io();
        io.seek(0, Exiv2::BasicIo::beg);
        const Exiv2::DataBuf written = io.read(long(io.size()));
        if (written.size_ < 1)
            return false;

        // fromRawData does not copy, so written must live as long as reread; declared earlier in
        // the same block, it is destroyed later.
        Exiv2::Image::AutoPtr reread =
            openBytes(QByteArray::fromRawData(reinterpret_cast<const char*>(written.pData_), int(written.size_)));
        if (!reread.get())
            return false;
        reread->readMetadata();
        result = reread->exifData();
    } catch (...) {
        return false;
    }

    // These must come after result is assigned from the reread TIFF, which would replace them.
    addCr3ExifBlock(result, data[1]);
    addCr3MakerNoteBlock(result, data[2]);
    exif.d_func()->exif = result;
    return true;
}

} // namespace IMG
