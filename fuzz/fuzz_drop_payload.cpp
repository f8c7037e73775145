// Drop and paste payloads: the formats another program offers (file URLs, a picture, the
// program's own name, metadata and shell-item formats), read as a drop onto a page is.
// Input: records of a format index byte, a 16-bit little-endian length and the format's bytes.
#include "FuzzSupport.h"

#include "browser/viewer/ClipboardServices.h"
#include "image/Exif.h"

#include <QImage>
#include <QMimeData>

namespace {

constexpr int MaxPictureBytes = 16 * 1024;

// Serves raw bytes per format and, like the platform's drop data, a picture decoded from the
// offered image bytes.
class Payload : public QMimeData {
public:
    QByteArray picture;

protected:
    QVariant retrieveData(const QString& format, QVariant::Type type) const override
    {
        if (format == QLatin1String("application/x-qt-image") && !picture.isEmpty())
            return QImage::fromData(picture);
        return QMimeData::retrieveData(format, type);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    static const char* const formats[] = {"text/uri-list", "application/x-qt-image",
                                          MimeFileName, MimeShellIdList, MimeExif, "text/plain",
                                          "x-special/gnome-copied-files"};
    // Records: format byte, 16-bit length, bytes.
    Payload mime;
    size_t at = 0;
    while (at + 3 <= size) {
        const int format = data[at] % int(sizeof(formats) / sizeof(formats[0]));
        const size_t length = size_t(data[at + 1]) | (size_t(data[at + 2]) << 8);
        at += 3;
        const size_t take = qMin(length, size - at);
        const QByteArray bytes(reinterpret_cast<const char*>(data + at), int(take));
        at += take;
        if (format == 1) {
            if (bytes.size() > MaxPictureBytes)
                continue;
            mime.picture = bytes;
        }
        mime.setData(QLatin1String(formats[format]), bytes);
    }
    QStringList files;
    QImage image;
    QString name;
    parseMimeData(&mime, files, image, name);
    if (!image.isNull() && name.isEmpty())
        abort();
    (void)mimeHasImage(&mime, false);
    (void)mimeHasImage(&mime, true);
    for (const FS::PathInfo& info : pathInfosFromMimeData(&mime))
        (void)info.displayPath();
    if (mime.hasFormat(QLatin1String(MimeExif))) {
        IMG::Exif exif;
        exif.load(mime.data(QLatin1String(MimeExif)));
        (void)exif.entries();
    }
    return 0;
}
