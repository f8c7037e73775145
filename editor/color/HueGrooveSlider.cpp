/*
 * Builds the slider in one call; the gradient coordinates run from 0 to 1.
 */
#include "editor/color/HueGrooveSlider.h"

#include "common/widgets/CoSlider.h"

#include <QColor>
#include <QLinearGradient>

namespace HueGrooveSlider {

CoSlider* create(const QString& label, QWidget* parent)
{
    auto* slider = new CoSlider(parent);
    slider->setSliderType(CoSlider::Bar);
    slider->setLabel(label);
    slider->setRange(0, 360);
    slider->setTracking(false);
    QLinearGradient gradient(0, 0, 1, 0);
    // Hue 360 wraps to 0, since fromHsv accepts hues up to 359; both ends are red.
    for (int h = 0; h <= 360; ++h)
        gradient.setColorAt(h / 360.0, QColor::fromHsv(h % 360, 255, 255, 128));
    slider->setGrooveGradient(gradient, Qt::transparent, Qt::transparent);
    return slider;
}

} // namespace HueGrooveSlider
