/*
 * Draws a boxed degree label that circles the item's origin as the angle changes. The constructor
 * measures the font once and fixes the item's size; setAngle then normalises the angle, and
 * placeText moves the label rectangle within that fixed area for paint to use.
 */
#include "editor/mask/EditorGradientRubberBandAngleItem.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

EditorGradientRubberBandAngleItem::EditorGradientRubberBandAngleItem(QGraphicsItem* parent)
    : QGraphicsItem(parent)
{
    setFlag(QGraphicsItem::ItemIgnoresTransformations, true);
    const QFontMetricsF metrics(m_font);
    m_textWidth = 1.5 * metrics.horizontalAdvance(QStringLiteral("359\u00b0"));
    m_textHeight = 1.5 * metrics.height();
    m_width = 2 * (m_textWidth + m_margin);
    m_height = 2 * (m_textHeight + m_margin);
    placeText();
}

void EditorGradientRubberBandAngleItem::setAngle(int angle)
{
    int shown = angle % 360;
    if (shown < 0)
        shown += 360;
    // The top quarter turn is shown as negative: 300 becomes -60, while -100 was turned into 260
    // above and stays.
    if (shown >= 270)
        shown -= 360;
    if (shown == m_angle && !m_textRect.isEmpty())
        return;
    m_angle = shown;
    placeText();
    update();
}

void EditorGradientRubberBandAngleItem::placeText()
{
    // 0 degrees puts the label above the centre; it turns with the angle.
    const double theta = m_angle * M_PI / 180.0;
    QRectF box(-m_textWidth / 2, -m_textHeight / 2, m_textWidth, m_textHeight);
    box.translate(std::sin(theta) * (m_textWidth / 2 + m_margin), -std::cos(theta) * (m_textHeight / 2 + m_margin));
    m_textRect = box.intersected(boundingRect());
}

QRectF EditorGradientRubberBandAngleItem::boundingRect() const
{
    // The area covers the label at every angle, so turning it needs only update() and no
    // prepareGeometryChange().
    return QRectF(-m_width / 2, -m_height / 2, m_width, m_height);
}

void EditorGradientRubberBandAngleItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->save();
    painter->setPen(QColor(204, 204, 204, 224));
    painter->setBrush(QColor(255, 255, 255, 224));
    painter->drawRect(m_textRect);
    painter->setPen(QColor(51, 51, 51));
    painter->setBrush(Qt::NoBrush);
    painter->setFont(m_font);
    painter->drawText(m_textRect, Qt::AlignCenter, QStringLiteral("%1\u00b0").arg(m_angle));
    painter->restore();
}
