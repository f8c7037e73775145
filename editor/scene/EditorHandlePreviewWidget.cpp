/*
 * Builds a view holding one image item and routes the view's events back into this widget. Scene
 * mouse events reach the stored handler of the handle item, and a resize of the view runs fitView,
 * which pins the zoom to the fitting value.
 */
#include "editor/scene/EditorHandlePreviewWidget.h"

#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "common/graphics/GraphicsImageItem.h"

#include <QEvent>
#include <QGraphicsSceneMouseEvent>
#include <QHBoxLayout>

EditorHandlePreviewWidget::EditorHandlePreviewWidget(QWidget* parent)
    : QFrame(parent)
{
    m_view = new GraphicsView(this);
    m_view->setPanMode(false);
    m_view->setGraphicsEvent(this);
    m_view->installEventFilter(this);
    m_imageItem = new GraphicsImageItem;
    m_view->graphicsScene()->addItem(m_imageItem);
    m_view->centerOn(m_imageItem);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);
    layout->addWidget(m_view, 1);
}

EditorHandlePreviewWidget::~EditorHandlePreviewWidget()
{
    // The view is a child and outlives this destructor's body, so it must let go of its event
    // receiver first.
    m_view->setGraphicsEvent(nullptr);
}

void EditorHandlePreviewWidget::addSceneItem(QGraphicsItem* item)
{
    m_view->graphicsScene()->addItem(item);
}

void EditorHandlePreviewWidget::showPicture(const QImage& image)
{
    m_image = image;
    m_imageItem->setImage(image);
    // The scene rectangle follows the new picture's size, while the zoom stays until the next
    // fitView.
    m_view->setSceneRect(m_imageItem->boundingRect());
}

void EditorHandlePreviewWidget::fixZoom(const QSizeF& content)
{
    const double zoom = m_view->fitZoom(content, false);
    // Equal ends leave one permitted zoom; the range is moved before the zoom is set to it.
    m_view->setZoomRange(zoom, zoom);
    m_view->setZoom(zoom);
}

void EditorHandlePreviewWidget::fitView()
{
    fixZoom(m_imageItem->boundingRect().size());
}

void EditorHandlePreviewWidget::onSceneMouseEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_sceneMouse && m_sceneMouse(event))
        event->accept();
}

bool EditorHandlePreviewWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::Resize)
        fitView();
    return QFrame::eventFilter(watched, event);
}
