#include "editor/color/EditorPropertyGradientFill.h"

#include "common/pickers/CoGradientPolyButton.h"
#include "common/pickers/CoGradientStyleButton.h"
#include "common/pickers/WheelEventEater.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/color/FilterGradientFillWorker.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/pagebase/BlendModeComboBox.h"
#include "editor/filter/ColorUtil.h"
#include "editor/pagebase/EditorPointSelectFrame.h"
#include "editor/area/EditorArea.h"

#include <QGridLayout>
#include <QLabel>

#include <algorithm>
#include <cmath>

namespace {

// Stored numbers are outside input: not a number reads as 0, and nothing overflows an int.
double storedNumber(const QVariant& value)
{
    const double v = value.toDouble();
    return std::isfinite(v) ? std::clamp(v, -1e6, 1e6) : 0.0;
}

// Whole turns added or taken away until the angle lies in -180..180.
int wrappedAngle(int degrees)
{
    int a = degrees % 360;
    if (a > 180)
        a -= 360;
    else if (a < -180)
        a += 360;
    return a;
}

// A stored centre that is not a number would put the handle nowhere: the frame's own centre
// stays instead.
QVariantMap storedPointMap(const QVariant& value)
{
    QVariantMap map = value.toMap();
    const QString key = QStringLiteral("centerpos");
    if (map.contains(key)) {
        const QPointF c = map.value(key).toPointF();
        if (!std::isfinite(c.x()) || !std::isfinite(c.y()))
            map.remove(key);
    }
    return map;
}

} // namespace

namespace {

EditorGradientRampPage::Setup gradientFillSetup()
{
    EditorGradientRampPage::Setup setup;
    setup.actionName = QStringLiteral("GradientFill");
    setup.textKey = "filter/gradientfill";
    setup.presetFolder = QStringLiteral("://res/filter/grd");
    setup.compareMode = 3;
    // The ramp is laid out relative to the picture, so a screen-sized copy previews it truly.
    setup.screenSizedPreview = true;
    return setup;
}

} // namespace

EditorPropertyGradientFill::EditorPropertyGradientFill(EditorArea* area, QWidget* parent)
    : EditorGradientRampPage(area, parent, new FilterGradientFillWorker, gradientFillSetup())
{
    QWidget* content = contentFrame();
    m_grid->addWidget(new QLabel(tr("blendmode/blendmode.short"), content), 6, 0);
    m_blend = new BlendModeComboBox(content);
    m_blend->setMaxVisibleItems(m_blend->count());
    WheelEventEater::instance()->attachComboBox(m_blend);
    m_grid->addWidget(m_blend, 6, 1);
    connect(m_blend, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EditorPropertyGradientFill::onSliderBoxValueChanged);
    finishPage();
}

FilterGradientFillWorker* EditorPropertyGradientFill::worker() const
{
    return static_cast<FilterGradientFillWorker*>(filterWorker());
}

ActionProperty EditorPropertyGradientFill::buildActionProperty(bool final)
{
    ActionProperty property = EditorGradientRampPage::buildActionProperty(final);
    property[QStringLiteral("blend")] = m_blend->currentData().toString();
    return property;
}

void EditorPropertyGradientFill::loadActionProperty()
{
    blockChildSignals(this, true);
    resetRamp();
    m_blend->setBlendMode(ColorUtil::Overlay);
    const ActionProperty saved = actionProperty();
    if (!saved.parameters().isEmpty()) {
        m_opacity->setValue(int(storedNumber(saved.value(QStringLiteral("alpha")))));
        // An unknown key gives mode 0, "normal".
        m_blend->setBlendMode(ColorUtil::blendModeFromName(saved.value(QStringLiteral("blend")).toString()));
        loadRamp(saved);
        // An unknown name gives the linear shape.
        m_style->setStyleName(saved.value(QStringLiteral("style")).toString());
        m_angle->setEnabled(m_style->style() != RadialStyle);
        m_angle->setValue(wrappedAngle(int(storedNumber(saved.value(QStringLiteral("angle"))))));
        m_scale->setValue(storedNumber(saved.value(QStringLiteral("scale"))));
        m_point->setPointMap(storedPointMap(saved.value(QStringLiteral("pointparameters"))));
    }
    blockChildSignals(this, false);
    startFirstPreview();
}
