/*
 * Runs a panel that has no settings of its own: each run applies the fixed opacityAction() to the
 * source image, and a picture that comes back replaces the preview. preparePanel() takes the
 * source and rebuilds the initial action around the stored mask, or around an empty one if there
 * is none. Scheduling, mask handling and the closing of the panel lie with the base class.
 * Accepting hands over the same fixed action that the preview was made with.
 */
#include "editor/objectpanels/EditorMaskPanel.h"

#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "common/widgets/CoIconButton.h"
#include "common/widgets/CompareButtonHelper.h"
#include "editor/workers/FilterOpacityWorker.h"
#include "editor/filter/FilterProcessor.h"
#include "common/graphics/GraphicsImageItem.h"

#include <QAbstractButton>
#include <QEvent>
#include <QMouseEvent>

#include <algorithm>

EditorMaskPanel::EditorMaskPanel(QWidget* host, const QMargins& margins, int type)
    : EditorPanel(host, margins, type)
{
    setTitle(tr("mask/masks"));

    m_view = new GraphicsView(contentFrame());
    m_view->setPanMode(false);
    m_view->setGraphicsEvent(this);
    m_view->installEventFilter(this);
    // The viewport receives events separately from the view, so eventFilter() has to be installed
    // on both.
    m_view->viewport()->installEventFilter(this);
    m_imageItem = new GraphicsImageItem;
    m_view->graphicsScene()->addItem(m_imageItem);
    m_view->centerOn(m_imageItem);
    m_view->setCursor(Qt::OpenHandCursor);
    leftLayout()->addWidget(m_view, 1);

    addCompareButton(false);
    addCancelButton();
    addApplyButton(tr("apply"));
    connect(cancelButton(), &QAbstractButton::clicked, this, &EditorPanel::reject);
    connect(applyButton(), &QAbstractButton::clicked, this, &EditorMaskPanel::onAccepted);

    // This sets the two helper pointers; view mouse events are then passed on to m_viewCompare.
    addCompareHelpers(this, &EditorMaskPanel::onCompareButtonPressed,
                      &EditorMaskPanel::onCompareButtonReleased, m_buttonCompare, m_viewCompare);

    m_worker = new FilterOpacityWorker;

    // Always on, without its switch; results are not handed to the mask.
    setMaskEnabled(true, m_view, 2);
}

EditorMaskPanel::~EditorMaskPanel()
{
    // The processor's runs hold the worker.
    drainRuns();
    // This must come after the drain, or a run still under way would work with a deleted object.
    delete m_worker;
    m_worker = nullptr;
}

ActionProperty EditorMaskPanel::opacityAction()
{
    // process() and onAccepted() both take the action from here, which keeps the preview and the
    // accepted result on the same opacity.
    return ActionProperty(QStringLiteral("Opacity"), {{QStringLiteral("opacity"), 0}});
}

QVariantMap EditorMaskPanel::emptyMaskMap(const QSize& size)
{
    // The bitmap starts as a null image, so the picture's size is kept in a field of its own.
    return {{QStringLiteral("mode"), QStringLiteral("brush")},
            {QStringLiteral("size"), size},
            {QStringLiteral("bitmapImage"), QImage()}};
}

void EditorMaskPanel::fitView()
{
    fitPreview(m_view, m_imageItem);
}

bool EditorMaskPanel::eventFilter(QObject* watched, QEvent* event)
{
    if (keepPreviewFitted(watched, event, m_view, m_imageItem))
        return true;
    return EditorPanel::eventFilter(watched, event);
}

void EditorMaskPanel::onViewMouseEvent(QMouseEvent* event, bool)
{
    m_viewCompare->handleMouseEvent(event);
}

void EditorMaskPanel::preparePanel()
{
    m_sourceImage = currentImage();
    m_resultImage = m_sourceImage;
    m_imageItem->setImageSize(m_sourceImage.size());
    m_imageItem->setImage(m_sourceImage);

    // The parameters of the initial action are read here as the mask map itself, not as a map that
    // contains one. No parameters at all means that the object has no mask yet.
    const QVariantMap stored = initialActionProperty().parameters();
    const QVariantMap mask = stored.isEmpty() ? emptyMaskMap(m_sourceImage.size()) : stored;
    // The mask moves one level down: a stored map with "mode" and "size" becomes the "_mask" value
    // beside an "opacity" of 0. This replaces the initial action, so the stored map has to be read
    // before it.
    setInitialActionProperty(ActionProperty(
        QStringLiteral("Mask"), {{QStringLiteral("opacity"), 0}, {QStringLiteral("_mask"), mask}}));

    setMaskRect(m_imageItem->boundingRect());
    setMaskSourceImage(m_sourceImage);
    // A run is needed even for an empty mask, because the source shown so far has not been through
    // the opacity action.
    scheduleProcess();
    fitView();
}

void EditorMaskPanel::process()
{
    // The input is the untouched source each time, so repeated runs do not build on one another.
    processor()->process(m_worker, m_sourceImage, opacityAction(), 0, 0, 100);
}

void EditorMaskPanel::onProcessFinished(QImage image, ActionProperty actionProperty, int filterResult)
{
    Q_UNUSED(actionProperty);
    Q_UNUSED(filterResult);
    // A cancelled or failed run hands back nothing: the last preview stays rather than a blank.
    if (!image.isNull()) {
        m_resultImage = image;
        m_imageItem->setImage(m_resultImage);
        setMaskBitmap(image);
    }
    // A run that gave no picture has ended as well, so this stands outside the test.
    finishProcess();
}

void EditorMaskPanel::onAccepted()
{
    // Only the fixed action is set here, before accept() closes the panel; this method adds no
    // mask to it.
    setActionProperty(opacityAction());
    accept();
}

void EditorMaskPanel::onCompareButtonPressed()
{
    showCompared(true, m_view, m_imageItem, m_sourceImage, m_resultImage);
}

void EditorMaskPanel::onCompareButtonReleased()
{
    showCompared(false, m_view, m_imageItem, m_sourceImage, m_resultImage);
}

void EditorMaskPanel::panelFinished(bool accepted)
{
    Q_UNUSED(accepted);
    // The pictures are given up after apply and cancel alike, since the accepted action holds none
    // of them.
    releasePreview(m_imageItem, &m_sourceImage, &m_resultImage);
}

void EditorMaskPanel::adjustContentSize(const QSize& available)
{
    sizeViewBeside(m_view, m_sourceImage, available, 350);
    // Sizing the view comes first, then the mask area is matched to the item again.
    setMaskRect(m_imageItem->boundingRect());
}
