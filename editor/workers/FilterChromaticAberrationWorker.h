#pragma once

#include "editor/filter/FilterWorker.h"

// Moves colour channels radially against each other about the centre: "redcyan" the green and
// blue against the red, "blueyellow" the blue against the red and green (kernel "ColorAberration").
class FilterChromaticAberrationWorker : public FilterWorker {
public:
    FilterChromaticAberrationWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
};
