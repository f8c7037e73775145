/*
 * Shows the image, grid and transform band in one view and keeps the zoom wide enough for the
 * band's whole outline. Calls that change the geometry go on to the item and are followed by
 * fitView(), as is each changed signal and each resize of the view. setBaseSize() must come before
 * setImage(), since the band and the grid are sized from it and not from the image.
 */
#include "editor/distort/EditorTransformPreviewWidget.h"

#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "editor/distort/EditorTransformItem.h"
#include "editor/distort/EditorTransformRubberBand.h"
#include "common/graphics/GraphicsImageItem.h"
#include "editor/scene/grid/EditorTransformGrid.h"

EditorTransformPreviewWidget::EditorTransformPreviewWidget(QWidget* parent)
    : EditorHandlePreviewWidget(parent)
{
    m_grid = new EditorTransformGrid;
    m_grid->setView(m_view);
    m_grid->hide();
    addSceneItem(m_grid);
    m_item = new EditorTransformItem(m_view);
    addHandleItem(m_item);
    // The outline can grow during a drag: the fit follows it.
    connect(m_item, &EditorTransformItem::changed, this, &EditorTransformPreviewWidget::fitView);
    connect(m_view, &GraphicsView::viewSizeChanged, this, &EditorTransformPreviewWidget::fitView);
}

void EditorTransformPreviewWidget::showOnly(const QImage& image)
{
    m_image = image;
    m_imageItem->setImage(image.copy());
    m_view->setSceneRect(m_imageItem->boundingRect());
    const int w = m_baseSize.width(), h = m_baseSize.height();
    // Whole-number halves, as in the item's setRect(), keep the grid lines on the band's rectangle
    // for odd sizes too.
    m_grid->setRect(QRectF(-(w / 2), -(h / 2), w, h));
}

void EditorTransformPreviewWidget::setImage(const QImage& image)
{
    showOnly(image);
    // The band needs its rectangle before fitView() asks it for the content size.
    m_item->setRect(m_baseSize);
    fitView();
    m_item->band()->flashHandles();
}

void EditorTransformPreviewWidget::showImage(const QImage& image, bool)
{
    showOnly(image);
    // The band's rectangle and handle timer stay untouched here, which is what sets this apart
    // from setImage().
    fitView();
}

QVariantMap EditorTransformPreviewWidget::parameters() const
{
    return m_item->parameters();
}

void EditorTransformPreviewWidget::setParameters(const QVariantMap& parameters)
{
    m_item->setParameters(parameters);
    fitView();
}

void EditorTransformPreviewWidget::reset()
{
    m_item->reset();
    fitView();
}

void EditorTransformPreviewWidget::setType(int type)
{
    m_item->setType(type);
}

void EditorTransformPreviewWidget::setKeepOriginal(bool keep)
{
    m_item->setKeepOriginal(keep);
}

void EditorTransformPreviewWidget::setGridVisible(bool visible)
{
    m_grid->setVisible(visible);
}

bool EditorTransformPreviewWidget::isGridVisible() const
{
    return m_grid->isVisible();
}

bool EditorTransformPreviewWidget::canTransform() const
{
    return m_item->canTransform();
}

void EditorTransformPreviewWidget::fitView()
{
    QSizeF s = m_imageItem->boundingRect().size();
    // Takes the larger of image and outline for each direction. With an 800 x 600 image and a
    // corner pulled 100 beyond the left side, the content is 1000 x 600, and that is what gets
    // fitted. The band grows this size evenly on both sides, so centring on the origin keeps the
    // pulled corner visible.
    const QSizeF content = m_item->contentSize();
    s = QSizeF(std::max(s.width(), content.width()), std::max(s.height(), content.height()));
    // The whole outline always stays in sight.
    fixZoom(s);
    m_view->centerOn(0, 0);
}

void EditorTransformPreviewWidget::onViewEnterEvent(QEvent*)
{
    m_item->band()->setHover(true);
}

void EditorTransformPreviewWidget::onViewLeaveEvent(QEvent*)
{
    m_item->band()->setHover(false);
}
