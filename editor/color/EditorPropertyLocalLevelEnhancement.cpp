/*
 * Turns two sliders, a clipping threshold and a radius, into filter runs on the source image. The
 * threshold slider is not linear: a pair of static functions maps its steps to the filter's value
 * and back, and the stored property, the presets and the menu's check marks all go through them.
 * Code that sets a slider blocks its signals and then starts one run itself, while a change by the
 * user arrives through onSliderBoxValueChanged.
 */
#include "editor/color/EditorPropertyLocalLevelEnhancement.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/color/FilterLocalLevelEnhancementWorker.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/pagebase/FilterPresetActions.h"
#include "editor/area/EditorArea.h"

#include <QAction>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

CoSliderBox* addBox(QVBoxLayout* layout, QWidget* parent, const QString& label)
{
    auto* box = new CoSliderBox(false, parent);
    box->setSliderType(CoSlider::Bar);
    box->setLabel(label);
    box->setTracking(false);
    layout->addWidget(box);
    return box;
}

} // namespace

EditorPropertyLocalLevelEnhancement::EditorPropertyLocalLevelEnhancement(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterLocalLevelEnhancementWorker)
{
    setActionName(QStringLiteral("LocalLevelEnhancement"));
    QVBoxLayout* layout = contentLayout();
    QWidget* content = contentFrame();
    m_threshold = addBox(layout, content, tr("threshold"));
    m_threshold->setRange(10, 50, 100);
    m_threshold->setDefaultValue(50);
    m_threshold->setValue(50);
    m_radius = addBox(layout, content, tr("radius"));
    m_radius->setRange(10, 200);
    m_radius->setDefaultValue(10);
    m_radius->setValue(10);
    // Connected only after both boxes have their ranges and values, so that construction starts no
    // run.
    for (CoSliderBox* box : {m_threshold, m_radius})
        connect(box, &CoSliderBox::valueChanged, this, &EditorPropertyLocalLevelEnhancement::onSliderBoxValueChanged);
    CoSliderBox::alignSpinBoxWidths({m_threshold, m_radius});

    addCompareButton(1);
    addPresetsButton();
    addCancelButton();
    addApplyButton();
    // Buttons that were not created are null and are left out here.
    for (CoIconButton* button : {presetsButton(), cancelButton(), applyButton()})
        if (button)
            connect(button, &QAbstractButton::clicked, this, &EditorPropertyLocalLevelEnhancement::onButtonClicked);
    setMaskEnabled(true, 0);
}

EditorPropertyLocalLevelEnhancement::~EditorPropertyLocalLevelEnhancement()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

double EditorPropertyLocalLevelEnhancement::thresholdOfSlider(double value)
{
    // The clamp comes before the cast because converting an out-of-range double to int is
    // undefined. A value that is not finite counts as 10, which gives threshold 0.
    const int v = std::isfinite(value) ? int(std::clamp(value, -1e6, 1e6)) : 10;
    // Two straight lines meet at slider 50, where both give 0.1. The lower one covers 0 to 0.1 in
    // 40 steps and the upper one 0.1 to 0.5 in 50, so small thresholds can be set more finely: 30
    // gives 20 / 40 * 0.1 = 0.05, and 75 gives 25 / 50 * 0.4 + 0.1 = 0.3.
    if (v < 50)
        return std::clamp((v - 10) / 40.0 * 0.1, 0.0, 0.1);
    return std::clamp((v - 50) / 50.0 * 0.4 + 0.1, 0.0, 0.5);
}

int EditorPropertyLocalLevelEnhancement::sliderOfThreshold(double threshold)
{
    if (!std::isfinite(threshold))
        threshold = 0;
    threshold = std::clamp(threshold, -1e6, 1e6);
    // Inverse of thresholdOfSlider: 0.3 gives 0.2 / 0.4 * 50 + 50 = 75, and 0.05 gives 0.05 / 0.1
    // * 40 + 10 = 30. Rounding recovers the slider step although buildActionProperty stores the
    // threshold as a float. A value a hair to either side of 0.1 still comes out as 50, whichever
    // branch takes it.
    if (threshold >= 0.1)
        return int(std::clamp(std::round((threshold - 0.1) / 0.4 * 50 + 50), 10.0, 100.0));
    return int(std::clamp(std::round(threshold / 0.1 * 40 + 10), 10.0, 50.0));
}

void EditorPropertyLocalLevelEnhancement::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(true);
}

void EditorPropertyLocalLevelEnhancement::deactivate()
{
    m_result = QImage();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyLocalLevelEnhancement::buildActionProperty(bool)
{
    // The threshold is stored in the filter's unit and the radius as the plain slider value.
    ActionProperty property(QStringLiteral("LocalLevelEnhancement"),
                            {{"threshold", float(thresholdOfSlider(m_threshold->value()))},
                             {"radius", m_radius->value()}});
    property.setText(tr("filter/locallevelenhancement"));
    return property;
}

void EditorPropertyLocalLevelEnhancement::refreshPreview()
{
    processCurrentSettings();
}

void EditorPropertyLocalLevelEnhancement::loadActionProperty()
{
    // The stored action is not read: the page always starts at mid.
    m_threshold->blockSignals(true);
    m_worker->resetPreset();
    m_worker->setImageSize(sourceImage().size());
    // The start position is taken from the worker's preset, after the reset above, and is
    // converted from a threshold to a slider step.
    m_threshold->setValue(sliderOfThreshold(m_worker->presetProperty().value(QStringLiteral("threshold")).toDouble()));
    m_threshold->blockSignals(false);
    m_radius->blockSignals(true);
    m_radius->setValue(10);
    m_radius->blockSignals(false);
    refreshPreview();
}

void EditorPropertyLocalLevelEnhancement::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyLocalLevelEnhancement::processFinished(const QImage& image, const ActionProperty&, int filterResult)
{
    keepFinishedResult(image, filterResult, m_result);
}

void EditorPropertyLocalLevelEnhancement::onSliderBoxValueChanged()
{
    refreshPreview();
}

QList<QAction*> EditorPropertyLocalLevelEnhancement::presetMenuActions(QObject* parent)
{
    const QList<QAction*> actions = presetActions(m_worker, parent, QString(), QString(), false);
    const int shown = int(m_threshold->value());
    for (QAction* action : actions) {
        if (action->isSeparator())
            continue;
        const ActionProperty level = actionPropertyFromAction(action);
        action->setCheckable(true);
        // Compared in whole slider steps and not as floating-point thresholds, so tiny rounding
        // differences do not lose the check mark. A slider moved off the presets leaves them all
        // unchecked.
        action->setChecked(sliderOfThreshold(level.value(QStringLiteral("threshold")).toDouble()) == shown);
    }
    return actions;
}

void EditorPropertyLocalLevelEnhancement::choosePreset(const QAction* action)
{
    if (!action)
        return;
    const ActionProperty level = actionPropertyFromAction(action);
    // Blocked so that the new value does not start a run of its own beside the one below. Only the
    // threshold changes; the radius stays as the user set it.
    m_threshold->blockSignals(true);
    m_threshold->setValue(sliderOfThreshold(level.value(QStringLiteral("threshold")).toDouble()));
    m_threshold->blockSignals(false);
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyLocalLevelEnhancement::onButtonClicked()
{
    QObject* from = sender();
    // The callbacks capture this and are handed to the menu call, which uses one to list the
    // presets and the other to act on the chosen one.
    if (from == presetsButton())
        execPresetsMenu([this](QObject* parent) { return presetMenuActions(parent); },
                        [this](const QAction* action) { choosePreset(action); });
    else if (from == cancelButton())
        closePage();
    else if (from == applyButton())
        apply(m_result);
}
