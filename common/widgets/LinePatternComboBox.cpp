/*
 * Offers seven dash patterns as text-less items and paints each as a sample line, with the stored
 * string turned into pen dashes by applyDashPattern.
 */
#include "common/widgets/LinePatternComboBox.h"

#include "common/widgets/DashPattern.h"
#include "common/widgets/LineStyleItems.h"

#include <QPainter>
#include <QStyleOptionViewItem>

LinePatternComboBox::LinePatternComboBox(QWidget* parent)
    : CoCustomDrawComboBox(parent)
{
    LineStyleItems::addValueItems(this, {QString(), QStringLiteral("1:2"), QStringLiteral("2:2"),
                                         QStringLiteral("2:2:1:2"), QStringLiteral("4:2"),
                                         QStringLiteral("4:2:1:2"), QStringLiteral("4:2:1:2:1:2")});
}

void LinePatternComboBox::drawItem(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index, const QRect& rect)
{
    QPen pen(option.palette.color(QPalette::Active, QPalette::Text), 2.0, Qt::SolidLine, Qt::RoundCap,
             Qt::RoundJoin);
    // The pen has to be complete before setPen, because the painter takes a copy.
    applyDashPattern(pen, LineStyleItems::valueOf(this, index));
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    // QRectF keeps the true middle, 12.0 for a height of 24, where the integer QRect centre would
    // give 11.
    const qreal y = QRectF(rect).center().y();
    painter->drawLine(QPointF(rect.left() + 4, y), QPointF(rect.right() - 4, y));
    painter->restore();
}

QSize LinePatternComboBox::itemSizeHint(const QStyleOptionViewItem&, const QModelIndex&)
{
    return QSize(64, 24);
}
