/*
 * Paints list cells with either the whole picture or a magnified crop of its middle, chosen by an
 * integer carried in the item's data. paint() asks loadImage() for the picture at the needed pixel
 * size, and centrePart() cuts an enlarged one back to the size of the cell.
 */
#include "editor/film/EditorFilmNatureItemDelegate.h"

#include "common/shell/Themes.h"

#include <QPainter>

#include <cmath>

EditorFilmNatureItemDelegate::EditorFilmNatureItemDelegate(QObject* parent)
    : CoImageListFileItemDelegate(QStringList(), parent)
{
    setAspectMode(0);
    setEmptyItemImage(themeImagePath(QStringLiteral("overlay_none.png")));
}

QImage EditorFilmNatureItemDelegate::centrePart(const QImage& image, const QSize& size)
{
    QImage part(size, image.format());
    if (part.isNull())
        return part;
    // A new QImage holds undefined pixels, and a picture smaller than the part leaves a border
    // uncovered.
    part.fill(Qt::transparent);
    QPainter painter(&part);
    // Antialiasing is the high-quality kind in Qt 5.15.
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // A 300 pixel wide picture on a 100 wide part starts at -100, so its columns 100 to 199 show.
    painter.drawImage(QPointF((size.width() - image.width()) / 2.0, (size.height() - image.height()) / 2.0), image);
    painter.end();
    return part;
}

void EditorFilmNatureItemDelegate::paint(QPainter* painter, const QString& filePath, const QVariant& data,
                                         const QSize& pixelSize, const QRect& target, bool selected)
{
    Q_UNUSED(selected)
    if (!painter)
        return;
    if (filePath.isEmpty()) {
        if (!emptyItemImage().isNull())
            painter->drawImage(target, emptyItemImage());
        return;
    }
    // Missing or non-numeric data reads as 0 and draws the whole picture.
    const int s = data.toInt();
    if (s <= 1) {
        const QImage image = loadImage(filePath, pixelSize);
        if (!image.isNull())
            painter->drawImage(target, image);
        return;
    }
    const QSize enlarged(int(std::lround(pixelSize.width() * double(s))),
                         int(std::lround(pixelSize.height() * double(s))));
    const QImage image = loadImage(filePath, enlarged);
    if (image.isNull())
        return;
    const QImage part = centrePart(image, pixelSize);
    if (!part.isNull())
        painter->drawImage(target, part);
}
