/*
 * Runs the matting model on the photo and keeps the matte as the page's preview and result.
 * Loading, or releasing the slider at a new amount, builds an action and starts a run on the
 * source image; processFinished() then stores what came back. The model file is checked twice, on
 * loading and again on Apply. There is no reset button, as the page has a single slider.
 */
#include "editor/lines/EditorPropertyMatting.h"

#include "common/widgets/ChildSignalBlocker.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoSlider.h"
#include "common/widgets/CoSliderBox.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/lines/AlphaMatte.h"
#include "editor/lines/FilterMattingWorker.h"
#include "editor/lines/LinePatternRender.h"
#include "editor/area/EditorArea.h"

#include <QVBoxLayout>

namespace {

constexpr double DefaultAmount = 10;

} // namespace

EditorPropertyMatting::EditorPropertyMatting(EditorArea* area, QWidget* parent)
    : EditorPropertyWidget(area, parent)
    , m_worker(new FilterMattingWorker)
{
    setActionName(QStringLiteral("Matting"));
    m_amount = new CoSliderBox(false, contentFrame());
    m_amount->setSliderType(CoSlider::Bar);
    m_amount->setLabel(tr("amount"));
    // Each run loads and runs the model: commit on release only.
    m_amount->setTracking(false);
    // The limits 1 and 20 are repeated in loadActionProperty() and have to change together with
    // it.
    m_amount->setRange(1, 20);
    {
        ChildSignalBlocker blocker(this);
        m_amount->setValue(DefaultAmount);
    }
    contentLayout()->addWidget(m_amount);
    connect(m_amount, &CoSliderBox::valueChanged, this, &EditorPropertyMatting::onValueChanged);

    addCompareButton(1);
    addCancelButton();
    addApplyButton();
    for (CoIconButton* button : {cancelButton(), applyButton()}) {
        if (button)
            connect(button, &QAbstractButton::clicked, this, &EditorPropertyMatting::onButtonClicked);
    }
    setMaskEnabled(true, 0);
}

EditorPropertyMatting::~EditorPropertyMatting()
{
    // The worker must outlive the runs it serves.
    stopRuns();
    // Only after stopRuns(), since a run in progress still uses this worker.
    delete m_worker;
}

void EditorPropertyMatting::activate()
{
    EditorPropertyWidget::activate();
    // The model squeezes any photo to its own size: previews run on the whole image.
    preparePreviewSource(false);
}

void EditorPropertyMatting::deactivate()
{
    // Frees the matte when the page closes; the next activation starts without a result.
    m_result = QImage();
    EditorPropertyWidget::deactivate();
}

// Preview and final action are alike, so the flag is not used.
ActionProperty EditorPropertyMatting::buildActionProperty(bool)
{
    ActionProperty property(QStringLiteral("Matting"), QVariantMap());
    property.setText(tr("filter/matting"));
    property[QStringLiteral("amount")] = m_amount->value();
    return property;
}

void EditorPropertyMatting::loadActionProperty()
{
    {
        ChildSignalBlocker blocker(this);
        // The default is set first, so an action without parameters does not inherit the amount
        // left from an earlier use of the page.
        m_amount->setValue(DefaultAmount);
        const QVariantMap saved = actionProperty().parameters();
        if (!saved.isEmpty())
            m_amount->setValue(LinePatternRender::wholeValue(saved, QStringLiteral("amount"), 1, 20));
    }
    // Without its model the page says so and offers no Apply; the preview shows the photo.
    noteMissingModel(QString::fromLatin1(AlphaMatteModelPath));
    // The setters above were silent, so the first run has to be started here. It is started
    // whether or not the model was found.
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyMatting::startProcessing(const QImage& source, const ActionProperty& property, bool)
{
    processor()->process(m_worker, source, property, 0, 0, 100);
}

void EditorPropertyMatting::processFinished(const QImage& image, const ActionProperty&, int filterResult)
{
    keepFinishedResult(image, filterResult, m_result);
}

void EditorPropertyMatting::onValueChanged()
{
    // Starts the run directly; with tracking off there is no stream of changes to hold back while
    // the slider is dragged.
    processImage(sourceImage(), buildActionProperty(false));
}

void EditorPropertyMatting::onButtonClicked()
{
    QObject* from = sender();
    // Cancel works without the model. For Apply the check is repeated, and a true answer means the
    // model is missing, so nothing is applied; the order of the && keeps the check from running
    // for other senders.
    if (from == cancelButton())
        closePage();
    else if (from == applyButton() && !noteMissingModel(QString::fromLatin1(AlphaMatteModelPath)))
        apply(m_result);
}
