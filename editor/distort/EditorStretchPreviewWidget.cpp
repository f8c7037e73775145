#include "editor/distort/EditorStretchPreviewWidget.h"

#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "editor/distort/EditorStretchItem.h"
#include "editor/distort/EditorStretchRubberBand.h"
#include "editor/scene/GraphicsImageItem.h"

#include <QEvent>
#include <QGraphicsSceneMouseEvent>
#include <QHBoxLayout>

EditorStretchPreviewWidget::EditorStretchPreviewWidget(QWidget* parent)
    : QFrame(parent)
{
    m_view = new GraphicsView(this);
    m_view->setPanMode(false);
    m_view->setGraphicsEvent(this);
    m_view->installEventFilter(this);
    m_imageItem = new GraphicsImageItem;
    m_view->graphicsScene()->addItem(m_imageItem);
    m_view->centerOn(m_imageItem);
    m_item = new EditorStretchItem(m_view);
    m_view->graphicsScene()->addItem(m_item);
    connect(m_item, &EditorStretchItem::changed, this, &EditorStretchPreviewWidget::changed);
    connect(m_item, &EditorStretchItem::commit, this, &EditorStretchPreviewWidget::commit);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);
    layout->addWidget(m_view, 1);
}

EditorStretchPreviewWidget::~EditorStretchPreviewWidget()
{
    m_view->setGraphicsEvent(nullptr);
}

void EditorStretchPreviewWidget::setImage(const QImage& image)
{
    m_image = image;
    m_imageItem->setImage(image);
    m_view->setSceneRect(m_imageItem->boundingRect());
    refitZoom();
    m_item->setImageSize(image.size());
}

void EditorStretchPreviewWidget::showImage(const QImage& image)
{
    m_image = image;
    m_view->graphicsScene()->invalidate();
    m_imageItem->setImage(image);
    m_view->setSceneRect(m_imageItem->boundingRect());
    refitZoom();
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

void EditorStretchPreviewWidget::refitZoom()
{
    // The user cannot zoom: the whole image always stays in sight.
    const double zoom = m_view->fitZoom(m_imageItem->boundingRect().size(), false);
    m_view->setZoomRange(zoom, zoom);
    m_view->setZoom(zoom);
    m_view->centerOn(0, 0);
}

void EditorStretchPreviewWidget::onSceneMouseEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_item->sceneMouseEvent(event))
        event->accept();
}

bool EditorStretchPreviewWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::Resize)
        refitZoom();
    return QFrame::eventFilter(watched, event);
}
