/*
 * Runs the colour worker over the source image with a single threshold and keeps the latest good
 * result for preview and apply. Slider moves, preset choices and loading a stored action all end
 * in processNow, which packs the slider into an ActionProperty and passes it to processImage. The
 * slider works in positions 10 to 100 while actions hold the threshold itself, so values cross
 * between the two only through the pair of static conversions. Code that moves the slider itself
 * blocks its signals first and then calls processNow once.
 */
#include "editor/color/EditorAutoStretchPage.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/workers/FilterColorWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/pagebase/FilterPresetActions.h"
#include "editor/area/EditorArea.h"

#include <QAction>
#include <QCoreApplication>
#include <QVBoxLayout>

#include <cmath>

EditorAutoStretchPage::EditorAutoStretchPage(EditorArea* area, QWidget* parent, int colorType, const QString& mode,
                                             const char* titleKey)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterColorWorker)
    , m_mode(mode)
    , m_titleKey(titleKey)
{
    setActionName(mode);
    m_threshold = new CoSliderBox(false, contentFrame());
    m_threshold->setSliderType(CoSlider::Bar);
    m_threshold->setLabel(tr("threshold"));
    // Position 50 is also where thresholdFromSlider changes its slope, so this range and both
    // conversions have to change together.
    m_threshold->setRange(10, 50, 100);
    m_threshold->setTracking(false);
    m_threshold->setDefaultValue(100);
    // Set before the connection below, so the starting value does not call processNow while the
    // page is still being built.
    m_threshold->setValue(100);
    contentLayout()->addWidget(m_threshold);
    connect(m_threshold, &CoSliderBox::valueChanged, this, &EditorAutoStretchPage::onSliderBoxValueChanged);

    addCompareButton(1);
    addPresetsButton();
    addCancelButton();
    addApplyButton();
    // A button that was not made comes back null and is passed over, since connect needs a real
    // sender.
    for (CoIconButton* button : {presetsButton(), cancelButton(), applyButton()}) {
        if (button)
            connect(button, &QAbstractButton::clicked, this, &EditorAutoStretchPage::onButtonClicked);
    }
    // The colour type is kept in the worker alone; buildActionProperty writes only the mode and
    // the threshold.
    m_worker->setColorType(colorType);
    setHistogramEnabled(true);
    setMaskEnabled(true, 0);
}

EditorAutoStretchPage::~EditorAutoStretchPage()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

// Two straight pieces that meet at position 50 with 0.1, giving small thresholds the finer steps.
// Position 30 gives 20 / 40 * 0.1 = 0.05, position 75 gives 25 / 50 * 0.4 + 0.1 = 0.3; values
// outside 10..100 are held at 0 and 0.5.
float EditorAutoStretchPage::thresholdFromSlider(double value)
{
    if (value < 50)
        return float(qBound(0.0, (value - 10) / 40 * 0.1, 0.1));
    return float(qBound(0.0, (value - 50) / 50 * 0.4 + 0.1, 0.5));
}

// The inverse of thresholdFromSlider, rounded to a whole position: 0.05 gives 30 and 0.3 gives 75.
int EditorAutoStretchPage::sliderFromThreshold(float threshold)
{
    // Stored actions are outside input: a value that is no number shows the lowest position.
    if (!std::isfinite(threshold))
        return 10;
    // The float constant matters: position 50 converts to exactly 0.1f, which then takes this
    // branch and comes back as 50.
    if (threshold >= 0.1f)
        return int(std::lround(qBound(10.0, (double(threshold) - 0.1) / 0.4 * 50 + 50, 100.0)));
    return int(std::lround(qBound(10.0, double(threshold) / 0.1 * 40 + 10, 50.0)));
}

void EditorAutoStretchPage::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorAutoStretchPage::deactivate()
{
    // Once the page is left, previewResultImage returns a null image instead of the old result.
    m_result = QImage();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorAutoStretchPage::buildActionProperty(bool)
{
    ActionProperty property(m_mode, QVariantMap());
    property.setText(tr(m_titleKey));
    property[QStringLiteral("mode")] = m_mode;
    property[QStringLiteral("threshold")] = thresholdFromSlider(m_threshold->value());
    return property;
}

// The worker's preset goes into the slider first and a saved action then overrides it. With the
// signals blocked, these two settings lead to the single run at the end.
void EditorAutoStretchPage::loadActionProperty()
{
    m_threshold->blockSignals(true);
    m_worker->resetPreset();
    m_worker->setImageSize(sourceImageSize());
    m_threshold->setValue(sliderFromThreshold(m_worker->presetProperty().value(QStringLiteral("threshold")).toFloat()));
    const ActionProperty saved = actionProperty();
    if (!saved.parameters().isEmpty())
        m_threshold->setValue(sliderFromThreshold(saved.value(QStringLiteral("threshold")).toFloat()));
    m_threshold->blockSignals(false);
    processNow();
}

void EditorAutoStretchPage::processNow()
{
    const QImage source = sourceImage();
    if (!source.isNull())
        processImage(source, buildActionProperty(false));
}

void EditorAutoStretchPage::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorAutoStretchPage::processFinished(const QImage& result, const ActionProperty&, int filterResult)
{
    // Only a non-null image with filterResult 0 replaces m_result; any other outcome leaves the
    // last good image in place.
    if (filterResult == 0 && !result.isNull()) {
        m_result = result;
        setPreviewImage(result);
    }
    if (isProcessing())
        finishTask();
}

QList<QAction*> EditorAutoStretchPage::presetMenuActions(QObject* parent)
{
    const QList<QAction*> actions = presetActions(m_worker, parent, m_mode, tr(m_titleKey), false);
    // Presets are matched by slider position and not by float value, so rounding in the conversion
    // cannot hide a match: a preset of 0.3 is checked while the slider rounds to 75.
    const int shown = int(std::lround(m_threshold->value()));
    for (QAction* action : actions) {
        if (action->isSeparator())
            continue;
        action->setCheckable(true);
        const float threshold = actionPropertyFromAction(action).value(QStringLiteral("threshold")).toFloat();
        action->setChecked(sliderFromThreshold(threshold) == shown);
    }
    return actions;
}

void EditorAutoStretchPage::choosePreset(const QAction* action)
{
    if (!action)
        return;
    const ActionProperty level = actionPropertyFromAction(action);
    // The run is started by hand below, so there is exactly one whether or not the preset moves
    // the slider.
    m_threshold->blockSignals(true);
    m_threshold->setValue(sliderFromThreshold(level.value(QStringLiteral("threshold")).toFloat()));
    m_threshold->blockSignals(false);
    processNow();
}

void EditorAutoStretchPage::onSliderBoxValueChanged()
{
    processNow();
}

void EditorAutoStretchPage::onButtonClicked()
{
    if (sender() == presetsButton())
        execPresetsMenu([this](QObject* parent) { return presetMenuActions(parent); },
                        [this](const QAction* action) { choosePreset(action); });
    else if (sender() == cancelButton())
        closePage();
    else if (sender() == applyButton())
        apply(m_result);
}
