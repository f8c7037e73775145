/*
 * Paints a shape tile by loading its picture, flooding it with the list colour through its own
 * alpha, and drawing the result.
 */
#include "editor/pageparts/EditorShapeListItemDelegate.h"

#include <QPainter>

EditorShapeListItemDelegate::EditorShapeListItemDelegate(QObject* parent)
    : CoImageListFileItemDelegate(QStringList(), parent)
{
}

void EditorShapeListItemDelegate::paint(QPainter* painter, const QString& filePath, const QVariant& data,
                                        const QSize& pixelSize, const QRect& target, bool selected)
{
    Q_UNUSED(data)
    if (filePath.isEmpty())
        return;
    QImage image = loadImage(filePath, pixelSize);
    if (image.isNull())
        return;
    // The loader may hand back an opaque or indexed picture; tinting needs an alpha channel.
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter tint(&image);
        // SourceIn keeps the picture's alpha and replaces its colour, so a half transparent edge
        // pixel becomes half transparent list colour.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(image.rect(), selected ? itemSelectedColor() : itemColor());
    }
    // Drawn only after the block above has ended the painter on this image.
    painter->drawImage(target, image);
}
