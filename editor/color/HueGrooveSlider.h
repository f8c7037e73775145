#pragma once

#include <QString>

class CoSlider;
class QWidget;

// The hue slider of the recolouring pages: a bar slider over 0..360 degrees whose groove runs
// through every hue at half opacity, so the handle sits on the colour it picks.
namespace HueGrooveSlider {

CoSlider* create(const QString& label, QWidget* parent);

} // namespace HueGrooveSlider
