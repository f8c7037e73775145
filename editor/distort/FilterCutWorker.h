#pragma once

#include "editor/filter/FilterWorker.h"

#include <QPair>

class QSvgRenderer;

// Worker of the "Cut" action: removes a band of rows ("type" 1) or of columns (any other type)
// and joins the two remaining pieces along the edges of a shape drawing, with a gap between
// them that shows the "backgroundBrush" fill.
class FilterCutWorker : public FilterWorker {
public:
    FilterCutWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;

    // The removed band (start, end) in pixels of an image of the given size, along its height
    // for "type" 1 and along its width otherwise; rescaled from "orgRect".
    static QPair<double, double> bandRange(const QImage& image, const QVariantMap& parameters);

    // A shape whose file name holds "-s" spans the whole cut once instead of being tiled. Only
    // the name counts: a folder such as "my-shapes" must not stretch every drawing inside it.
    static bool isStretchedShape(const QString& filePath);

    // Loads the drawing of a shape file as the cut reads it; false when the file is no drawing
    // with a view box to scale (empty, text, a picture of another kind).
    static bool loadShape(QSvgRenderer& renderer, const QString& filePath);
};
