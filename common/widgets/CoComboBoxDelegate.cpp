/*
 * Draws and measures separator rows itself and leaves the other rows to QStyledItemDelegate.
 * Painting and measuring share the test in isSeparator(), so they agree on which rows are lines.
 */
#include "common/widgets/CoComboBoxDelegate.h"

#include <QPainter>

CoComboBoxDelegate::CoComboBoxDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

bool CoComboBoxDelegate::isSeparator(const QModelIndex& index)
{
    return index.data(Qt::AccessibleDescriptionRole).toString() == QLatin1String("separator");
}

void CoComboBoxDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const
{
    if (!isSeparator(index)) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    // Saving the painter keeps the thin pen from carrying over to the rows painted next.
    painter->save();
    painter->setPen(QPen(option.palette.color(QPalette::Active, QPalette::Text), 0.5));
    const QRectF r(option.rect);
    const qreal y = r.center().y();
    painter->drawLine(QPointF(r.left(), y), QPointF(r.right(), y));
    painter->restore();
}

QSize CoComboBoxDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (isSeparator(index))
        return QSize(9, 9);
    return QStyledItemDelegate::sizeHint(option, index);
}
