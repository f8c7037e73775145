/*
 * Runs the colour adjustment panel: the settings of the controls go to the processor as an action
 * on the source image, and each picture that comes back becomes the preview and is passed to the
 * mask. preparePanel() takes the source image that later runs, comparisons and accepting use. A
 * change or a reset in the controls schedules another run. Accepting stores the action read from
 * the controls, not the pixels of the preview.
 */
#include "editor/objectpanels/EditorColorPanel.h"

#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CoScrollArea.h"
#include "common/widgets/CompareButtonHelper.h"
#include "editor/workers/Filter3DlutManagerWorker.h"
#include "editor/workers/FilterColorWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "editor/pageparts/EditorColorControls.h"
#include "common/graphics/GraphicsImageItem.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFrame>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

EditorColorPanel::EditorColorPanel(QWidget* host, const QMargins& margins, int type)
    : EditorPanel(host, margins, type)
{
    setTitle(tr("color/color"));

    m_view = new GraphicsView(contentFrame());
    m_view->setPanMode(false);
    m_view->setGraphicsEvent(this);
    // The view and its viewport are separate widgets with events of their own, so both are watched
    // for eventFilter().
    m_view->installEventFilter(this);
    m_view->viewport()->installEventFilter(this);
    m_imageItem = new GraphicsImageItem;
    m_view->graphicsScene()->addItem(m_imageItem);
    m_view->centerOn(m_imageItem);
    m_view->setCursor(Qt::OpenHandCursor);
    leftLayout()->addWidget(m_view, 1);

    auto* column = new QWidget(contentFrame());
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new CoScrollArea(Qt::Vertical, column);
    auto* frame = new QFrame;
    frame->setAttribute(Qt::WA_TranslucentBackground);
    frame->setAutoFillBackground(false);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setSpacing(6);
    // An explicit minimum width takes precedence over the one the layout derives from the
    // controls, so the scroll area may make the frame narrower than they ask for.
    frame->setMinimumWidth(1);
    m_controls = new EditorColorControls(frame);
    frameLayout->addWidget(m_controls);
    scroll->setWidget(frame);
    scroll->setWidgetResizable(true);
    columnLayout->addWidget(scroll);
    controlLayout()->addWidget(column, 1);
    connect(m_controls, &EditorColorControls::parameterChanged, this, &EditorColorPanel::onParameterChanged);

    addCompareButton(false);
    addResetButton(tr("reset"));
    addCancelButton();
    addApplyButton(tr("apply"));
    connect(resetButton(), &QAbstractButton::clicked, this, &EditorColorPanel::onResetButtonClicked);
    connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPanel::reject);
    connect(applyButton(), &QAbstractButton::clicked, this, &EditorColorPanel::onAccepted);

    // Both helper pointers are null until this call sets them; onViewMouseEvent() relies on
    // m_viewCompare.
    addCompareHelpers(this, &EditorColorPanel::onCompareButtonPressed,
                      &EditorColorPanel::onCompareButtonReleased, m_buttonCompare, m_viewCompare);

    resetButton()->setVisible(m_controls->hasChanges());

    m_worker = new Filter3DlutManagerWorker;
    m_worker->registerWorker(QStringLiteral("Color"), new FilterColorWorker, 2);

    setMaskEnabled(true, m_view, 0);
}

EditorColorPanel::~EditorColorPanel()
{
    // The processor's runs hold the worker.
    drainRuns();
    // The worker has no parent to delete it, and it may go only after the drain, as a run still
    // under way would use freed memory.
    delete m_worker;
    m_worker = nullptr;
}

void EditorColorPanel::fitView()
{
    fitPreview(m_view, m_imageItem);
}

bool EditorColorPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true ends the event here; whatever the fitting does not take goes on to the base
    // panel.
    if (keepPreviewFitted(watched, event, m_view, m_imageItem))
        return true;
    return EditorPanel::eventFilter(watched, event);
}

void EditorColorPanel::onViewMouseEvent(QMouseEvent* event, bool)
{
    m_viewCompare->handleMouseEvent(event);
}

void EditorColorPanel::preparePanel()
{
    m_sourceImage = currentImage();
    // Until the first run ends the result is the source itself, so a comparison has a picture on
    // both sides.
    m_resultImage = m_sourceImage;
    m_imageItem->setImageSize(m_sourceImage.size());
    m_imageItem->setImage(m_sourceImage);
    setMaskRect(m_imageItem->boundingRect());
    setMaskSourceImage(m_sourceImage);
    m_controls->loadActionProperty(true, initialActionProperty());
    const bool changed = m_controls->hasChanges();
    resetButton()->setVisible(changed);
    // Without changes the source already on show is the right preview and no run is needed; a
    // stored adjustment has to be computed first.
    if (changed)
        scheduleProcess();
    fitView();
}

void EditorColorPanel::process()
{
    // The controls are read when the run starts, not when it was scheduled, so changes made in
    // between are included.
    const ActionProperty action = m_controls->actionProperty(false, m_sourceImage.size());
    // Each run starts from the source and not from the last result, so successive changes do not
    // pile up.
    processor()->process(m_worker, m_sourceImage, action, 0, 0, 100);
}

void EditorColorPanel::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    Q_UNUSED(actionProperty);
    Q_UNUSED(filterResult);
    // A cancelled or failed run hands back nothing: the last preview stays rather than a blank.
    if (!image.isNull()) {
        m_resultImage = image;
        m_imageItem->setImage(m_resultImage);
        setMaskBitmap(image);
    }
    // This is reached for a null image too, because the run is over whether or not it gave a
    // picture.
    finishProcess();
}

void EditorColorPanel::onParameterChanged()
{
    resetButton()->setVisible(m_controls->hasChanges());
    scheduleProcess();
}

void EditorColorPanel::onResetButtonClicked()
{
    // An empty action takes the place of the settings, and the run scheduled below replaces the
    // adjusted preview.
    m_controls->loadActionProperty(false, ActionProperty());
    resetButton()->hide();
    scheduleProcess();
}

void EditorColorPanel::onAccepted()
{
    // The action is stored before accept(), so that it is in place when the panel closes.
    setActionProperty(m_controls->actionProperty(true, m_sourceImage.size()));
    accept();
}

void EditorColorPanel::onCompareButtonPressed()
{
    showCompared(true, m_view, m_imageItem, m_sourceImage, m_resultImage);
}

void EditorColorPanel::onCompareButtonReleased()
{
    showCompared(false, m_view, m_imageItem, m_sourceImage, m_resultImage);
}

void EditorColorPanel::panelFinished(bool accepted)
{
    Q_UNUSED(accepted);
    // Apply and cancel are treated alike: the result travels as an action, so neither needs the
    // pictures any longer.
    releasePreview(m_imageItem, &m_sourceImage, &m_resultImage);
}

void EditorColorPanel::adjustContentSize(const QSize& available)
{
    sizeViewBeside(m_view, m_sourceImage, available, 350);
    // The mask area is taken from the item again after the view has been sized, as preparePanel()
    // does at the start.
    setMaskRect(m_imageItem->boundingRect());
}
