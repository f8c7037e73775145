// Reading the metadata of files and encoded buffers, and writing it back.
#include "image/Exif.h"

#include "image/DecodeLimits.h"
#include "image/ExifPrivate.h"
#include "image/PngChunks.h"
#include "image/MetadataLock.h"
#include "image/metafile/MetadataFiles.h"

#include <QMutexLocker>
#include <QtEndian>

#include <atomic>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace IMG {

void copyFromExiv2Image(ExifPrivate* d, Exiv2::Image& image)
{
    // The image is thrown away after this, so its lists are taken rather than copied.
    const bool fromPacket = image.writeXmpFromPacket();
    d->exif = std::move(image.exifData());
    d->iptc = std::move(image.iptcData());
    d->xmp = std::move(image.xmpData());
    // The packet as read: asked for with writing from data, the library would first encode
    // the parsed data into a new one, which is only wanted when the packet is written.
    image.writeXmpFromPacket(true);
    d->xmp.setPacket(image.xmpPacket());
    image.writeXmpFromPacket(fromPacket);
    d->xmp.usePacket(fromPacket);
    d->comment = image.comment();
    Exiv2::DataBuf* icc = image.iccProfile();
    if (image.iccProfileDefined() && icc && icc->size_ >= 1)
        d->iccProfile = QByteArray(reinterpret_cast<const char*>(icc->pData_), int(icc->size_));
    else
        d->iccProfile.clear();
}

bool exiv2CanWrite(Exiv2::Image& image, Exiv2::MetadataId id)
{
    const Exiv2::AccessMode mode = image.checkMode(id);
    return mode == Exiv2::amWrite || mode == Exiv2::amReadWrite;
}

bool fitsForRewrite(const QByteArray& bytes)
{
    return IMG::pngChunksFit(bytes, false);
}


// Files go through the metadata file operations: project files, HEIF without the library's
// own support, Canon CR3 and atomic rewrites are handled there.
void Exif::load(const QString& path)
{
    MetadataFiles::load(*this, path);
}

void Exif::load(const QByteArray& bytes)
{
    MetadataFiles::load(*this, bytes);
}

bool exiv2ReadsBytes(const QByteArray& bytes)
{
    if (bytes.isEmpty() || quint64(bytes.size()) > MaxMetadataBytes)
        return false;
    const bool jpeg = bytes.startsWith("\xFF\xD8\xFF");
    const bool tiff = bytes.startsWith(QByteArray("II*\0", 4)) || bytes.startsWith(QByteArray("MM\0*", 4));
    const bool png = bytes.startsWith("\x89PNG\r\n\x1A\n");
    const bool webp = bytes.size() >= 12 && bytes.startsWith("RIFF") && bytes.mid(8, 4) == "WEBP";
    return jpeg || tiff || png || webp;
}

namespace {

std::atomic<bool> g_absentTagsShortcut{true};

// What the synced tags a value lacks stand for in XMP and IPTC: their samples converted by the
// library, the keys it makes in the order it makes them. The samples are fixed, so the keys
// depend only on which tags are absent; converting them on every save walked the library's
// whole conversion table twice.
struct AbsentTagKeys {
    bool xmpConverted = false;  // false when the conversion to XMP threw
    bool iptcConverted = false; // false when the conversion on to IPTC threw
    std::vector<Exiv2::XmpKey> xmp;
    std::vector<std::string> iptc;
};

AbsentTagKeys convertAbsent(const Exiv2::ExifData& absent)
{
    AbsentTagKeys keys;
    Exiv2::XmpData absentXmp;
    try {
        Exiv2::copyExifToXmp(absent, absentXmp);
        for (const Exiv2::Xmpdatum& x : absentXmp)
            keys.xmp.emplace_back(x.key());
        keys.xmpConverted = true;
        Exiv2::IptcData absentIptc;
        Exiv2::copyXmpToIptc(absentXmp, absentIptc);
        for (const Exiv2::Iptcdatum& r : absentIptc)
            keys.iptc.push_back(r.key());
        keys.iptcConverted = true;
    } catch (...) {
    }
    return keys;
}

// The keys for one set of absent rows (each row's place in the tag table), made once.
std::shared_ptr<const AbsentTagKeys> absentTagKeys(const std::vector<int>& rows, const Exiv2::ExifData& absent)
{
    static std::mutex lock;
    static std::map<std::vector<int>, std::shared_ptr<const AbsentTagKeys>> known;
    {
        std::lock_guard<std::mutex> guard(lock);
        const auto it = known.find(rows);
        if (it != known.end())
            return it->second;
    }
    auto keys = std::make_shared<const AbsentTagKeys>(convertAbsent(absent));
    std::lock_guard<std::mutex> guard(lock);
    // Sixteen synced tags make at most 65,536 sets; files seldom lack more than a few kinds.
    if (known.size() >= 4096)
        known.clear();
    known.emplace(rows, keys);
    return keys;
}

} // namespace

void setAbsentTagsShortcut(bool on)
{
    g_absentTagsShortcut = on;
}

// Keeps IPTC and XMP in step with the synced Exif tags.
void Exif::mirrorSyncedTags()
{
    const bool hadIptc = !d->iptc.empty();
    const bool hadXmp = !d->xmp.empty();
    // Without IPTC or XMP there is nothing to keep in step.
    if (!hadIptc && !hadXmp)
        return;
    Exiv2::ExifData present;
    Exiv2::ExifData absent;
    std::vector<int> absentRows;
    try {
        const std::vector<std::unique_ptr<ParsedExifKey>>& keys = exifTableKeys();
        const ExifIndex index(d->exif);
        for (int row = 0; row < tagTable().size(); ++row) {
            const ExifTagInfo& info = tagTable().at(row);
            if (!info.synced)
                continue;
            const ParsedExifKey& key = *keys[size_t(row)];
            if (!key.key)
                throw Exiv2::Error(Exiv2::kerInvalidKey, info.key.toStdString());
            if (const Exiv2::Exifdatum* datum = index.find(key)) {
                present.add(*datum);
            } else {
                // As absent[key] = sample: a datum of the tag's own type read from the text.
                Exiv2::Exifdatum sample(*key.key);
                sample = info.syncSample.toStdString();
                absent.add(sample);
                absentRows.push_back(row);
            }
        }
        std::shared_ptr<const AbsentTagKeys> made;
        if (g_absentTagsShortcut)
            made = absentTagKeys(absentRows, absent);
        else
            made = std::make_shared<const AbsentTagKeys>(convertAbsent(absent));
        if (made->xmpConverted) {
            for (const Exiv2::XmpKey& key : made->xmp) {
                auto it = d->xmp.findKey(key);
                if (it != d->xmp.end())
                    d->xmp.erase(it);
            }
        }
        if (made->iptcConverted) {
            for (const std::string& key : made->iptc) {
                for (auto it = d->iptc.begin(); it != d->iptc.end();) {
                    if (it->key() == key)
                        it = d->iptc.erase(it);
                    else
                        ++it;
                }
            }
        }
    } catch (...) {
    }
    // With no synced tag present the conversions below find nothing to convert: every one of
    // the library's rules starts by looking up its Exif tag.
    if (present.empty())
        return;
    try {
        if (hadIptc) {
            Exiv2::XmpData presentXmp;
            Exiv2::copyExifToXmp(present, presentXmp);
            Exiv2::copyXmpToIptc(presentXmp, d->iptc);
        }
    } catch (...) {
    }
    try {
        if (hadXmp)
            Exiv2::copyExifToXmp(present, d->xmp);
    } catch (...) {
    }
}

bool Exif::writeTo(void* opened)
{
    auto* image = static_cast<Exiv2::Image*>(opened);
    QMutexLocker lock(&metadataLock());
    if (exiv2CanWrite(*image, Exiv2::mdExif))
        image->setExifData(d->exif);
    if (exiv2CanWrite(*image, Exiv2::mdIptc))
        image->setIptcData(d->iptc);
    if (exiv2CanWrite(*image, Exiv2::mdXmp)) {
        image->setXmpData(d->xmp);
        image->writeXmpFromPacket(d->xmp.usePacket());
    }
    if (exiv2CanWrite(*image, Exiv2::mdComment))
        image->setComment(d->comment);
    if (exiv2CanWrite(*image, Exiv2::mdIccProfile)) {
        if (d->iccProfile.isEmpty()) {
            image->clearIccProfile();
        } else {
            Exiv2::DataBuf buf(reinterpret_cast<const Exiv2::byte*>(d->iccProfile.constData()),
                               long(d->iccProfile.size()));
            image->setIccProfile(buf, false);
        }
    }
    image->writeMetadata();
    return true;
}

bool Exif::save(const QString& path, QString* error)
{
    return MetadataFiles::save(*this, path, error);
}

bool Exif::saveForImage(QByteArray& bytes, int width, int height, bool removeColorTags)
{
    return MetadataFiles::saveForImage(*this, bytes, width, height, removeColorTags);
}

void Exif::prepareForImage(int width, int height, bool removeColorTags)
{
    MetadataFiles::prepareForImage(*this, width, height, removeColorTags);
}

QByteArray Exif::toJpegData() const
{
    return MetadataFiles::toJpegData(*this);
}

bool Exif::removeMetadata(const QString& path, bool keepFileTime, QString* error)
{
    return MetadataFiles::removeMetadata(path, keepFileTime, error);
}

bool Exif::removeGps(const QString& path, bool keepFileTime, QString* error)
{
    return MetadataFiles::removeGps(path, keepFileTime, error);
}

bool Exif::save(QByteArray& bytes)
{
    settleEntries();
    initExiv2();
    mirrorSyncedTags();
    if (bytes.isEmpty())
        return false;
    if (!exiv2ReadsBytes(bytes)) {
        d->errorText = QStringLiteral("metadata cannot be written to this format");
        return false;
    }
    if (!fitsForRewrite(bytes)) {
        d->errorText = QStringLiteral("metadata cannot be written: damaged picture data");
        return false;
    }
    try {
        Exiv2::Image::AutoPtr image = openBytes(bytes);
        if (!image.get())
            return false;
        if (!writeTo(image.get()))
            return false;
        Exiv2::BasicIo& io = image->io();
        io.seek(0, Exiv2::BasicIo::beg);
        const Exiv2::DataBuf written = io.read(long(io.size()));
        if (written.size_ < 1)
            return false;
        bytes = QByteArray(reinterpret_cast<const char*>(written.pData_), int(written.size_));
        d->errorText.clear();
        return true;
    } catch (const Exiv2::AnyError& e) {
        d->errorText = QString::fromLocal8Bit(e.what());
        return false;
    } catch (...) {
        d->errorText = QStringLiteral("metadata cannot be written");
        return false;
    }
}

} // namespace IMG
