/*
 * Shows one photo with the split grid above it, at a fixed zoom. setImage hands the photo's bounds
 * to the view and the grid, then fitView sets the zoom and tells the grid which part of the scene
 * is visible. A resize of the view runs fitView again through the event filter.
 */
#include "tools/batch/BatchSplitPreviewFrame.h"

#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "common/graphics/GraphicsImageItem.h"
#include "tools/batch/BatchSplitGridItem.h"

#include <QEvent>
#include <QHBoxLayout>

BatchSplitPreviewFrame::BatchSplitPreviewFrame(QWidget* parent) : QFrame(parent)
{
    m_view = new GraphicsView(this);
    m_view->setObjectName(QStringLiteral("splitPreview"));
    m_view->setPanMode(false);
    m_view->setGraphicsEvent(this);
    m_view->setMinimumSize(450, 250);
    m_view->installEventFilter(this);
    m_imageItem = new GraphicsImageItem;
    m_view->graphicsScene()->addItem(m_imageItem);
    m_gridItem = new BatchSplitGridItem(m_view);
    // Graphics items start at height 0, so 1 keeps the grid above the photo.
    m_gridItem->setZValue(1);
    m_view->graphicsScene()->addItem(m_gridItem);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);
    layout->addWidget(m_view, 1);
}

BatchSplitPreviewFrame::~BatchSplitPreviewFrame()
{
    // The view is a child widget and outlives this destructor, so it must let go of its pointer to
    // the frame first.
    m_view->setGraphicsEvent(nullptr);
}

void BatchSplitPreviewFrame::setImage(const QImage& image)
{
    m_imageItem->setImageSize(image.size());
    m_imageItem->setImage(image);
    const QRectF bounds = m_imageItem->boundingRect();
    m_view->setSceneRect(bounds);
    m_gridItem->setPhotoRect(bounds);
    m_gridItem->setPos(0, 0);
    m_gridItem->setRotation(0);
    fitView();
}

void BatchSplitPreviewFrame::fitView()
{
    const double zoom = m_view->fitZoom(m_imageItem->boundingRect().size(), false);
    // Equal limits pin the zoom to the fitted value.
    m_view->setZoomRange(zoom, zoom);
    m_view->setZoom(zoom);
    m_view->centerOn(0, 0);
    if (zoom > 0) {
        // Turns pixels into scene units around the origin: 450 pixels at zoom 0.5 are 900 units,
        // from -450 to 450.
        const QSizeF size = QSizeF(contentsRect().size()) / zoom;
        m_gridItem->setVisibleRect(QRectF(QPointF(-size.width() / 2, -size.height() / 2), size));
    }
    m_view->viewport()->update();
}

bool BatchSplitPreviewFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::Resize)
        fitView();
    return QFrame::eventFilter(watched, event);
}
