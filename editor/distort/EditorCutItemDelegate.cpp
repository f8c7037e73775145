/*
 * Turns a shape picture into a two-colour list tile. paint() asks thumbnail() for the tile and
 * draws it into the target; thumbnail() loads the picture, takes it whole or cuts it in two as
 * FilterCutWorker::isStretchedShape() decides, and then maps the red channel onto foreColor and
 * backColor. The colours are read on each call, so a changed colour shows at the next paint.
 */
#include "editor/distort/EditorCutItemDelegate.h"

#include "editor/distort/FilterCutWorker.h"

#include <QPainter>

namespace {

// The rendering a tiled shape's tile is cut from, and the rows around its middle left out.
const QSize kRenderSize(320, 180);
constexpr int kMiddleRow = 90;
constexpr int kLeftOut = 17;

} // namespace

EditorCutItemDelegate::EditorCutItemDelegate(QObject* parent)
    : CoImageListFileItemDelegate(QStringList(), parent)
    , foreColor(Qt::white)
    , backColor(Qt::black)
{
    // Pictures are loaded at exactly the asked size.
    setAspectMode(0);
}

QImage EditorCutItemDelegate::thumbnail(const QString& filePath, const QSize& size)
{
    const int w = size.width(), h = size.height();
    if (filePath.isEmpty() || w <= 0 || h <= 0)
        return QImage();
    QImage tile;
    if (FilterCutWorker::isStretchedShape(filePath)) {
        tile = loadImage(filePath, size);
        if (tile.isNull())
            return QImage();
        // The colour loop below reads the scan lines as QRgb, which needs a 32-bit format.
        tile = tile.convertToFormat(QImage::Format_ARGB32);
    } else {
        const QImage full = loadImage(filePath, kRenderSize);
        if (full.isNull())
            return QImage();
        const QImage source = full.convertToFormat(QImage::Format_ARGB32);
        // A 70x50 tile gives x = 125 and upper = 25: rows 48 to 72 fill the top half and rows 107
        // to 131 the bottom, so the 34 rows 73 to 106 drop out. An odd height gives its extra row
        // to the lower half.
        const int x = (kRenderSize.width() - w) / 2;
        const int upper = h / 2;
        tile = QImage(w, h, QImage::Format_ARGB32);
        tile.fill(Qt::transparent);
        QPainter painter(&tile);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint(0, 0), source.copy(x, kMiddleRow - upper - kLeftOut, w, upper));
        painter.drawImage(QPoint(0, upper), source.copy(x, kMiddleRow + kLeftOut, w, h - upper));
    }
    // Red 0 (dark or transparent) takes the back colour, full red the fore colour.
    const int fr = foreColor.red(), fg = foreColor.green(), fb = foreColor.blue();
    const int br = backColor.red(), bg = backColor.green(), bb = backColor.blue();
    for (int y = 0; y < tile.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(tile.scanLine(y));
        for (int x = 0; x < tile.width(); ++x) {
            const int v = qRed(line[x]);
            // Each share is truncated by itself: back 48 and fore 165 at v = 128 give 23 + 82 =
            // 105. Alpha is 255 throughout, so the tile hides what lies under it.
            line[x] = qRgba(br * (255 - v) / 255 + fr * v / 255, bg * (255 - v) / 255 + fg * v / 255,
                            bb * (255 - v) / 255 + fb * v / 255, 255);
        }
    }
    return tile;
}

void EditorCutItemDelegate::paint(QPainter* painter, const QString& filePath, const QVariant& data,
                                  const QSize& pixelSize, const QRect& target, bool selected)
{
    Q_UNUSED(data)
    Q_UNUSED(selected)
    const QImage tile = thumbnail(filePath, pixelSize);
    if (!tile.isNull())
        painter->drawImage(target, tile);
}
