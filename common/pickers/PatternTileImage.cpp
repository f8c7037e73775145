/*
 * Turns a pattern SVG into a tile and remembers recent results in one process-wide list, newest
 * use first. A request is looked up by path and requested size; on a miss the file is read,
 * loaded, sized, painted and put at the front. The mutex covers the two list accesses but not the
 * reading and rendering between them, so a slow file does not hold up other lookups. Two threads
 * missing the same key may each add an entry; a lookup stops at the first.
 */
#include "common/pickers/PatternTileImage.h"

#include "common/graphics/SvgGuard.h"
#include "common/fs/RegularFile.h"

#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QPainter>
#include <QPair>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace {

constexpr int CacheSize = 16;
constexpr qint64 MaxSvgBytes = 16 * 1024 * 1024;
// A tile past this many pixels a side is not a pattern any more; refusing it keeps a hostile
// view box from taking all memory.
constexpr int MaxTileSide = 8192;

QMutex& cacheMutex()
{
    static QMutex mutex;
    return mutex;
}

QList<QPair<QString, QImage>>& cache()
{
    static QList<QPair<QString, QImage>> entries;
    return entries;
}

} // namespace

QImage patternTileImage(const QString& path, const QSize& requestedSize)
{
    if (path.isEmpty() || requestedSize.isEmpty())
        return QImage();
    const QString key = QStringLiteral("%1|%2|%3").arg(path).arg(requestedSize.width()).arg(requestedSize.height());
    {
        QMutexLocker locker(&cacheMutex());
        auto& entries = cache();
        for (int i = 0; i < entries.size(); ++i) {
            if (entries.at(i).first == key) {
                // Moving a hit to the front makes the last entry the one unused longest, which is
                // what the trimming below drops.
                entries.move(i, 0);
                return entries.first().second;
            }
        }
    }
    // Only a regular file of drawing size is read: the path may come from a document.
    const QByteArray bytes = RegularFile::read(path, MaxSvgBytes, false);
    if (bytes.isNull())
        return QImage();
    QSvgRenderer renderer;
    if (!SvgGuard::load(renderer, bytes))
        return QImage();
    const QSizeF box = renderer.viewBoxF().size();
    // With a 100 x 50 view box and a 1440 x 1080 request the factor is 1080 / 720 = 1.5, giving a
    // 150 x 75 tile.
    const double factor = std::min(requestedSize.width(), requestedSize.height()) / 720.0;
    const double w = std::max(1.0, std::round(box.width() * factor));
    const double h = std::max(1.0, std::round(box.height() * factor));
    // Checked while still doubles: casting a value beyond int's range would be undefined.
    if (!(w <= MaxTileSide && h <= MaxTileSide))
        return QImage();
    QImage tile(int(w), int(h), QImage::Format_ARGB32_Premultiplied);
    if (tile.isNull())
        return tile;
    tile.fill(Qt::transparent);
    {
        // The inner block ends the painter before the tile is copied into the cache; copying an
        // image still being painted on would duplicate its pixels.
        QPainter painter(&tile);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        renderer.render(&painter, QRectF(0, 0, w, h));
    }
    QMutexLocker locker(&cacheMutex());
    auto& entries = cache();
    entries.prepend({key, tile});
    while (entries.size() > CacheSize)
        entries.removeLast();
    return tile;
}
