/*
 * Tells which video or audio format a name or extension belongs to, from two fixed tables. The
 * builders fill each table once through mediaRow(), and the public functions pass a table to
 * shared helpers that search it without regard to case. File checks go from path to extension to
 * format name, and an empty name means no match. Video thumbnails do not use the tables and come
 * from the system.
 */
#include "image/MediaFormat.h"

#include "image/ImageFormat.h"
#include "image/platform/SystemImaging.h"

namespace IMG {

namespace {

// Without a list the name is its own only extension: "mkv" gives the description "MKV" and the
// extensions {"mkv"}.
MediaFormat mediaRow(const QString& name, const QStringList& extensions = QStringList())
{
    MediaFormat f;
    f.name = name;
    f.description = name.toUpper();
    const QStringList exts = extensions.isEmpty() ? QStringList{name} : extensions;
    for (const QString& e : exts) {
        if (!e.isEmpty())
            f.extensions << e;
    }
    return f;
}

QList<MediaFormat> buildVideoTable()
{
    QList<MediaFormat> table;
    const char* names[] = {"mpeg4", "mov", "mkv", "m4v", "mpeg", "mp2", "3gp", "3gp2", "3gpp", "3g2",
                           "avi", "webm", "ts", "m2ts", "m2t", "asf", "wmv", "divx", "ogv", "ogm",
                           "ogx", "qt", "qtz", "swf", "skm", "fli", "flc", "flx", "flv", "f4v",
                           "mxf", "dv", "dvd", "dxa", "gxf", "h264", "mts", "rm", "rmvb", "rv",
                           "tp", "vcd", "vfw", "vob", "xvid", "hevc"};
    for (const char* n : names) {
        const QString name = QString::fromLatin1(n);
        // These two names need lists of their own. A list replaces the default, so "mp4" leads to
        // the format "mpeg4" while "mpeg4" itself is no extension.
        if (name == QLatin1String("mpeg4"))
            table << mediaRow(name, {QStringLiteral("mp4"), QStringLiteral("mpg4")});
        else if (name == QLatin1String("mpeg"))
            table << mediaRow(name, {QStringLiteral("mpg"), QStringLiteral("mpeg")});
        else
            table << mediaRow(name);
    }
    return table;
}

QList<MediaFormat> buildAudioTable()
{
    return {mediaRow(QStringLiteral("mp3")), mediaRow(QStringLiteral("wav")),
            mediaRow(QStringLiteral("ogg")), mediaRow(QStringLiteral("m4a"))};
}

QStringList namesOf(const QList<MediaFormat>& table)
{
    QStringList names;
    for (const MediaFormat& f : table)
        names << f.name;
    return names;
}

QStringList extensionsOf(const QList<MediaFormat>& table, const QStringList& names)
{
    QStringList result;
    // Results follow the order of the names asked for; an unknown name adds nothing and a repeated
    // one adds its extensions again.
    for (const QString& name : names) {
        for (const MediaFormat& f : table) {
            if (f.name.compare(name, Qt::CaseInsensitive) == 0) {
                result << f.extensions;
                break;
            }
        }
    }
    return result;
}

// Takes the extension without a dot, as the tables hold it: "MP4" gives "mpeg4", while ".mp4"
// matches nothing.
QString formatOfExtensionIn(const QList<MediaFormat>& table, const QString& extension)
{
    if (extension.isEmpty())
        return QString();
    for (const MediaFormat& f : table) {
        for (const QString& e : f.extensions) {
            if (e.compare(extension, Qt::CaseInsensitive) == 0)
                return f.name;
        }
    }
    return QString();
}

} // namespace

QList<MediaFormat> videoFormats()
{
    // Built on the first call, which C++11 makes thread-safe; the returned list shares its data
    // until a caller modifies it.
    static const QList<MediaFormat> table = buildVideoTable();
    return table;
}

QList<MediaFormat> audioFormats()
{
    static const QList<MediaFormat> table = buildAudioTable();
    return table;
}

QStringList supportedVideoFormats() { return namesOf(videoFormats()); }
QStringList supportedAudioFormats() { return namesOf(audioFormats()); }

QStringList extensionsOfVideoFormats(const QStringList& names) { return extensionsOf(videoFormats(), names); }
QStringList extensionsOfAudioFormats(const QStringList& names) { return extensionsOf(audioFormats(), names); }

QString videoFormatOfExtension(const QString& extension) { return formatOfExtensionIn(videoFormats(), extension); }
QString audioFormatOfExtension(const QString& extension) { return formatOfExtensionIn(audioFormats(), extension); }

QString videoFormatOfFile(const QString& path) { return videoFormatOfExtension(fileExtension(path)); }
QString audioFormatOfFile(const QString& path) { return audioFormatOfExtension(fileExtension(path)); }

bool isVideoFile(const QString& path) { return !videoFormatOfFile(path).isEmpty(); }
bool isAudioFile(const QString& path) { return !audioFormatOfFile(path).isEmpty(); }

QImage videoThumbnail(const QString& path, int maxPixels, QSize* frameSize, qint64* durationMs)
{
    QSize size(0, 0);
    qint64 duration = 0;
    QImage thumb;
    // A limit of zero or less gives a null image, size 0 x 0 and duration 0. The test also keeps
    // -1 from turning into 4294967295 as a uint.
    if (maxPixels > 0)
        thumb = SYS::shellThumbnail(path, uint(maxPixels), &size, &duration);
    if (frameSize)
        *frameSize = size;
    if (durationMs)
        *durationMs = duration;
    return thumb;
}

} // namespace IMG
