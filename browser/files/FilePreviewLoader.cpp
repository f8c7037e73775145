/*
 * Gathers what a file list shows of one file: a small picture within a pixel budget, the full
 * size, capture time, rating, keywords and position. load() resets the results and picks a road,
 * by path for video, audio, raw and project files and by leading bytes for the rest. JPEG, PNG,
 * TIFF and WebP containers are walked by hand for metadata before their pixels are decoded,
 * because the orientation and, for JPEG, the decoding cost come out of that walk. The different
 * containers lead to the same few readers, for TIFF directories, IPTC records and XMP.
 */
#include "browser/files/FilePreviewLoader.h"

#include "image/DecodeBudget.h"
#include "image/DecodeLimits.h"
#include "image/Exif.h"
#include "image/Image.h"
#include "image/ImageFormat.h"
#include "image/ReaderSetup.h"
#include "image/ImageRoutes.h"
#include "image/JpegReader.h"
#include "image/MediaFormat.h"
#include "image/PixelDataBound.h"
#include "image/project/ProjectImage.h"
#include "image/heif/HeifReader.h"
#include "image/gif/GifReader.h"
#include "common/fs/RegularFile.h"

#include <QBuffer>
#include <QFile>

#include <QImageReader>
#include <QXmlStreamReader>

#include <zlib.h>

#include <climits>
#include <cmath>

namespace {

// Upper bound, 8 MiB, for an IPTC or XMP block named by a TIFF tag and for the IPTC data collected
// from image resources.
const qint64 kBlockLimit = 8388608;
const qint64 kLargePsd = 104857600;
// The largest buffer, 128 KiB, that inflateBytes() grows to while it retries.
const uLong kInflateLimit = 131072;

// Reads n bytes at pos and puts the device back where it was.
bool readAt(QIODevice* device, qint64 pos, qint64 n, QByteArray* out)
{
    const qint64 saved = device->pos();
    if (pos < 0 || n < 0 || !device->seek(pos))
        return false;
    *out = device->read(n);
    device->seek(saved);
    return out->size() == n;
}

// The caller makes sure that two bytes are there. Bytes 01 02 give 0x0201 in little order and
// 0x0102 in big. The cast to uchar keeps bytes above 0x7F from being sign-extended.
quint16 u16(const char* p, bool little)
{
    const auto* b = reinterpret_cast<const uchar*>(p);
    return little ? quint16(b[0] | (b[1] << 8)) : quint16((b[0] << 8) | b[1]);
}

quint32 u32(const char* p, bool little)
{
    const auto* b = reinterpret_cast<const uchar*>(p);
    return little ? quint32(b[0]) | (quint32(b[1]) << 8) | (quint32(b[2]) << 16) | (quint32(b[3]) << 24)
                  : (quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | quint32(b[3]);
}

bool isTiffHeader(const QByteArray& b)
{
    // The lengths are given explicitly because both signatures contain a zero byte, at which a
    // plain C string would end.
    return b.size() >= 4
        && (b.startsWith(QByteArray("\x49\x49\x2A\x00", 4)) || b.startsWith(QByteArray("\x4D\x4D\x00\x2A", 4)));
}

// One 12-byte directory entry. value and offset hold the same last four bytes, once raw and once
// as a number: small data sits in the entry itself, larger data at the offset.
struct TiffEntry {
    quint16 tag = 0;
    quint16 type = 0;
    quint32 count = 0;
    QByteArray value; // the 4 value bytes
    quint32 offset = 0;
};

// Reads a directory's entries at base + offset; a short read ends the list.
QList<TiffEntry> readDirectory(QIODevice* device, qint64 base, quint32 offset, bool little, bool* ok)
{
    QList<TiffEntry> entries;
    *ok = false;
    if (!device->seek(base + offset))
        return entries;
    const QByteArray countBytes = device->read(2);
    if (countBytes.size() < 2)
        return entries;
    *ok = true;
    // From here ok stays true even if the file ends within the entries; the complete ones read so
    // far are returned. At most 65535 entries can be announced.
    const int count = u16(countBytes.constData(), little);
    for (int i = 0; i < count; ++i) {
        const QByteArray e = device->read(12);
        if (e.size() < 12)
            break;
        TiffEntry entry;
        entry.tag = u16(e.constData(), little);
        entry.type = u16(e.constData() + 2, little);
        entry.count = u32(e.constData() + 4, little);
        entry.value = e.mid(8, 4);
        entry.offset = u32(e.constData() + 8, little);
        entries.append(entry);
    }
    return entries;
}

QDateTime readDateTimeAt(QIODevice* device, qint64 pos, quint32 count)
{
    QByteArray bytes;
    // The count includes the closing zero byte, so a date with count 20 is parsed from 19
    // characters. The cap of 50 bounds the read whatever the entry claims.
    const qint64 n = qMin<qint64>(count, 50);
    if (!readAt(device, pos, n, &bytes) || n < 1)
        return QDateTime();
    QDateTime dt = QDateTime::fromString(QString::fromLatin1(bytes.constData(), int(n - 1)), Qt::ISODate);
    if (!dt.isValid())
        return QDateTime();
    // Relabels the clock time as UTC without converting it, so the result does not depend on the
    // time zone of the machine.
    dt.setTimeSpec(Qt::UTC);
    return dt;
}

// Milliseconds of a SubSecTime entry.
int subSeconds(QIODevice* device, qint64 base, const TiffEntry& e)
{
    if (e.count <= 1)
        return 0;
    QString text;
    int digits = 0;
    // Up to three digits and the zero byte fit into the entry. They are a decimal fraction: "25"
    // has two digits, so 25 * 1000 / 100 gives 250 ms. Of a longer text the first three digits are
    // taken, which are milliseconds already.
    if (e.count <= 4) {
        digits = int(e.count) - 1;
        text = QString::fromLatin1(e.value.constData(), digits);
    } else {
        QByteArray bytes;
        if (!readAt(device, base + e.offset, 4, &bytes))
            return 0;
        text = QString::fromLatin1(bytes.constData(), 3);
        digits = 3;
    }
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    if (!ok)
        return 0;
    int ms = v;
    if (e.count <= 4) {
        int scale = 1;
        for (int i = 0; i < digits; ++i)
            scale *= 10;
        ms = v * 1000 / scale;
    }
    // toInt() also accepts a sign, so a negative text ends up as 0 here.
    return qBound(0, ms, 999);
}

// Reads a Make/Model text: in the entry when it fits, else at its offset.
QString entryText(QIODevice* device, qint64 base, const TiffEntry& e)
{
    QByteArray bytes;
    if (e.count <= 4) {
        bytes = e.value;
    } else if (!readAt(device, base + e.offset, qMin<quint32>(e.count, 128), &bytes)) {
        return QString();
    }
    // A short text in the entry is followed by a zero and possibly leftover bytes; the text stops
    // at the first zero.
    const int zero = bytes.indexOf('\0');
    if (zero >= 0)
        bytes.truncate(zero);
    return QString::fromUtf8(bytes).trimmed();
}

// A single transparent pixel, so that files with no picture of their own still give an image that
// is not null. m_previewState tells it from a real preview.
QImage placeholder()
{
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    return image;
}

} // namespace

FilePreviewLoader::FilePreviewLoader(const QString& path)
{
    load(path, defaultMaxPixels());
}

// The XMP rating goes before the TIFF tag. Both start at -2, outside the accepted range of -1 to
// 5, which marks them as not found; with neither, the rating is 0.
int FilePreviewLoader::rating() const
{
    if (m_xmpRating >= -1 && m_xmpRating <= 5)
        return m_xmpRating;
    if (m_tiffRating >= -1 && m_tiffRating <= 5)
        return m_tiffRating;
    return 0;
}

// The two sources are not merged: a single IPTC keyword hides the whole XMP list.
QStringList FilePreviewLoader::keywords() const
{
    return m_iptcKeywords.isEmpty() ? m_xmpKeywords : m_iptcKeywords;
}

// Keeps the proportions and rounds down: 4000 x 3000 with 3000000 pixels gives a factor of 0.5 and
// 2000 x 1500. A very narrow picture can come to 0 on one side, such as 100000 x 1 with 1000
// pixels, hence the qMax(1, ...) on the HEIF and QImageReader roads. The size must not be empty.
QSize FilePreviewLoader::budgetSize(const QSize& size, uint maxPixels)
{
    const double s = std::sqrt(double(maxPixels) / (double(size.width()) * double(size.height())));
    return QSize(int(size.width() * s), int(size.height() * s));
}

void FilePreviewLoader::load(const QString& path, uint maxPixels)
{
    // Every result starts afresh, so a loader used again shows nothing of the previous file. The
    // readers rely on it: readTiff() fills the make and model only while they are empty, and the
    // keyword lists are appended to.
    m_fileType = 0;
    m_image = QImage();
    m_previewState = 0;
    m_size = QSize(0, 0);
    m_imageCount = 1;
    m_duration = 0;
    m_hasMetadata = false;
    m_orientation = 0;
    m_takenTime = 0;
    m_make.clear();
    m_model.clear();
    m_tiffRating = -2;
    m_xmpRating = -2;
    m_iptcKeywords.clear();
    m_xmpKeywords.clear();
    m_hasGps = false;
    m_latitude = 0.0f;
    m_longitude = 0.0f;
    m_exifSegmentSeen = false;
    m_frameSize = QSize();
    m_progressive = false;
    // Every road below opens the file: a FIFO would block the worker for good and a device
    // never ends.
    RegularFile::Refusal why = RegularFile::Refusal::None;
    // Being reported missing is the one refusal that does not end the load here.
    if (path.isEmpty()
        || (!RegularFile::check(path, IMG::MaxPictureFileBytes, &why) && why != RegularFile::Refusal::Missing))
        return;

    if (IMG::isVideoFile(path)) {
        m_fileType = 2;
        QSize frame(0, 0);
        m_image = IMG::videoThumbnail(path, int(maxPixels), &frame, &m_duration);
        m_size = frame;
        if (m_image.isNull()) {
            m_image = placeholder();
            m_previewState = 3;
        }
        return;
    }
    if (IMG::isAudioFile(path)) {
        m_fileType = 3;
        m_image = placeholder();
        m_previewState = 3;
        return;
    }
    if (IMG::isRawFile(path)) {
        m_fileType = 1;
        if (IMG::routes().rawThumbnail) {
            IMG::ExifGpsTag gps;
            QSize full(0, 0);
            m_image = IMG::routes().rawThumbnail(path, int(maxPixels), nullptr, &full, &m_takenTime, &gps);
            m_size = full;
            if (gps.valid) {
                m_hasGps = true;
                m_latitude = gps.latitude;
                m_longitude = gps.longitude;
            }
        }
        m_imageCount = 1;
        // The product is taken in 64 bits, since 60000 x 60000 already exceeds an int. Only the
        // preview shrinks; m_size keeps the full size.
        if (maxPixels != 0 && !m_image.isNull()
            && qint64(m_image.width()) * m_image.height() > qint64(maxPixels))
            m_image = m_image.scaled(budgetSize(m_image.size(), maxPixels), Qt::IgnoreAspectRatio,
                                     Qt::SmoothTransformation);
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray head = file.read(4);
            // The head was read from the file, so it goes back to 0: readTiff() takes the current
            // position as the base of the offsets. A valid date found there replaces the time from
            // the thumbnail reader. This road returns before the orientation is applied at the end
            // of load().
            if (isTiffHeader(head) && file.seek(0)) {
                readTiff(&file, true);
                m_hasMetadata = true;
            }
        }
        return;
    }
    if (path.endsWith(QLatin1String(".dmxprj"), Qt::CaseInsensitive)) {
        QSize full(0, 0);
        QByteArray meta;
        m_image = IMG::readProjectThumbnail(path, int(maxPixels), full, meta);
        m_size = full;
        m_imageCount = 1;
        if (m_image.isNull()) {
            m_size = QSize(0, 0);
        } else {
            // The metadata bytes are laid out as JPEG segments, so the same walker reads them.
            QBuffer buffer(&meta);
            if (buffer.open(QIODevice::ReadOnly))
                readJpegSegments(&buffer);
        }
        return;
    }

    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // HEIF and AVIF by their brands, whatever the file is called, as the viewer opens them.
    if (HEIF::isHeifData(file.peek(64))) {
        file.close();
        readHeif(path, maxPixels);
        return;
    }
    // Twelve bytes are enough for the longest test, WebP, whose name stands at offset 8. A file
    // that matches none of the types still goes to QImageReader below.
    const QByteArray head = file.read(12);
    enum { None, Jpeg, Png, Tiff, Webp, Psd } type = None;
    if (head.size() >= 2 && uchar(head[0]) == 0xFF && uchar(head[1]) == 0xD8)
        type = Jpeg;
    else if (head.size() >= 8 && head.startsWith(QByteArray("\x89PNG\r\n\x1A\n", 8)))
        type = Png;
    else if (isTiffHeader(head))
        type = Tiff;
    else if (head.size() >= 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WEBP")
        type = Webp;
    else if (head.size() >= 4 && head.startsWith("8BPS"))
        type = Psd;

    if (type == Jpeg) {
        // Read from the mapped file, as Image::load does: the decoder takes the bytes in place
        // instead of through small buffered reads. The device is the fallback.
        const qint64 fileSize = file.size();
        // The mapping is wrapped in a QByteArray, whose length is an int, so larger files are read
        // through the device.
        uchar* mapped = fileSize > 0 && fileSize < qint64(INT_MAX) ? file.map(0, fileSize) : nullptr;
        QBuffer memory;
        QIODevice* device = &file;
        if (mapped) {
            // fromRawData() does not copy: the buffer reads straight from the mapping, so the
            // mapping has to outlive it. Each way out of this branch therefore closes the buffer
            // before unmapping.
            memory.setData(QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), int(fileSize)));
            if (memory.open(QIODevice::ReadOnly))
                device = &memory;
        }
        // Must run before the cost is worked out: it finds the frame size and whether the frame is
        // progressive, and also the orientation used at the end.
        readJpegSegments(device);
        if (!device->seek(0)) {
            memory.close();
            if (mapped)
                file.unmap(mapped);
            return;
        }
        // The picture itself, at the scale the budget allows (the decoder's own scaling): a
        // camera's thumbnail may show another crop or an older edit. The frame header's size is
        // what the decoder's buffers follow; without one the cost is unknown and nothing is
        // decoded.
        QSize full(0, 0);
        QImage picture;
        IMG::JpegReadInfo info;
        const quint64 cost = jpegDecodeCost(maxPixels);
        // A picture costing more than the whole budget waits to decode alone: the viewer opens
        // it, so the list shows it too.
        const IMG::DecodeBudget::Hold hold(IMG::DecodeBudget::shared(), cost,
                                           IMG::DecodeBudget::Hold::AloneWhenLarger);
        // A damaged picture gets no preview, so the list shows the file as broken instead
        // of filler rows that look like part of the photo.
        if (cost > 0 && hold.granted() && IMG::readJpeg(device, QSize(), maxPixels, &full, &picture, 1, &info)
            && !info.damaged)
            m_image = picture;
        m_size = full;
        memory.close();
        if (mapped)
            file.unmap(mapped);
        m_imageCount = 1;
    } else {
        if (type == Tiff) {
            if (file.seek(0)) {
                readTiff(&file, true);
                m_hasMetadata = true;
            }
        } else if (type == Png) {
            readPngChunks(&file);
        } else if (type == Webp) {
            readWebpChunks(&file);
        }
        // The metadata walks have moved the position; the decoder has to start at the first byte.
        if (!file.seek(0))
            return;
        // Above 100 MiB the picture is not decoded. The size alone is taken from the fixed 26-byte
        // header, with the version at offset 4, the height at 14 and the width at 18, and the
        // preview is a placeholder.
        if (type == Psd && file.size() > kLargePsd) {
            const QByteArray h = file.peek(26);
            if (h.size() == 26 && h.startsWith("8BPS")) {
                const int version = u16(h.constData() + 4, false);
                const quint32 height = u32(h.constData() + 14, false);
                const quint32 width = u32(h.constData() + 18, false);
                if (version == 1 || version == 2)
                    m_size = QSize(int(width), int(height));
            }
            m_image = placeholder();
            m_previewState = 1;
        } else {
            QImageReader reader(&file, QByteArray());
            reader.setDecideFormatFromContent(true);
            reader.setQuality(100);
            QImage picture;
            // The reader's own header pass: only pictures of the format table whose canvas is
            // known and filled by their data are decoded, each charged what it allocates.
            const IMG::HeaderCheck check = IMG::checkHeader(reader, QSize(), maxPixels);
            m_size = check.fullSize.isValid() ? check.fullSize : QSize(0, 0);
            bool read = false;
            if (check.verdict == IMG::HeaderCheck::Decodable) {
                // The hold lives only as long as this block, so the budget is given back as soon
                // as the pixels are decoded and before the scaling.
                const IMG::DecodeBudget::Hold hold(IMG::DecodeBudget::shared(), check.cost,
                                                   IMG::DecodeBudget::Hold::AloneWhenLarger);
                if (hold.granted()) {
                    picture = IMG::decodeChecked(reader, check);
                    read = !picture.isNull();
                }
            }
            if (!picture.isNull() && maxPixels != 0
                && qint64(picture.width()) * picture.height() > qint64(maxPixels)) {
                const QSize t = budgetSize(picture.size(), maxPixels);
                picture = picture.scaled(qMax(1, t.width()), qMax(1, t.height()), Qt::IgnoreAspectRatio,
                                         Qt::SmoothTransformation);
            }
            m_image = picture;
            // A file the reader refused has no frames to count (nor a badge to play them).
            // A GIF's frames are counted by the program's GIF reader, which walks its blocks.
            m_imageCount = !read ? 1 : qMax(1, check.format == "gif" ? IMG::GifReader::frameCount(&file) : reader.imageCount());
        }
    }
    file.close();
    // Comes last because the metadata readers have to set m_orientation first. m_size describes
    // the picture as stored, so its sides are swapped when applyOrientation() answers true.
    if (IMG::Exif::applyOrientation(m_image, m_orientation))
        m_size.transpose();
}

// What decoding the JPEG takes from the listing's budget: the picture at the decoder's scale and,
// for a frame of several scans, the coefficients of the whole picture it keeps (as far as the
// decoder's cap on its working memory). 0, unknown, without a frame header.
quint64 FilePreviewLoader::jpegDecodeCost(uint maxPixels) const
{
    if (!m_frameSize.isValid() || m_frameSize.isEmpty())
        return 0;
    const quint64 d = IMG::jpegScaleDenominator(m_frameSize, QSize(), maxPixels);
    const quint64 w = quint64(m_frameSize.width()), h = quint64(m_frameSize.height());
    // Both sides are rounded up after division by the denominator, at 4 bytes a pixel: 4000 x 3000
    // at 1/4 costs 1000 * 750 * 4 = 3000000 bytes. If the frame is progressive, three components
    // of 2 bytes for each pixel add 4000 * 3000 * 6 = 72000000, or the cap if that is lower.
    const quint64 picture = (w + d - 1) / d * ((h + d - 1) / d) * 4;
    // Three components of 64 16-bit coefficients for each 8 x 8 block.
    const quint64 coefficients = m_progressive ? qMin(w * h * 6, IMG::MaxDecoderWorkMemory) : 0;
    return picture + coefficients;
}

void FilePreviewLoader::readTiff(QIODevice* device, bool embeddedBlocks)
{
    // Offsets inside TIFF data count from its header, so the current position becomes the base.
    // That lets one reader serve whole files and Exif blocks within a JPEG segment. The caller
    // places the device on the header; embeddedBlocks is true for TIFF and raw files, where XMP
    // and IPTC are tags of the directory.
    const qint64 base = device->pos();
    const QByteArray header = device->read(8);
    if (header.size() < 8 || !isTiffHeader(header))
        return;
    const bool little = header[0] == 'I';
    const quint32 first = u32(header.constData() + 4, little);
    // The directory cannot begin inside the 8-byte header.
    if (first < 8)
        return;
    bool ok = false;
    const QList<TiffEntry> entries = readDirectory(device, base, first, little, &ok);
    if (!ok)
        return;
    // The loop only notes where these blocks are, and -1 means absent. They are read afterwards,
    // when it is known which of them exist.
    qint64 dateOffset = -1, dateCount = 0, xmpOffset = -1, xmpCount = 0, iptcOffset = -1, iptcLength = 0;
    qint64 exifOffset = -1, gpsOffset = -1;
    for (const TiffEntry& e : entries) {
        switch (e.tag) {
        case 271:
            if (m_make.isEmpty())
                m_make = entryText(device, base, e);
            break;
        case 272:
            if (m_model.isEmpty())
                m_model = entryText(device, base, e);
            break;
        case 274:
            // A 16-bit value fills the first two of the four value bytes. In big order 00 06 00 00
            // is 6, whereas the offset field would read it as 393216.
            m_orientation = u16(e.value.constData(), little);
            break;
        case 306:
            // A full date and time takes 19 characters and a zero byte; a shorter entry holds
            // none.
            if (e.count >= 20) {
                dateOffset = e.offset;
                dateCount = e.count;
            }
            break;
        case 700:
            if (embeddedBlocks) {
                xmpOffset = e.offset;
                xmpCount = e.count;
            }
            break;
        case 18246:
            // Read as signed, so that 0xFFFF becomes the rating -1.
            m_tiffRating = qint16(u16(e.value.constData(), little));
            break;
        case 33723:
            // Type 4 counts 32-bit units, so the length in bytes is four times the count.
            if (embeddedBlocks && e.type == 4) {
                iptcOffset = e.offset;
                iptcLength = qint64(e.count) * 4;
            }
            break;
        case 34665:
            exifOffset = e.offset;
            break;
        case 34853:
            gpsOffset = e.offset;
            break;
        default:
            break;
        }
    }
    QDateTime capture, digitized, fileDate;
    if (dateOffset >= 0)
        fileDate = readDateTimeAt(device, base + dateOffset, quint32(dateCount));
    if (exifOffset >= 0) {
        int ms[3] = {0, 0, 0};
        readExifDirectory(device, base, quint32(exifOffset), little, &capture, &digitized, ms);
        // The dates stand in the order in which readExifDirectory() fills ms: capture, digitized,
        // file date. Each fraction is added to its own date, and only if that date was valid.
        QDateTime* dates[3] = {&capture, &digitized, &fileDate};
        for (int i = 0; i < 3; ++i) {
            if (dates[i]->isValid() && ms[i] > 0)
                *dates[i] = dates[i]->addMSecs(ms[i]);
        }
    }
    // The moment of capture is preferred, then that of digitizing; the file's date, which an edit
    // may have changed, comes last.
    const QDateTime taken = capture.isValid() ? capture : digitized.isValid() ? digitized : fileDate;
    if (taken.isValid())
        m_takenTime = taken.toMSecsSinceEpoch();
    if (gpsOffset >= 0)
        readGpsDirectory(device, base, quint32(gpsOffset), little);
    QByteArray block;
    // The length is compared with the limit before the read, so an entry's claim alone cannot
    // cause a huge allocation.
    if (iptcOffset >= 0 && iptcLength < kBlockLimit && readAt(device, base + iptcOffset, iptcLength, &block))
        readIptc(block);
    if (xmpOffset >= 0 && xmpCount < kBlockLimit && readAt(device, base + xmpOffset, xmpCount, &block))
        readXmp(block);
}

// Sets only the outputs whose tags are present, so the caller presets them. A directory that
// cannot be read gives an empty list and changes nothing.
void FilePreviewLoader::readExifDirectory(QIODevice* device, qint64 base, quint32 offset, bool little,
                                          QDateTime* capture, QDateTime* digitized, int* ms)
{
    bool ok = false;
    const QList<TiffEntry> entries = readDirectory(device, base, offset, little, &ok);
    for (const TiffEntry& e : entries) {
        switch (e.tag) {
        case 36867:
            if (e.count >= 20)
                *capture = readDateTimeAt(device, base + e.offset, e.count);
            break;
        case 36868:
            if (e.count >= 20)
                *digitized = readDateTimeAt(device, base + e.offset, e.count);
            break;
        case 37521:
            ms[0] = subSeconds(device, base, e);
            break;
        case 37522:
            ms[1] = subSeconds(device, base, e);
            break;
        case 37520:
            ms[2] = subSeconds(device, base, e);
            break;
        default:
            break;
        }
    }
}

void FilePreviewLoader::readGpsDirectory(QIODevice* device, qint64 base, quint32 offset, bool little)
{
    bool ok = false;
    const QList<TiffEntry> entries = readDirectory(device, base, offset, little, &ok);
    char latRef = 0, lonRef = 0;
    bool haveLatRef = false, haveLonRef = false, haveLat = false, haveLon = false;
    float lat = 0.0f, lon = 0.0f;
    // A coordinate is three fractions of two 32-bit numbers, degrees, minutes and seconds, 24
    // bytes in all. 10/1, 30/1 and 3600/100 give 10 + 0.5 + 0.01 = 10.51. A zero denominator
    // rejects the coordinate.
    auto readCoordinate = [&](const TiffEntry& e, float* out) {
        if (e.count != 3)
            return false;
        QByteArray b;
        if (!readAt(device, base + e.offset, 24, &b))
            return false;
        float parts[3];
        for (int i = 0; i < 3; ++i) {
            const quint32 num = u32(b.constData() + i * 8, little);
            const quint32 den = u32(b.constData() + i * 8 + 4, little);
            if (den == 0)
                return false;
            parts[i] = float(num) / float(den);
        }
        *out = parts[0] + parts[1] / 60.0f + parts[2] / 3600.0f;
        return true;
    };
    for (const TiffEntry& e : entries) {
        switch (e.tag) {
        case 1:
            // The letter is short enough to sit in the entry itself.
            latRef = e.value[0];
            haveLatRef = true;
            break;
        case 3:
            lonRef = e.value[0];
            haveLonRef = true;
            break;
        case 2:
            haveLat = readCoordinate(e, &lat);
            break;
        case 4:
            haveLon = readCoordinate(e, &lon);
            break;
        default:
            break;
        }
    }
    // The position counts only when both numbers and both letters were found, since without a
    // letter the sign is unknown. South and west become negative.
    if (haveLatRef && haveLonRef && haveLat && haveLon) {
        m_latitude = latRef == 'S' ? -lat : lat;
        m_longitude = lonRef == 'W' ? -lon : lon;
        m_hasGps = true;
    }
}

void FilePreviewLoader::readTiffBytes(const QByteArray& bytes)
{
    // QBuffer takes a pointer to a byte array it may modify, so it gets a copy of its own. The
    // header is expected at the first byte.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    if (buffer.open(QIODevice::ReadOnly))
        readTiff(&buffer, false);
}

void FilePreviewLoader::readHeif(const QString& path, uint maxPixels)
{
    QSize full(0, 0);
    QImage picture = HEIF::readThumbnail(path, maxPixels, &full);
    m_size = full.isValid() ? full : QSize(0, 0);
    if (!picture.isNull() && maxPixels != 0 && qint64(picture.width()) * picture.height() > qint64(maxPixels)) {
        const QSize t = budgetSize(picture.size(), maxPixels);
        picture = picture.scaled(qMax(1, t.width()), qMax(1, t.height()), Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
    }
    m_image = picture;
    m_imageCount = 1;
    // The Exif block begins with the offset of its TIFF header.
    QByteArray exif, profile;
    if (HEIF::readMetadata(path, exif, profile) && exif.size() > 4) {
        const quint32 offset = u32(exif.constData(), false);
        // The offset counts from behind its own four bytes: with 6, the TIFF header is at byte 10.
        // The test makes sure that at least one byte is left there.
        if (offset < quint32(exif.size() - 4)) {
            readTiffBytes(exif.mid(int(4 + offset)));
            m_hasMetadata = true;
        }
    }
    // libheif has turned the picture upright already.
    m_orientation = 0;
}

// Walks the segments up to the image data and hands each known payload to its reader. Besides
// metadata it records the frame size and type, which jpegDecodeCost() needs. A cut or malformed
// segment ends the walk.
void FilePreviewLoader::readJpegSegments(QIODevice* device)
{
    if (!device->seek(0))
        return;
    // Image resources can be spread over several segments, so the pieces are joined and parsed
    // once after the loop.
    QByteArray resources;
    const QByteArray xmpId = QByteArray("http://ns.adobe.com/xap/1.0/") + '\0';
    for (;;) {
        const QByteArray marker = device->read(2);
        if (marker.size() < 2 || uchar(marker[0]) != 0xFF)
            break;
        const uchar m = uchar(marker[1]);
        // These markers have no length field. A second 0xFF is padding and may itself begin the
        // marker, so one byte is given back: FF FF E1 is read as FF FF and then as FF E1.
        if (m == 0xFF || m == 0xD8 || m == 0x01) {
            if (m == 0xFF)
                device->seek(device->pos() - 1);
            continue;
        }
        // At the end of the image or the start of a scan the walk stops; compressed data, which
        // has no segment lengths to follow, comes after a scan header.
        if (m == 0xD9 || m == 0xDA)
            break;
        const QByteArray lengthBytes = device->read(2);
        if (lengthBytes.size() < 2)
            break;
        // The length counts its own two bytes, so less than 2 is invalid and the payload is two
        // shorter.
        const int length = u16(lengthBytes.constData(), false);
        if (length < 2)
            break;
        const qint64 payloadPos = device->pos();
        const qint64 payloadLength = length - 2;
        if (m == 0xE1) {
            const QByteArray payload = device->read(payloadLength);
            if (payload.size() < payloadLength)
                break;
            // Only the first Exif segment is used. Reading starts 6 bytes in, behind the
            // identifier, so that the TIFF header becomes the base of the offsets.
            if (!m_exifSegmentSeen && payload.size() > 6 && payload.startsWith(QByteArray("Exif\0\0", 6))) {
                m_exifSegmentSeen = true;
                if (device->seek(payloadPos + 6)) {
                    readTiff(device, false);
                    m_hasMetadata = true;
                }
            } else if (payload.size() > 29 && payload.startsWith(xmpId)) {
                // The identifier has 28 characters and a zero byte; the XMP text begins at 29.
                readXmp(payload.mid(29));
                m_hasMetadata = true;
            }
        } else if (m == 0xED) {
            const QByteArray payload = device->read(payloadLength);
            if (payload.size() < payloadLength)
                break;
            if (payload.size() > 14 && payload.startsWith(QByteArray("Photoshop 3.0\0", 14)))
                resources.append(payload.mid(14));
        } else if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
            // The frame header begins with one byte of precision, then the height and the width,
            // so five bytes do. The three codes left out above lie in the same range but do not
            // start a frame.
            const QByteArray frame = device->read(qMin<qint64>(payloadLength, 5));
            if (frame.size() == 5) {
                m_frameSize = QSize(u16(frame.constData() + 3, false), u16(frame.constData() + 1, false));
                // Holds for C2, C6, CA and CE, the progressive frame types.
                m_progressive = (m & 3) == 2;
            }
        } else if (m == 0xFE) {
            const QByteArray payload = device->read(payloadLength);
            if (payload.size() < payloadLength)
                break;
            if (!QString::fromLatin1(payload).trimmed().isEmpty())
                m_hasMetadata = true;
        }
        // The readers above may have left the device anywhere, so the next segment is found from
        // the noted start of the payload.
        if (!device->seek(payloadPos + payloadLength))
            break;
    }
    readPhotoshopResources(resources);
}

void FilePreviewLoader::readPhotoshopResources(const QByteArray& bytes)
{
    QByteArray iptc;
    const char* p = bytes.constData();
    const qint64 size = bytes.size();
    qint64 pos = 0;
    // The smallest resource has 12 bytes: signature 4, id 2, an empty name padded to 2, and size
    // 4.
    while (size - pos >= 12) {
        const QByteArray sig(p + pos, 4);
        if (sig != "8BIM" && sig != "AgHg" && sig != "DCSR" && sig != "PHUT")
            break;
        const int id = u16(p + pos + 4, false);
        const uchar n = uchar(p[pos + 6]);
        // The name is a length byte and its text, padded to an even total: lengths 0, 4 and 5 take
        // up 2, 6 and 6 bytes.
        quint8 field = quint8(n + 1);
        if (field & 1)
            field = quint8(field + 1);
        qint64 q = pos + 6 + field;
        if (q + 4 > size)
            break;
        const quint32 dataSize = u32(p + q, false);
        q += 4;
        if (qint64(dataSize) > size - q)
            break;
        // This id marks IPTC data. Several such resources are joined, and the walk ends when the
        // sum would pass the limit.
        if (id == 0x0404) {
            if (iptc.size() + qint64(dataSize) > kBlockLimit)
                break;
            iptc.append(p + q, int(dataSize));
        }
        // Data of odd length is followed by one padding byte, so 5 bytes take up 6.
        pos = q + dataSize + (dataSize & 1);
    }
    if (!iptc.isEmpty()) {
        m_hasMetadata = true;
        readIptc(iptc);
    }
}

void FilePreviewLoader::readIptc(const QByteArray& bytes)
{
    QList<QByteArray> found;
    QByteArray charset;
    const auto* p = reinterpret_cast<const uchar*>(bytes.constData());
    const qint64 size = bytes.size();
    qint64 pos = 0;
    while (size - pos >= 4) {
        // Each record starts with 0x1C. Anything else is skipped byte by byte until the next one,
        // which also passes over padding.
        if (p[pos] != 0x1C) {
            ++pos;
            continue;
        }
        if (size - pos < 5)
            break;
        const int record = p[pos + 1];
        const int dataset = p[pos + 2];
        qint64 length = (p[pos + 3] << 8) | p[pos + 4];
        pos += 5;
        // With the top bit set, the low 15 bits tell how many bytes of length follow: 80 02 01 00
        // means two bytes and a length of 256.
        if (length & 0x8000) {
            const int k = int(length & 0x7FFF);
            if (k > 4)
                return; // this call's keywords are dropped
            if (pos + k > size)
                break;
            length = 0;
            for (int i = 0; i < k; ++i)
                length = (length << 8) | p[pos + i];
            pos += k;
        }
        if (pos + length > size)
            break;
        const QByteArray data(reinterpret_cast<const char*>(p + pos), int(length));
        // Keywords are kept as raw bytes during the walk, because the character set is applied
        // only when all records have been seen.
        if (record == 1 && dataset == 90)
            charset = data;
        else if (record == 2 && dataset == 25)
            found.append(data);
        pos += length;
    }
    // This escape sequence announces UTF-8; with any other or no character set the bytes are taken
    // as Latin-1.
    const bool utf8 = charset == QByteArray("\x1B\x25\x47", 3);
    for (const QByteArray& k : found) {
        QString text = (utf8 ? QString::fromUtf8(k) : QString::fromLatin1(k)).trimmed();
        if (text.isEmpty())
            continue;
        // After this no keyword contains a comma; the XMP keywords are treated in the same way.
        text.replace(QLatin1Char(','), QLatin1Char('_'));
        m_iptcKeywords.append(text);
    }
}

void FilePreviewLoader::readPngChunks(QIODevice* device)
{
    if (!device->seek(8))
        return;
    const qint64 fileSize = device->size();
    for (;;) {
        const QByteArray head = device->read(8);
        if (head.size() < 8)
            break;
        const quint32 length = u32(head.constData(), false);
        const QByteArray type = head.mid(4, 4);
        // A chunk has to lie within the file, so the text reader does not ask for more bytes than
        // the file has left.
        if (length > 2147483647u || qint64(length) > fileSize - device->pos() || type == "IEND")
            break;
        if (type == "IHDR" && length < 8)
            break;
        const qint64 dataPos = device->pos();
        if (type == "tEXt" || type == "zTXt" || type == "iTXt") {
            // A text chunk that cannot be read ends the whole walk, not just this chunk.
            if (!readPngText(device, type, length))
                break;
        }
        // Each chunk's data is followed by a checksum of four bytes, which is skipped unchecked.
        if (!device->seek(dataPos + length + 4))
            break;
    }
}

// Unpacks one text chunk and passes it on by its keyword. False stands for a malformed chunk; an
// unknown keyword is ignored and gives true.
bool FilePreviewLoader::readPngText(QIODevice* device, const QByteArray& type, quint32 length)
{
    const QByteArray data = device->read(length);
    if (data.size() < qint64(length))
        return false;
    const int zero = data.indexOf('\0');
    if (zero < 0)
        return false;
    const QByteArray keyword = data.left(zero);
    QByteArray text;
    bool utf8 = false;
    if (type == "tEXt") {
        text = data.mid(zero + 1);
        if (text.isEmpty())
            return false;
    } else if (type == "zTXt") {
        // Behind the keyword's zero byte comes the compression method, where 0 is the only one
        // accepted, and then the compressed text.
        if (data.size() < zero + 3 || data[zero + 1] != 0)
            return false;
        if (!inflateBytes(data.mid(zero + 2), &text))
            return false;
    } else {
        // This chunk type has a compression flag, a method, a language and a translated keyword,
        // the last two each ended by a zero byte, and then the text. Only this type is UTF-8; the
        // others are Latin-1.
        int pos = zero + 1;
        if (data.size() < pos + 3)
            return false;
        const char flag = data[pos];
        const char method = data[pos + 1];
        pos += 2;
        const int langEnd = data.indexOf('\0', pos);
        if (langEnd < 0 || langEnd + 1 >= data.size())
            return false;
        const int transEnd = data.indexOf('\0', langEnd + 1);
        if (transEnd < 0 || transEnd + 1 >= data.size())
            return false;
        const QByteArray rest = data.mid(transEnd + 1);
        if (flag == 0) {
            text = rest;
        } else if (flag == 1 && method == 0) {
            if (!inflateBytes(rest, &text))
                return false;
        } else {
            return false;
        }
        utf8 = true;
    }
    if (keyword.startsWith("Raw profile type exif") || keyword.startsWith("Raw profile type APP1")) {
        const QByteArray profile = decodeRawProfile(text);
        const QByteArray exifId("Exif\0\0", 6);
        // The profile may carry bytes in front of the Exif identifier, so it is searched for. The
        // bound of 7 leaves at least one byte behind the six of the identifier.
        for (int i = 0; i + 7 <= profile.size(); ++i) {
            if (profile.mid(i, 6) == exifId) {
                readTiffBytes(profile.mid(i + 6));
                break;
            }
        }
    } else if (keyword.startsWith("Raw profile type iptc")) {
        readPhotoshopResources(decodeRawProfile(text));
    } else if (keyword.startsWith("Raw profile type xmp")) {
        const QByteArray profile = decodeRawProfile(text);
        if (!profile.isEmpty()) {
            readXmp(profile);
            m_hasMetadata = true;
        }
    } else if (keyword.startsWith("XML:com.adobe.xmp")) {
        if (!text.isEmpty()) {
            readXmp(text);
            m_hasMetadata = true;
        }
    } else if (keyword.startsWith("Description")) {
        const QString t = utf8 ? QString::fromUtf8(text) : QString::fromLatin1(text);
        if (!t.trimmed().isEmpty())
            m_hasMetadata = true;
    }
    return true;
}

// Turns a profile stored as text back into bytes. The text is a name line, a decimal byte count
// and hex digits: a newline, "exif", a newline, "6", a newline and "457869660000" give the six
// bytes "Exif", 0, 0. Any failure in the head gives an empty array.
QByteArray FilePreviewLoader::decodeRawProfile(const QByteArray& text)
{
    const int size = text.size();
    // Starting at 1 passes over a newline in front of the name, so that the one found ends the
    // name line.
    int pos = text.indexOf('\n', 1);
    if (pos < 0)
        return QByteArray();
    ++pos;
    while (pos < size && (text[pos] == '\0' || text[pos] == '\n' || text[pos] == ' '))
        ++pos;
    int start = pos;
    while (pos < size && text[pos] >= '0' && text[pos] <= '9')
        ++pos;
    if (pos == start || pos >= size)
        return QByteArray();
    bool ok = false;
    const qint64 n = text.mid(start, pos - start).toLongLong(&ok);
    // Two digits are needed for each byte, so the count cannot exceed half of what is left. This
    // also bounds the reserve() below.
    if (!ok || n < 1 || n > (size - pos) / 2)
        return QByteArray();
    QByteArray out;
    out.reserve(int(n));
    int high = -1;
    qint64 digits = 0;
    for (; pos < size && digits < 2 * n; ++pos) {
        const char c = text[pos];
        int v = -1;
        if (c >= '0' && c <= '9')
            v = c - '0';
        else if (c >= 'a' && c <= 'f')
            v = c - 'a' + 10;
        else if (c == '\0')
            return QByteArray();
        // Line breaks and other characters that are not digits are passed over. If the text runs
        // out early, the result is shorter than the announced count.
        if (v < 0)
            continue;
        ++digits;
        if (high < 0) {
            high = v;
        } else {
            out.append(char((high << 4) | v));
            high = -1;
        }
    }
    return out;
}

bool FilePreviewLoader::inflateBytes(const QByteArray& input, QByteArray* output)
{
    // The unpacked size is not known beforehand, so the buffer starts at twice the input and
    // doubles as long as zlib finds it too small. An input of 1000 bytes tries 2000, 4000 and on
    // to 128000, then 131072 as the last attempt.
    uLong capacity = uLong(input.size()) * 2;
    if (capacity == 0)
        capacity = 2;
    bool last = false;
    for (;;) {
        QByteArray out(int(capacity), Qt::Uninitialized);
        uLongf produced = capacity;
        const int rc = uncompress(reinterpret_cast<Bytef*>(out.data()), &produced,
                                  reinterpret_cast<const Bytef*>(input.constData()), uLong(input.size()));
        if (rc == Z_OK) {
            out.truncate(int(produced));
            *output = out;
            return true;
        }
        // Only a buffer that was too small is worth another try; damaged data would fail at any
        // size.
        if (rc != Z_BUF_ERROR || last)
            return false;
        if (capacity * 2 <= kInflateLimit) {
            capacity *= 2;
        } else {
            capacity = kInflateLimit;
            last = true;
        }
    }
}

void FilePreviewLoader::readWebpChunks(QIODevice* device)
{
    if (!device->seek(0))
        return;
    const qint64 fileSize = device->size();
    const QByteArray header = device->read(12);
    // The size in the header leaves out its first 8 bytes. A file shorter than it announces is not
    // walked at all.
    if (header.size() < 12 || qint64(u32(header.constData() + 4, true)) + 8 > fileSize || fileSize <= 12)
        return;
    qint64 pos = 12;
    while (pos < fileSize) {
        const QByteArray head = device->read(8);
        if (head.size() < 8)
            break;
        const QByteArray code = head.left(4);
        const quint32 size = u32(head.constData() + 4, true);
        const qint64 end = pos + 8 + qint64(size);
        if (end > fileSize)
            break;
        if (code == "EXIF") {
            const QByteArray data = device->read(size);
            if (!data.isEmpty())
                readTiffBytes(data);
        } else if (code == "XMP ") {
            const QByteArray data = device->read(size);
            if (!data.isEmpty()) {
                readXmp(data);
                m_hasMetadata = true;
            }
        }
        // Chunks are padded to an even length: one at 12 with 5 bytes of data ends at 25, and the
        // next begins at 26. Seeking from the computed end also skips chunks that were not read.
        pos = end + (end & 1);
        if (!device->seek(pos))
            break;
    }
}

void FilePreviewLoader::readXmp(const QByteArray& bytesIn)
{
    QByteArray bytes = bytesIn;
    const int lt = bytes.indexOf('<');
    // Bytes ahead of the first tag would make the XML parser fail, so the text is cut to begin
    // there.
    if (lt > 0)
        bytes = bytes.mid(lt);
    if (bytes.isEmpty())
        return;
    // Namespaces are compared by their ending, so the front part of the address and the prefix
    // chosen by the writer do not matter.
    auto isNs = [](const QStringRef& ns, const char* end) { return ns.endsWith(QLatin1String(end)); };
    auto parseRating = [](const QString& text, int* out) {
        // A text that is no number, or is out of range, leaves an earlier rating in place.
        bool ok = false;
        const int v = text.trimmed().toInt(&ok, 10);
        if (ok && v >= -1 && v <= 5)
            *out = v;
    };
    QXmlStreamReader xml(bytes);
    xml.setNamespaceProcessing(true);
    // A keyword counts only as a list item in a bag within the subject element; the two flags keep
    // out items of other lists.
    bool inSubject = false, inBag = false;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        // Broken XML ends the loop, and the values found before it are kept.
        if (xml.hasError())
            break;
        if (token == QXmlStreamReader::StartElement) {
            const QXmlStreamAttributes attributes = xml.attributes();
            // The rating may be written as an attribute of an element or as an element of its own;
            // both forms are read.
            for (const QXmlStreamAttribute& a : attributes) {
                if (isNs(a.namespaceUri(), "xap/1.0/") && a.name().toString().toLower() == QLatin1String("rating")
                    && !a.value().isEmpty())
                    parseRating(a.value().toString(), &m_xmpRating);
            }
            const QString name = xml.name().toString().toLower();
            const QStringRef ns = xml.namespaceUri();
            if (isNs(ns, "xap/1.0/") && name == QLatin1String("rating")) {
                // Steps on to the text inside the element. If the element is empty, this is its
                // end tag with an empty text, which parseRating() ignores.
                xml.readNext();
                parseRating(xml.text().toString(), &m_xmpRating);
            } else if (isNs(ns, "dc/elements/1.1/") && name == QLatin1String("subject")) {
                inSubject = true;
            } else if (isNs(ns, "22-rdf-syntax-ns#") && name == QLatin1String("bag") && inSubject) {
                inBag = true;
            } else if (isNs(ns, "22-rdf-syntax-ns#") && name == QLatin1String("li") && inSubject && inBag) {
                xml.readNext();
                QString text = xml.text().toString().trimmed();
                if (!text.isEmpty()) {
                    text.replace(QLatin1Char(','), QLatin1Char('_'));
                    m_xmpKeywords.append(text);
                }
            }
        } else if (token == QXmlStreamReader::EndElement) {
            const QString name = xml.name().toString().toLower();
            const QStringRef ns = xml.namespaceUri();
            if (isNs(ns, "dc/elements/1.1/") && name == QLatin1String("subject")) {
                inSubject = false;
                // Leaving the subject clears both flags, so a bag that follows elsewhere does not
                // count as keywords.
                inBag = false;
            } else if (isNs(ns, "22-rdf-syntax-ns#") && name == QLatin1String("bag") && inSubject) {
                inBag = false;
            }
        }
    }
}
