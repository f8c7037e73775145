/*
 * Draws film dirt tiles by loading a picture, lifting its tones onto grey and inverting them for
 * black dirt.
 */
#include "editor/pageparts/EditorFilmDirtItemDelegate.h"

#include <QPainter>

EditorFilmDirtItemDelegate::EditorFilmDirtItemDelegate(QObject* parent)
    : CoImageListFileItemDelegate(QStringList(), parent)
{
}

QImage EditorFilmDirtItemDelegate::toneThumbnail(const QImage& picture, bool black)
{
    // Gives 32 bits per pixel, which the QRgb access below needs.
    QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    // One table for the three channels: 0 shows as 128, 255 as 255.
    uchar tone[256];
    for (int c = 0; c < 256; ++c)
        tone[c] = uchar(qRound(c * 127.0 / 255.0 + 128.0));
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            // A transparent pixel has premultiplied channels of 0 and so becomes opaque grey 128.
            line[x] = qRgba(tone[qRed(p)], tone[qGreen(p)], tone[qBlue(p)], 255);
        }
    }
    // Turns 128..255 into 127..0: a channel of 51 is lifted to 153 and ends as 102.
    if (black)
        image.invertPixels(QImage::InvertRgb);
    return image;
}

void EditorFilmDirtItemDelegate::paint(QPainter* painter, const QString& filePath, const QVariant& data,
                                       const QSize& pixelSize, const QRect& target, bool selected)
{
    Q_UNUSED(selected)
    if (filePath.isEmpty()) {
        if (!m_emptyItemImage.isNull())
            painter->drawImage(QRectF(target), m_emptyItemImage);
        return;
    }
    const QImage loaded = loadImage(filePath, pixelSize);
    if (loaded.isNull())
        return;
    // The flag is read through the pointer at each paint, so it must outlive the tile. A null
    // pointer means light dirt.
    const bool* black = static_cast<const bool*>(data.value<void*>());
    painter->drawImage(QRectF(target), toneThumbnail(loaded, black && *black));
}
