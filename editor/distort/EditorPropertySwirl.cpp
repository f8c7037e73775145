/*
 * Turns the swirl controls into filter parameters and back, on top of a shared point-filter page.
 * The constructor hands the base page a worker, adds an amount slider and a reverse box, and
 * connects both to the base's change slot. buildActionProperty gathers the controls and the chosen
 * point under the keys below, and readControls takes the amount and the reverse flag out of such a
 * map again.
 */
#include "editor/distort/EditorPropertySwirl.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/pageparts/BasicSimpleFilters.h"
#include "editor/workers/FilterSimpleWorker.h"
#include "editor/pagebase/EditorPointSelectFrame.h"
#include "editor/pagebase/StoredPageValues.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/area/EditorArea.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace {

const QString AmountKey = QStringLiteral("amount");
const QString ReverseKey = QStringLiteral("reverse");
const QString PointKey = QStringLiteral("pointparameters");
const int MinimumAmount = 1, MaximumAmount = 200, DefaultAmount = 100;

} // namespace

EditorPropertySwirl::EditorPropertySwirl(EditorArea* area, QWidget* parent)
    : EditorPointFilterPage(area, parent, QStringLiteral("Swirl"),
                            BasicSimpleFilters::createWorker(QStringLiteral("Swirl")), true)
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

    m_reverse = new QCheckBox(tr("filteroption/reverse"), contentFrame());
    contentLayout()->addWidget(m_reverse);
    // clicked is emitted for a user's click but not by setChecked, so resetControls and
    // readControls can set the box without reaching the slot through it.
    connect(m_reverse, &QCheckBox::clicked, this, &EditorPointFilterPage::onValueChanged);

    addPointFrameAndButtons(3);
}

// The flag is ignored, so a preview and a final run get the same parameters. pointFrame() is used
// unchecked and must exist by now.
ActionProperty EditorPropertySwirl::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("Swirl"), QVariantMap());
    property.setText(tr("filter/swirl"));
    property[PointKey] = pointFrame()->pointMap();
    property[AmountKey] = double(m_amount->value());
    property[ReverseKey] = m_reverse->isChecked();
    return property;
}

void EditorPropertySwirl::resetControls()
{
    m_amount->setValue(DefaultAmount);
    m_reverse->setChecked(false);
}

void EditorPropertySwirl::readControls(const ActionProperty& stored)
{
    m_amount->setValue(storedSliderValue(stored.value(AmountKey), MinimumAmount, MaximumAmount));
    m_reverse->setChecked(stored.value(ReverseKey).toBool());
}
