/*
 * Offers key and mouse events to the handler and passes them on to QGraphicsScene when it leaves
 * them unaccepted. It also keeps the image that GraphicsObject::paint() borrows, one item after
 * another.
 */
#include "common/graphics/GraphicsScene.h"

#include "common/graphics/GraphicsEvent.h"

#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>

GraphicsScene::GraphicsScene(QObject* parent)
    : QGraphicsScene(parent)
{
    setBackgroundBrush(Qt::NoBrush);
}

QImage& GraphicsScene::offScreenBuffer(const QSize& minimumSize)
{
    if (m_offScreenBuffer.width() >= minimumSize.width() && m_offScreenBuffer.height() >= minimumSize.height())
        return m_offScreenBuffer;
    // Each side grows by itself: 800 x 200 followed by a request for 300 x 600 gives 800 x 600, so
    // alternating shapes do not reallocate each time.
    m_offScreenBuffer = QImage(qMax(m_offScreenBuffer.width(), minimumSize.width()),
                               qMax(m_offScreenBuffer.height(), minimumSize.height()),
                               QImage::Format_ARGB32_Premultiplied);
    return m_offScreenBuffer;
}

void GraphicsScene::releaseOffScreenBuffer()
{
    m_offScreenBuffer = QImage();
}

bool GraphicsScene::hookKey(QKeyEvent* event)
{
    // The event may arrive accepted; clearing that first makes isAccepted() report the handler's
    // answer, and without a handler the result is false.
    event->ignore();
    if (m_handler)
        m_handler->onSceneKeyEvent(event);
    return event->isAccepted();
}

bool GraphicsScene::hookMouse(QGraphicsSceneMouseEvent* event)
{
    event->ignore();
    if (m_handler)
        m_handler->onSceneMouseEvent(event);
    return event->isAccepted();
}

void GraphicsScene::keyPressEvent(QKeyEvent* event)
{
    if (!hookKey(event))
        QGraphicsScene::keyPressEvent(event);
}

void GraphicsScene::keyReleaseEvent(QKeyEvent* event)
{
    if (!hookKey(event))
        QGraphicsScene::keyReleaseEvent(event);
}

void GraphicsScene::mousePressEvent(QGraphicsSceneMouseEvent* event)
{
    if (!hookMouse(event))
        QGraphicsScene::mousePressEvent(event);
}

void GraphicsScene::mouseMoveEvent(QGraphicsSceneMouseEvent* event)
{
    if (!hookMouse(event))
        QGraphicsScene::mouseMoveEvent(event);
}

void GraphicsScene::mouseReleaseEvent(QGraphicsSceneMouseEvent* event)
{
    if (!hookMouse(event))
        QGraphicsScene::mouseReleaseEvent(event);
}
