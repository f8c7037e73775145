#pragma once

#include "common/pickers/CoGradientPolyEngine.h"

#include <QGradient>
#include <QLinearGradient>
#include <QList>
#include <QString>

namespace CoGradientPolyEngine {

// A grid entry of the preset, with empty rectangles and no swatch yet.
GradientItem toGradientItem(const GradientPreset& preset);

using GradientPresetList = QList<GradientPreset>;

// Presets hold eight columns a row.
constexpr int PresetColumns = 8;

// Fills an empty list from every "*.grd" file of the folder, in ascending path order, each
// file from a new row. A list that has items is left alone.
void loadPresetFolder(GradientPresetList& presets, const QString& folder);
// Appends one file's gradients from column 0 of firstRow on; returns the row a next file
// starts on. A file that cannot be read adds nothing.
int loadPresetFile(GradientPresetList& presets, const QString& file, int firstRow);
// The first preset whose colour (or opacity) ramp has the given stops; -1 when none.
int findPresetByColor(const GradientPresetList& presets, const QGradient& gradient);
int findPresetByOpacity(const GradientPresetList& presets, const QGradient& gradient);
// The preset at index, or false when the index lies outside the list.
bool presetAt(const GradientPresetList& presets, int index, GradientPreset* preset);
// Same stops: the same count, positions within 1e-5, equal colours.
bool sameStops(const QGradient& a, const QGradient& b);

} // namespace CoGradientPolyEngine
