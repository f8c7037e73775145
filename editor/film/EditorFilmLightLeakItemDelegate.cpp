/*
 * Paints the thumbnail of the light leak entry behind a tile, using the cover geometry of the
 * looks list, and draws nothing while that entry has no thumbnail.
 */
#include "editor/film/EditorFilmLightLeakItemDelegate.h"

#include "editor/film/EditorFilmCurveItemDelegate.h"
#include "editor/film/LightLeakItem.h"

#include <QPainter>

EditorFilmLightLeakItemDelegate::EditorFilmLightLeakItemDelegate(QObject* parent)
    : CoImageListItemDelegate(parent)
{
}

void EditorFilmLightLeakItemDelegate::paint(QPainter* painter, const QString& filePath, const QVariant& data,
                                            const QSize& pixelSize, const QRect& target, bool selected)
{
    Q_UNUSED(filePath)
    Q_UNUSED(pixelSize)
    Q_UNUSED(selected)
    if (!painter || data.userType() != QMetaType::VoidStar)
        return;
    // The variant only proves that it holds a void pointer. The list must therefore carry
    // LightLeakItem pointers, and they must stay alive while tiles are painted.
    const auto* item = static_cast<const LightLeakItem*>(data.value<void*>());
    if (!item || item->thumbnail.isNull())
        return;
    painter->drawImage(EditorFilmCurveItemDelegate::coverRect(item->thumbnail.size(), target), item->thumbnail);
}
