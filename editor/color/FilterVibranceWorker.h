#pragma once

#include "editor/filter/FilterWorker.h"

// Vibrance: lifts (or lowers) the saturation of weak colours more than that of strong ones,
// through the "Vibrance" kernel. Driven by the basic mode and by macros; it has no page.
class FilterVibranceWorker : public FilterWorker {
public:
    FilterVibranceWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    ActionProperty presetProperty() override;
};
