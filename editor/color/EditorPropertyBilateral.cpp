/*
 * Builds a page whose one slider sets the radius for bilateral denoising, and handles its
 * previews. A slider change or a chosen preset turns the radius into an action property and has
 * the source processed with it. startProcessing picks the worker from that property, and
 * processFinished either keeps the new image and captures the slider's state or, after a cancelled
 * run, restores the state held by m_holder. The page owns its four workers and stops its runs
 * before deleting them.
 */
#include "editor/color/EditorPropertyBilateral.h"

#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "common/widgets/WidgetStateHolder.h"
#include "editor/workers/FilterDenoiseWorker.h"
#include "editor/workers/FilterLensblurWorker.h"
#include "editor/filter/FilterBlurWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/pagebase/FilterPresetActions.h"
#include "editor/area/EditorArea.h"

#include <QAction>
#include <QVBoxLayout>

namespace {

// A stored index outside the table runs the first worker, as a missing one does.
int validIndex(const QVariant& value)
{
    // A value that does not convert clears ok, and WorkerCount itself is already out of range: 3
    // stays 3, while 4, -1 and "abc" all give 0.
    bool ok = false;
    const int index = value.toInt(&ok);
    return ok && index >= 0 && index < EditorPropertyBilateral::WorkerCount ? index : 0;
}

} // namespace

EditorPropertyBilateral::EditorPropertyBilateral(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_holder(new WidgetStateHolder(this))
{
    setActionName(QStringLiteral("Bilateral"));
    m_radius = new CoSliderBox(false, contentFrame());
    m_radius->setSliderType(CoSlider::Bar);
    m_radius->setLabel(tr("radius"));
    m_radius->setRange(5, 50, 300);
    m_radius->setValue(5);
    m_radius->setTracking(false);
    contentLayout()->addWidget(m_radius);
    m_holder->addSliderBox(m_radius);
    connect(m_radius, &CoSliderBox::valueChanged, this, &EditorPropertyBilateral::onSliderBoxValueChanged);

    // The slot number is what the property's "index" entry selects, so the order matters: the
    // bilateral worker has to stay in slot BilateralIndex (3), where loadActionProperty and
    // buildActionProperty expect it.
    m_workers[0] = new FilterBlurWorker;
    m_workers[1] = new FilterLensblurWorker;
    m_workers[2] = new FilterDenoiseWorker(FilterDenoiseWorker::MedianNoise, 0);
    m_workers[3] = new FilterDenoiseWorker(FilterDenoiseWorker::BilateralNoise, 0);

    addCompareButton(1);
    addPresetsButton();
    addCancelButton();
    addApplyButton();
    for (CoIconButton* button : {presetsButton(), cancelButton(), applyButton()}) {
        if (button)
            connect(button, &QAbstractButton::clicked, this, &EditorPropertyBilateral::onButtonClicked);
    }
    setMaskEnabled(true, 0);
}

EditorPropertyBilateral::~EditorPropertyBilateral()
{
    // The workers must outlive the runs they serve.
    stopRuns();
    for (FilterWorker* worker : m_workers)
        delete worker;
}

FilterWorker* EditorPropertyBilateral::worker(int index) const
{
    return index >= 0 && index < WorkerCount ? m_workers[index] : nullptr;
}

void EditorPropertyBilateral::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(false);
}

void EditorPropertyBilateral::deactivate()
{
    m_result = QImage();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyBilateral::buildActionProperty(bool)
{
    const double radius = m_radius->value();
    ActionProperty property(QStringLiteral("Bilateral"), QVariantMap());
    property.setText(tr("filter/bilateral"));
    property[QStringLiteral("index")] = BilateralIndex;
    property[QStringLiteral("radius")] = float(radius);
    property[QStringLiteral("amount")] = radius;
    property[QStringLiteral("type")] = FilterDenoiseWorker::BilateralNoise;
    property[QStringLiteral("useopencl")] = true;
    return property;
}

void EditorPropertyBilateral::refreshPreview()
{
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyBilateral::loadActionProperty()
{
    // The page opens on the bilateral worker's default level; it does not read a stored action.
    FilterWorker* bilateral = m_workers[BilateralIndex];
    // The reset and the image size both come before the level is read, so the radius is taken from
    // the state those two calls leave.
    bilateral->resetPreset();
    bilateral->setImageSize(sourceImageSize());
    const double radius = bilateral->presetProperty().value(QStringLiteral("radius")).toDouble();
    m_radius->blockSignals(true);
    m_radius->setValue(radius);
    m_radius->blockSignals(false);
    // The slider was set with its signals blocked, so the change is announced by hand. That starts
    // exactly one preview through onSliderBoxValueChanged, even when the slider already stood at
    // this radius.
    emit m_radius->valueChanged(m_radius->value());
    m_holder->commit();
    m_index = BilateralIndex;
}

void EditorPropertyBilateral::startProcessing(const QImage& source, const ActionProperty& property, bool cancelable)
{
    // The worker comes from the property and not from m_index, so a property runs with the worker
    // it names, whatever the page has selected.
    FilterWorker* chosen = m_workers[validIndex(property.value(QStringLiteral("index")))];
    if (cancelable)
        setWaitingCancelable(true);
    processor()->process(chosen, source, property, cancelable ? 1 : 0, 0, 100);
}

void EditorPropertyBilateral::processFinished(const QImage& image, const ActionProperty&, int filterResult)
{
    if (filterResult == 1) {
        // Cancelling the very first preview leaves nothing to show: the page goes.
        if (m_holder->captureCount() == 0)
            closePage();
        m_holder->restore();
    } else {
        // Any run that was not cancelled counts as accepted, even one that brings a null image; in
        // that case m_result and the preview keep the previous picture.
        m_holder->capture();
        if (!image.isNull()) {
            m_result = image;
            setPreviewImage(image);
        }
    }
    if (isProcessing())
        finishTask();
}

void EditorPropertyBilateral::onSliderBoxValueChanged()
{
    refreshPreview();
}

void EditorPropertyBilateral::onModeButtonClicked(int index)
{
    if (index == m_index || index < 0 || index >= WorkerCount)
        return;
    m_index = index;
    refreshPreview();
}

QList<QAction*> EditorPropertyBilateral::presetMenuActions(QObject* parent)
{
    const QList<QAction*> actions = presetActions(m_workers[m_index], parent, QString(), QString(), false);
    // Both sides are cut to tenths before they are compared: a slider at 7.5 gives 75 and checks a
    // level whose radius also gives 75.
    const int slider = int(m_radius->value() * 10);
    for (QAction* action : actions) {
        if (action->isSeparator())
            continue;
        action->setCheckable(true);
        action->setChecked(int(actionPropertyFromAction(action).value(QStringLiteral("radius")).toDouble() * 10) ==
                           slider);
    }
    return actions;
}

void EditorPropertyBilateral::choosePreset(const QAction* action)
{
    if (!action)
        return;
    // With signals blocked, the new value does not start a run of its own; the call at the end
    // starts one run, even if the preset equals the current radius.
    m_radius->blockSignals(true);
    m_radius->setValue(actionPropertyFromAction(action).value(QStringLiteral("radius")).toDouble());
    m_radius->blockSignals(false);
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyBilateral::onButtonClicked()
{
    QObject* from = sender();
    if (from == presetsButton())
        execPresetsMenu([this](QObject* parent) { return presetMenuActions(parent); },
                        [this](const QAction* action) { choosePreset(action); });
    else if (from == cancelButton())
        closePage();
    else if (from == applyButton())
        apply(m_result);
}
