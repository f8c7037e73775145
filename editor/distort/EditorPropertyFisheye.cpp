/*
 * Adds an amount slider to EditorPointFilterPage, which brings the centre point, the buttons and
 * the change handling. buildActionProperty joins the slider and the point into the filter's
 * parameters, while resetControls and readControls set the slider for a new or a stored edit.
 */
#include "editor/distort/EditorPropertyFisheye.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/pagebase/EditorPointSelectFrame.h"
#include "editor/pagebase/StoredPageValues.h"
#include "editor/distort/FilterFisheyeWorker.h"
#include "editor/area/EditorArea.h"

#include <QVBoxLayout>

namespace {

const QString AmountKey = QStringLiteral("amount");
const QString PointKey = QStringLiteral("pointparameters");
const QString TypeKey = QStringLiteral("type");
const int MinimumAmount = -100, MaximumAmount = 100, DefaultAmount = 50;

} // namespace

// The cast holds because the base class is given a FilterFisheyeWorker right here; passing another
// worker type means changing m_worker too.
EditorPropertyFisheye::EditorPropertyFisheye(EditorArea* area, QWidget* parent)
    : EditorPointFilterPage(area, parent, QStringLiteral("Fisheye"), new FilterFisheyeWorker, true)
    , m_worker(static_cast<FilterFisheyeWorker*>(filterWorker()))
{
    m_amount = new CoSliderBox(false, contentFrame());
    m_amount->setSliderType(1);
    m_amount->setLabel(tr("amount"));
    m_amount->setRange(MinimumAmount, 0, MaximumAmount);
    m_amount->setValue(DefaultAmount);
    m_amount->setTracking(false);
    contentLayout()->addWidget(m_amount);
    connect(m_amount, &CoSliderBox::valueChanged, this, &EditorPointFilterPage::onValueChanged);

    addPointFrameAndButtons(3);
}

ActionProperty EditorPropertyFisheye::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("Fisheye"), QVariantMap());
    property.setText(tr("filter/fisheye"));
    property[PointKey] = pointFrame()->pointMap();
    property[AmountKey] = double(m_amount->value());
    property[TypeKey] = QStringLiteral("fisheye");
    // Building the parameters also refreshes the apply button: amount 0 disables it, while 50 or
    // -50 enables it.
    if (applyButton())
        applyButton()->setEnabled(property.value(AmountKey).toInt() != 0);
    return property;
}

void EditorPropertyFisheye::resetControls()
{
    m_amount->setValue(DefaultAmount);
}

void EditorPropertyFisheye::readControls(const ActionProperty& stored)
{
    // Uses the same limits as the slider's range, so keep both on these constants. The stored
    // point is not read here.
    m_amount->setValue(storedSliderValue(stored.value(AmountKey), MinimumAmount, MaximumAmount));
}
