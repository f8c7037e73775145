/*
 * Adds an amount and an angle slider to EditorPointFilterPage, which brings the centre point, the
 * buttons and the change handling. buildActionProperty joins both sliders and the point into the
 * filter's parameters; resetControls and readControls set the sliders for a new or a stored edit.
 */
#include "editor/distort/EditorPropertyKaleidoscope.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/pageparts/BasicSimpleFilters.h"
#include "editor/workers/FilterSimpleWorker.h"
#include "editor/pagebase/EditorPointSelectFrame.h"
#include "editor/pagebase/StoredPageValues.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/area/EditorArea.h"

#include <QVBoxLayout>

namespace {

const QString AmountKey = QStringLiteral("amount");
const QString AngleKey = QStringLiteral("angle");
const QString PointKey = QStringLiteral("pointparameters");
// The limits serve both the slider ranges and the reading of stored values, so a change here
// reaches both.
const int MinimumAmount = 0, MaximumAmount = 100, DefaultAmount = 50;
const int MinimumAngle = -180, MaximumAngle = 180, DefaultAngle = 0;

CoSliderBox* makeSlider(const QString& label, QWidget* parent)
{
    auto* box = new CoSliderBox(false, parent);
    box->setSliderType(1);
    box->setLabel(label);
    box->setTracking(false);
    return box;
}

} // namespace

// The static cast is unchecked: it relies on createWorker() returning a FilterSimpleWorker for
// this name.
EditorPropertyKaleidoscope::EditorPropertyKaleidoscope(EditorArea* area, QWidget* parent)
    : EditorPointFilterPage(area, parent, QStringLiteral("Kaleidoscope"),
                            BasicSimpleFilters::createWorker(QStringLiteral("Kaleidoscope")), false)
    , m_worker(static_cast<FilterSimpleWorker*>(filterWorker()))
{
    m_amount = makeSlider(tr("amount"), contentFrame());
    m_amount->setRange(MinimumAmount, MaximumAmount);
    m_amount->setValue(DefaultAmount);
    m_angle = makeSlider(tr("angle"), contentFrame());
    // The stop puts 0 at the slider's middle.
    m_angle->setRange(MinimumAngle, 0, MaximumAngle);
    m_angle->setValue(DefaultAngle);
    for (CoSliderBox* box : {m_amount, m_angle}) {
        contentLayout()->addWidget(box);
        // Connected after range and default are set, so these first values do not reach
        // onValueChanged().
        connect(box, &CoSliderBox::valueChanged, this, &EditorPointFilterPage::onValueChanged);
    }
    CoSliderBox::alignSpinBoxWidths({m_amount, m_angle});

    addPointFrameAndButtons(3);
}

ActionProperty EditorPropertyKaleidoscope::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("Kaleidoscope"), QVariantMap());
    property.setText(tr("filter/kaleidoscope"));
    property[AmountKey] = double(m_amount->value());
    property[AngleKey] = double(m_angle->value());
    // The point is kept as a nested map under one key, next to the two numbers. The apply button
    // is not touched here, so amount 0 can be applied as well.
    property[PointKey] = pointFrame()->pointMap();
    return property;
}

void EditorPropertyKaleidoscope::resetControls()
{
    m_amount->setValue(DefaultAmount);
    m_angle->setValue(DefaultAngle);
}

void EditorPropertyKaleidoscope::readControls(const ActionProperty& stored)
{
    // Sets the sliders only; the stored point is not read here.
    m_amount->setValue(storedSliderValue(stored.value(AmountKey), MinimumAmount, MaximumAmount));
    m_angle->setValue(storedSliderValue(stored.value(AngleKey), MinimumAngle, MaximumAngle));
}
