#pragma once

#include "editor/core/ActionProperty.h"

class FilterWorkerPreset;

// The seven blur strengths shared by the box and lens blurs: level n has round(1.7 n) pixels.
FilterWorkerPreset* makeRadiusPreset();
// "radius" of the preset's current level, grown with the shorter image side from 960 pixels on.
ActionProperty radiusPresetProperty(const FilterWorkerPreset* preset);
