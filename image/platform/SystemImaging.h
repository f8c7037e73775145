#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace IMG {
struct ExifGpsTag;
}

// The system imaging layer: names a file's container, decodes it, reads its size and makes
// thumbnails with the time taken and the position, and the desktop's thumbnails of videos.
// Linux has no imaging component of its own, so every call answers empty until the program
// installs a codec and a thumbnail source at start (image/ cannot reach the libraries that
// provide them). Every call may run on any thread; install before the first picture loads.
namespace SYS {

// A codec that stands in for the system's imaging component. Unset members answer empty.
struct Codec {
    QString (*imageFormat)(const QString& path) = nullptr;
    QImage (*readImage)(const QString& path, QString* format) = nullptr;
    QSize (*readImageSize)(const QString& path) = nullptr;
    // Thumbnail of at most about maxPixels pixels; fullSize, takenMs and position are filled
    // when known, format only when the codec made the picture.
    QImage (*readThumbnail)(const QString& path, unsigned int maxPixels, QString* format,
                            QSize* fullSize, qint64* takenMs, IMG::ExifGpsTag* position) = nullptr;
};

// A picture of a video with its frame size and duration in ms, fitting side × side.
using ShellThumbnailSource = QImage (*)(const QString& path, int side, QSize* size, qint64* durationMs);

void setCodec(const Codec& codec);
void setShellThumbnailSource(ShellThumbnailSource source);

// Container format name ("jpeg", "png", "gif", "bmp", "tiff", "raw.general"); empty when no
// codec reads the file.
QString imageFormat(const QString& path);
// Frame 0 as ARGB32 premultiplied, upright; format is written on success only.
QImage readImage(const QString& path, QString* format = nullptr);
// Frame 0's stored size; invalid on failure.
QSize readImageSize(const QString& path);
// A thumbnail scaled down to about maxPixels pixels when it is larger.
QImage readThumbnail(const QString& path, unsigned int maxPixels, QString* format = nullptr,
                     QSize* fullSize = nullptr, qint64* takenMs = nullptr,
                     IMG::ExifGpsTag* position = nullptr);
// The desktop's thumbnail of a file within sqrt(maxPixels) × sqrt(maxPixels); size and
// duration are written only when known.
QImage shellThumbnail(const QString& path, unsigned int maxPixels, QSize* size, qint64* durationMs);

// Files with the extension "arw" never go to the system codec.
bool isArwFile(const QString& path);

// Whether the installed codec names containers with imageFormat.
bool installedCodecIs(QString (*imageFormat)(const QString& path));

} // namespace SYS
