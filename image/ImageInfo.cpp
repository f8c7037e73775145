/*
 * Gathers one file's facts and turns them into titled text rows for display. One constructor reads
 * the disk and the other takes given values; both fill the same fields, which the text methods
 * format on demand. Those methods give an empty string for a value that is zero or unset. rows()
 * joins their results with the metadata and, where the flags ask, the thumbnail and colour
 * profile.
 */
#include "image/ImageInfo.h"

#include "common/fs/FileOperations.h"
#include "common/shell/CoLanguage.h"
#include "common/shell/DateTimeFormat.h"
#include "common/text/FormatByteSize.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QTime>

#include <lcms2.h>

namespace IMG {

namespace {

QString tr(const char* key)
{
    return QCoreApplication::translate("ImageInfo", key);
}

QString dateTimeText(const QDateTime& time)
{
    if (!time.isValid())
        return QString();
    return DateTimeFormat::format(time);
}

QString secondsText(qint64 seconds)
{
    // Zero is what a time holds when it was never filled in, so it gives no text instead of a date
    // in 1970.
    if (seconds <= 0)
        return QString();
    return dateTimeText(QDateTime::fromSecsSinceEpoch(seconds));
}

QString profileText(cmsHPROFILE profile, cmsInfoType type)
{
    char buffer[129] = {0};
    // lcms2 is told of 128 bytes although the buffer has 129: the last one stays free for the
    // terminator set below, so the text ends inside the buffer however long it is.
    const cmsUInt32Number n = cmsGetProfileInfoASCII(profile, type, "en", "US", buffer, 128);
    if (n == 0)
        return QString();
    buffer[128] = 0;
    return QString::fromLatin1(buffer).trimmed();
}

QString signatureText(cmsUInt32Number sig)
{
    QByteArray text(4, ' ');
    // Highest byte first: 0x52474220 is shifted by 24, 16, 8 and 0 and gives 'R', 'G', 'B' and a
    // blank.
    for (int i = 0; i < 4; ++i)
        text[i] = char((sig >> (8 * (3 - i))) & 0xFF);
    // Kept as four characters: "RGB " has its blank.
    return QString::fromLatin1(text);
}

} // namespace

ImageInfo::ImageInfo(const QString& path, const QSize& dimensions, const QSize& dpi, qint64 duration,
                     const Exif& exif)
    : m_dimensions(dimensions), m_dpi(dpi), m_duration(duration), m_exif(exif)
{
    // For a missing file the folder and name are still set, but size and times stay 0, so their
    // texts come out empty.
    const QFileInfo info(path);
    m_exists = info.exists();
    m_folder = info.absolutePath();
    m_fileName = info.fileName();
    if (m_exists) {
        m_fileSize = info.size();
        FS::fileTime(info.absoluteFilePath(), &m_created, &m_modified);
    }
}

// Nothing is read from disk here: the folder is kept as given, not made absolute, and the
// resolution stays 0 x 0.
ImageInfo::ImageInfo(const QString& folder, const QString& fileName, qint64 fileSize, qint64 creationTime,
                     qint64 modificationTime, const QSize& dimensions, qint64 duration, const Exif& exif)
    : m_exists(true), m_folder(folder), m_fileName(fileName), m_dimensions(dimensions), m_duration(duration),
      m_fileSize(fileSize), m_created(creationTime), m_modified(modificationTime), m_exif(exif)
{
}

QString ImageInfo::filePath() const
{
    if (m_fileName.isEmpty())
        return QString();
    return QDir(m_folder).filePath(m_fileName);
}

QString ImageInfo::dimensionsText() const
{
    if (m_dimensions.width() <= 0 || m_dimensions.height() <= 0)
        return QString();
    return QStringLiteral("%1 x %2").arg(m_dimensions.width()).arg(m_dimensions.height());
}

QString ImageInfo::durationText(qint64 ms)
{
    if (ms <= 0)
        return QString();
    const qint64 seconds = ms / 1000;
    // A day or more is no time of day: QTime refuses it and the text stays empty.
    if (seconds >= 24 * 3600)
        return QString();
    // 3725000 ms is 3725 s: hour 1, minute 62 % 60 = 2, second 5, shown as "01:02:05". 65900 ms
    // shows as "01:05", and anything under a second as "00:00".
    const QTime time(int(seconds / 3600), int((seconds / 60) % 60), int(seconds % 60), int(ms % 1000));
    return time.toString(seconds >= 3600 ? QStringLiteral("hh:mm:ss") : QStringLiteral("mm:ss"));
}

QString ImageInfo::durationText() const
{
    return durationText(m_duration);
}

QString ImageInfo::fileSizeText(bool detailed) const
{
    if (m_fileSize <= 0)
        return QString();
    const QString text = formatByteSize(quint64(m_fileSize));
    if (!detailed)
        return text;
    // Both values go into one arg() call, so nothing in the first text can be taken for the second
    // placeholder.
    return QStringLiteral("%1 (%2)").arg(text, QLocale(CoLanguage::currentLanguage()).toString(m_fileSize));
}

QString ImageInfo::modificationTimeText() const
{
    return secondsText(m_modified);
}

QList<ImageInfo::Row> ImageInfo::colorProfileRows(const QByteArray& profile)
{
    QList<Row> rows;
    if (profile.isEmpty())
        return rows;
    cmsHPROFILE handle = cmsOpenProfileFromMem(profile.constData(), cmsUInt32Number(profile.size()));
    if (!handle)
        return rows;
    rows << Row(tr("metadata/colorspace"), signatureText(cmsGetColorSpace(handle)));
    const struct {
        const char* key;
        cmsInfoType type;
    } texts[] = {{"iccprofile/description", cmsInfoDescription},
                 {"iccprofile/manufacturer", cmsInfoManufacturer},
                 {"iccprofile/model", cmsInfoModel},
                 {"iccprofile/copyright", cmsInfoCopyright}};
    // A text the profile lacks gets no row, while the colour space and size rows are there for
    // every profile that opens.
    for (const auto& t : texts) {
        const QString value = profileText(handle, t.type);
        if (!value.isEmpty())
            rows << Row(tr(t.key), value);
    }
    rows << Row(tr("file/size"), formatByteSize(quint64(profile.size())));
    // The handle must be closed on every way out after the open; a return added above would leak
    // it.
    cmsCloseProfile(handle);
    return rows;
}

ImageInfoRows ImageInfo::rows(int flags) const
{
    ImageInfoRows result;
    // File rows are added even when their text is empty; only the duration row is left out, below
    // 1 ms.
    result.fileRows << Row(tr("file/name"), m_fileName);
    result.fileRows << Row(tr("file/location"), QDir::toNativeSeparators(m_folder));
    result.fileRows << Row(tr("file/dimensions"), dimensionsText());
    if (m_duration >= 1)
        result.fileRows << Row(tr("av/duration"), durationText());
    result.fileRows << Row(tr("file/filesize"), fileSizeText(true));
    result.fileRows << Row(tr("file/ctime"), secondsText(m_created));
    result.fileRows << Row(tr("file/mtime"), secondsText(m_modified));
    // Without metadata the thumbnail and profile flags have no effect, as both are taken from it.
    if (m_exif.isEmpty())
        return result;

    for (const ExifEntry& e : m_exif.entries()) {
        if (e.id == 7 || e.id == 44 || e.id == 49)
            continue;
        if ((e.id == 16 || e.id == 18 || e.id == 38) && !(flags & WithRawEntries))
            continue;
        QString text = e.text;
        if (e.id == 8 && (text == QLatin1String("binary comment") || text.startsWith(QLatin1String("charset="))))
            continue;
        // These two entries are shown in the program's date format; one that does not parse keeps
        // its stored text.
        if (e.id == 5 || e.id == 6) {
            const QDateTime time = m_exif.dateTime(e.id);
            if (time.isValid())
                text = dateTimeText(time);
        }
        // The entry's name is its translated title already.
        result.metadataRows << Row(e.name, text);
    }

    if (flags & WithThumbnail) {
        QSize stored;
        const QImage thumb = m_exif.thumbnail(QSize(100, 100), &stored);
        // Picture and size are set together, so a null thumbnail goes with an invalid size.
        if (!thumb.isNull()) {
            result.thumbnail = thumb;
            result.thumbnailSize = stored;
        }
    }
    if (flags & WithColorProfile)
        result.profileRows = colorProfileRows(m_exif.iccProfile());
    return result;
}

} // namespace IMG
