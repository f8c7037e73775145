/*
 * Implements a page whose slider range, parameter name, title and worker all come from the filter
 * looked up by action name. A committed slider value is converted to the filter's parameter in
 * buildActionProperty() and sent to processImage(); startProcessing() passes it to the processor
 * with the worker. The finished image lands in m_result, which the buttons use. Subclasses only
 * choose the action name.
 */
#include "editor/artistic/EditorPropertyOneSlider.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/artistic/OneSliderFilters.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterWorker.h"
#include "editor/area/EditorArea.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace {

QString text(const char* key)
{
    return QCoreApplication::translate("", key);
}

} // namespace

// The action must be one that OneSliderFilters knows: m_filter is read here for the range and
// later for each action built, with no fallback.
EditorPropertyOneSlider::EditorPropertyOneSlider(const QString& action, EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_filter(OneSliderFilters::find(action))
    , m_worker(OneSliderFilters::createWorker(action))
{
    Q_ASSERT(m_filter && m_worker);
    setActionName(action);
    m_slider = new CoSliderBox(false, contentFrame());
    m_slider->setSliderType(CoSlider::Bar);
    m_slider->setLabel(text("amount"));
    // With a middle stop the initial value sits at the centre of the slider, whatever its distance
    // from the two ends; otherwise the scale runs from minimum to maximum only.
    if (m_filter->middleStop)
        m_slider->setRange(m_filter->minimum, m_filter->initial, m_filter->maximum);
    else
        m_slider->setRange(m_filter->minimum, m_filter->maximum);
    m_slider->setTracking(false);
    m_slider->setDefaultValue(m_filter->initial);
    m_slider->setValue(m_filter->initial);
    contentLayout()->addWidget(m_slider);
    connect(m_slider, &CoSliderBox::valueChanged, this, &EditorPropertyOneSlider::onSliderBoxValueChanged);

    addCompareButton(3);
    addCancelButton();
    addApplyButton();
    if (applyButton()) {
        connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPropertyOneSlider::onButtonClicked);
        connect(applyButton(), &QAbstractButton::clicked, this, &EditorPropertyOneSlider::onButtonClicked);
    }
    setMaskEnabled(true, 0);
}

EditorPropertyOneSlider::~EditorPropertyOneSlider()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

void EditorPropertyOneSlider::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyOneSlider::deactivate()
{
    m_result = QImage();
    EditorPropertyWidget::deactivate();
}

// The slider position is not stored as it is: toParameter() converts it to the filter's own scale,
// and loadActionProperty() uses toSlider() for the way back.
ActionProperty EditorPropertyOneSlider::buildActionProperty(bool)
{
    ActionProperty property(QString::fromLatin1(m_filter->action),
                            {{QString::fromLatin1(m_filter->parameter),
                              OneSliderFilters::toParameter(*m_filter, m_slider->value())}});
    property.setText(text(m_filter->textKey));
    return property;
}

void EditorPropertyOneSlider::loadActionProperty()
{
    // Keeps the setters below from starting runs of their own; one request follows when the slider
    // is final.
    blockChildSignals(this, true);
    m_slider->setValue(m_filter->initial);
    const QVariantMap values = actionProperty().parameters();
    double slider = 0;
    // The slider stays at its initial value if the filter does not restore, if nothing is stored,
    // or if toSlider() cannot convert the stored value. The order matters, as the conversion is
    // tried only after the first two checks pass.
    if (m_filter->restores && !values.isEmpty() &&
        OneSliderFilters::toSlider(*m_filter, values.value(QString::fromLatin1(m_filter->parameter)), &slider))
        m_slider->setValue(slider);
    blockChildSignals(this, false);
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyOneSlider::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyOneSlider::processFinished(const QImage& image, const ActionProperty&, int filterResult)
{
    // Fills m_result, which nothing else on the page sets except deactivate(), which empties it.
    keepFinishedResult(image, filterResult, m_result);
}

void EditorPropertyOneSlider::onSliderBoxValueChanged()
{
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyOneSlider::onButtonClicked()
{
    closeOrApply(sender(), m_result);
}
