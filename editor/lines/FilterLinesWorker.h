#pragma once

#include "editor/filter/FilterWorker.h"

#include <QVariantMap>

class QImage;
class QPainter;

// Evenly spaced straight lines over the whole photo: horizontal, vertical, a square grid, or
// lines at an angle in one or two perpendicular families, with the user's fill, cap and dashes.
class FilterLinesWorker : public FilterWorker {
public:
    FilterLinesWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;

    // Draws the lines onto target; reduced is true when target is the smaller layer of a large
    // photo.
    static void drawLines(QImage& target, const QVariantMap& parameters, bool reduced);
    // The three families, with the painter's pen; spacing and width in pixels.
    static void drawHorizontalLines(QPainter& painter, int width, int height, double spacing, double lineWidth);
    static void drawVerticalLines(QPainter& painter, int width, int height, double spacing, double lineWidth);
    static void drawSlantedLines(QPainter& painter, int width, int height, double spacing, double lineWidth,
                                 double theta);

    // Lines are cheap to draw, so the limits are eight times those of the other line effects.
    static constexpr qint64 FullSizeLimit = 24000000;
    static constexpr qint64 HalfSizeLimit = 96000000;
};
