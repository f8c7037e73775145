#pragma once

#include <QString>

class CoIconButton;
class CoSliderBox;
class QHBoxLayout;
class QWidget;

// The tilt and correction rows of the perspective and lens correction pages: a bar slider
// centred on 0 between two icons that only decorate its ends.
namespace EndIconSliderRow {

CoIconButton* endIcon(const QString& name, QWidget* parent);
// Integer steps from -limit to limit with a stop at 0; tracking off.
CoSliderBox* centredSlider(const QString& label, int limit, QWidget* parent);
// The low end's icon, the slider stretching, the high end's icon.
QHBoxLayout* row(CoIconButton* low, CoSliderBox* box, CoIconButton* high);

} // namespace EndIconSliderRow
