#pragma once

#include "editor/filter/FilterWorker.h"

// Keeps the saturation of chosen hues and changes that of all others, through a 360-entry
// saturation table and the "ColorEmphasis" kernel. On request it also fills the page's mask
// pair with the background version and the bitmap of matched pixels.
class FilterColorEmphasisWorker : public FilterWorker {
public:
    FilterColorEmphasisWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;

    // Writes the hue window of hue with half width tolerance and value into table (360 entries).
    static void writeHueWindow(double* table, int hue, int tolerance, double value);
};
