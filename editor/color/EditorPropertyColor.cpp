/*
 * Connects a panel of colour controls to a background worker and keeps the last good image for
 * Apply. A control change refreshes the buttons and requests a preview; startProcessing() hands
 * the run to the worker, and processFinished() stores the outcome in m_result. The settings are
 * not copied into the page: buildActionProperty() reads them from the controls each time. The
 * worker belongs to the page, so runs are stopped before it is deleted.
 */
#include "editor/color/EditorPropertyColor.h"

#include "common/widgets/CoIconButton.h"
#include "editor/workers/Filter3DlutManagerWorker.h"
#include "editor/workers/FilterColorWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/pageparts/EditorColorControls.h"
#include "editor/area/EditorArea.h"

#include <QVBoxLayout>

EditorPropertyColor::EditorPropertyColor(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
{
    setActionName(QStringLiteral("Color"));
    contentLayout()->setSpacing(6);
    m_controls = new EditorColorControls(contentFrame());
    contentLayout()->addWidget(m_controls);
    contentLayout()->addStretch();
    connect(m_controls, &EditorColorControls::parameterChanged, this, &EditorPropertyColor::onParameterChanged);

    addCompareButton(1);
    addResetButton();
    addCancelButton();
    addApplyButton();
    // A button can be absent, so each one is tested before it is connected. The three share one
    // slot, which tells them apart by sender().
    for (CoIconButton* button : {resetButton(), cancelButton(), applyButton()}) {
        if (button)
            connect(button, &QAbstractButton::clicked, this, &EditorPropertyColor::onButtonClicked);
    }

    m_worker = new Filter3DlutManagerWorker;
    // The registered name matches the action name set above, so both must change together.
    m_worker->registerWorker(QStringLiteral("Color"), new FilterColorWorker, 2);
    setHistogramEnabled(true);
    setMaskEnabled(true, 0);
}

EditorPropertyColor::~EditorPropertyColor()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    delete m_worker;
}

void EditorPropertyColor::activate()
{
    EditorPropertyWidget::activate();
    // The stored settings go into the controls before updateButtons(), because the button states
    // are worked out from the controls.
    m_controls->loadActionProperty(true, actionProperty());
    updateButtons();
    preparePreviewSource(true, QSize(4096, 4096));
}

void EditorPropertyColor::deactivate()
{
    // Drops the image and resets the worker's cache while the page is closed, so a later session
    // does not start from an old result.
    m_result = QImage();
    m_worker->resetCache(QVariant());
    EditorPropertyWidget::deactivate();
}

ActionProperty EditorPropertyColor::buildActionProperty(bool final)
{
    // Without an editor area there is no image size to ask for, so an empty QSize goes in its
    // place.
    return m_controls->actionProperty(final, editorArea() ? editorImageSize() : QSize());
}

void EditorPropertyColor::refreshPreview()
{
    processCurrentSettings();
}

void EditorPropertyColor::loadActionProperty()
{
    // The cache is reset before the preview is requested, so the new run does not meet entries
    // from earlier settings.
    m_worker->resetCache(QVariant());
    requestPreview();
}

void EditorPropertyColor::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyColor::processFinished(const QImage& result, const ActionProperty&, int filterResult)
{
    // A failed run or a null image leaves the previous result and preview in place.
    if (filterResult == 0 && !result.isNull()) {
        m_result = result;
        setPreviewImage(result);
    }
    if (isProcessing())
        finishTask();
}

bool EditorPropertyColor::isChanged() const
{
    if (!m_controls->hasChanges())
        return false;
    // With the mask layer hidden, changed controls are enough. With it shown, changed controls
    // still count as no change until a mask exists.
    return !isMaskItemVisible() || hasMask();
}

void EditorPropertyColor::updateButtons()
{
    const bool changed = isChanged();
    if (resetButton())
        resetButton()->setEnabled(changed);
    // The history flag keeps Apply available even when the controls are at their defaults; Reset
    // depends on real changes alone.
    if (applyButton())
        applyButton()->setEnabled(changed || historyFlag());
}

void EditorPropertyColor::onParameterChanged()
{
    updateButtons();
    requestPreview();
}

void EditorPropertyColor::onButtonClicked()
{
    // Clicks are ignored during a run, so Apply cannot hand over m_result while a newer image is
    // being computed.
    if (isProcessing())
        return;
    if (sender() == resetButton()) {
        m_controls->loadActionProperty(false, ActionProperty());
        updateButtons();
        requestPreview();
    } else if (sender() == cancelButton()) {
        closePage();
    } else if (sender() == applyButton()) {
        // With nothing changed and no history flag there is nothing to record, so Apply just
        // closes the page.
        if (isChanged() || historyFlag())
            apply(m_result);
        else
            closePage();
    }
}
