/*
 * Configures the shared gradient ramp page for opacity and restores its controls from a stored
 * action. The constructor hands the base page a worker and a Setup record, then finishes the page.
 * Loading resets the ramp, lays stored values over it while child signals are blocked, and asks
 * for the first preview once at the end.
 */
#include "editor/lines/EditorPropertyGradientOpacity.h"

#include "common/pickers/CoGradientData.h"
#include "common/pickers/CoGradientStyleButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/pagebase/StoredPageValues.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/lines/FilterGradientOpacityWorker.h"
#include "editor/pagebase/EditorPointSelectFrame.h"
#include "editor/area/EditorArea.h"

#include <algorithm>
#include <cmath>

namespace {

EditorGradientRampPage::Setup gradientOpacitySetup()
{
    EditorGradientRampPage::Setup setup;
    setup.actionName = QStringLiteral("GradientOpacity");
    setup.textKey = "filter/gradientopacity";
    setup.presetFolder = QStringLiteral("://res/object/grd/opacity");
    // The ramp shows its opacity alone.
    setup.editMode = 2;
    setup.compareMode = 1;
    return setup;
}

} // namespace

EditorPropertyGradientOpacity::EditorPropertyGradientOpacity(EditorArea* area, QWidget* parent)
    : EditorGradientRampPage(area, parent, new FilterGradientOpacityWorker, gradientOpacitySetup())
{
    finishPage();
}

int EditorPropertyGradientOpacity::wrappedAngle(const QVariant& value)
{
    const double v = value.toDouble();
    // Outside input: not a number reads 0, and the turn count stays small before converting.
    int degrees = std::isfinite(v) ? int(std::lround(std::fmod(v, 360.0))) : 0;
    // The remainder lies within one turn, so a single correction is enough: 350 becomes -10 and
    // -200 becomes 160, while 540 has already become 180. Both 180 and -180 stay as they are.
    if (degrees > 180)
        degrees -= 360;
    else if (degrees < -180)
        degrees += 360;
    return degrees;
}

void EditorPropertyGradientOpacity::loadActionProperty()
{
    blockChildSignals(this, true);
    // Resetting first gives an action without parameters a fresh ramp.
    resetRamp();
    const ActionProperty stored = actionProperty();
    if (!stored.parameters().isEmpty()) {
        m_opacity->setValue(storedSliderValue(stored.value(QStringLiteral("alpha")), 0, 100));
        loadRamp(stored);
        const int style = CoGradientData::styleFromName(stored.value(QStringLiteral("style")).toString());
        m_style->setStyle(style);
        // A radial ramp has no direction, so the angle box is disabled, yet its value is still
        // restored below.
        m_angle->setEnabled(style != RadialStyle);
        m_angle->setValue(wrappedAngle(stored.value(QStringLiteral("angle"))));
        m_scale->setValue(storedSliderValue(stored.value(QStringLiteral("scale")), 10, 150));
        m_point->setPointMap(storedCentreMap(stored.value(QStringLiteral("pointparameters"))));
    }
    blockChildSignals(this, false);
    startFirstPreview();
}
