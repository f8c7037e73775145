/*
 * Runs the life of a page whose filter depends on a picked centre point, while subclasses supply
 * the controls. A control change or a report from the point frame reaches onValueChanged(), which
 * describes the action and asks for a preview; processFinished() files the outcome in
 * m_resultImage, and the cancel and apply buttons use that image. Subclasses must call
 * addPointFrameAndButtons() before the page is loaded or deactivated, because both steps use
 * m_pointFrame without checking it.
 */
#include "editor/pagebase/EditorPointFilterPage.h"

#include "common/widgets/CoIconButton.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/filter/FilterWorker.h"
#include "editor/pagebase/EditorPointSelectFrame.h"
#include "editor/pagebase/StoredPageValues.h"
#include "editor/pagebase/WidgetChildUtil.h"

#include <QVBoxLayout>

EditorPointFilterPage::EditorPointFilterPage(EditorArea* area, QWidget* parent, const QString& name,
                                             FilterWorker* worker, bool scaledPreview)
    : EditorPropertyWidget(area, parent)
    , m_worker(worker)
    , m_scaledPreview(scaledPreview)
{
    setActionName(name);
}

EditorPointFilterPage::~EditorPointFilterPage()
{
    // Comes before the delete because runs are started with this raw worker pointer.
    stopRuns();
    delete m_worker;
}

void EditorPointFilterPage::addPointFrameAndButtons(int compareMode)
{
    m_pointFrame = new EditorPointSelectFrame(contentFrame());
    m_pointFrame->setPointMode(0);
    contentLayout()->addWidget(m_pointFrame);
    connect(m_pointFrame, &EditorPointSelectFrame::changed, this, &EditorPointFilterPage::onValueChanged);

    addCompareButton(compareMode);
    addCancelButton();
    addApplyButton();
    // Made without a work area, the page has no bottom buttons.
    for (CoIconButton* button : {cancelButton(), applyButton()})
        if (button)
            connect(button, &QAbstractButton::clicked, this, &EditorPointFilterPage::onButtonClicked);
    setMaskEnabled(true, 0);
}

void EditorPointFilterPage::activate()
{
    EditorPropertyWidget::activate();
    preparePreviewSource(m_scaledPreview);
}

void EditorPointFilterPage::deactivate()
{
    m_resultImage = QImage();
    m_pointFrame->reset();
    EditorPropertyWidget::deactivate();
}

void EditorPointFilterPage::loadActionProperty()
{
    // Blocked while defaults and stored values go in, so that filling each control does not start
    // a preview of its own.
    blockChildSignals(this, true);
    resetControls();
    const ActionProperty stored = actionProperty();
    if (!stored.parameters().isEmpty()) {
        readControls(stored);
        // The map only waits in the frame here; setImage() below leads to its being applied, so it
        // has to be handed over first.
        m_pointFrame->setPointMap(storedCentreMap(stored.value(QStringLiteral("pointparameters"))));
    }
    // Must come before setImage(): an image that needs no scaling is shown within that call, and
    // its changed() signal has to get through.
    blockChildSignals(this, false);
    // The frame reports when its view is ready; that starts the first preview.
    m_pointFrame->setImage(sourceImage());
}

void EditorPointFilterPage::onValueChanged()
{
    // An area without a photo has nothing to preview.
    const QImage source = sourceImage();
    if (source.isNull())
        return;
    processImage(source, buildActionProperty(false));
}

void EditorPointFilterPage::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPointFilterPage::processFinished(const QImage& result, const ActionProperty&, int filterResult)
{
    keepFinishedResult(result, filterResult, m_resultImage);
}

void EditorPointFilterPage::onButtonClicked()
{
    closeOrApply(sender(), m_resultImage);
}
