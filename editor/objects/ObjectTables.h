#pragma once

#include <QPolygonF>
#include <QString>
#include <QVector>

// Constant tables of the editor's objects: anchor names, distortion presets and the overlay
// popup's categories.
namespace ObjectTables {

// The name stored under "anchor"; empty for 0 ("no anchor") and for any number outside 1..9.
QString anchorName(int number);

enum { DistortionPresetCount = 11 };
// Corner offsets as fractions of the object's size: top-left, top-right, bottom-right,
// bottom-left. An empty polygon outside 0..10.
QPolygonF distortionPreset(int index);

struct OverlayCategory {
    QString key;
    QString titleKey;
    QString folder;
    QString icon;
    int itemSize;
    int columns;
};
const QVector<OverlayCategory>& overlayCategories();

} // namespace ObjectTables
