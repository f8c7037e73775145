/*
 * Fills the list with two text-less values and paints each as a small filled shape, reading the
 * value back through LineStyleItems::valueOf.
 */
#include "common/widgets/LineCapComboBox.h"

#include "common/widgets/LineStyleItems.h"

#include <QPainter>
#include <QStyleOptionViewItem>

LineCapComboBox::LineCapComboBox(QWidget* parent)
    : CoCustomDrawComboBox(parent)
{
    LineStyleItems::addValueItems(this, {QStringLiteral("round"), QStringLiteral("square")});
}

void LineCapComboBox::drawItem(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index,
                               const QRect& rect)
{
    const QString value = LineStyleItems::valueOf(this, index);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, true);
    painter->setPen(Qt::NoPen);
    painter->setBrush(option.palette.color(QPalette::Active, QPalette::Text));
    const QPoint c = rect.center();
    // The odd side of 11 puts 5 pixels on each side of the centre pixel. Values other than
    // "square" fall through to the circle.
    const QRect dot(c.x() - 5, c.y() - 5, 11, 11);
    if (value == QLatin1String("square"))
        painter->drawRect(dot);
    else
        painter->drawEllipse(dot);
    painter->restore();
}

QSize LineCapComboBox::itemSizeHint(const QStyleOptionViewItem&, const QModelIndex&)
{
    return QSize(32, 24);
}
