/*
 * Reads gradient files into one flat list of presets placed in rows of eight, and finds presets
 * again by comparing stops. For each gradient the parser's handles are turned into a colour ramp,
 * an opacity ramp and a merged preview. The row returned for one file is the starting row of the
 * next, which keeps files on separate rows. Callers refer to presets by list index, so the order
 * of loading matters.
 */
#include "common/pickers/GradientPreset.h"

#include "common/pickers/GrdParser.h"
#include "common/shell/Resources.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace CoGradientPolyEngine {

namespace {

// QGradient::stops() answers black to white for a gradient without stops, so emptiness shows
// only on a copy: one stop added to an empty gradient is its only stop, while a gradient whose
// one stop sat at that position already answers that stop alone.
bool hasNoStops(const QGradient& gradient)
{
    QGradient probe = gradient;
    probe.setColorAt(0.5, Qt::black);
    return probe.stops().size() == 1 && gradient.stops().size() == 2;
}

int findPreset(const GradientPresetList& presets, const QGradient& gradient, bool opacity)
{
    // A gradient without stops stands for the first preset.
    if (!presets.isEmpty() && hasNoStops(gradient))
        return 0;
    // When several presets have the same ramp, the lowest index wins.
    for (int i = 0; i < presets.size(); ++i) {
        if (sameStops(opacity ? presets.at(i).opacityGradient : presets.at(i).colorGradient, gradient))
            return i;
    }
    return -1;
}

} // namespace

GradientItem toGradientItem(const GradientPreset& preset)
{
    GradientItem item;
    // Assigning through the base reference copies just the preset part; the members that
    // GradientItem adds keep their initial values.
    static_cast<GradientPreset&>(item) = preset;
    return item;
}

bool sameStops(const QGradient& a, const QGradient& b)
{
    const QGradientStops sa = a.stops();
    const QGradientStops sb = b.stops();
    if (sa.size() != sb.size())
        return false;
    for (int i = 0; i < sa.size(); ++i) {
        // Colours are compared as 8-bit RGBA. QColor's own == would also compare the spec, so the
        // same red given as HSV and as RGB would differ.
        if (std::abs(sa.at(i).first - sb.at(i).first) > 1e-5 || sa.at(i).second.rgba() != sb.at(i).second.rgba())
            return false;
    }
    return true;
}

int loadPresetFile(GradientPresetList& presets, const QString& file, int firstRow)
{
    GrdParser parser(file, nullptr);
    if (!parser.parse())
        return firstRow;
    const int count = parser.count();
    int row = firstRow;
    int column = 0;
    for (int i = 0; i < count; ++i) {
        GradientPreset preset;
        parser.gradient(i, preset.name, preset.colorStops, preset.opacityStops);
        preset.row = row;
        preset.column = column;
        preset.lastOfFile = i == count - 1;
        preset.colorGradient = gradientFromHandles(preset.colorStops);
        preset.opacityGradient = gradientFromHandles(preset.opacityStops);
        preset.previewGradient = mergeGradients(preset.colorGradient, preset.opacityGradient);
        presets.append(preset);
        if (++column == PresetColumns) {
            column = 0;
            ++row;
        }
    }
    if (count == 0)
        return firstRow;
    // Ten gradients from row 3 fill row 3 and two cells of row 4, so the next file starts on row
    // 5. Eight gradients have already stepped to row 4 with column 0, and that row is still free.
    return column == 0 ? row : row + 1;
}

void loadPresetFolder(GradientPresetList& presets, const QString& folder)
{
    // To read a folder again the caller must clear the list first. A folder without presets leaves
    // it empty, so a later call looks again.
    if (!presets.isEmpty())
        return;
    const QDir dir(toResourceUrl(folder));
    QStringList paths;
    for (const QFileInfo& info : dir.entryInfoList({QStringLiteral("*.grd")}, QDir::Files))
        paths.append(info.filePath());
    // QString's < goes by character code, so "B.grd" comes before "a.grd". Rows and indexes follow
    // this order.
    std::sort(paths.begin(), paths.end());
    int row = 0;
    for (const QString& path : paths)
        row = loadPresetFile(presets, path, row);
}

int findPresetByColor(const GradientPresetList& presets, const QGradient& gradient)
{
    return findPreset(presets, gradient, false);
}

int findPresetByOpacity(const GradientPresetList& presets, const QGradient& gradient)
{
    return findPreset(presets, gradient, true);
}

bool presetAt(const GradientPresetList& presets, int index, GradientPreset* preset)
{
    if (index < 0 || index >= presets.size())
        return false;
    // preset may be null when only the range check is wanted.
    if (preset)
        *preset = presets.at(index);
    return true;
}

} // namespace CoGradientPolyEngine
