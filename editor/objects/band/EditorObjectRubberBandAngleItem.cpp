/*
 * Draws a degree read-out in a box that circles the item's origin. The constructor fixes the sizes
 * from the font, setAngle turns an angle into the label's number and the box position, and paint
 * only uses those stored results.
 */
#include "editor/objects/band/EditorObjectRubberBandAngleItem.h"

#include <QFontMetrics>
#include <QPainter>
#include <QtMath>

EditorObjectRubberBandAngleItem::EditorObjectRubberBandAngleItem(QGraphicsItem* parent)
    : QGraphicsItem(parent)
{
    setFlag(QGraphicsItem::ItemIgnoresTransformations);
    const QFontMetrics metrics(m_font);
    m_boxWidth = 1.5 * metrics.horizontalAdvance(QStringLiteral("359\u00B0"));
    m_boxHeight = 1.5 * metrics.height();
    // Half of the full size is box plus margin, which is how far the box reaches when it sits
    // straight above, below or beside the origin, so the bounds cover each position.
    m_fullWidth = (m_boxWidth + m_margin) * 2;
    m_fullHeight = (m_boxHeight + m_margin) * 2;
}

QRectF EditorObjectRubberBandAngleItem::boundingRect() const
{
    return QRectF(-m_fullWidth / 2, -m_fullHeight / 2, m_fullWidth, m_fullHeight);
}

QString EditorObjectRubberBandAngleItem::text() const
{
    return QStringLiteral("%1\u00B0").arg(m_angle);
}

void EditorObjectRubberBandAngleItem::setAngle(int angle)
{
    if (angle < 0)
        angle += 360;
    // 300 is shown as -60 and 269 stays; -30 first becomes 330, then -30 again.
    const int shown = angle < 270 ? angle : angle - 360;
    // The null test lets the first call through even for 0, the value m_angle starts with.
    if (shown == m_angle && !m_textBox.isNull())
        return;
    m_angle = shown;
    const double theta = qDegreesToRadians(double(shown));
    QRectF box(-m_boxWidth / 2, -m_boxHeight / 2, m_boxWidth, m_boxHeight);
    box.translate(qSin(theta) * (m_boxWidth / 2 + m_margin), -qCos(theta) * (m_boxHeight / 2 + m_margin));
    m_textBox = box.intersected(boundingRect());
    update();
}

void EditorObjectRubberBandAngleItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setPen(QPen(QColor(204, 204, 204, 224), 1));
    painter->setBrush(QColor(255, 255, 255, 224));
    painter->drawRect(m_textBox);
    painter->setFont(m_font);
    painter->setPen(QColor(51, 51, 51, 255));
    painter->setBrush(Qt::NoBrush);
    painter->drawText(m_textBox, Qt::AlignCenter, text());
}
