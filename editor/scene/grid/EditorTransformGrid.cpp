/*
 * Keeps a rectangle's thirds lines as one path built in setRect, so that paint only has to stroke
 * it twice with a pen scaled to the view's zoom.
 */
#include "editor/scene/grid/EditorTransformGrid.h"

#include "common/graphics/GraphicsView.h"

#include <QPainter>

namespace {
constexpr double Extent = 32767.0;
}

EditorTransformGrid::EditorTransformGrid(QGraphicsItem* parent)
    : QGraphicsItem(parent)
{
}

EditorTransformGrid::~EditorTransformGrid() = default;

void EditorTransformGrid::setView(GraphicsView* view)
{
    m_view = view;
}

void EditorTransformGrid::setRect(const QRectF& rect)
{
    QRectF r = rect;
    // Left and top move out by one while right and bottom stay, so the thirds divide a span one
    // longer: a rect from 0 to 299 gives lines at -1, 99, 199 and 299.
    r.setLeft(r.left() - 1);
    r.setTop(r.top() - 1);
    const double w3 = r.width() / 3.0;
    const double h3 = r.height() / 3.0;
    QPainterPath path;
    for (double x : {r.left(), r.left() + w3, r.right() - w3, r.right()}) {
        path.moveTo(x, rect.top());
        path.lineTo(x, rect.bottom());
    }
    for (double y : {r.top(), r.top() + h3, r.bottom() - h3, r.bottom()}) {
        path.moveTo(rect.left(), y);
        path.lineTo(rect.right(), y);
    }
    m_path = path;
    update();
}

QRectF EditorTransformGrid::boundingRect() const
{
    // The bounds never change, so setRect needs no prepareGeometryChange().
    return QRectF(QPointF(-Extent, -Extent), QPointF(Extent, Extent));
}

void EditorTransformGrid::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    double z = m_view ? m_view->zoom() : 1.0;
    if (z <= 0.0)
        z = 1.0;
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setBrush(Qt::NoBrush);
    QPen pen(QColor(170, 170, 170, 255));
    pen.setWidthF(1.0 / z);
    pen.setCapStyle(Qt::FlatCap);
    painter->setPen(pen);
    painter->drawPath(m_path);
    pen.setColor(QColor(255, 255, 255, 255));
    // Dash lengths count in pen widths, so they keep their screen size at any zoom too.
    pen.setDashPattern({2.0, 2.0});
    painter->setPen(pen);
    painter->drawPath(m_path);
}
