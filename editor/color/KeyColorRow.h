#pragma once

#include <QSize>

class CoIconButton;
class QButtonGroup;
class QHBoxLayout;
class QPixmap;
class QWidget;

// The key-colour row of the colour picking pages: the picker button (id and "_mode" 0) and,
// for chroma key and hue replacement, the swatches 1 to 14 (1..12 the hues 0..330 in steps of
// 30, 13 black, 14 white), all in one exclusive group.
namespace KeyColorRow {

constexpr QSize SwatchSize(13, 15);

CoIconButton* pickerButton(QWidget* frame, QButtonGroup* group);
// The swatch of a mode: a rounded rectangle of its colour, or grey at alpha 64 when disabled.
QPixmap swatch(int id, double ratio, bool enabled);
// The key colour (ARGB) of a swatch mode 1..14; 0 for the picker.
quint32 swatchColor(int mode);
// The picker and the fourteen swatches in a row without spacing, closed by a stretch.
QHBoxLayout* build(QWidget* frame, QButtonGroup* group);

} // namespace KeyColorRow
