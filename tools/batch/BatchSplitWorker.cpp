/*
 * Cuts photos into tiles and writes one tile for each process call. m_photo, m_path and
 * m_tileIndex carry the loaded photo and the position in it from one call to the next, while the
 * rectangles are worked out anew by tileRects. The requests for a photo therefore have to come one
 * after another with the same grid parameters, as a different path loads that photo and starts at
 * its first tile.
 */
#include "tools/batch/BatchSplitWorker.h"

#include "image/Exif.h"
#include "image/ImageFormat.h"
#include "image/save/SaveConfig.h"

#include <QFileInfo>

BatchSplitWorker::BatchSplitWorker() = default;

QSize BatchSplitWorker::cellSize(const QSize& size, const QVariantMap& p)
{
    const int w = size.width(), h = size.height();
    if (w <= 0 || h <= 0)
        return QSize();
    int cellW, cellH;
    if (p.value(QStringLiteral("mode")).toInt() == 1) {
        const int columns = qMax(1, p.value(QStringLiteral("columns")).toInt());
        const int rows = qMax(1, p.value(QStringLiteral("rows")).toInt());
        // Rounds up so that the columns cover the whole width: 1000 pixels in 3 columns make cells
        // of 334, and the tiles are 334, 334 and 332 wide.
        cellW = w / columns + (w % columns ? 1 : 0);
        cellH = h / rows + (h % rows ? 1 : 0);
    } else {
        cellW = p.value(QStringLiteral("width")).toInt();
        cellH = p.value(QStringLiteral("height")).toInt();
    }
    // Besides keeping the cell inside the photo, these limits keep both sides at 1 or more, which
    // tileRects relies on when it divides by them.
    if (cellW <= 0 || cellW > w)
        cellW = w;
    if (cellH <= 0 || cellH > h)
        cellH = h;
    return QSize(cellW, cellH);
}

QList<QRect> BatchSplitWorker::tileRects(const QSize& size, const QVariantMap& p)
{
    QList<QRect> tiles;
    const QSize cell = cellSize(size, p);
    if (cell.isEmpty())
        return tiles;
    const int w = size.width(), h = size.height();
    const int cellW = cell.width(), cellH = cell.height();
    // A remainder gets a column of its own: 1000 pixels with cells of 300 make 4 columns.
    const int columns = w / cellW + (w % cellW ? 1 : 0);
    const int rows = h / cellH + (h % cellH ? 1 : 0);
    for (int k = 0; k < columns * rows; ++k) {
        // One index runs through the rows: with 4 columns, k = 5 is column 1 of row 1. The last
        // column and row are cut to what is left, so at x = 900 of 1000 a cell of 300 becomes 100
        // wide.
        const int x = (k % columns) * cellW, y = (k / columns) * cellH;
        tiles.append(QRect(x, y, qMin(cellW, w - x), qMin(cellH, h - y)));
    }
    return tiles;
}

int BatchSplitWorker::outputFormat(const QVariantMap&, const QString& sourceFormat, QString& format,
                                   QString& extension)
{
    // format is changed in place, so process goes on with the format that is really written.
    if (format.isEmpty())
        format = sourceFormat;
    extension = IMG::formatExtension(format);
    return NoFailure;
}

QImage BatchSplitWorker::cutTile(const QString& src, const QVariantMap& parameters, SaveNameConfig* name)
{
    // A new photo starts again at its first tile and first serial number. The same path with a
    // loaded photo goes on where the last call stopped.
    if (m_photo.isNull() || m_path != src) {
        name->serialCounter = name->serialNumber;
        m_tileIndex = 0;
        m_photo = IMG::Image(src);
        // A damaged photo is not cut into tiles that would pass for good ones.
        if (m_photo.loadStatus() == IMG::Image::LoadPartial) {
            setFailureReason(m_photo.errorText());
            m_photo = IMG::Image();
        }
        // After a failed load both path and photo are empty, so the next request for the same file
        // tries to load it again.
        m_path = m_photo.isNull() ? QString() : src;
        if (m_photo.isNull())
            return QImage();
    }
    const QList<QRect> tiles = tileRects(m_photo.size(), parameters);
    // With no tile left the result is a null image, which process reports as ReadFailed.
    if (m_tileIndex < 0 || m_tileIndex >= tiles.size())
        return QImage();
    return m_photo.image().copy(tiles.at(m_tileIndex));
}

void BatchSplitWorker::process(QString src, QVariantMap parameters)
{
    SaveLocationConfig* location = locationConfig(parameters);
    SaveNameConfig* name = nameConfig(parameters);
    SaveOptionConfig* option = optionConfig(parameters);
    if (!location || !name || !option)
        return reportProcessed(src, QString(), Failed, InvalidParameters);
    if (!QFileInfo::exists(src))
        return reportProcessed(src, QString(), Failed, NoSource);
    const QImage tile = cutTile(src, parameters, name);
    if (tile.isNull())
        return reportProcessed(src, QString(), Failed, ReadFailed);
    Destination target;
    if (const int kind = prepareDestination(*location, src, m_photo.exif().dateTaken(), &target))
        return reportProcessed(src, QString(), Failed, kind);

    // The cut tile is bare pixels, so the photo's EXIF data and resolution are carried over by
    // hand.
    IMG::Image image(tile);
    image.setExif(m_photo.exif());
    image.setDpi(m_photo.dpi());
    QString format = option->format, extension;
    const int formatKind = outputFormat(parameters, m_photo.format, format, extension);
    QString dst = target.path(*name, extension);
    if (formatKind)
        return reportProcessed(src, dst, Failed, formatKind);
    if (!makeWritable(src, target, *name, true, format, extension, dst))
        return;
    if (dst.isEmpty())
        return reportProcessed(src, dst, Failed, InvalidDestinationPath);
    if (const int kind = processImage(image, parameters))
        return reportProcessed(src, dst, Failed, kind);
    const int quality = applySaveOptions(image, *option, format, image.dpi());

    const QString answer = parameters.value(QStringLiteral("overwriteMode")).toString();
    const bool existed = QFileInfo::exists(dst);
    int outcome = Done;
    // An existing file needs an answer in the parameters: skip leaves it alone, overwrite replaces
    // it, and anything else ends in DestinationExists.
    if (existed) {
        if (answer == QLatin1String("skip"))
            outcome = Skipped;
        else if (answer != QLatin1String("overwrite"))
            return reportProcessed(src, dst, Failed, DestinationExists);
        else
            outcome = Overwritten;
    }
    QString why;
    if (outcome != Skipped
        && !writeResult(image, dst, format, quality, option->keepFileTime, target.creation, target.modification, &why)) {
        setFailureReason(why);
        return reportProcessed(src, dst, Failed, WriteFailed);
    }
    // Only a written or skipped tile moves on. A request that ended in DestinationExists can thus
    // be sent again with an answer and gets the same tile and number.
    name->nextSerial();
    ++m_tileIndex;
    reportProcessed(src, dst, outcome, NoFailure);
}
