/*
 * Offers one radius slider and reruns the glass worker on the source image for each committed
 * value. Both loadActionProperty() and onValueChanged() build an action from the slider and pass
 * it to processImage(). The run is started in startProcessing() and its image reaches m_result
 * through processFinished(), from where the buttons pass it on.
 */
#include "editor/artistic/EditorPropertyFrostedGlass.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/workers/FilterGlassWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/StoredValue.h"
#include "editor/area/EditorArea.h"

#include <QCoreApplication>
#include <QVBoxLayout>
#include <QVariant>

#include <algorithm>
#include <cmath>

namespace {

QString text(const char* key)
{
    return QCoreApplication::translate("", key);
}

} // namespace

EditorPropertyFrostedGlass::EditorPropertyFrostedGlass(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterGlassWorker)
{
    setActionName(QStringLiteral("FrostedGlass"));
    m_radius = new CoSliderBox(false, contentFrame());
    m_radius->setSliderType(CoSlider::Bar);
    m_radius->setLabel(text("radius"));
    m_radius->setRange(1, 100);
    // With tracking off, a drag gives one run for the committed value instead of one for each
    // step.
    m_radius->setTracking(false);
    m_radius->setDefaultValue(50);
    m_radius->setValue(50);
    contentLayout()->addWidget(m_radius);
    connect(m_radius, &CoSliderBox::valueChanged, this, &EditorPropertyFrostedGlass::onValueChanged);

    addCompareButton(3);
    addCancelButton();
    addApplyButton();
    // Both connections depend on the apply button, so a page without one leaves its cancel button
    // unconnected here as well.
    if (applyButton()) {
        connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPropertyFrostedGlass::onButtonClicked);
        connect(applyButton(), &QAbstractButton::clicked, this, &EditorPropertyFrostedGlass::onButtonClicked);
    }
    setMaskEnabled(true, 0);
}

EditorPropertyFrostedGlass::~EditorPropertyFrostedGlass()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

void EditorPropertyFrostedGlass::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyFrostedGlass::deactivate()
{
    m_result = QImage();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyFrostedGlass::buildActionProperty(bool)
{
    // FilterGlassWorker also serves the stained glass page, which sends type 1; type 0 asks for
    // frosted glass. A slider at 50 gives type 0 and radius 50.
    ActionProperty property(QStringLiteral("FrostedGlass"),
                            {{QStringLiteral("type"), 0}, {QStringLiteral("radius"), m_radius->value()}});
    property.setText(text("filter/frostedglass"));
    return property;
}

void EditorPropertyFrostedGlass::loadActionProperty()
{
    // Blocked because the value may be set twice, first to the default and then to the stored
    // radius. The processImage() call at the end then makes exactly one request, even when neither
    // call changed the slider.
    m_radius->blockSignals(true);
    m_radius->setValue(50);
    const QVariantMap values = actionProperty().parameters();
    if (!values.isEmpty())
        m_radius->setValue(StoredValue::truncated(values.value(QStringLiteral("radius")), 50));
    m_radius->blockSignals(false);
    processImage(sourceImage(), buildActionProperty(false));
}

// The cancelable flag is not used: the processor is given 0 where the bokeh page passes 1 for a
// cancelable run.
void EditorPropertyFrostedGlass::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyFrostedGlass::processFinished(const QImage& image, const ActionProperty&, int filterResult)
{
    keepFinishedResult(image, filterResult, m_result);
}

void EditorPropertyFrostedGlass::onValueChanged()
{
    processImage(sourceImage(), buildActionProperty(false));
}

// Connected to both buttons; closeOrApply() needs sender() to know which one was clicked.
void EditorPropertyFrostedGlass::onButtonClicked()
{
    closeOrApply(sender(), m_result);
}
