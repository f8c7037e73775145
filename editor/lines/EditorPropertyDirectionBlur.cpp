/*
 * Builds the page's type, radius, angle and curve controls, turns their values into an
 * ActionProperty and runs it through the worker on the source image. Each change of a control
 * starts from onValueChanged, and processFinished receives the outcome. A completed run captures
 * the type buttons in m_state and passes its image on to be kept in m_result, which the apply
 * button uses. A cancelled run puts the captured buttons back and leaves m_result alone.
 */
#include "editor/lines/EditorPropertyDirectionBlur.h"

#include "common/pickers/CoGradientCurveButton.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/WidgetStateHolder.h"
#include "editor/pagebase/StoredPageValues.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/lines/FilterDirectionBlurWorker.h"
#include "editor/area/EditorArea.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Shared by the slider's range and the clamp in loadActionProperty, so a stored radius cannot fall
// outside what the slider offers.
const double MinimumRadius = 0.1, MaximumRadius = 300.0;

} // namespace

EditorPropertyDirectionBlur::EditorPropertyDirectionBlur(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterDirectionBlurWorker)
{
    setActionName(QStringLiteral("DirectionBlur"));
    QWidget* content = contentFrame();
    contentLayout()->addWidget(new QLabel(tr("type"), content));
    auto* types = new QVBoxLayout;
    types->setContentsMargins(11, 0, 0, 0);
    types->setSpacing(0);
    m_type = new QButtonGroup(this);
    auto* gradient = new QRadioButton(tr("gradient"), content);
    auto* opacity = new QRadioButton(tr("opacity"), content);
    // The ids are what buildActionProperty stores as "type" and loadActionProperty looks up again,
    // so swapping them would change the meaning of stored actions.
    m_type->addButton(gradient, 0);
    m_type->addButton(opacity, 1);
    gradient->setChecked(true);
    types->addWidget(gradient);
    types->addWidget(opacity);
    contentLayout()->addLayout(types);

    m_radius = new CoSliderBox(true, content);
    m_radius->setSliderType(CoSlider::Bar);
    m_radius->setLabel(tr("radius"));
    m_radius->setDecimals(1);
    m_radius->setRange(MinimumRadius, 100, MaximumRadius);
    // 0 shows as the slider's minimum.
    m_radius->setValue(0);
    m_angle = new CoSliderBox(false, content);
    m_angle->setSliderType(CoSlider::Bar);
    m_angle->setLabel(tr("angle"));
    m_angle->setRange(0, {45, 90, 135, 180, 225, 270, 315}, 360);
    m_angle->setValue(0);
    for (CoSliderBox* box : {m_radius, m_angle}) {
        // Dragging commits on release: each run turns the whole photo twice.
        box->setTracking(false);
        contentLayout()->addWidget(box);
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyDirectionBlur::onValueChanged);
    }
    CoSliderBox::alignSpinBoxWidths({m_radius, m_angle});

    auto* curveRow = new QHBoxLayout;
    curveRow->setContentsMargins(0, 0, 0, 0);
    m_curve = new CoGradientCurveButton(content);
    m_curve->setProperty("_style", QStringLiteral("minIcon"));
    m_curve->setHoverPreview(true);
    curveRow->addWidget(m_curve);
    curveRow->addStretch();
    contentLayout()->addLayout(curveRow);

    connect(m_type, QOverload<int>::of(&QButtonGroup::buttonClicked), this, &EditorPropertyDirectionBlur::onValueChanged);
    connect(m_curve, &CoGradientCurveButton::changed, this, &EditorPropertyDirectionBlur::onValueChanged);

    // Only the two type buttons are registered; the sliders and the curve are not, so a cancel
    // does not turn them back.
    m_state = new WidgetStateHolder(this);
    m_state->addButton(gradient);
    m_state->addButton(opacity);

    addCompareButton(1);
    addCancelButton();
    addApplyButton();
    // Made without a work area, the page has no bottom buttons.
    for (CoIconButton* button : {cancelButton(), applyButton()})
        if (button)
            connect(button, &QAbstractButton::clicked, this, &EditorPropertyDirectionBlur::onButtonClicked);
    setMaskEnabled(true, 0);
}

EditorPropertyDirectionBlur::~EditorPropertyDirectionBlur()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

void EditorPropertyDirectionBlur::activate()
{
    EditorPropertyWidget::activate();
    // Previews run on the full image: the trail length is in the photo's pixels.
    preparePreviewSource(false);
}

void EditorPropertyDirectionBlur::deactivate()
{
    // Dropped so that a page that is no longer active does not hold on to a full-size image or
    // offer it as a preview.
    m_result = QImage();
    EditorPropertyWidget::deactivate();
}

// The flag is ignored: a preview and the final run are described by the same values.
ActionProperty EditorPropertyDirectionBlur::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("DirectionBlur"), QVariantMap());
    property.setText(tr("filter/directionblur"));
    property[QStringLiteral("type")] = m_type->checkedId();
    property[QStringLiteral("radius")] = float(m_radius->value());
    property[QStringLiteral("angle")] = m_angle->value();
    // A negative index means that no curve is selected, and an empty path is then stored instead
    // of the button's own.
    property[QStringLiteral("curve")] = m_curve->selectedIndex() < 0 ? QString() : m_curve->path();
    return property;
}

void EditorPropertyDirectionBlur::loadActionProperty()
{
    // Without the block each value set below would start a run of its own with half of the
    // controls still on their old values. The single run at the end takes their place.
    blockChildSignals(this, true);
    const ActionProperty stored = actionProperty();
    if (!stored.parameters().isEmpty()) {
        // Stored values are outside input: an unknown type checks no other button.
        if (QAbstractButton* button = m_type->button(stored.value(QStringLiteral("type")).toInt()))
            button->setChecked(true);
        const double radius = stored.value(QStringLiteral("radius")).toDouble();
        // The finite check comes first because std::clamp hands NaN back unchanged. A stored 500
        // becomes 300, a missing value reads as 0 and becomes 0.1, and infinity also becomes 0.1
        // rather than the maximum.
        m_radius->setValue(std::isfinite(radius) ? std::clamp(radius, MinimumRadius, MaximumRadius) : MinimumRadius);
        m_angle->setValue(storedSliderValue(stored.value(QStringLiteral("angle")), 0, 360));
        m_curve->setPath(stored.value(QStringLiteral("curve")).toString());
    }
    // Comes after the stored type is set and before the first run starts, so that the loaded
    // choice is the starting point for what processFinished captures and restores.
    m_state->commit();
    blockChildSignals(this, false);
    processImage(sourceImage(), buildActionProperty(false));
}

// When the flag is set, the wait is made cancelable before the run is queued, and the processor is
// given 1 instead of 0.
void EditorPropertyDirectionBlur::startProcessing(const QImage& source, const ActionProperty& property, bool final)
{
    if (final)
        setWaitingCancelable(true);
    processor()->process(m_worker, source, property, final ? 1 : 0, 0, 100);
}

void EditorPropertyDirectionBlur::processFinished(const QImage& image, const ActionProperty&, int filterResult)
{
    if (filterResult == 1) {
        // Cancelled: nothing ran to completion since the load closes the page; the type buttons
        // go back to what the last completed run used.
        const bool close = m_state->captureCount() == 0;
        // Blocked because setting the type buttons back would otherwise count as a change and
        // could start another run right after the cancel.
        blockChildSignals(this, true);
        m_state->restore();
        blockChildSignals(this, false);
        if (isProcessing())
            finishTask();
        if (close)
            closePage();
        // Returns before the result is kept, so m_result still holds the image from the last run
        // that delivered one.
        return;
    }
    // Any outcome other than a cancel takes the buttons as they stand now as the state to return
    // to.
    m_state->capture();
    keepFinishedResult(image, filterResult, m_result);
}

void EditorPropertyDirectionBlur::onValueChanged()
{
    // Controls can change while there is no photo, and then there is nothing to run on.
    const QImage source = sourceImage();
    if (source.isNull())
        return;
    processImage(source, buildActionProperty(false));
}

void EditorPropertyDirectionBlur::onButtonClicked()
{
    // One slot serves both buttons and tells them apart by sender(), so it has to be reached
    // through their signals and not by a direct call.
    QObject* from = sender();
    if (from == cancelButton())
        closePage();
    else if (from == applyButton())
        apply(m_result);
}
