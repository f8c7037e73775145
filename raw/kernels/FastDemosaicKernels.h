#pragma once

#include "raw/kernels/RawKernelArgs.h"

#include <atomic>

// Full-size red, green and blue planes from the scaled float raw array. "FastDemosaic" gives the
// planes of 224 x 224 tiles (220 apart) over the image less a border of "bord" samples, one unit
// a tile row, worked row by row down strips as wide as the image (a run's bands share out the
// rows of its tile rows, see fastDemosaicShare); the border is
// filled by 3 x 3 per-colour averages: the left and right strips by "FastDemosaicPreprocess",
// the top and bottom strips by the caller with fillDemosaicBorderRows. "NoDemosaic" puts each
// sample in its own colour's plane.
namespace RawKernels {

void fastDemosaic(const QVariantMap& band, QMutex* merge);
// "FastDemosaic" for band `share` of `shares` of a run over the tile rows [firstTile, endTile):
// for a Bayer pattern, and tile rows 220 apart, the band works an even share of all their
// rows; otherwise its own tile rows ("startN" to "endN"). The planes come out the same.
void fastDemosaicShare(const QVariantMap& band, int firstTile, int endTile, int share, int shares);
// The same rows handed out in runs as the `bands` bands ask for them (`taken` counts the rows
// handed out, from 0), shorter towards the end, so bands that start late or run slower take
// fewer rows and all finish together; patterns and tile tables that keep tile rows work this
// band's own ones ("startN" to "endN").
void fastDemosaicTake(const QVariantMap& band, int firstTile, int endTile, std::atomic<int>& taken, int bands);
void fastDemosaicPreprocess(const QVariantMap& band, QMutex* merge);
// The strips of rows [first, end) handed out in runs as the `bands` bands ask for them (`taken`
// counts the rows handed out, from 0): each row's strips depend on the raw data alone, so they
// come out the same whichever band works them, and bands that start late take fewer rows.
void fastDemosaicPreprocessTake(const QVariantMap& band, int first, int end, std::atomic<int>& taken, int bands);
void noDemosaic(const QVariantMap& band, QMutex* merge);

// The top and bottom border rows (rows [0, bord) and [height - bord, height), every column),
// by the preprocessing rule, from the same parameters.
void fillDemosaicBorderRows(const QVariantMap& parameters);

// The tile rows' top rows for a raw array of `height` rows; their number is the "count" key.
int fastDemosaicTileRows(int height, int bord, int* index, int capacity);

} // namespace RawKernels
