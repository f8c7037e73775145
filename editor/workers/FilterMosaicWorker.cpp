/*
 * Turns a picture into flat tiles by running a tile kernel twice: a first pass over the tiles,
 * working on a shared tile image, then a pass over the picture's rows that writes the result.
 * process settles the tile size and, from "type", runs either one square layout or two layouts
 * that are then blended. The square and sheared entry points differ in kernel name, kernel
 * parameters and spare tiles, and both end in runTiles. Kernels receive raw pointers to local
 * images, so those images must live until the kernel call returns.
 */
#include "editor/workers/FilterMosaicWorker.h"

#include "editor/filter/ColorUtil.h"
#include "editor/filter/WeightedStepPlan.h"
#include "imageworker/ImagePointer.h"

#include <algorithm>
#include <cmath>

FilterMosaicWorker::FilterMosaicWorker() = default;

int FilterMosaicWorker::cellWidthFor(const QSize& size, double amount)
{
    const double n = std::min(size.width(), size.height());
    // The shorter side sets the scale, in floating point throughout: 1000 pixels and an amount of
    // 50 give 1025 / 50 * 2 = 41.
    const double cell = std::max(1.0, (n + 25) / 50 * (amount * 4 / 100));
    // A stored amount far out of range would truncate past int; no tile needs to outgrow the picture.
    const double limit = std::max(1, std::max(size.width(), size.height()));
    // An infinite cell becomes 1, not the limit. NaN has already become 1 in std::max above, whose
    // comparison fails and keeps the first argument.
    return int(std::isfinite(cell) ? std::min(cell, limit) : 1.0);
}

QImage FilterMosaicWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                   int progressTo)
{
    if (image.isNull())
        return QImage();
    const QImage source = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return QImage();
    result.fill(Qt::transparent);

    const double amount = parameters.value(QStringLiteral("amount")).toDouble();
    const int type = parameters.value(QStringLiteral("type")).toInt();
    int cellWidth = parameters.value(QStringLiteral("cellwidth"), -1).toInt();
    // A tile of 0 pixels divides the picture by nothing: it falls back like an absent size.
    if (cellWidth < 1)
        cellWidth = cellWidthFor(source.size(), amount);
    // Past width + height every tile layout covers the same pixels (the shear rate is at most 1),
    // while the sheared averaging walks a whole tile width per row.
    cellWidth = int(std::min<qint64>(cellWidth, qint64(source.width()) + source.height()));

    // A missing type reads as 0 and lands here with the unknown values: one square layout that
    // takes the whole progress range and needs no blend.
    if (type != 1 && type != 2 && type != 3)
        return runSquareTiles(source, cellWidth, 0, progressFrom, progressTo);

    WeightedStepPlan plan(progressFrom, progressTo);
    if (type == 3)
        plan.build({{"step1", 49}, {"step2", 32}, {"blend", 91}});
    else
        plan.build({{"step1", 59}, {"step2", 48}, {"blend", 95}});
    QVariantMap copy = parameters;
    if (type == 3)
        copy.insert(QStringLiteral("rate"), 1.0);
    else
        copy.insert(QStringLiteral("rate"), type == 1 ? 1.0f : 0.5f);

    auto range = plan.beginStep("step1");
    const QImage first = runShearedTiles(source, copy, cellWidth, -1, int(range.first), int(range.second));
    range = plan.beginStep("step2");
    QImage second;
    if (type == 3) {
        second = runSquareTiles(source, cellWidth, 0, int(range.first), int(range.second));
        copy.clear();
    } else {
        second = runShearedTiles(source, copy, cellWidth, 1, int(range.first), int(range.second));
    }
    // After a cancel or a failed layout the caller gets the still transparent result, so a null
    // check does not detect either case.
    if (isCanceled() || first.isNull() || second.isNull())
        return result;

    range = plan.beginStep("blend");
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("Blend");
    request.setImages(first, result);
    // The second layout travels as a bare pointer inside the map; it is declared outside the
    // branches above so that it outlives the kernel call.
    const QVariantMap band{{QStringLiteral("pattern"), pointerVariant(&second)},
                           {QStringLiteral("alpha"), 50},
                           {QStringLiteral("blendMode"), ColorUtil::blendModeName(0)}};
    runKernelRows(&request, band, true, int(range.first), int(range.second));
    return result;
}

QImage FilterMosaicWorker::runSquareTiles(const QImage& source, int cellWidth, int offset, int progressFrom,
                                          int progressTo)
{
    QVariantMap band{{QStringLiteral("offsetX"), offset}};
    return runTiles(source, band, QStringLiteral("Mosaic"), cellWidth, 1, progressFrom, progressTo);
}

QImage FilterMosaicWorker::runShearedTiles(const QImage& source, const QVariantMap& parameters, int cellWidth,
                                           int direction, int progressFrom, int progressTo)
{
    QVariantMap band{{QStringLiteral("direction"), direction},
                     {QStringLiteral("rate"), parameters.value(QStringLiteral("rate"))}};
    return runTiles(source, band, QStringLiteral("MosaicTriangle"), cellWidth, 2, progressFrom, progressTo);
}

QImage FilterMosaicWorker::runTiles(const QImage& image, QVariantMap band, const QString& kernel, int cellWidth,
                                    int extra, int progressFrom, int progressTo)
{
    if (image.isNull())
        return QImage();
    const QImage source = image.format() == QImage::Format_ARGB32_Premultiplied
                              ? image
                              : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The public tile methods can be called without process, so the size is bounded again before
    // it divides.
    const int cell = std::max(1, cellWidth);
    WeightedStepPlan plan(progressFrom, progressTo);
    plan.build({{"mosaic0", 10}, {"mosaic1", 10}});

    QImage result(source.size(), QImage::Format_ARGB32_Premultiplied);
    // The division rounds down and the extra tiles take in the remainder: 100 pixels in cells of
    // 30 give 3 + 1 = 4 square tiles across, or 3 + 2 = 5 sheared ones.
    const int tileWidth = source.width() / cell + extra;
    const int tileHeight = source.height() / cell + extra;
    // Tiles no pixel falls into stay transparent.
    QImage tiles(tileWidth, tileHeight, QImage::Format_ARGB32_Premultiplied);
    if (result.isNull() || tiles.isNull())
        return QImage();
    result.fill(Qt::transparent);
    tiles.fill(Qt::transparent);

    band.insert(QStringLiteral("cellwidth"), cell);
    band.insert(QStringLiteral("tilewidth"), tileWidth);
    band.insert(QStringLiteral("tileheight"), tileHeight);
    band.insert(QStringLiteral("tileimage"), pointerVariant(tiles.bits()));

    FilterThreadWorkerReq request;
    request.name = kernel;
    request.setImages(source, result);
    // The order matters: type 0 runs over tileWidth * tileHeight items, one per tile, and type 1
    // then runs over the picture's rows with the same tile image, which must be complete by then.
    band.insert(QStringLiteral("type"), 0);
    auto range = plan.beginStep("mosaic0");
    runKernelN(&request, band, tileWidth * tileHeight, int(range.first), int(range.second));
    band.insert(QStringLiteral("type"), 1);
    range = plan.beginStep("mosaic1");
    runKernelRows(&request, band, false, int(range.first), int(range.second));
    return result;
}
