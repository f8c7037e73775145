/*
 * Paints a tile by asking for the rotated tip image, recolouring it off screen and drawing it
 * centred in the cell.
 */
#include "common/widgets/BrushShapeItemDelegate.h"

#include "common/graphics/BrushShapeImage.h"

#include <QPainter>

BrushShapeItemDelegate::BrushShapeItemDelegate(QObject* parent)
    : CoImageListFileItemDelegate(QStringList(), parent)
{
    setAspectMode(0);
}

void BrushShapeItemDelegate::paint(QPainter* painter, const QString& filePath, const QVariant& data,
                                   const QSize& pixelSize, const QRect& target, bool selected)
{
    if (filePath.isEmpty()) {
        CoImageListFileItemDelegate::paint(painter, filePath, data, pixelSize, target, selected);
        return;
    }
    const QRect rect = target.adjusted(2, 2, -2, -2);
    const QVariantMap map = data.toMap();
    // The map carries the address of an int, read afresh at each paint, so that int must outlive
    // the items. Without an entry the angle is 0.
    const int* angle = static_cast<const int*>(map.value(QStringLiteral("angle")).value<void*>());
    const QImage tip = brushShapeImage(filePath, rect.width() * 0.5f, angle ? float(*angle) : 0.0f);
    if (tip.isNull())
        return;

    // The tip is coverage only: keep its alpha and paint it in the tile's colour.
    QImage coloured(tip.size(), QImage::Format_ARGB32_Premultiplied);
    coloured.fill(Qt::transparent);
    {
        QPainter p(&coloured);
        p.setRenderHint(QPainter::Antialiasing);
        // On the transparent image this mode leaves the tip as it is. SourceAtop then keeps that
        // alpha while the fill replaces the colour, so soft edges stay soft.
        p.setCompositionMode(QPainter::CompositionMode_DestinationAtop);
        p.drawImage(0, 0, tip);
        p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        p.fillRect(coloured.rect(), selected ? itemSelectedColor() : itemColor());
    }
    painter->drawImage(QPoint(rect.left() + (rect.width() - coloured.width()) / 2,
                              rect.top() + (rect.height() - coloured.height()) / 2),
                       coloured);
}
