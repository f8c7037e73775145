/*
 * Paints a look's thumbnail so that it covers the tile, centred and with its proportions kept.
 */
#include "editor/film/EditorFilmCurveItemDelegate.h"

#include "editor/film/FilmCurveItem.h"

#include <QPainter>

#include <algorithm>

EditorFilmCurveItemDelegate::EditorFilmCurveItemDelegate(QObject* parent)
    : CoImageListItemDelegate(parent)
{
}

QRectF EditorFilmCurveItemDelegate::coverRect(const QSize& image, const QRect& rect)
{
    if (image.isEmpty())
        return QRectF();
    // The larger of the two scales fills the tile: a 100 x 50 image on an 80 x 80 tile gets 1.6,
    // becomes 160 x 80 and starts 40 left of the tile.
    const double s = std::max(double(rect.height()) / image.height(), double(rect.width()) / image.width());
    const double w = std::max(1.0, image.width() * s);
    const double h = std::max(1.0, image.height() * s);
    return QRectF(rect.left() + (rect.width() - w) * 0.5, rect.top() + (rect.height() - h) * 0.5, w, h);
}

void EditorFilmCurveItemDelegate::paint(QPainter* painter, const QString& filePath, const QVariant& data,
                                        const QSize& pixelSize, const QRect& target, bool selected)
{
    Q_UNUSED(filePath)
    Q_UNUSED(pixelSize)
    Q_UNUSED(selected)
    if (!painter || data.userType() != QMetaType::VoidStar)
        return;
    // The type test above proves a pointer, not what it points at, so the list's data must hold
    // FilmCurveItem records.
    const auto* item = static_cast<const FilmCurveItem*>(data.value<void*>());
    if (!item || item->thumbnail.isNull())
        return;
    painter->drawImage(coverRect(item->thumbnail.size(), target), item->thumbnail);
}
