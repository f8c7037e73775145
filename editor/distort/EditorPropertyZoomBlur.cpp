/*
 * Turns the zoom blur's amount slider and centre point into filter parameters, on top of a shared
 * point-filter page. The constructor gives the base page its worker and connects the slider to the
 * base's change slot; buildActionProperty then reads the slider and the point frame each time
 * parameters are wanted.
 */
#include "editor/distort/EditorPropertyZoomBlur.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/pageparts/BasicSimpleFilters.h"
#include "editor/workers/FilterSimpleWorker.h"
#include "editor/pagebase/EditorPointSelectFrame.h"
#include "editor/pagebase/StoredPageValues.h"
#include "editor/area/EditorArea.h"

#include <QVBoxLayout>

namespace {

const QString AmountKey = QStringLiteral("amount");
const QString PointKey = QStringLiteral("pointparameters");
const int MinimumAmount = 1, MaximumAmount = 100, DefaultAmount = 50;

} // namespace

EditorPropertyZoomBlur::EditorPropertyZoomBlur(EditorArea* area, QWidget* parent)
    : EditorPointFilterPage(area, parent, QStringLiteral("ZoomBlur"),
                            BasicSimpleFilters::createWorker(QStringLiteral("ZoomBlur")), true)
    , m_worker(static_cast<FilterSimpleWorker*>(filterWorker()))
{
    m_amount = new CoSliderBox(false, contentFrame());
    m_amount->setSliderType(1);
    m_amount->setLabel(tr("amount"));
    m_amount->setRange(MinimumAmount, MaximumAmount);
    m_amount->setValue(DefaultAmount);
    m_amount->setTracking(false);
    contentLayout()->addWidget(m_amount);
    connect(m_amount, &CoSliderBox::valueChanged, this, &EditorPointFilterPage::onValueChanged);

    addPointFrameAndButtons(3);
}

// The flag is ignored: preview and final run share one set of parameters, with the amount stored
// as a double.
ActionProperty EditorPropertyZoomBlur::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("ZoomBlur"), QVariantMap());
    property.setText(tr("filter/zoomblur"));
    property[PointKey] = pointFrame()->pointMap();
    property[AmountKey] = double(m_amount->value());
    return property;
}

void EditorPropertyZoomBlur::resetControls()
{
    m_amount->setValue(DefaultAmount);
}

void EditorPropertyZoomBlur::readControls(const ActionProperty& stored)
{
    // The stored amount goes through the slider's own limits, 1 and 100. The centre point is not
    // read here.
    m_amount->setValue(storedSliderValue(stored.value(AmountKey), MinimumAmount, MaximumAmount));
}
