/*
 * Shows one image fitted to its view. setImage() stores the picture, hands it to the item and
 * refits; showImage() does the same and also forces a repaint. The event filter refits whenever
 * the view is resized.
 */
#include "editor/distort/EditorImagePreviewWidget.h"

#include "common/graphics/GraphicsScene.h"
#include "common/graphics/GraphicsView.h"
#include "common/pickers/CoBrush.h"
#include "editor/scene/EditorImageItem.h"

#include <QEvent>
#include <QHBoxLayout>

EditorImagePreviewWidget::EditorImagePreviewWidget(QWidget* parent)
    : QFrame(parent)
{
    m_view = new GraphicsView(this);
    m_view->setPanMode(false);
    m_view->setGraphicsEvent(this);
    m_view->installEventFilter(this);
    m_item = new EditorImageItem;
    m_item->setDecorationVisible(true);
    m_item->setDecorationMode(1);
    // A faint ground shows where a transparent result lies.
    m_item->setBackgroundBrush(CoBrush(QColor(255, 255, 255), QString(), 10));
    m_view->graphicsScene()->addItem(m_item);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view, 1);
}

EditorImagePreviewWidget::~EditorImagePreviewWidget()
{
    // The view is a child and is destroyed later, by the QWidget base, when this part of the
    // object is already gone; it must not keep the pointer until then.
    m_view->setGraphicsEvent(nullptr);
}

void EditorImagePreviewWidget::setImage(const QImage& image)
{
    // A deep copy, independent of the caller's pixel buffer.
    m_image = image.copy();
    m_item->setImage(m_image);
    m_view->setSceneRect(m_item->boundingRect());
    fitView();
}

void EditorImagePreviewWidget::showImage(const QImage& image, bool)
{
    m_view->graphicsScene()->invalidate();
    setImage(image);
    m_view->viewport()->update();
}

void EditorImagePreviewWidget::fitView()
{
    const double zoom = m_view->fitZoom(m_item->boundingRect().size(), false);
    // Both ends are the fitted zoom, so the range holds a single value.
    m_view->setZoomRange(zoom, zoom);
    m_view->setZoom(zoom);
    m_view->centerOn(m_item->boundingRect().center());
}

bool EditorImagePreviewWidget::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_view && event->type() == QEvent::Resize)
        fitView();
    // The event is passed on, so the view still handles its own resize.
    return QFrame::eventFilter(watched, event);
}
