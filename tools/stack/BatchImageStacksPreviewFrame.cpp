/*
 * Shows one image in a graphics view and keeps it fitted. setImage and the resize filter both end
 * in fitView, which derives the zoom from the item's bounds and centers on it. The frame is also
 * the view's GraphicsEvent receiver until the destructor detaches it.
 */
#include "tools/stack/BatchImageStacksPreviewFrame.h"

#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "common/graphics/GraphicsImageItem.h"

#include <QEvent>
#include <QHBoxLayout>

BatchImageStacksPreviewFrame::BatchImageStacksPreviewFrame(QWidget* parent) : QFrame(parent)
{
    m_view = new GraphicsView(this);
    m_view->setObjectName(QStringLiteral("stackPreview"));
    m_view->setPanMode(false);
    m_view->setGraphicsEvent(this);
    m_view->installEventFilter(this);
    m_imageItem = new GraphicsImageItem;
    m_view->graphicsScene()->addItem(m_imageItem);
    setMinimumSize(450, 250);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(7);
    layout->addWidget(m_view, 1);
}

BatchImageStacksPreviewFrame::~BatchImageStacksPreviewFrame()
{
    // The view is a child widget that the QWidget base deletes after the GraphicsEvent part of
    // this object is gone, so its pointer is cleared first.
    m_view->setGraphicsEvent(nullptr);
}

void BatchImageStacksPreviewFrame::setImage(const QImage& image)
{
    m_image = image;
    m_imageItem->setImageSize(image.size());
    m_imageItem->setImage(image);
    m_view->setSceneRect(m_imageItem->boundingRect());
    fitView();
}

void BatchImageStacksPreviewFrame::fitView()
{
    const double zoom = m_view->fitZoom(m_imageItem->boundingRect().size(), false);
    // Equal limits leave the fitted value as the only zoom, so the range has to be renewed on
    // every fit.
    m_view->setZoomRange(zoom, zoom);
    m_view->setZoom(zoom);
    m_view->centerOn(m_imageItem->boundingRect().center());
    m_view->viewport()->update();
}

bool BatchImageStacksPreviewFrame::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::Resize)
        fitView();
    return QFrame::eventFilter(watched, event);
}
