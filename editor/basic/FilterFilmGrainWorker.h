#pragma once

#include "editor/filter/FilterWorker.h"

#include <QImage>

// Lays the grain texture over the photo in the Overlay mode, tiled and scaled with the photo's
// shorter side and the user's scale, once per started 100 of amount. Painter work only.
class FilterFilmGrainWorker : public FilterWorker {
public:
    FilterFilmGrainWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    ActionProperty presetProperty() override;
    // One combo "amount": nothing, then the ten levels with a gap before the half-scale ones.
    QList<FilterBatchParameter*> batchParameters() override;
    ActionProperty propertyFromBatchParameters(const QList<FilterBatchParameter*>& parameters) override;

    // The texture over a copy of itself flipped upside down and shifted by half its width, so
    // the tiles' edges do not line up into a visible grid.
    static QImage grainTile(const QImage& texture);
};
