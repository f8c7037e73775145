/*
 * Draws combo box items as centred pixmaps taken from the model's PixmapRole and sizes the items
 * to match. Drawing and size hint share pixmapOf, and both convert device pixels to logical ones.
 */
#include "common/widgets/CoPixmapComboBox.h"

#include "common/desktop/DevicePixelRatio.h"

#include <QPainter>
#include <QPixmap>
#include <QStyleOptionViewItem>

CoPixmapComboBox::CoPixmapComboBox(QWidget* parent)
    : CoCustomDrawComboBox(parent)
{
}

QPixmap CoPixmapComboBox::pixmapOf(const QModelIndex& index) const
{
    if (index.isValid())
        return index.data(PixmapRole).value<QPixmap>();
    // An invalid index stands for the currently selected item.
    return QComboBox::itemData(QComboBox::currentIndex(), PixmapRole).value<QPixmap>();
}

void CoPixmapComboBox::drawItem(QPainter* painter, const QStyleOptionViewItem&, const QModelIndex& index,
                                const QRect& rect)
{
    const QPixmap pixmap = pixmapOf(index);
    if (pixmap.isNull())
        return;
    // At ratio 2 a 48 pixel pixmap is drawn 24 wide, keeping its full resolution.
    const double r = devicePixelRatio();
    const int w = qRound(pixmap.width() / r);
    const int h = qRound(pixmap.height() / r);
    const QPoint c = rect.center();
    painter->drawPixmap(QRect(c.x() - w / 2, c.y() - h / 2, w, h), pixmap);
}

QSize CoPixmapComboBox::itemSizeHint(const QStyleOptionViewItem&, const QModelIndex& index)
{
    const QPixmap pixmap = pixmapOf(index);
    if (pixmap.isNull())
        return QSize(24, 24);
    const double r = devicePixelRatio();
    // Six logical pixels are added to the height alone: 40 x 40 at ratio 2 gives 20 x 26.
    return QSize(qRound(pixmap.width() / r), qRound(pixmap.height() / r + 6));
}
