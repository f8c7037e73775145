/*
 * Previews and applies a blur controlled by a single radius slider. The slider is registered with
 * a state holder, and finished or cancelled runs go through keepHeldResult() so that the holder
 * and the shown result can be kept in step. Loading puts the worker's preset radius in first,
 * commits it, and then lays a stored radius over it. As the worker is owned here, runs are stopped
 * before it is deleted.
 */
#include "editor/basic/EditorPropertySmartBlur.h"

#include "common/widgets/CoSliderBox.h"
#include "common/widgets/WidgetStateHolder.h"
#include "editor/workers/FilterSmartBlurWorker.h"
#include "editor/pagebase/StoredPageValues.h"
#include "editor/pagebase/WidgetChildUtil.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/pagebase/FilterPresetActions.h"
#include "editor/area/EditorArea.h"

#include <QAction>
#include <QVBoxLayout>

namespace {

const QString RadiusKey = QStringLiteral("radius");
// These limits serve both the slider's range and the reading of a stored radius, so changing them
// here keeps the two in agreement.
const int MinimumRadius = 1;
const int MaximumRadius = 30;

// Radii compare in truncated tenths.
int tenths(double radius)
{
    // 4.25 gives 42.5 and so 42, the same as 4.2, while 4.3 gives 43.
    return int(radius * 10);
}

} // namespace

EditorPropertySmartBlur::EditorPropertySmartBlur(EditorArea* area, QWidget* parent)
    : EditorSliderPresetPage(area, parent)
    , m_holder(new WidgetStateHolder(this))
    , m_worker(new FilterSmartBlurWorker)
{
    setActionName(QStringLiteral("SmartBlur"));
    m_radius = makeBox(false, tr("radius") + QStringLiteral(" (px)"), contentFrame());
    // The middle argument is a stop inside the range, so radii above 10 can still be chosen, up to
    // 30.
    m_radius->setRange(MinimumRadius, 10, MaximumRadius);
    // Set before the signal is connected, so building the page doesn't ask for a preview.
    m_radius->setValue(MinimumRadius);
    contentLayout()->addWidget(m_radius);
    connect(m_radius, &CoSliderBox::valueChanged, this, &EditorPropertySmartBlur::onSliderBoxValueChanged);
    // The holder has to know the slider before loadActionProperty() commits or processFinished()
    // hands the holder on.
    m_holder->addSliderBox(m_radius);

    addPageButtons();
    setMaskEnabled(true, 0);
}

EditorPropertySmartBlur::~EditorPropertySmartBlur()
{
    // Runs use the worker through a bare pointer and must end before it is deleted.
    stopRuns();
    delete m_worker;
}

void EditorPropertySmartBlur::activate()
{
    EditorPropertyWidget::activate();
    // False keeps the preview on the full-size photo, so the pixel radius means the same in the
    // preview and in the applied result.
    preparePreviewSource(false);
}

void EditorPropertySmartBlur::deactivate()
{
    m_resultImage = QImage();
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertySmartBlur::buildActionProperty(bool)
{
    // No "type": the worker's selective Gaussian blur.
    ActionProperty property(QStringLiteral("SmartBlur"), QVariantMap());
    property.setText(tr("filter/smartblur"));
    property[RadiusKey] = double(m_radius->value());
    return property;
}

void EditorPropertySmartBlur::loadActionProperty()
{
    blockChildSignals(this, true);
    m_worker->resetPreset();
    m_worker->setImageSize(sourceImageSize());
    m_radius->setValue(m_worker->presetProperty().value(RadiusKey).toInt());
    // Committed before the stored radius goes in, so the holder records the preset. With a preset
    // of 5 and a stored 12, 5 is committed, then the slider moves to 12 and the preview runs with
    // 12.
    m_holder->commit();
    const ActionProperty stored = actionProperty();
    if (!stored.parameters().isEmpty())
        m_radius->setValue(storedSliderValue(stored.value(RadiusKey), MinimumRadius, MaximumRadius));
    blockChildSignals(this, false);
    refreshPreview();
}

void EditorPropertySmartBlur::onSliderBoxValueChanged()
{
    refreshPreview();
}

void EditorPropertySmartBlur::startProcessing(const QImage& source, const ActionProperty& property, bool cancelable)
{
    // The waiting state is made cancelable before the run starts, and the same flag is passed on
    // to the processor as 1 or 0.
    if (cancelable)
        setWaitingCancelable(true);
    processor()->process(m_worker, source, property, cancelable ? 1 : 0, 0, 100);
}

void EditorPropertySmartBlur::processFinished(const QImage& result, const ActionProperty&, int filterResult)
{
    // Cancelling the very first preview leaves nothing to show: the page goes.
    keepHeldResult(m_holder, result, filterResult, 0);
}

QList<QAction*> EditorPropertySmartBlur::presetMenuActions(QObject* parent)
{
    const QList<QAction*> actions = presetActions(m_worker, parent, QString(), QString(), false);
    for (QAction* action : actions) {
        if (action->isSeparator())
            continue;
        action->setCheckable(true);
        // Both sides go through tenths(), so a slider at 4.25 still ticks a level of 4.2.
        action->setChecked(tenths(actionPropertyFromAction(action).value(RadiusKey).toDouble()) ==
                           tenths(m_radius->value()));
    }
    return actions;
}

void EditorPropertySmartBlur::choosePreset(const QAction* action)
{
    if (!action)
        return;
    // The earlier blocking state is kept and restored rather than simply cleared, so a caller that
    // had already blocked the slider finds it still blocked.
    const bool wasBlocked = m_radius->blockSignals(true);
    m_radius->setValue(actionPropertyFromAction(action).value(RadiusKey).toDouble());
    m_radius->blockSignals(wasBlocked);
    refreshPreview();
}
