/*
 * Keeps a rectangle centred on the item's origin and draws seven dashed lines across it in each
 * direction, in two colours. setItemSize decides the rectangle that both boundingRect and draw
 * use.
 */
#include "editor/basic/EditorLensCorrectionItem.h"

#include <QPen>

EditorLensCorrectionItem::EditorLensCorrectionItem(EditorPropertyLensCorrection* page, QGraphicsItem* parent)
    : GraphicsObject(parent)
    , m_page(page)
{
    setOffScreenBufferEnabled(true);
}

EditorLensCorrectionItem::~EditorLensCorrectionItem() = default;

void EditorLensCorrectionItem::setItemSize(const QSize& size)
{
    // Must precede the change of m_rect, because the scene still needs the old bounds that
    // boundingRect returns.
    prepareGeometryChange();
    const int w = size.width(), h = size.height();
    m_rect = QRectF(-(w / 2), -(h / 2), w, h);
    update();
}

QRectF EditorLensCorrectionItem::boundingRect() const
{
    return m_rect;
}

void EditorLensCorrectionItem::draw(QPainter* painter, const QRectF&)
{
    const QRectF r = m_rect;
    if (r.isEmpty())
        return;
    const double zoom = viewScale();
    // One screen pixel wide whatever the zoom.
    const double width = zoom > 0 ? 1.0 / zoom : 1.0;
    painter->save();
    painter->setClipRect(r, Qt::IntersectClip);
    const QColor colours[2] = {QColor(255, 255, 255, 160), QColor(128, 128, 128, 128)};
    const int left = int(r.left()), top = int(r.top()), right = int(r.right()), bottom = int(r.bottom());
    const double dy = (r.height() - 2) * 0.125, dx = (r.width() - 2) * 0.125;
    // The second pass is grey and shifted by one unit, so the lines stay visible on light and dark
    // pictures.
    for (int o = 0; o < 2; ++o) {
        QPen pen(colours[o], width, Qt::SolidLine, Qt::FlatCap);
        pen.setDashPattern({3, 2});
        painter->setPen(pen);
        for (int i = 1; i <= 7; ++i) {
            const int y = int(top + i * dy);
            painter->drawLine(left + 1, y + 1 + o, right, y + o);
            const int x = int(left + i * dx);
            painter->drawLine(x + 1 + o, top + 1, x + o, bottom);
        }
    }
    painter->restore();
}
