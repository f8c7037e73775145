#pragma once

#include "editor/filter/FilterWorker.h"

#include <QImage>
#include <QSize>

// Worker of the "SuperResolution" action: enlarges a photo four times in each direction with a
// super-resolution network run on overlapping 128 x 128 tiles, stitched with a root-mean-square
// blend where they overlap.
class FilterSuperResolutionWorker : public FilterWorker {
public:
    static constexpr int TileSize = 128;
    static constexpr int TileStep = 120;
    static constexpr int Scale = 4;
    static constexpr int SizeLimit = 1024;
    static constexpr int FirstEstimateMilliseconds = 1500;

    FilterSuperResolutionWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;

    // Tiles across and down for a photo of that size.
    static int tileColumns(int width);
    static int tileRows(int height);
    // The 128 x 128 tile with its corner at (x, y), mirrored where it passes the photo's edges.
    static QImage tileAt(const QImage& source, int x, int y);
};

bool fitsSuperResolutionLimit(const QSize& size);

// The enlarged tile; empty for an empty or non-32-bit tile or a failed model run; the tile
// itself (at 128 x 128) when the model file cannot be opened.
QImage runSuperResolutionTile(const QImage& tile);

// Pastes a tile at (x, y): copied onto transparent pixels, root mean square over others.
void pasteTileRms(QImage& output, const QImage& tile, int x, int y);

// Float triplets in the pixel's byte order (blue, green, red) to opaque 32-bit pixels.
void tensorToImage(const float* values, uchar* pixels, int width, int height, int bytesPerLine);
