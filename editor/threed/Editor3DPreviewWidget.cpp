#include "editor/threed/Editor3DPreviewWidget.h"

#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "editor/scene/GraphicsImageItem.h"
#include "editor/threed/Editor3DItem.h"
#include "editor/threed/Editor3DRubberBand.h"

#include <QEvent>
#include <QGraphicsSceneMouseEvent>
#include <QHBoxLayout>

Editor3DPreviewWidget::Editor3DPreviewWidget(QWidget* parent)
    : QFrame(parent)
{
    m_view = new GraphicsView(this);
    m_view->setPanMode(false);
    m_view->setGraphicsEvent(this);
    m_view->installEventFilter(this);
    m_imageItem = new GraphicsImageItem;
    m_view->graphicsScene()->addItem(m_imageItem);
    m_view->centerOn(m_imageItem);
    // Added after the image so that it lies above it.
    m_item = new Editor3DItem(m_view);
    m_view->graphicsScene()->addItem(m_item);
    connect(m_item, &Editor3DItem::changed, this, &Editor3DPreviewWidget::changed);
    connect(m_item, &Editor3DItem::commit, this, &Editor3DPreviewWidget::commit);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);
    layout->addWidget(m_view, 1);
}

Editor3DPreviewWidget::~Editor3DPreviewWidget()
{
    m_view->setGraphicsEvent(nullptr);
}

void Editor3DPreviewWidget::showOnly(const QImage& image)
{
    m_image = image;
    m_imageItem->setImage(image);
    m_view->setSceneRect(m_imageItem->boundingRect());
}

void Editor3DPreviewWidget::setImage(const QImage& image)
{
    showOnly(image);
    fitView();
    m_item->setImageSize(image.size());
    m_item->band()->update();
    m_item->band()->startTimer();
}

void Editor3DPreviewWidget::showImage(const QImage& image)
{
    const QRectF previous = m_view->sceneRect();
    showOnly(image);
    m_view->graphicsScene()->update(previous);
    fitView();
}

QVariantMap Editor3DPreviewWidget::dragState() const
{
    return m_item->dragState();
}

void Editor3DPreviewWidget::fitView()
{
    // The user cannot zoom: the range is this one zoom.
    const double zoom = m_view->fitZoom(m_imageItem->boundingRect().size(), false);
    m_view->setZoomRange(zoom, zoom);
    m_view->setZoom(zoom);
}

void Editor3DPreviewWidget::onViewEnterEvent(QEvent*)
{
    m_item->band()->setHover(true);
}

void Editor3DPreviewWidget::onViewLeaveEvent(QEvent*)
{
    m_item->band()->setHover(false);
}

void Editor3DPreviewWidget::onSceneMouseEvent(QGraphicsSceneMouseEvent* event)
{
    if (m_item->sceneMouseEvent(event))
        event->accept();
}

bool Editor3DPreviewWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::Resize)
        fitView();
    return QFrame::eventFilter(watched, event);
}
