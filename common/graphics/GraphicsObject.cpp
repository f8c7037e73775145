/*
 * Paints an item either straight through draw() or by way of the scene's shared image. In the
 * buffered path the exposed area is mapped to view pixels, drawn into a cleared part of the
 * buffer, and copied to the view in the chosen composition mode. Without a GraphicsScene the
 * direct path is taken whatever the flag says.
 */
#include "common/graphics/GraphicsObject.h"

#include "common/desktop/DevicePixelRatio.h"
#include "common/graphics/GraphicsScene.h"

#include <QGraphicsView>
#include <QStyleOptionGraphicsItem>

#include <cmath>

GraphicsObject::GraphicsObject(QGraphicsItem* parent)
    : QGraphicsObject(parent)
{
    // Without this flag Qt passes the whole bounding rectangle as exposedRect, and each small
    // repaint would redraw everything.
    setFlag(QGraphicsItem::ItemUsesExtendedStyleOption, true);
}

void GraphicsObject::setOffScreenBufferEnabled(bool enabled)
{
    m_offScreenBufferEnabled = enabled;
}

void GraphicsObject::setCompositionMode(QPainter::CompositionMode mode)
{
    if (int(mode) == m_compositionMode)
        return;
    m_compositionMode = int(mode);
    update();
}

static QGraphicsView* firstView(const QGraphicsScene* scene)
{
    if (!scene)
        return nullptr;
    const QList<QGraphicsView*> views = scene->views();
    return views.isEmpty() ? nullptr : views.first();
}

double GraphicsObject::viewScale() const
{
    QGraphicsView* view = firstView(scene());
    if (!view)
        return 1.0;
    const QTransform t = view->transform();
    // The smaller axis factor in physical pixels: a zoom of 0.5 on a screen of ratio 2 gives 1.0.
    return qMin(t.m11(), t.m22()) * devicePixelRatio(view);
}

void GraphicsObject::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    auto* graphicsScene = qobject_cast<GraphicsScene*>(scene());
    if (!m_offScreenBufferEnabled || !graphicsScene) {
        draw(painter, option->exposedRect);
        return;
    }
    QGraphicsView* view = firstView(graphicsScene);
    const double r = view ? devicePixelRatio(view) : 1.0;
    const QTransform t = painter->transform();
    const QRectF d = QRectF(t.mapRect(option->exposedRect).toAlignedRect());
    const QSize size(int(std::lround(d.width() * r)), int(std::lround(d.height() * r)));
    if (size.isEmpty())
        return;
    QImage& buffer = graphicsScene->offScreenBuffer(size);
    if (buffer.isNull())
        return;
    m_bufferTransform = t;
    m_bufferRect = d;
    // Rounding d outwards may have passed the item's edge, hence the clip to its bounds.
    const QRectF exposed = t.inverted().mapRect(d).intersected(boundingRect());
    {
        QPainter bufferPainter(&buffer);
        bufferPainter.setCompositionMode(QPainter::CompositionMode_Source);
        // The shared buffer holds earlier drawing; Source mode overwrites it, whereas blending
        // transparent over it would change nothing.
        bufferPainter.fillRect(QRect(0, 0, buffer.width(), buffer.height()), Qt::transparent);
        bufferPainter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        bufferPainter.setRenderHints(painter->renderHints());
        bufferPainter.scale(r, r);
        bufferPainter.translate(-d.left(), -d.top());
        bufferPainter.setTransform(t, true);
        draw(&bufferPainter, exposed);
    }
    painter->save();
    if (m_compositionMode != 0)
        painter->setCompositionMode(QPainter::CompositionMode(m_compositionMode));
    // d is already in view coordinates, so the item's transform must not apply twice.
    painter->resetTransform();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter->drawImage(d, buffer, QRectF(0, 0, d.width() * r, d.height() * r));
    painter->restore();
}
