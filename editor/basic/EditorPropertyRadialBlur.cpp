/*
 * An angle slider and a point frame supply the parameters of the "RadialBlur" filter. The base
 * class owns the flow of previews, loading and buttons; this class adds the slider and fills in
 * the three steps that depend on it: building the property, resetting the control and reading it
 * back from a stored property.
 */
#include "editor/basic/EditorPropertyRadialBlur.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/pageparts/BasicSimpleFilters.h"
#include "editor/workers/FilterSimpleWorker.h"
#include "editor/pagebase/EditorPointSelectFrame.h"
#include "editor/pagebase/StoredPageValues.h"
#include "editor/area/EditorArea.h"

#include <QVBoxLayout>

namespace {

const QString AngleKey = QStringLiteral("angle");
const QString PointKey = QStringLiteral("pointparameters");
const int MinimumAngle = 1, MaximumAngle = 20, DefaultAngle = 5;

} // namespace

// The cast relies on the worker having come from BasicSimpleFilters::createWorker in the same
// initialiser list. m_worker is a typed second pointer to the worker given to the base class, and
// this class does not delete it.
EditorPropertyRadialBlur::EditorPropertyRadialBlur(EditorArea* area, QWidget* parent)
    : EditorPointFilterPage(area, parent, QStringLiteral("RadialBlur"),
                            BasicSimpleFilters::createWorker(QStringLiteral("RadialBlur")), true)
    , m_worker(static_cast<FilterSimpleWorker*>(filterWorker()))
{
    m_angle = new CoSliderBox(false, contentFrame());
    m_angle->setSliderType(1);
    m_angle->setLabel(tr("angle"));
    m_angle->setRange(MinimumAngle, MaximumAngle);
    m_angle->setValue(DefaultAngle);
    m_angle->setTracking(false);
    contentLayout()->addWidget(m_angle);
    // Connected after setValue, so the default does not trigger a preview while the page is being
    // built.
    connect(m_angle, &CoSliderBox::valueChanged, this, &EditorPointFilterPage::onValueChanged);

    addPointFrameAndButtons(1);
}

ActionProperty EditorPropertyRadialBlur::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("RadialBlur"), QVariantMap());
    property.setText(tr("filter/radialblur"));
    property[AngleKey] = double(m_angle->value());
    // The chosen centre is stored as one nested value next to the angle, in the form the point
    // frame returns it.
    property[PointKey] = pointFrame()->pointMap();
    return property;
}

// Covers the slider alone; the point frame is not touched here.
void EditorPropertyRadialBlur::resetControls()
{
    m_angle->setValue(DefaultAngle);
}

void EditorPropertyRadialBlur::readControls(const ActionProperty& stored)
{
    // The slider's own limits of 1 and 20 go along with the stored value, so they stay in step
    // with setRange in the constructor.
    m_angle->setValue(storedSliderValue(stored.value(AngleKey), MinimumAngle, MaximumAngle));
}
