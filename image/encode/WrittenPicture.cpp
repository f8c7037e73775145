/*
 * Judges whether an encoding is the whole picture of an expected size and words the reason if it
 * is not. refusal runs its checks from the header inwards: the reader's header pass, or for sizes
 * past the decode limit the stated size and data bound; then a JPEG's scans; then endsWhole, which
 * looks at the end of the data and at a TIFF's directory. A later check runs only while no reason
 * has been found, so the first failure is the one reported. The helpers move the device's position
 * freely, and refusal puts it back.
 */
#include "image/encode/WrittenPicture.h"

#include "image/DecodeLimits.h"
#include "image/PixelDataBound.h"
#include "image/ReaderSetup.h"

#include <QCoreApplication>
#include <QFile>
#include <QtEndian>

namespace IMG {

namespace {

QString text(const char* key)
{
    return QCoreApplication::translate("IMG::WrittenPicture", key);
}

QByteArray bytesAt(QIODevice* device, qint64 offset, qint64 length)
{
    // Negative offsets come from files shorter than the marker sought: a PNG of 5 bytes asks for
    // offset 5 - 12 = -7. The empty result then fails the caller's comparison. A read near the end
    // may also return fewer bytes than asked, so callers check the size.
    if (offset < 0 || !device->seek(offset))
        return QByteArray();
    return device->read(length);
}

// Whether the first directory of a classic TIFF, its entries and every value stored outside them
// lie inside the file: libtiff writes the strips first and the directory last.
bool tiffDirectoryInside(QIODevice* device, quint64 total)
{
    const QByteArray head = bytesAt(device, 0, 8);
    if (head.size() < 8)
        return false;
    // The first two bytes state the byte order of the numbers that follow; anything but "II" is
    // read as big-endian.
    const bool little = head.startsWith("II");
    const auto u16 = [little](const char* p) {
        return little ? qFromLittleEndian<quint16>(p) : qFromBigEndian<quint16>(p);
    };
    const auto u32 = [little](const char* p) {
        return little ? qFromLittleEndian<quint32>(p) : qFromBigEndian<quint32>(p);
    };
    if (u16(head.constData() + 2) != 42)
        return true; // BigTIFF: its layout was read whole above
    const quint64 offset = u32(head.constData() + 4);
    const QByteArray count = bytesAt(device, qint64(offset), 2);
    if (count.size() < 2)
        return false;
    const int n = u16(count.constData());
    // An entry takes 12 bytes, and the 4 after the last one hold the offset of the next directory.
    // Ten entries need 124 bytes after the count.
    const QByteArray entries = bytesAt(device, qint64(offset) + 2, qint64(n) * 12 + 4);
    if (entries.size() < n * 12 + 4)
        return false;
    // Bytes per value, indexed by the entry's field type. A type beyond the table counts as one
    // byte per value, which asks less of the file.
    static const quint64 typeBytes[] = {1, 1, 1, 2, 4, 8, 1, 1, 2, 4, 8, 4, 8, 4};
    for (int i = 0; i < n; ++i) {
        const char* entry = entries.constData() + i * 12;
        const quint16 type = u16(entry + 2);
        // Widened to 64 bits so that a huge count cannot wrap. 1000 values of type 4 take 4000
        // bytes; stored at offset 8000 they need a file of at least 12000.
        const quint64 bytes = quint64(u32(entry + 4)) * (type < 14 ? typeBytes[type] : 1);
        // Values of up to 4 bytes sit in the entry itself, where the offset would be, so there is
        // no position to check.
        if (bytes > 4 && quint64(u32(entry + 8)) + bytes > total)
            return false;
    }
    return true;
}

// Whether the file ends where its format's last record does.
bool endsWhole(QIODevice* device, const QByteArray& format, const QSize& size)
{
    const qint64 total = device->size();
    // The marker must be the very last bytes, here and for PNG and GIF, so trailing data is
    // refused as well as a cut file.
    if (format == "jpeg")
        return bytesAt(device, total - 2, 2) == QByteArray("\xff\xd9", 2);
    // The length is given because the chunk starts with zero bytes, at which a plain C string
    // would end.
    if (format == "png")
        return bytesAt(device, total - 12, 12) == QByteArray("\0\0\0\0IEND\xae\x42\x60\x82", 12);
    if (format == "gif")
        return bytesAt(device, total - 1, 1) == QByteArray(";");
    if (format == "webp") {
        const QByteArray head = bytesAt(device, 0, 12);
        if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WEBP")
            return false;
        // The RIFF length leaves out the 8 bytes before the data it counts: a field of 1000
        // belongs to a file of 1008 bytes. One byte more is accepted, the room a RIFF pad byte
        // takes.
        const quint64 riff = qFromLittleEndian<quint32>(head.constData() + 4);
        return riff + 8 == quint64(total) || riff + 9 == quint64(total);
    }
    if (format == "tiff") {
        const TiffLayout layout = tiffLayout(device, 0, true);
        if (!layout.read || !layout.hasStrips || layout.extents.empty() || !tiffDirectoryInside(device, quint64(total)))
            return false;
        // Every strip or tile the page names lies inside the file, and together they hold the
        // rows of a page stored as they are.
        for (const auto& extent : layout.extents) {
            if (extent.first + extent.second > quint64(total) || extent.second == 0)
                return false;
        }
        // Only uncompressed data with interleaved samples has a size that follows from the
        // dimensions. Rows round up to whole bytes: 10 pixels of one 1-bit sample give (10 + 7) /
        // 8 = 2 bytes, so 4 rows need 8.
        if (layout.compression == 1 && layout.planar == 1) {
            const quint64 rowBytes = (quint64(size.width()) * layout.samples * layout.bits + 7) / 8;
            return layout.codedBytes >= rowBytes * quint64(size.height());
        }
        return true;
    }
    if (format == "bmp") {
        const QByteArray head = bytesAt(device, 0, 14);
        // The size stated in the header may be smaller than the file, so extra bytes after a BMP
        // are tolerated.
        return head.size() == 14 && head.startsWith("BM")
            && qFromLittleEndian<quint32>(head.constData() + 2) <= quint64(total);
    }
    // Other formats have no end test and rest on the checks made before this one.
    return true;
}

} // namespace

QString WrittenPicture::refusal(QIODevice* device, const QString& formatName, const QSize& size)
{
    // The checks jump back and forth, which a sequential device cannot do.
    if (!device || device->isSequential() || !device->isReadable())
        return text("image/writtenunread");
    const qint64 saved = device->pos();
    // Short names are folded to the long ones here and in the reader's answer below, so "jpg" and
    // "jpeg" compare equal.
    QByteArray format = formatName.toLower().toLatin1();
    if (format == "jpg")
        format = "jpeg";
    if (format == "tif")
        format = "tiff";
    QString why;
    const auto sizeText = [&size](const QSize& found) {
        return text("image/writtensize")
            .arg(found.width())
            .arg(found.height())
            .arg(size.width())
            .arg(size.height());
    };
    if (device->size() <= 0) {
        why = text("image/writtenempty");
    } else if (!exceedsDecodeLimit(size.width(), size.height())) {
        // As the program's open reads it: the header pass, its bounds and the data bound.
        const HeaderCheck check = checkHeader(device, QSize(), 0);
        QByteArray found = check.format;
        if (found == "jpg")
            found = "jpeg";
        if (found == "tif")
            found = "tiff";
        // Missing data gets its own message before the general refusal. Format and size are
        // compared only once the header was accepted.
        if (check.verdict == HeaderCheck::DataShort)
            why = text("image/writtencut");
        else if (check.verdict != HeaderCheck::Decodable)
            why = text("image/writtenrefused").arg(QCoreApplication::translate("IMG::Image", check.errorKey()));
        else if (found != format)
            why = text("image/writtenrefused").arg(QCoreApplication::translate("IMG::Image", "image/unknownformat"));
        else if (check.fullSize != size)
            why = sizeText(check.fullSize);
    } else {
        // Past the decode limit only the bounds that do not depend on it.
        const QSize stated = statedSize(device, format);
        // A header that yields no valid size is reported as 0 x 0.
        if (stated != size)
            why = sizeText(stated.isValid() ? stated : QSize(0, 0));
        else if (pixelDataRefusal(device, format, size))
            why = text("image/writtencut");
    }
    if (why.isEmpty() && format == "jpeg" && !exceedsDecodeLimit(size.width(), size.height())) {
        // The program reads a JPEG on its own road, held to its scans' work and data.
        if (const char* refused = jpegRefusal(device))
            why = qstrcmp(refused, "image/datashort") == 0
                ? text("image/writtencut")
                : text("image/writtenrefused").arg(QCoreApplication::translate("IMG::Image", refused));
    }
    if (why.isEmpty() && !endsWhole(device, format, size))
        why = text("image/writtencut");
    // Reached on success and failure alike, because no check returns early once the position has
    // been saved.
    device->seek(saved);
    return why;
}

QString WrittenPicture::fileRefusal(const QString& path, const QString& format, const QSize& size)
{
    EndAwareFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return text("image/writtenunread");
    return refusal(&file, format, size);
}

} // namespace IMG
