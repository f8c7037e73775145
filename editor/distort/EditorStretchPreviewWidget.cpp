/*
 * Joins the picture, the zoom and the guide item into one preview. setImage starts over with a new
 * image and fresh guides, while showImage swaps just the picture. Code that wants guides at given
 * strips must therefore call setStripParameters after setImage.
 */
#include "editor/distort/EditorStretchPreviewWidget.h"

#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "editor/distort/EditorStretchItem.h"
#include "editor/distort/EditorStretchRubberBand.h"
#include "common/graphics/GraphicsImageItem.h"

EditorStretchPreviewWidget::EditorStretchPreviewWidget(QWidget* parent)
    : EditorHandlePreviewWidget(parent)
{
    m_item = new EditorStretchItem(m_view);
    addHandleItem(m_item);
}

void EditorStretchPreviewWidget::setImage(const QImage& image)
{
    showPicture(image);
    // Fitting reads the image item's bounds, so the picture has to be set first.
    fitView();
    m_item->setImageSize(image.size());
}

void EditorStretchPreviewWidget::showImage(const QImage& image)
{
    m_view->graphicsScene()->invalidate();
    showPicture(image);
    fitView();
    m_view->viewport()->update();
}

QVariantMap EditorStretchPreviewWidget::stretchProperty() const
{
    return m_item->property();
}

void EditorStretchPreviewWidget::setStripParameters(const QVariantMap& strips)
{
    m_item->band()->setStripParameters(strips);
}

void EditorStretchPreviewWidget::setMode(int mode)
{
    m_item->band()->setMode(mode);
}

void EditorStretchPreviewWidget::fitView()
{
    // The whole image always stays in sight, centred.
    fixZoom(m_imageItem->boundingRect().size());
    // The guide item's rectangle is centred on the origin, so this puts the image's middle in the
    // middle of the view.
    m_view->centerOn(0, 0);
}
