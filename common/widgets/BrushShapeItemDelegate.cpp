#include "common/widgets/BrushShapeItemDelegate.h"

#include "common/graphics/BrushShapeImage.h"

#include <QListView>
#include <QPainter>

BrushShapeItemDelegate::BrushShapeItemDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{
}

void BrushShapeItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    const QString shape = index.data(Qt::UserRole).toString();
    const QVariantMap data = index.data(DataRole).toMap();
    const int* angle = static_cast<const int*>(data.value(QStringLiteral("angle")).value<void*>());
    // The picture area inside the item; the tip's radius is half its width.
    const QRect cell = option.rect.adjusted(4, 4, -4, -4);
    const bool selected = option.state & QStyle::State_Selected;

    painter->save();
    if (selected) {
        painter->setPen(Qt::NoPen);
        painter->setBrush(option.palette.color(QPalette::Active, QPalette::Highlight));
        painter->drawRect(option.rect);
    }
    const QImage tip = brushShapeImage(shape, cell.width() * 0.5f, angle ? float(*angle) : 0.0f);
    if (!tip.isNull()) {
        // The tip is coverage only: colour it with the item colour (white when chosen).
        QImage tinted(tip.size(), QImage::Format_ARGB32_Premultiplied);
        QColor colour = index.data(ColorRole).value<QColor>();
        if (!colour.isValid())
            colour = Qt::darkGray;
        if (selected)
            colour = Qt::white;
        tinted.fill(colour);
        {
            QPainter p(&tinted);
            p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
            p.drawImage(0, 0, tip);
        }
        const QPoint c = cell.center();
        painter->drawImage(QPoint(c.x() - tinted.width() / 2, c.y() - tinted.height() / 2), tinted);
    }
    const QString text = index.data(Qt::DisplayRole).toString();
    if (!text.isEmpty()) {
        painter->setPen(option.palette.color(QPalette::Active, QPalette::Text));
        painter->drawText(cell, Qt::AlignHCenter | Qt::AlignBottom, text);
    }
    painter->restore();
}

QSize BrushShapeItemDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const
{
    return QSize(48, 48);
}
