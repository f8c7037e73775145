#pragma once

#include "editor/filter/FilterWorker.h"

#include <QVariantMap>

// Worker of the "Stretch" action: two horizontal and two vertical guides cut the image into
// three rows and three columns of strips; the middle row is scaled by "verticalScale", the
// middle column by "horizontalScale", and the outer strips keep their size.
class FilterStretchWorker : public FilterWorker {
public:
    FilterStretchWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;

    // Strip edges of the given image (only its size is read) for a "Stretch" parameter map:
    // "srcSize", "dstSize" and the edges "srcx0".."srcx3", "srcy0".."srcy3", "dstx0".."dstx3",
    // "dsty0".."dsty3". The guides are read in pixels of "orgRect" and rescaled to the image.
    static QVariantMap computeStrips(const QImage& image, const QVariantMap& parameters);
};
