/*
 * Shows a picture with a drag item above it, and routes every new image through showPicture() and
 * fitView() before the drag item gets its size and its timer starts.
 */
#include "editor/threed/Editor3DPreviewWidget.h"

#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "common/graphics/GraphicsImageItem.h"
#include "editor/threed/Editor3DItem.h"
#include "editor/threed/Editor3DRubberBand.h"

Editor3DPreviewWidget::Editor3DPreviewWidget(QWidget* parent)
    : EditorHandlePreviewWidget(parent)
{
    // Added after the image so that it lies above it.
    m_item = new Editor3DItem(m_view);
    addHandleItem(m_item);
}

void Editor3DPreviewWidget::setImage(const QImage& image)
{
    showPicture(image);
    fitView();
    m_item->setImageSize(image.size());
    m_item->band()->update();
    m_item->band()->startTimer();
}

void Editor3DPreviewWidget::showImage(const QImage& image)
{
    // Taken before showPicture(), because the new picture may change the scene rectangle;
    // repainting the old area covers what a larger predecessor occupied.
    const QRectF previous = m_view->sceneRect();
    showPicture(image);
    m_view->graphicsScene()->update(previous);
    fitView();
}

QVariantMap Editor3DPreviewWidget::dragState() const
{
    return m_item->dragState();
}

void Editor3DPreviewWidget::onViewEnterEvent(QEvent*)
{
    m_item->band()->setHover(true);
}

void Editor3DPreviewWidget::onViewLeaveEvent(QEvent*)
{
    m_item->band()->setHover(false);
}
