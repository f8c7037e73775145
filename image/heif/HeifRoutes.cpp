/*
 * Gives the shared image routes a HEIF implementation built on the reader. Each route tests the
 * file first and answers with false, a null image or an invalid size when it is not HEIF. The
 * routes keep no state of their own.
 */
#include "image/heif/HeifRoutes.h"

#include "image/heif/HeifReader.h"
#include "image/ImageFormat.h"
#include "image/ImageRoutes.h"

#include <cmath>

namespace HEIF {

namespace {

bool isHeif(const QString& path)
{
    // The content test reads the file's head, so it runs only once the format has matched.
    return IMG::formatOfFile(path) == QLatin1String("raw.heif") && isHeifFile(path);
}

bool probe(const QString& path)
{
    return isHeif(path);
}

QImage decode(const QString& path, QString* format, bool* builtInEngine)
{
    // Both outputs are written before the file is tested, so they are set even when the image
    // comes back null.
    if (format)
        *format = QStringLiteral("raw.heif");
    if (builtInEngine)
        *builtInEngine = false;
    return isHeif(path) ? readImage(path) : QImage();
}

QSize size(const QString& path)
{
    return isHeif(path) ? readImageSize(path) : QSize();
}

// The thumbnail road: the embedded thumbnail when there is one; a picture without one is
// scaled to the pixel budget here, so no full-size picture leaves this road.
QImage thumbnail(const QString& path, int maxPixels, QString* format, QSize* fullSize,
                 qint64* takenMs, IMG::ExifGpsTag* position)
{
    Q_UNUSED(takenMs)
    Q_UNUSED(position)
    if (format)
        *format = QStringLiteral("raw.heif");
    if (!isHeif(path))
        return QImage();
    // A negative limit becomes 0, no reduction, instead of wrapping to a huge unsigned value.
    QImage picture = readThumbnail(path, uint(qMax(0, maxPixels)), fullSize);
    const qint64 pixels = qint64(picture.width()) * picture.height();
    if (maxPixels > 0 && pixels > maxPixels) {
        // Scaling both sides by the root scales the area by the ratio: 400 x 300 with a limit of
        // 30000 gives 0.5, so 200 x 150.
        const double f = std::sqrt(double(maxPixels) / double(pixels));
        picture = picture.scaled(qMax(1, int(picture.width() * f)), qMax(1, int(picture.height() * f)),
                                 Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return picture;
}

} // namespace

void installRoutes()
{
    IMG::ImageRoutes& r = IMG::routes();
    // One route already set keeps all four out, so two engines never get mixed here.
    if (!r.probeRaw && !r.decodeRaw && !r.rawImageSize && !r.rawThumbnail) {
        r.probeRaw = probe;
        r.decodeRaw = decode;
        r.rawImageSize = size;
        r.rawThumbnail = thumbnail;
    }
}

} // namespace HEIF
