/*
 * Turns a mask path into a grey mask and its negative. loadMaskImages starts from buildMaskImage,
 * which reads the description's sections, finds the picture through maskThumbnailPath and hands
 * back that picture, or composes a fresh canvas by filling it with a tile brush or stamping it
 * through drawMaskPlacements. Failure travels as a null image or an invalid size from helper to
 * caller, so every painter here is opened after a null test on its canvas.
 */
#include "editor/render/MaskImage.h"

#include "common/graphics/SvgGuard.h"
#include "common/math/Geometry.h"
#include "common/shell/Resources.h"
#include "editor/render/LayerPicture.h"

#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>
#include <QTransform>

namespace {

// Mask drawings are a few hundred kilobytes; a bigger file is not one.
constexpr qint64 MaxSvgBytes = 16 * 1024 * 1024;
constexpr int DefaultCanvas = 2048;
// Far more than a mask needs; 256 MiB at most per canvas.
constexpr int MaxCanvasSide = 8192;

// Gives three kinds of answer: the default square when fewer than two values are stored, the
// stored size when both sides lie in 1 to MaxCanvasSide, and an invalid size otherwise. "1024,768"
// gives 1024 x 768, while "abc,768" reads as 0 x 768 and comes out invalid.
QSize patternSize(const QMap<QString, QString>& section)
{
    const QStringList parts = section.value(QStringLiteral("patternsize")).split(QLatin1Char(','));
    if (parts.size() < 2)
        return QSize(DefaultCanvas, DefaultCanvas);
    const QSize size(parts.at(0).trimmed().toInt(), parts.at(1).trimmed().toInt());
    // A canvas no decoder would allocate is not drawn at all.
    if (size.width() <= 0 || size.height() <= 0 || size.width() > MaxCanvasSide || size.height() > MaxCanvasSide)
        return QSize();
    return size;
}

QImage transparentCanvas(const QSize& size)
{
    if (!size.isValid())
        return QImage();
    QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so it must be cleared before anything is blended onto
    // it.
    if (!canvas.isNull())
        canvas.fill(0);
    return canvas;
}

QImage renderSvg(const QString& path, const QSize& bounds)
{
    QByteArray bytes;
    if (!readLayerFile(path, MaxSvgBytes, &bytes))
        return QImage();
    QSvgRenderer renderer;
    if (!SvgGuard::load(renderer, bytes) || !usableViewBox(renderer.viewBoxF()))
        return QImage();
    // The drawing is enlarged or reduced to touch the bounds: a 100 x 50 view box within 2048 x
    // 2048 becomes 2048 x 1024. A very thin one can lose a side, as 10000 x 1 becomes 2048 x 0,
    // hence the test for an empty size.
    const QSize size = renderer.viewBoxF().size().toSize().scaled(bounds, Qt::KeepAspectRatio);
    if (size.isEmpty())
        return QImage();
    QImage canvas = transparentCanvas(size);
    if (canvas.isNull())
        return canvas;
    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    renderer.render(&painter, QRectF(QPointF(0, 0), size));
    return canvas;
}

} // namespace

QString maskThumbnailPath(const QString& path)
{
    if (path.isEmpty())
        return path;
    const QFileInfo info(path);
    // Only the last suffix is cut, so "leaf.v2.ini" looks for "leaf.v2.png".
    const QString stem = info.path() + QLatin1Char('/') + info.completeBaseName();
    for (const char* ext : {".png", ".jpg"}) {
        const QString candidate = stem + QLatin1String(ext);
        if (QFileInfo::exists(candidate))
            return candidate;
    }
    // This last candidate is returned without checking that it exists; a missing file shows up
    // when the caller reads it.
    return stem + QStringLiteral(".svg");
}

void drawMaskPlacements(QPainter* painter, const QImage& picture, const QString& placements)
{
    for (const QString& placement : placements.split(QLatin1Char(';'))) {
        const QStringList numbers = placement.split(QLatin1Char(','));
        if (placement.trimmed().isEmpty() || numbers.size() < 2)
            continue;
        // Unreadable text counts as 0, so "a,10" stamps at x = 0.
        auto number = [&](int i) { return numbers.at(i).trimmed().toDouble(); };
        QTransform t;
        t.translate(number(0), number(1));
        if (numbers.size() >= 3)
            t.rotate(number(2));
        // Scaling needs both factors; a fourth number without a fifth is ignored.
        if (numbers.size() >= 5)
            t.scale(number(3), number(4));
        // Qt applies the step added last first: the picture's centre goes to the origin, is scaled
        // and turned there, then moved to x,y. A 100 x 60 picture at "500,400" has its pixel (50,
        // 30) on (500, 400).
        t.translate(-picture.width() / 2.0, -picture.height() / 2.0);
        // Replaces the painter's transform instead of adding to it, so placements don't
        // accumulate.
        painter->setTransform(t);
        painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        painter->drawImage(0, 0, picture);
    }
}

QImage buildMaskImage(const QString& path)
{
    QList<IniSection> sections;
    // The description is a small text; anything else reads as having no sections.
    QByteArray description;
    if (path.endsWith(QLatin1String(".ini"), Qt::CaseInsensitive) && readLayerFile(path, 1024 * 1024, &description))
        readIniFile(path, &sections);
    const QMap<QString, QString> first = sections.isEmpty() ? QMap<QString, QString>() : sections.first().second;
    const QSize canvasSize = patternSize(first);

    const QString picturePath = maskThumbnailPath(path);
    QImage base;
    QImage result;
    if (picturePath.right(4).compare(QLatin1String(".svg"), Qt::CaseInsensitive) == 0) {
        // An unusable pattern size still gives a drawing here, rendered within the default canvas.
        result = renderSvg(picturePath, canvasSize.isValid() ? canvasSize : QSize(DefaultCanvas, DefaultCanvas));
    } else {
        base = readLayerPicture(picturePath);
        result = base;
    }
    if (sections.isEmpty())
        return result;

    const QString type = first.value(QStringLiteral("type"));
    if (type == QLatin1String("tile")) {
        result = transparentCanvas(canvasSize);
        if (result.isNull() || base.isNull())
            return result;
        QPainter painter(&result);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        QBrush brush(base);
        // Shifts the repeating texture so that one tile sits in the middle: a 256 wide tile on a
        // 2048 wide canvas starts at 1024 - 128 = 896.
        brush.setTransform(QTransform::fromTranslate(canvasSize.width() / 2.0 - base.width() / 2.0,
                                                     canvasSize.height() / 2.0 - base.height() / 2.0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(brush);
        painter.drawRect(result.rect());
    } else if (type == QLatin1String("pattern")) {
        result = transparentCanvas(canvasSize);
        if (result.isNull())
            return result;
        QPainter painter(&result);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
        if (!base.isNull())
            drawMaskPlacements(&painter, base, first.value(QStringLiteral("pattern")));
        const QFileInfo info(path);
        const QString stem = info.path() + QLatin1Char('/') + info.completeBaseName();
        for (const QString& entry : first.value(QStringLiteral("files")).split(QLatin1Char(','))) {
            const QString name = entry.trimmed();
            QString placements, ext;
            // The first section of that name wins. Without a match both texts stay empty, and
            // empty placements stamp nothing.
            for (const IniSection& section : qAsConst(sections)) {
                if (section.first == name) {
                    placements = section.second.value(QStringLiteral("pattern")).trimmed();
                    ext = section.second.value(QStringLiteral("ext")).trimmed();
                    break;
                }
            }
            // The suffix names a picture beside the mask; it must not lead out of the folder.
            if (ext.contains(QLatin1Char('/')) || ext.contains(QChar(0)))
                continue;
            const QImage part = readLayerPicture(stem + ext + QStringLiteral(".png"));
            if (part.isNull())
                continue;
            painter.save();
            drawMaskPlacements(&painter, part, placements);
            painter.restore();
        }
    }
    return result;
}

void loadMaskImages(const QString& path, QImage& mask, QImage& inverted)
{
    const QImage grey = buildMaskImage(path).convertToFormat(QImage::Format_Grayscale8);
    if (grey.isNull()) {
        mask = QImage();
        inverted = QImage();
        return;
    }
    // The negative is taken from the plain grey picture before any alpha is set: grey 200 becomes
    // 55, so the two alphas of a pixel add up to 255.
    QImage negative = grey.copy();
    negative.invertPixels(QImage::InvertRgb);
    mask = grey;
    mask.setAlphaChannel(grey);
    inverted = negative;
    inverted.setAlphaChannel(negative);
}
