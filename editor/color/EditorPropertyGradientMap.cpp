/*
 * Turns a colour ramp, a blend mode and an opacity into an action for the gradient map worker and
 * restores them from a stored one. The constructor lays out the rows and hands the worker to the
 * base page. buildActionProperty packs the controls into named values and loadActionProperty reads
 * them back, so both must agree on keys such as "blend". Loading mutes the controls and then asks
 * for a single preview.
 */
#include "editor/color/EditorPropertyGradientMap.h"

#include "common/pickers/CoGradientPolyButton.h"
#include "common/pickers/WheelEventEater.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/color/FilterGradientMapWorker.h"
#include "editor/pagebase/BlendModeComboBox.h"
#include "editor/filter/ColorUtil.h"
#include "editor/area/EditorArea.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>

#include <algorithm>
#include <cmath>

namespace {

EditorGradientPageBase::Setup gradientMapSetup()
{
    EditorGradientPageBase::Setup setup;
    setup.actionName = QStringLiteral("GradientMap");
    setup.textKey = "filter/gradientmap";
    setup.presetFolder = QStringLiteral("://res/filter/grd");
    // The map takes colours only: the preview leaves the opacity ramp out.
    setup.editMode = 1;
    setup.compareMode = 3;
    return setup;
}

} // namespace

EditorPropertyGradientMap::EditorPropertyGradientMap(EditorArea* area, QWidget* parent)
    : EditorGradientPageBase(area, parent, new FilterGradientMapWorker, gradientMapSetup())
{
    QWidget* content = contentFrame();
    addGradientRows(0);

    // Grid rows are numbered by hand: the blend mode sits in row 2 and the opacity box in row 3,
    // below the gradient rows that start at 0. A new row means shifting these numbers.
    m_grid->addWidget(new QLabel(tr("blendmode/blendmode.short"), content), 2, 0);
    m_blend = new BlendModeComboBox(content);
    // The count is read once, after the combo box is constructed, so modes added later would make
    // the popup scroll.
    m_blend->setMaxVisibleItems(m_blend->count());
    WheelEventEater::instance()->attachComboBox(m_blend);
    m_grid->addWidget(m_blend, 2, 1);
    connect(m_blend, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &EditorPropertyGradientMap::onSliderBoxValueChanged);

    addOpacityBox(3);
    setHistogramEnabled(true);
    finishGradientPage(nullptr);
}

FilterGradientMapWorker* EditorPropertyGradientMap::worker() const
{
    // The cast holds because the constructor passes a FilterGradientMapWorker to the base class; a
    // different worker there would make it undefined.
    return static_cast<FilterGradientMapWorker*>(filterWorker());
}

ActionProperty EditorPropertyGradientMap::buildActionProperty(bool final)
{
    ActionProperty property = EditorGradientPageBase::buildActionProperty(final);
    property[QStringLiteral("gradient")] = QVariant::fromValue(m_gradient->gradient());
    // Stores the item's data string rather than its translated label, so the value survives a
    // language change and blendModeFromName can read it back.
    property[QStringLiteral("blend")] = m_blend->currentData().toString();
    return property;
}

void EditorPropertyGradientMap::loadActionProperty()
{
    // Muted so that setting several controls does not start a preview for each; requestPreview at
    // the end covers them together. A control added to the page belongs in this list too.
    const QList<QObject*> controls{m_opacity, m_blend, reverseBox(), m_gradient};
    for (QObject* control : controls)
        control->blockSignals(true);
    resetGradientControls();
    m_blend->setBlendMode(ColorUtil::Normal);
    const ActionProperty saved = actionProperty();
    if (!saved.parameters().isEmpty()) {
        // Stored maps are outside input: an opacity that is not a number reads as 0.
        const double alpha = saved.value(QStringLiteral("alpha")).toDouble();
        // Clamping comes before the cast because converting a double outside the int range is
        // undefined: 1e12 becomes 1000000 here, and the opacity box gets that number.
        m_opacity->setValue(std::isfinite(alpha) ? int(std::clamp(alpha, -1e6, 1e6)) : 0);
        // An unknown key gives mode 0, "normal".
        m_blend->setBlendMode(ColorUtil::blendModeFromName(saved.value(QStringLiteral("blend")).toString()));
        loadRamp(saved);
    }
    for (QObject* control : controls)
        control->blockSignals(false);
    requestPreview();
}
