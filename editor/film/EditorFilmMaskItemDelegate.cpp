/*
 * Paints a mask's tile from the picture that maskThumbnailPath finds for the mask file, or from
 * the "none" picture for the entry without a file.
 */
#include "editor/film/EditorFilmMaskItemDelegate.h"

#include "common/shell/Themes.h"
#include "editor/render/MaskImage.h"

#include <QPainter>

EditorFilmMaskItemDelegate::EditorFilmMaskItemDelegate(QObject* parent)
    : CoImageListFileItemDelegate(QStringList(), parent)
{
    setAspectMode(0);
    setEmptyItemImage(themeImagePath(QStringLiteral("overlay_none.png")));
}

void EditorFilmMaskItemDelegate::paint(QPainter* painter, const QString& filePath, const QVariant& data,
                                       const QSize& pixelSize, const QRect& target, bool selected)
{
    Q_UNUSED(data)
    Q_UNUSED(selected)
    if (!painter)
        return;
    // Loaded at the pixel size but drawn into target, which may differ. If loading gives a null
    // image, the tile stays unpainted.
    const QImage image = filePath.isEmpty() ? emptyItemImage() : loadImage(maskThumbnailPath(filePath), pixelSize);
    if (!image.isNull())
        painter->drawImage(target, image);
}
