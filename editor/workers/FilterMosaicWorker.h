#pragma once

#include "editor/filter/FilterWorker.h"

// Flat-coloured tiles: square tiles, sheared tiles in both directions laid over each other, or
// sheared tiles over square ones. Serves the "Mosaic" page, macros and the mosaic filter objects.
class FilterMosaicWorker : public FilterWorker {
public:
    FilterMosaicWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;

    // The tile size the page's "amount" gives for a picture of this size; never below 1.
    static int cellWidthFor(const QSize& size, double amount);

    QImage runSquareTiles(const QImage& source, int cellWidth, int offset, int progressFrom, int progressTo);
    QImage runShearedTiles(const QImage& source, const QVariantMap& parameters, int cellWidth, int direction,
                           int progressFrom, int progressTo);

private:
    QImage runTiles(const QImage& source, QVariantMap band, const QString& kernel, int cellWidth, int extra,
                    int progressFrom, int progressTo);
};
