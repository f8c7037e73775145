/*
 * Wraps the transform band as a scene item: it gives the band its view and image rectangle,
 * forwards calls to it, and passes the band's changed and commit signals outwards. All the
 * geometry lives in the band; only the rectangle is kept here as well. setRect() must run before
 * the band is of use, because the band stays hidden until then.
 */
#include "editor/distort/EditorTransformItem.h"

#include "common/graphics/GraphicsView.h"
#include "editor/distort/EditorTransformRubberBand.h"

EditorTransformItem::EditorTransformItem(GraphicsView* view, QGraphicsItem* parent)
    : GraphicsObject(parent)
    , m_view(view)
    , m_band(new EditorTransformRubberBand(this))
{
    setOffScreenBufferEnabled(true);
    m_band->hide();
    connect(m_band, &EditorTransformRubberBand::changed, this, &EditorTransformItem::onChanged);
    connect(m_band, &EditorTransformRubberBand::commit, this, &EditorTransformItem::commit);
}

EditorTransformItem::~EditorTransformItem() = default;

void EditorTransformItem::setRect(const QSize& size)
{
    prepareGeometryChange();
    m_band->setView(m_view);
    // The halves are whole numbers: a width of 101 runs from -50 to 51. The preview lays its grid
    // with the same halving, so change both together.
    m_rect = QRectF(-(size.width() / 2), -(size.height() / 2), size.width(), size.height());
    m_band->setRect(m_rect);
    m_band->show();
}

QVariantMap EditorTransformItem::parameters() const
{
    return {{QStringLiteral("size"), m_rect.size()}, {QStringLiteral("transformParameters"), m_band->parameters()}};
}

void EditorTransformItem::setParameters(const QVariantMap& parameters)
{
    // Only the nested map is read back; "size" is ignored, since the band scales by the "rect"
    // inside its own map.
    m_band->setParameters(parameters.value(QStringLiteral("transformParameters")).toMap());
}

QSizeF EditorTransformItem::contentSize() const
{
    return m_band->contentSize();
}

bool EditorTransformItem::sceneMouseEvent(QGraphicsSceneMouseEvent* event)
{
    return m_band->sceneMouseEvent(event);
}

bool EditorTransformItem::canTransform() const
{
    return m_band->canTransform();
}

void EditorTransformItem::reset()
{
    m_band->reset();
}

void EditorTransformItem::setType(int type)
{
    m_band->setType(type);
}

void EditorTransformItem::setKeepOriginal(bool keep)
{
    m_band->setKeepOriginal(keep);
}

void EditorTransformItem::onChanged()
{
    emit changed();
    update();
}
