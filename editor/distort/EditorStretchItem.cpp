/*
 * Sizes the guide band to the preview image and passes events, signals and parameters between the
 * band and the preview. The band stays hidden until setImageSize is called, and each such call
 * also puts its guides back to their starting places.
 */
#include "editor/distort/EditorStretchItem.h"

#include "editor/distort/EditorStretchRubberBand.h"

EditorStretchItem::EditorStretchItem(GraphicsView* view, QGraphicsItem* parent)
    : GraphicsObject(parent)
    , m_view(view)
    , m_band(new EditorStretchRubberBand(this))
{
    setOffScreenBufferEnabled(true);
    // Nothing to show until the first preview image gives the size.
    m_band->hide();
    connect(m_band, &EditorStretchRubberBand::changed, this, &EditorStretchItem::onChanged);
    connect(m_band, &EditorStretchRubberBand::commit, this, &EditorStretchItem::commit);
}

EditorStretchItem::~EditorStretchItem() = default;

void EditorStretchItem::setImageSize(const QSize& size)
{
    prepareGeometryChange();
    m_band->setView(m_view);
    // The division is between integers, so the corner falls on a whole pixel: a width of 101 gives
    // a left edge of -50 and a right edge of 51.
    m_rect = QRectF(size.width() / -2, size.height() / -2, size.width(), size.height());
    m_band->setRect(m_rect);
    m_band->show();
}

QVariantMap EditorStretchItem::property() const
{
    return {{QStringLiteral("mode"), QStringLiteral("shape")},
            {QStringLiteral("inverted"), false},
            {QStringLiteral("size"), m_rect.size()},
            {QStringLiteral("parameters"), m_band->parameters()}};
}

bool EditorStretchItem::sceneMouseEvent(QGraphicsSceneMouseEvent* event)
{
    return m_band->sceneMouseEvent(event);
}

void EditorStretchItem::onChanged()
{
    emit changed();
    update();
}
