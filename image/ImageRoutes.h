#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

namespace IMG {

struct ExifGpsTag;
class Exif;

// Decoders that live in other parts of the program (the raw engine, the project reader, the
// system imaging engine, the media layer) register themselves here at start-up, so the image
// value's dispatch reaches them without depending on them. An unset route is never taken.
struct ImageRoutes {
    // Raw engine choice: does the file take the raw route (ProbeRaw), and decode it.
    bool (*probeRaw)(const QString& path) = nullptr;
    QImage (*decodeRaw)(const QString& path, QString* format, bool* builtInEngine) = nullptr;
    QSize (*rawImageSize)(const QString& path) = nullptr;
    QImage (*rawThumbnail)(const QString& path, int maxPixels, QString* format, QSize* fullSize,
                           qint64* takenMs, ExifGpsTag* position) = nullptr;
    // Whether a ".tif"/".tiff" file is really a camera raw file.
    bool (*tiffRawProbe)(const QString& path) = nullptr;

    // Project files: the stored picture with the project's metadata bytes, its size, and the
    // metadata bytes alone.
    QImage (*readProjectImage)(const QString& path, QByteArray* metadata) = nullptr;
    QSize (*readProjectSize)(const QString& path) = nullptr;
    QByteArray (*readProjectMetadata)(const QString& path) = nullptr;

    // The system imaging engine: container format name of a file, and decoding with it.
    QString (*systemImageFormat)(const QString& path) = nullptr;
    QImage (*systemReadImage)(const QString& path, QString* format) = nullptr;
};

// The process-wide routes. Set them on the GUI thread before the first picture is decoded.
ImageRoutes& routes();

} // namespace IMG
