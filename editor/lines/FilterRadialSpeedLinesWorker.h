#pragma once

#include "editor/filter/FilterWorker.h"

#include <QVariantMap>

class QImage;

// Thin wedge-shaped rays, or short scattered streaks ("stars"), radiating from a centre, filled
// with the user's fill. The seed drives every random choice, so a stored step redraws the same
// picture.
class FilterRadialSpeedLinesWorker : public FilterWorker {
public:
    FilterRadialSpeedLinesWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;

    // Paints the figure onto target; reduced is true when target is the smaller layer of a large
    // photo.
    static void drawSpeedLines(QImage& target, const QVariantMap& parameters, bool reduced);

    // Photos up to this many pixels are drawn at full size, up to the second on a half-size layer.
    static constexpr qint64 FullSizeLimit = 3000000;
    static constexpr qint64 HalfSizeLimit = 12000000;
    // Streak places tried before "stars" gives up: a centre in the corner of a long thin photo
    // hits the picture so rarely that the search would otherwise run for minutes.
    static constexpr int MaxStarCandidates = 1000000;
};
