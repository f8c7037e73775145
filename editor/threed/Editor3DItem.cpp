/*
 * Sizes the preview's scene item to the shown image, passes mouse events down to the drag band and
 * sends the band's signals on as its own.
 */
#include "editor/threed/Editor3DItem.h"

#include "editor/threed/Editor3DRubberBand.h"

#include <QGraphicsView>

Editor3DItem::Editor3DItem(QGraphicsView* view, QGraphicsItem* parent)
    : GraphicsObject(parent)
    , m_view(view)
    , m_band(new Editor3DRubberBand(this))
{
    setOffScreenBufferEnabled(true);
    connect(m_band, &Editor3DRubberBand::changed, this, &Editor3DItem::onChanged);
    connect(m_band, &Editor3DRubberBand::commit, this, &Editor3DItem::commit);
}

Editor3DItem::~Editor3DItem() = default;

void Editor3DItem::setImageSize(const QSize& size)
{
    prepareGeometryChange();
    m_band->setView(m_view);
    // The halves are whole numbers, so an odd size sits off centre: a width of 101 runs from -50
    // to 51.
    m_rect = QRectF(-(size.width() / 2), -(size.height() / 2), size.width(), size.height());
    m_band->setRect(m_rect);
    m_band->show();
}

QVariantMap Editor3DItem::dragState() const
{
    return m_band->dragState();
}

bool Editor3DItem::sceneMouseEvent(QGraphicsSceneMouseEvent* event)
{
    return m_band->sceneMouseEvent(event);
}

void Editor3DItem::onChanged()
{
    emit changed();
    update();
}
