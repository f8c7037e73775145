/*
 * Walks the nested boxes of a CR3 file and notes where its metadata boxes lie. The path goes from
 * "ftyp" at offset 0 to "moov", then to the Canon box inside it and to the CMT boxes inside that.
 * Every level goes through readBox, which keeps a box within the end of its parent, and moves on
 * by the box's own end. Results gather in a local copy, so the caller's struct stays at -1 on
 * failure.
 */
#include "image/cr3/Cr3Blocks.h"
#include "common/fs/RegularFile.h"

#include <QFile>

#include <climits>
#include <limits>
#include <QtEndian>

namespace {

// The Canon box inside "moov" that holds CMT1 to CMT4.
const uchar CanonUuid[16] = {0x85, 0xc0, 0xb6, 0x87, 0x82, 0x0f, 0x11, 0xe0,
                             0x81, 0x11, 0xf4, 0xce, 0x46, 0x2b, 0x6a, 0x48};

struct Box {
    qint64 start = 0;   // offset of the size field
    qint64 payload = 0; // offset of the first byte after the header
    qint64 end = 0;     // offset after the box
    QByteArray type;
};

// Reads the box header at pos, which must lie wholly before limit.
bool readBox(QFile& file, qint64 pos, qint64 limit, Box& box)
{
    if (pos < 0 || pos + 8 > limit || !file.seek(pos))
        return false;
    const QByteArray head = file.read(8);
    if (head.size() != 8)
        return false;
    // The 32-bit size counts the header too. 1 means a 64-bit size follows the type, making the
    // header 16 bytes; 0 means the box runs to limit.
    quint64 size = qFromBigEndian<quint32>(reinterpret_cast<const uchar*>(head.constData()));
    qint64 header = 8;
    if (size == 1) {
        const QByteArray large = file.read(8);
        if (large.size() != 8)
            return false;
        size = qFromBigEndian<quint64>(reinterpret_cast<const uchar*>(large.constData()));
        header = 16;
    } else if (size == 0) {
        size = quint64(limit - pos);
    }
    // The lower bound puts every box.end at least 8 bytes past pos, so the walking loops end; the
    // upper one lets the size fit a qint64.
    if (size < quint64(header) || size > quint64(limit - pos))
        return false;
    box.start = pos;
    box.payload = pos + header;
    box.end = pos + qint64(size);
    box.type = head.mid(4, 4);
    return true;
}

bool findChild(QFile& file, qint64 from, qint64 to, const QByteArray& type, Box& found)
{
    qint64 pos = from;
    Box box;
    while (readBox(file, pos, to, box)) {
        if (box.type == type) {
            found = box;
            return true;
        }
        pos = box.end;
    }
    return false;
}

} // namespace

bool cr3MetadataBlocks(const QString& path, Cr3Blocks& blocks)
{
    blocks = Cr3Blocks();
    QFile file;
    if (!RegularFile::open(file, path, std::numeric_limits<qint64>::max()))
        return false;
    const qint64 size = file.size();
    // Only 32-bit offsets can be reported.
    const qint64 limit = qMin<qint64>(size, 0x7fffffff);

    Box ftyp;
    if (!readBox(file, 0, limit, ftyp) || ftyp.type != "ftyp" || ftyp.end - ftyp.payload < 4)
        return false;
    if (!file.seek(ftyp.payload) || file.read(4) != "crx ")
        return false;

    Box moov;
    if (!findChild(file, ftyp.end, limit, "moov", moov))
        return false;

    qint64 pos = moov.payload;
    Box box;
    Box canon;
    bool haveCanon = false;
    while (readBox(file, pos, moov.end, box)) {
        if (box.type == "uuid" && box.end - box.payload >= 16 && file.seek(box.payload)
            && file.read(16) == QByteArray::fromRawData(reinterpret_cast<const char*>(CanonUuid), 16)) {
            canon = box;
            haveCanon = true;
            break;
        }
        pos = box.end;
    }
    if (!haveCanon)
        return false;

    Cr3Blocks found;
    qint64 end = -1;
    pos = canon.payload + 16;
    while (readBox(file, pos, canon.end, box)) {
        if (box.type.startsWith("CMT") && box.type.size() == 4) {
            const int n = box.type.at(3) - '1';
            if (n >= 0 && n < 4) {
                // For a box at 1000 with an 8-byte header, CMT3 gives 1004, its type code, which
                // addCr3MakerNoteBlock checks for; the others give 1008.
                found.offsets[n] = qint32(n == 2 ? box.start + 4 : box.payload);
                end = qMax(end, box.end);
            }
        }
        pos = box.end;
    }
    // CMT4 may be missing: its offset then stays -1 and the call still succeeds.
    if (found.offsets[0] < 0 || found.offsets[1] < 0 || found.offsets[2] < 0)
        return false;
    found.end = qint32(end);
    blocks = found;
    return true;
}
