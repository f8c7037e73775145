#include "image/metafile/MetadataFiles.h"

#include "image/DecodeLimits.h"
#include "image/Exif.h"
#include "image/ExifPrivate.h"
#include "image/ImageFormat.h"
#include "image/MetadataLock.h"
#include "image/cr3/Cr3Reader.h"
#include "common/fs/FileOperations.h"
#include "image/heif/HeifReader.h"
#include "image/project/ProjectImage.h"
#include "common/fs/AtomicFile.h"
#include "common/fs/AtomicWrite.h"
#include "common/fs/RegularFile.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QMutexLocker>
#include <QtEndian>

#include <algorithm>
#include <climits>
#include <limits>

#include <unistd.h>

namespace IMG {

const char* const MetadataFiles::MimeType = "application/x-duskmeadow-exif";

namespace {

constexpr int UnknownImageTypeError = 11;

bool isProjectPath(const QString& path)
{
    return path.endsWith(QLatin1String(".dmxprj"), Qt::CaseInsensitive);
}

QByteArray tinyJpeg(QRgb fill)
{
    QImage pixel(1, 1, QImage::Format_ARGB32);
    pixel.fill(fill);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    pixel.save(&buffer, "jpeg");
    return bytes;
}


// The write step: hands the value's blocks to an opened image and writes them.
void writeStep(const ExifPrivate* d, Exiv2::Image& image)
{
    QMutexLocker lock(&metadataLock());
    if (exiv2CanWrite(image, Exiv2::mdExif))
        image.setExifData(d->exif);
    if (exiv2CanWrite(image, Exiv2::mdIptc))
        image.setIptcData(d->iptc);
    if (exiv2CanWrite(image, Exiv2::mdXmp)) {
        image.setXmpData(d->xmp);
        image.writeXmpFromPacket(d->xmp.usePacket());
    }
    if (exiv2CanWrite(image, Exiv2::mdComment))
        image.setComment(d->comment);
    if (exiv2CanWrite(image, Exiv2::mdIccProfile)) {
        if (d->iccProfile.isEmpty()) {
            image.clearIccProfile();
        } else {
            Exiv2::DataBuf buf(reinterpret_cast<const Exiv2::byte*>(d->iccProfile.constData()),
                               long(d->iccProfile.size()));
            image.setIccProfile(buf, false);
        }
    }
    image.writeMetadata();
}

} // namespace

Exiv2::Image::AutoPtr openBytes(const QByteArray& bytes)
{
    return Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(bytes.constData()),
                                     long(bytes.size()));
}

namespace {

// The blocks an image had read when its reading failed part way.
void keepWhatWasRead(ExifPrivate* d, Exiv2::Image* image)
{
    if (!image)
        return;
    try {
        copyFromExiv2Image(d, *image);
    } catch (...) {
    }
}

// The library's QuickTime reader lists an "ftyp" box's brands for as many bytes as the box
// claims, reading on past the end of the data: a box of a few bytes claiming hundreds of
// megabytes took gigabytes of memory and minutes. Such a claim within the file's first
// megabyte (where the box lies) marks the video as damaged, and the library does not read it.
bool quickTimeBrandsFit(Exiv2::Image& image)
{
    constexpr int QuickTimeType = 22; // Exiv2::ImageType::qtime
    if (image.imageType() != QuickTimeType)
        return true;
    Exiv2::BasicIo& io = image.io();
    // A file that cannot be opened or holds nothing: the library's own reading says so.
    if (io.open() != 0)
        return true;
    const long size = io.size();
    if (size <= 0) {
        io.close();
        return true;
    }
    const Exiv2::DataBuf head = io.read(std::min<long>(size, 1L << 20));
    io.close();
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(head.pData_), int(head.size_));
    for (int at = bytes.indexOf("ftyp", 4); at >= 4; at = bytes.indexOf("ftyp", at + 1)) {
        quint64 claimed = qFromBigEndian<quint32>(bytes.constData() + at - 4);
        if (claimed == 1) {
            // The 64-bit size after the type.
            if (at + 12 > bytes.size())
                return false;
            claimed = qFromBigEndian<quint64>(bytes.constData() + at + 4);
        }
        if (claimed < 8 || claimed > quint64(size) - quint64(at - 4))
            return false;
    }
    return true;
}

// Reads the metadata of the image open() gives into d. A failure leaves its text in d with what
// was read before it, and returns the library's error code (-1 when the library did not say).
template <typename Open>
int readWithExiv2(ExifPrivate* d, Open open)
{
    Exiv2::Image::AutoPtr image;
    try {
        image = open();
        if (image.get() && !quickTimeBrandsFit(*image)) {
            d->errorText = QStringLiteral("metadata cannot be read: damaged video data");
            return -1;
        }
        if (image.get()) {
            image->readMetadata();
            copyFromExiv2Image(d, *image);
        }
    } catch (const Exiv2::AnyError& e) {
        d->errorText = QString::fromLocal8Bit(e.what());
        keepWhatWasRead(d, image.get());
        return e.code();
    } catch (...) {
        d->errorText = QStringLiteral("metadata cannot be read");
        keepWhatWasRead(d, image.get());
        return -1;
    }
    return 0;
}

// The whole stream of an image opened on memory; empty when nothing came back.
QByteArray writtenBytes(Exiv2::Image& image)
{
    Exiv2::BasicIo& io = image.io();
    io.seek(0, Exiv2::BasicIo::beg);
    const Exiv2::DataBuf written = io.read(long(io.size()));
    if (written.size_ < 1)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(written.pData_), int(written.size_));
}

// Replaces bytes with what the image wrote; false, leaving them, when nothing came back.
bool takeWrittenBytes(Exiv2::Image& image, QByteArray& bytes)
{
    const QByteArray written = writtenBytes(image);
    if (written.isEmpty())
        return false;
    bytes = written;
    return true;
}

// Drops the white point and primaries tags where they are present.
void eraseColourTags(Exiv2::ExifData& exif)
{
    for (const char* key : {"Exif.Image.WhitePoint", "Exif.Image.PrimaryChromaticities"}) {
        auto it = exif.findKey(Exiv2::ExifKey(key));
        if (it != exif.end())
            exif.erase(it);
    }
}

// Whether the segments of JPEG bytes before the scan may hold a colour profile: false only
// when they can be followed to the scan and none of them is an ICC_PROFILE segment.
bool jpegMayHoldProfile(const QByteArray& bytes)
{
    const auto at = [&](int i) { return uchar(bytes.at(i)); };
    if (bytes.size() < 4 || at(0) != 0xFF || at(1) != 0xD8)
        return true;
    int pos = 2;
    while (pos + 4 <= bytes.size() && at(pos) == 0xFF) {
        const uchar marker = at(pos + 1);
        if (marker == 0xDA)
            return false;
        if (marker == 0xFF || marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9))
            return true;
        const int length = at(pos + 2) << 8 | at(pos + 3);
        if (length < 2)
            return true;
        if (marker == 0xE2 && bytes.mid(pos + 4, 11) == "ICC_PROFILE")
            return true;
        pos += 2 + length;
    }
    return true;
}

// This library version reports no access mode for ICC profiles of any image type, so the
// profile is handed over in a second pass for the types that store one (JPEG, PNG, TIFF).
bool syncIccProfile(QByteArray& bytes, const QByteArray& profile)
{
    // Nothing to hand over and nothing to clear: the second read of the blocks is skipped.
    if (profile.isEmpty() && !jpegMayHoldProfile(bytes))
        return true;
    try {
        Exiv2::Image::AutoPtr image = openBytes(bytes);
        if (!image.get())
            return false;
        const std::string mime = image->mimeType();
        if (mime != "image/jpeg" && mime != "image/png" && mime != "image/tiff")
            return true;
        const Exiv2::AccessMode mode = image->checkMode(Exiv2::mdIccProfile);
        if (mode == Exiv2::amWrite || mode == Exiv2::amReadWrite)
            return true; // the write step has handled it
        image->readMetadata();
        if (profile.isEmpty()) {
            if (!image->iccProfileDefined())
                return true;
            image->clearIccProfile();
        } else {
            Exiv2::DataBuf buf(reinterpret_cast<const Exiv2::byte*>(profile.constData()),
                               long(profile.size()));
            image->setIccProfile(buf, false);
        }
        {
            QMutexLocker lock(&metadataLock());
            image->writeMetadata();
        }
        return takeWrittenBytes(*image, bytes);
    } catch (...) {
        return false;
    }
}

bool readWholeFile(const QString& path, QByteArray& bytes)
{
    QFile file;
    if (!RegularFile::open(file, path, qint64(INT_MAX) - 1))
        return false;
    bytes = RegularFile::readUpTo(file, qint64(INT_MAX) - 1);
    return file.error() == QFile::NoError;
}

// A JPEG file's segments before its first scan, read without the compressed data after them.
struct JpegHead {
    QByteArray bytes; // from the start of the file up to the scan's marker
    qint64 scanStart = -1;
};

// Follows the segment lengths from the start marker to the first scan marker. Anything but a
// plain chain of segments (fill bytes, a stray marker, a cut file) answers false, and such
// files take the whole-file route.
bool readJpegHead(QFile& file, JpegHead* head)
{
    constexpr qint64 MostHeadBytes = qint64(64) << 20;
    const qint64 size = file.size();
    QByteArray& bytes = head->bytes;
    auto have = [&](qint64 end) {
        if (end <= bytes.size())
            return true;
        if (end > size || end > MostHeadBytes)
            return false;
        const qint64 wanted = qMin(size, qMax(end, qint64(bytes.size()) + (qint64(64) << 10)));
        const QByteArray more = file.read(wanted - bytes.size());
        bytes.append(more);
        return end <= bytes.size();
    };
    if (!file.seek(0) || !have(4))
        return false;
    const auto byteAt = [&](qint64 i) { return uchar(bytes.at(int(i))); };
    if (byteAt(0) != 0xFF || byteAt(1) != 0xD8)
        return false;
    qint64 pos = 2;
    for (;;) {
        if (!have(pos + 4) || byteAt(pos) != 0xFF)
            return false;
        const uchar marker = byteAt(pos + 1);
        if (marker == 0xDA) {
            bytes.truncate(int(pos));
            head->scanStart = pos;
            return true;
        }
        // Markers without a length, and a second start or an end before any scan.
        if (marker == 0xFF || marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD9))
            return false;
        const qint64 length = qint64(byteAt(pos + 2)) << 8 | byteAt(pos + 3);
        if (length < 2)
            return false;
        pos += 2 + length;
    }
}

// Stands in for the scan data while the head is rewritten: the library copies everything
// from the scan marker on unchanged.
const QByteArray& scanStandIn()
{
    static const QByteArray bytes("\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00\xFF\xD9", 12);
    return bytes;
}

enum class HeadSave { Saved, Failed, WholeFile };

// Rewrites only the metadata segments of a JPEG file and streams its scan data from the old
// file into the temporary file that replaces it.
HeadSave saveJpegHead(Exif& exif, const QString& path, QString* error)
{
    QFile source;
    if (!RegularFile::open(source, path, std::numeric_limits<qint64>::max()))
        return HeadSave::Failed;
    JpegHead head;
    if (!readJpegHead(source, &head))
        return HeadSave::WholeFile;
    QByteArray bytes = head.bytes + scanStandIn();
    if (!MetadataFiles::save(exif, bytes))
        return HeadSave::Failed;
    if (!bytes.endsWith(scanStandIn()) || !bytes.startsWith("\xFF\xD8"))
        return HeadSave::WholeFile;
    bytes.chop(scanStandIn().size());

    // The one road that replaces files: written beside the file (the one a link names), synced,
    // renamed over it; a failed write or sync leaves it as it was, with the reason.
    FS::AtomicFile target(path, QStringLiteral("metadata"));
    if (!target.open(error))
        return HeadSave::Failed;
    // Each write is unbuffered: a failed one is remembered and named by finish.
    if (target.device()->write(bytes) != bytes.size()) {
        target.finish(error);
        return HeadSave::Failed;
    }
    // The scan data is copied by the kernel where it can; what it leaves goes through memory.
    qint64 copied = 0;
    {
        const qint64 tail = source.size() - head.scanStart;
        loff_t from = loff_t(head.scanStart);
        while (copied < tail) {
            const ssize_t n = ::copy_file_range(source.handle(), &from, target.handle(), nullptr,
                                                size_t(tail - copied), 0);
            if (n <= 0)
                break;
            copied += n;
        }
    }
    if (!source.seek(head.scanStart + copied))
        return HeadSave::Failed;
    QByteArray chunk;
    while (!source.atEnd()) {
        chunk = source.read(qint64(4) << 20);
        if (chunk.isEmpty())
            return HeadSave::Failed;
        if (target.device()->write(chunk) != chunk.size()) {
            target.finish(error);
            return HeadSave::Failed;
        }
    }
    if (source.error() != QFile::NoError)
        return HeadSave::Failed;
    return target.finish(error) && target.commit(error) ? HeadSave::Saved : HeadSave::Failed;
}

void removeGpsFromImage(Exiv2::Image& image)
{
    Exiv2::ExifData& exif = image.exifData();
    for (auto it = exif.begin(); it != exif.end();) {
        if (it->key().compare(0, 13, "Exif.GPSInfo.") == 0)
            it = exif.erase(it);
        else
            ++it;
    }
    Exiv2::XmpData& xmp = image.xmpData();
    for (auto it = xmp.begin(); it != xmp.end();) {
        if (it->key().compare(0, 12, "Xmp.exif.GPS") == 0)
            it = xmp.erase(it);
        else
            ++it;
    }
}

// Clears everything but the ICC profile.
void removeAllFromImage(Exiv2::Image& image)
{
    image.clearExifData();
    image.clearIptcData();
    image.clearXmpPacket();
    image.clearXmpData();
    image.clearComment();
}

enum class Strip { All, Gps };

// Strips the bytes of one encoded picture in memory; GIF and BMP are never written to.
bool stripBytes(QByteArray& bytes, Strip what, bool* changed)
{
    QMutexLocker lock(&metadataLock());
    initExiv2();
    *changed = false;
    // GIF and Windows bitmaps are recognised here too: this library build may not open them.
    if (bytes.startsWith("GIF87a") || bytes.startsWith("GIF89a") || bytes.startsWith("BM"))
        return true;
    // Other formats would reach the library's media readers, which can hang on damaged data.
    if (!exiv2ReadsBytes(bytes) || !fitsForRewrite(bytes))
        return false;
    try {
        Exiv2::Image::AutoPtr image = openBytes(bytes);
        if (!image.get())
            return false;
        image->readMetadata();
        const std::string mime = image->mimeType();
        if (mime == "image/gif" || mime == "image/x-ms-bmp")
            return true;
        if (what == Strip::All)
            removeAllFromImage(*image);
        else
            removeGpsFromImage(*image);
        image->writeMetadata();
        *changed = takeWrittenBytes(*image, bytes);
        return *changed;
    } catch (...) {
        return false;
    }
}

bool stripFile(const QString& path, bool keepFileTime, Strip what, QString* error)
{
    if (FS::AtomicFile::writtenFileOf(path, error).isEmpty())
        return false;
    qint64 creation = 0, modification = 0;
    const bool haveTimes = keepFileTime && FS::fileTime(path, &creation, &modification);

    bool result = false;
    if (isProjectPath(path)) {
        QByteArray meta = readProjectMetadata(path);
        if (meta.isEmpty()) {
            result = true;
        } else if (what == Strip::All) {
            result = writeProjectMetadata(path, tinyJpeg(0xFF000000u), error);
        } else {
            bool changed = false;
            result = stripBytes(meta, what, &changed) && writeProjectMetadata(path, meta, error);
        }
    } else {
        QByteArray bytes;
        bool changed = false;
        const bool ok = readWholeFile(path, bytes) && stripBytes(bytes, what, &changed);
        result = ok && (!changed || FS::writeFileAtomically(path, bytes, error));
    }

    if (result && haveTimes)
        FS::setFileTime(path, creation, modification);
    return result;
}

} // namespace

void MetadataFiles::load(Exif& exif, const QString& path)
{
    exif.clear();
    if (isProjectPath(path)) {
        const QByteArray bytes = readProjectMetadata(path);
        if (!bytes.isEmpty())
            load(exif, bytes);
        return;
    }
    initExiv2();
    // The library opens the file by name: a FIFO would block it and a device never ends. A
    // missing file goes on as before and is read as holding nothing.
    RegularFile::Refusal why = RegularFile::Refusal::None;
    if (!RegularFile::check(path, std::numeric_limits<qint64>::max(), &why) && why != RegularFile::Refusal::Missing) {
        exif.d_func()->errorText = RegularFile::refusalText(why);
        exif.rebuildEntries();
        return;
    }
    // A JPEG file's metadata all lies before its first scan: that head is read once and the
    // library reads it from memory, instead of opening the file for each format it tries.
    QByteArray jpegHead;
    bool heif = formatOfFile(path) == QLatin1String("raw.heif");
    {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly | QIODevice::Unbuffered)) {
            // Unbuffered: a buffered read would fetch a whole block for these few bytes.
            const QByteArray start = file.read(64);
            JpegHead head;
            if (!heif && start.startsWith("\xFF\xD8") && readJpegHead(file, &head))
                jpegHead = head.bytes + scanStandIn();
            // HEIF by name or, as the image value decodes it, by content.
            heif = heif || HEIF::isHeifData(start);
        }
    }
    if (!Exiv2::enableBMFF(true) && heif && loadHeif(exif, path))
        return;

    ExifPrivate* d = exif.d_func();
    QMutexLocker lock(&metadataLock());
    // Whatever was read before an error stays (a camera file cut off after its header).
    const int error = readWithExiv2(d, [&] {
        return jpegHead.isEmpty() ? Exiv2::ImageFactory::open(QFile::encodeName(path).toStdString())
                                  : openBytes(jpegHead);
    });
    if (error == UnknownImageTypeError && path.endsWith(QLatin1String(".cr3"), Qt::CaseInsensitive)
        && readCr3(exif, path))
        d->errorText.clear();
    // The library's own HEIF support misses Exif blocks stored without the "Exif" identifier
    // (as libheif writes them); the HEIF reader finds those. It runs without the lock.
    if (heif && d->exif.empty()) {
        lock.unlock();
        const QByteArray profile = d->iccProfile;
        if (loadHeif(exif, path)) {
            if (d->iccProfile.isEmpty())
                d->iccProfile = profile;
            return;
        }
        lock.relock();
    }
    exif.rebuildEntries();
}

void MetadataFiles::load(Exif& exif, const QByteArray& bytes)
{
    exif.clear();
    initExiv2();
    ExifPrivate* d = exif.d_func();
    if (bytes.isEmpty()) {
        exif.rebuildEntries();
        return;
    }
    if (quint64(bytes.size()) > MaxMetadataBytes) {
        d->errorText = QStringLiteral("metadata cannot be read: the data is too large");
        exif.rebuildEntries();
        return;
    }
    // The library's media readers can loop for ever on damaged boxes held in memory (they do
    // not from a file), so only the picture formats that carry metadata reach it, and HEIF
    // goes through the HEIF reader.
    if (HEIF::isHeifData(bytes)) {
        if (!loadHeifData(exif, bytes)) {
            exif.clear();
            d->errorText = QStringLiteral("metadata cannot be read");
            exif.rebuildEntries();
        }
        return;
    }
    if (!exiv2ReadsBytes(bytes)) {
        d->errorText = QStringLiteral("metadata cannot be read from this format");
        exif.rebuildEntries();
        return;
    }
    QMutexLocker lock(&metadataLock());
    readWithExiv2(d, [&] { return openBytes(bytes); });
    exif.rebuildEntries();
}

bool MetadataFiles::loadHeif(Exif& exif, const QString& path)
{
    QByteArray block;
    QByteArray profile;
    if (!HEIF::readMetadata(path, block, profile))
        return false;
    return loadHeifBlocks(exif, block, profile);
}

bool MetadataFiles::loadHeifData(Exif& exif, const QByteArray& bytes)
{
    QByteArray block;
    QByteArray profile;
    if (!HEIF::readMetadataData(bytes, block, profile))
        return false;
    return loadHeifBlocks(exif, block, profile);
}

bool MetadataFiles::loadHeifBlocks(Exif& exif, const QByteArray& block, const QByteArray& profile)
{
    ExifPrivate* d = exif.d_func();
    if (!profile.isEmpty())
        d->iccProfile = profile;
    Exiv2::ExifData exifData;
    Exiv2::IptcData iptcData;
    Exiv2::XmpData xmpData;
    // The block starts with a 4-byte big-endian field giving the distance from its end to the
    // TIFF header: 6 when the "Exif\0\0" identifier is kept, 0 when it is not (libheif writes
    // the latter).
    qint64 start = -1;
    if (block.size() >= 4) {
        const uchar* p = reinterpret_cast<const uchar*>(block.constData());
        start = 4 + qint64(quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]);
    }
    if (start >= 4 && start + 8 <= block.size()) {
        initExiv2();
        try {
            Exiv2::TiffParser::decode(exifData, iptcData, xmpData,
                                      reinterpret_cast<const Exiv2::byte*>(block.constData()) + start,
                                      uint32_t(block.size() - start));
        } catch (...) {
            exifData.clear();
            iptcData.clear();
            xmpData.clear();
        }
    }
    d->exif = exifData;
    d->iptc = iptcData;
    d->xmp = xmpData;
    exif.rebuildEntries();
    return true;
}

bool MetadataFiles::save(Exif& exif, const QString& path, QString* error)
{
    // A link to nothing is refused in words, with nothing made where it points.
    if (FS::AtomicFile::writtenFileOf(path, error).isEmpty())
        return false;
    if (isProjectPath(path)) {
        QByteArray meta = readProjectMetadata(path);
        if (meta.isEmpty())
            meta = tinyJpeg(0xFF000000u);
        if (!save(exif, meta))
            return false;
        return writeProjectMetadata(path, meta, error);
    }
    // JPEG files keep their scan data as it is; only the segments before it are rewritten.
    const HeadSave head = saveJpegHead(exif, path, error);
    if (head != HeadSave::WholeFile)
        return head == HeadSave::Saved;
    QByteArray bytes;
    if (!readWholeFile(path, bytes) || bytes.isEmpty())
        return false;
    if (!save(exif, bytes))
        return false;
    return FS::writeFileAtomically(path, bytes, error);
}

bool MetadataFiles::save(Exif& exif, QByteArray& bytes)
{
    QByteArray work = bytes;
    if (!exif.save(work))
        return false;
    initExiv2();
    if (!syncIccProfile(work, exif.iccProfile()))
        return false;
    bytes = work;
    return true;
}

int MetadataFiles::colorSpaceOfProfile(const QByteArray& profile)
{
    if (profile.isEmpty())
        return 1;
    if (profile.size() <= 55)
        return 65535;
    return profile.mid(52, 4) == "sRGB" ? 1 : 65535;
}

void MetadataFiles::prepareForImage(Exif& exif, int width, int height, bool removeColorTags)
{
    exif.removeEntry(22);
    exif.setValue(23, QString::number(width));
    exif.setValue(24, QString::number(height));
    exif.setValue(35, colorSpaceOfProfile(exif.iccProfile()));
    exif.setValue(2, QStringLiteral("Duskmeadow"));
    ExifPrivate* d = exif.d_func();
    initExiv2();
    try {
        Exiv2::ExifThumb thumb(d->exif);
        thumb.erase();
    } catch (...) {
    }
    if (removeColorTags) {
        try {
            eraseColourTags(d->exif);
        } catch (...) {
        }
    }
}

bool MetadataFiles::saveForImage(Exif& exif, QByteArray& bytes, int width, int height,
                                 bool removeColorTags)
{
    prepareForImage(exif, width, height, removeColorTags);
    return save(exif, bytes);
}

QByteArray MetadataFiles::toJpegData(const Exif& exif)
{
    const QByteArray plain = tinyJpeg(0xFFFFFFFFu);
    if (exif.isEmpty())
        return plain;
    Exif copy(exif);
    ExifPrivate* d = copy.d_func();
    initExiv2();
    try {
        Exiv2::ExifThumb thumb(d->exif);
        thumb.erase();
        eraseColourTags(d->exif);
        Exiv2::Image::AutoPtr image = openBytes(plain);
        if (!image.get())
            return plain;
        writeStep(d, *image);
        const QByteArray written = writtenBytes(*image);
        return written.isEmpty() ? plain : written;
    } catch (...) {
        return plain;
    }
}

bool MetadataFiles::removeMetadata(const QString& path, bool keepFileTime, QString* error)
{
    return stripFile(path, keepFileTime, Strip::All, error);
}

bool MetadataFiles::removeGps(const QString& path, bool keepFileTime, QString* error)
{
    return stripFile(path, keepFileTime, Strip::Gps, error);
}

} // namespace IMG
