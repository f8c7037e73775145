/*
 * Forwards imaging requests to a codec and a thumbnail source held in two process-wide atomic
 * pointers, so the callers need not link the libraries behind them. Each request loads its pointer
 * once and works on that copy, and a pointer or codec member that is unset gives an empty answer.
 * The codec requests turn away "arw" paths before the codec sees them, while the desktop thumbnail
 * takes any path. Decoded pictures leave the codec path as premultiplied ARGB32.
 */
#include "image/platform/SystemImaging.h"

#include "image/Exif.h"

#include <QAtomicPointer>

#include <algorithm>

#include <cmath>

namespace SYS {

namespace {

// Installed once at start; the atomics keep a late install from tearing under a reader.
QAtomicPointer<Codec> g_codec;
// Typed void because QAtomicPointer holds object pointers; the function pointer is cast on the way
// in and back out.
QAtomicPointer<void> g_shell;

// The acquire load pairs with the release store in setCodec, so a reader that sees the pointer
// also sees the filled Codec. Null until one is installed.
const Codec* codec()
{
    return g_codec.loadAcquire();
}

QImage toPremultiplied(const QImage& image)
{
    if (image.isNull() || image.format() == QImage::Format_ARGB32_Premultiplied)
        return image;
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

} // namespace

void setCodec(const Codec& value)
{
    // Kept for the life of the process: readers on other threads may hold the old one.
    g_codec.storeRelease(new Codec(value));
}

void setShellThumbnailSource(ShellThumbnailSource source)
{
    g_shell.storeRelease(reinterpret_cast<void*>(source));
}

bool isArwFile(const QString& path)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && path.mid(dot + 1).compare(QLatin1String("arw"), Qt::CaseInsensitive) == 0;
}

bool installedCodecIs(QString (*imageFormat)(const QString& path))
{
    const Codec* c = codec();
    return c && imageFormat && c->imageFormat == imageFormat;
}

QString imageFormat(const QString& path)
{
    const Codec* c = codec();
    if (isArwFile(path) || !c || !c->imageFormat)
        return QString();
    return c->imageFormat(path);
}

QImage readImage(const QString& path, QString* format)
{
    const Codec* c = codec();
    if (isArwFile(path) || !c || !c->readImage)
        return QImage();
    // The codec writes the name into a local, so a failed decode leaves the caller's format
    // untouched.
    QString name;
    const QImage picture = toPremultiplied(c->readImage(path, &name));
    if (!picture.isNull() && format)
        *format = name;
    return picture;
}

QSize readImageSize(const QString& path)
{
    const Codec* c = codec();
    if (isArwFile(path) || !c || !c->readImageSize)
        return QSize();
    return c->readImageSize(path);
}

QImage readThumbnail(const QString& path, unsigned int maxPixels, QString* format, QSize* fullSize,
                     qint64* takenMs, IMG::ExifGpsTag* position)
{
    const Codec* c = codec();
    if (isArwFile(path) || !c || !c->readThumbnail)
        return QImage();
    QString name;
    QImage picture = toPremultiplied(c->readThumbnail(path, maxPixels, &name, fullSize, takenMs, position));
    if (picture.isNull())
        return picture;
    if (format)
        *format = name;
    const quint64 pixels = quint64(picture.width()) * quint64(picture.height());
    // Both sides shrink by the square root of the pixel ratio, which keeps the aspect: 4000 x 3000
    // with maxPixels 750000 gives s = 0.25 and 1000 x 750. A limit of 0 turns scaling off, and the
    // floor of 1 keeps a very narrow picture from losing a side.
    if (maxPixels > 0 && pixels > maxPixels) {
        const double s = std::sqrt(double(maxPixels) / double(pixels));
        const int w = int(std::max(1.0, picture.width() * s));
        const int h = int(std::max(1.0, picture.height() * s));
        picture = picture.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return picture;
}

QImage shellThumbnail(const QString& path, unsigned int maxPixels, QSize* size, qint64* durationMs)
{
    const auto source = reinterpret_cast<ShellThumbnailSource>(g_shell.loadAcquire());
    if (!source)
        return QImage();
    QSize known;
    qint64 duration = 0;
    const int side = int(std::sqrt(double(maxPixels)));
    const QImage picture = source(path, side, &known, &duration);
    // Frame size and duration are judged apart, so a video of known length but unknown frame size
    // still reports its duration.
    if (size && durationMs) {
        if (known.isValid() && !known.isEmpty())
            *size = known;
        if (duration > 0)
            *durationMs = duration;
    }
    return picture;
}

} // namespace SYS
