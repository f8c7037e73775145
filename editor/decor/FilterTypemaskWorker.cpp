/*
 * Lays the text out as vector paths, draws them into an eight-bit mask and, if asked, a blurred
 * shadow, fills a background from the stored brush, and hands these with the photo to a row kernel
 * that writes the result. The mask and the shadow map the same paths through one shared placement,
 * so they stay aligned. The layout has to run before the shadow, because it also stores the line
 * count from which the shadow's size is derived. Numbers come from an untyped parameter map and
 * are clamped as they are read.
 */
#include "editor/decor/FilterTypemaskWorker.h"

#include "common/pickers/CoBrush.h"
#include "editor/filter/FilterThreadWorkerReq.h"
#include "editor/filter/ImageUtil.h"
#include "imageworker/ImagePointer.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QTransform>
#include <QtMath>

#include <algorithm>
#include <cmath>

namespace {

// Stored maps may hold anything: NaN and infinities read as 0, values stay in the page's ranges.
double realValue(const QVariantMap& parameters, const char* key, double low, double high)
{
    const double v = parameters.value(QLatin1String(key)).toDouble();
    // A missing key also reads as 0, which lies inside the ranges used here; a size of 200 with
    // limits 0 and 150 becomes 150. The finite check is needed because std::clamp passes NaN
    // through.
    return std::isfinite(v) ? std::clamp(v, low, high) : 0.0;
}

bool flag(const QVariantMap& parameters, const char* key)
{
    return parameters.value(QLatin1String(key)).toBool();
}

// Only an in-process pointer counts; a stored number or text is never taken for one.
QImage* maskTarget(const QVariantMap& parameters)
{
    const QVariant value = parameters.value(QStringLiteral("mask"));
    if (value.userType() != QMetaType::VoidStar)
        return nullptr;
    return static_cast<QImage*>(value.value<void*>());
}

struct Placement {
    double sx = 0;
    double sy = 0;
    double scale = 0;
};

// Fits the layout to the image: 400 by 100 text on an 800 by 600 image gives factors 2 and 6, and
// without stretch both become 2 so the letters keep their shape. An empty or NaN layout size
// returns zeros, which the renderers take as nothing to draw.
Placement placement(const QSize& imageSize, const QSizeF& layoutSize, const QVariantMap& parameters)
{
    Placement p;
    if (!(layoutSize.width() > 0) || !(layoutSize.height() > 0))
        return p;
    p.sx = imageSize.width() / layoutSize.width();
    p.sy = imageSize.height() / layoutSize.height();
    if (!flag(parameters, "stretch"))
        p.sx = p.sy = std::min(p.sx, p.sy);
    p.scale = realValue(parameters, "size", 0, 150) / 100.0;
    return p;
}

QTransform placementTransform(const QSize& imageSize, const QSizeF& layoutSize, const QVariantMap& parameters,
                              const Placement& p, const QPointF& shift)
{
    const double xpos = realValue(parameters, "xpos", -90, 90);
    const double ypos = realValue(parameters, "ypos", -90, 90);
    const double angle = realValue(parameters, "angle", -180, 180);
    // QTransform puts each new step in front of the earlier ones, so a point passes through them
    // from the bottom up: the block is centred on the origin, rotated, scaled and then moved onto
    // the image. With xpos 25 and no shift, the centre lands at x = 600 of 800. The shift is in
    // image pixels, untouched by rotation and scale.
    QTransform t;
    t.translate(imageSize.width() * (0.5 + xpos / 100.0) + shift.x(),
                imageSize.height() * (0.5 + ypos / 100.0) + shift.y());
    t.scale(p.sx * p.scale, p.sy * p.scale);
    t.rotate(angle);
    t.translate(-layoutSize.width() / 2, -layoutSize.height() / 2);
    return t;
}

void setRenderHints(QPainter& painter)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::HighQualityAntialiasing);
    painter.setPen(Qt::NoPen);
}

struct Line {
    QPainterPath glyphs;
    QPainterPath bars;
    QRectF ink;
    double left = 0;
    // Gap from the right edge of the ink to the advance; negative when the ink overhangs.
    double bearing = 0;
    double width = 0;
};

} // namespace

FilterTypemaskWorker::FilterTypemaskWorker() = default;

FilterTypemaskWorker::~FilterTypemaskWorker() = default;

QImage FilterTypemaskWorker::process(const QImage& image, const QVariantMap& parameters, int progressFrom,
                                     int progressTo)
{
    const QImage source = premultipliedArgb(image);
    if (source.isNull())
        return QImage();
    const bool dropShadow = flag(parameters, "dropshadow");
    QImage* maskCopy = maskTarget(parameters);

    CoBrush brush;
    brush.fromString(parameters.value(QStringLiteral("backgroundBrush")).toString());
    // Read before the type is overwritten below, since the kernel is still told about it.
    const bool transparent = brush.type() == CoBrush::Transparent;
    const int alpha = std::clamp(brush.opacity(), 0, 255);
    if (transparent) {
        // The layer below then carries no colour: only the shadow shows outside the letters.
        const QColor c = brush.color();
        brush.setType(CoBrush::Color);
        brush.setColor(QColor(0, 0, 0, c.isValid() ? c.alpha() : 255));
    }

    QPainterPath textPath, decorationPath;
    const QSizeF layoutSize = layoutText(parameters, &textPath, &decorationPath);

    const QSize size = source.size();
    const QImage mask = renderTextMask(textPath, decorationPath, size, layoutSize, parameters);
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    if (mask.isNull() || result.isNull())
        return QImage();
    if (maskCopy)
        *maskCopy = mask;

    QImage shadow;
    if (dropShadow)
        shadow = renderShadow(textPath, decorationPath, size, layoutSize, parameters);

    QImage background(size, QImage::Format_ARGB32_Premultiplied);
    if (background.isNull())
        return QImage();
    background.fill(0);
    {
        QBrush fill = brush.toQBrush(QSizeF(size), QSizeF());
        // The translation applies after the brush's own transform and moves its origin to the
        // image centre; the halves are whole numbers, so a width of 801 shifts by 400.
        fill.setTransform(fill.transform() * QTransform::fromTranslate(size.width() / 2, size.height() / 2));
        QPainter painter(&background);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.fillRect(background.rect(), fill);
    }

    // The map carries addresses of local images, so the row work has to be finished when
    // runKernelRows returns. The shadow entry is left out altogether when there is no shadow.
    QVariantMap band{{QStringLiteral("patternImage"), pointerVariant(&background)},
                     {QStringLiteral("mask"), pointerVariant(&mask)},
                     {QStringLiteral("alpha"), alpha},
                     {QStringLiteral("color"), brush.color()},
                     {QStringLiteral("transparent"), transparent},
                     {QStringLiteral("invert"), parameters.value(QStringLiteral("invert"))}};
    if (!shadow.isNull())
        band.insert(QStringLiteral("shadowImage"), pointerVariant(&shadow));
    FilterThreadWorkerReq request;
    request.name = QStringLiteral("TypeMask");
    request.setImages(source, result);
    runKernelRows(&request, band, true, progressFrom, progressTo);
    return result;
}

QSizeF FilterTypemaskWorker::layoutText(const QVariantMap& parameters, QPainterPath* textPath,
                                        QPainterPath* decorationPath)
{
    // Splitting an empty text still gives one empty entry, so the first and last line used below
    // exist.
    const QStringList texts = parameters.value(QStringLiteral("text")).toString().split(QLatin1Char('\n'));
    m_lineCount = std::max(1, int(texts.size()));

    QFont font(parameters.value(QStringLiteral("fontname")).toString());
    font.setWeight(flag(parameters, "bold") ? 75 : 50);
    font.setItalic(flag(parameters, "italic"));
    font.setPixelSize(100);
    font.setLetterSpacing(QFont::PercentageSpacing, 100 + realValue(parameters, "letterspacing", -50, 50));
    const QFontMetricsF metrics(font);
    const bool underline = flag(parameters, "underline");
    const bool strikeOut = flag(parameters, "strikethrough");
    const bool bars = underline || strikeOut;

    // The value holds Qt alignment bits. Centre wins over right, and neither bit means left: 0x84
    // is centred, 2 is right, 0 is left.
    const int alignment = int(realValue(parameters, "alignment", 0, 0xffff));
    const bool centred = alignment & Qt::AlignHCenter;
    const bool right = !centred && (alignment & Qt::AlignRight);
    const bool left = !centred && !right;

    const double lineHeight = metrics.height() + metrics.height() * realValue(parameters, "linespacing", -50, 50) / 100;

    QVector<Line> lines;
    lines.reserve(texts.size());
    double minLeft = 0, minBearing = 0, maxW = 0;
    for (int i = 0; i < texts.size(); ++i) {
        const QString& text = texts.at(i);
        Line line;
        QRectF glyphBox;
        double advance;
        if (!text.trimmed().isEmpty()) {
            line.glyphs.addText(QPointF(0, 0), font, text);
            glyphBox = line.glyphs.boundingRect();
            advance = metrics.horizontalAdvance(text);
            if (underline)
                line.bars.addRect(QRectF(0, qRound(metrics.underlinePos()), advance, metrics.lineWidth()));
            if (strikeOut)
                line.bars.addRect(QRectF(0, -metrics.strikeOutPos(), advance, metrics.lineWidth()));
        } else {
            // A blank line keeps the height of a letter.
            QPainterPath a;
            a.addText(QPointF(0, 0), font, QStringLiteral("A"));
            glyphBox = a.boundingRect();
            advance = metrics.horizontalAdvance(QStringLiteral("A"));
        }
        line.ink = glyphBox;
        const QRectF barBox = line.bars.boundingRect();
        if (bars && !barBox.isNull())
            line.ink = line.ink.isNull() ? barBox : line.ink.united(barBox);
        line.left = line.ink.left();
        line.bearing = advance - line.ink.right();
        if (i == 0 || line.left < minLeft)
            minLeft = line.left;
        if (i == 0 || line.bearing < minBearing)
            minBearing = line.bearing;
        // For ink from 5 to 52 in an advance of 60, left is 5 and bearing 8. Left alignment counts
        // 52, from the origin to the ink's end; right counts 55, from the ink's start to the
        // advance; centred counts the bare ink, 47.
        line.width = line.ink.width() + (left ? line.left : 0) + (right ? line.bearing : 0);
        maxW = std::max(maxW, line.width);
        lines.append(line);
    }

    const double top = lines.first().ink.top();
    const double blockHeight = (m_lineCount - 1) * lineHeight + lines.last().ink.bottom() - top;
    if (left)
        maxW -= minLeft;
    else if (right)
        maxW -= minBearing;

    QPainterPath text, decoration;
    for (int i = 0; i < lines.size(); ++i) {
        const Line& line = lines.at(i);
        const double y = -top + i * lineHeight;
        double x;
        // Centred lines match the middles of their ink. Left lines share one origin and right
        // lines share the end of their advance, so each glyph keeps its natural side gap.
        if (centred)
            x = (maxW - line.width) / 2 - line.left;
        else if (left)
            x = -minLeft;
        else
            x = maxW + minBearing - line.width - line.left;
        text.addPath(line.glyphs.translated(x, y));
        if (bars)
            decoration.addPath(line.bars.translated(x, y));
    }
    // With the default odd-even rule, overlapping glyphs would cancel out and leave holes, for
    // example at tight letter spacing.
    text.setFillRule(Qt::WindingFill);
    decoration.setFillRule(Qt::WindingFill);
    if (textPath)
        *textPath = text;
    if (decorationPath)
        *decorationPath = decoration;
    return QSizeF(maxW, blockHeight);
}

// A size of 0, which is also how a missing size reads, gives a cleared mask, whereas a null mask
// makes process give up.
QImage FilterTypemaskWorker::renderTextMask(const QPainterPath& textPath, const QPainterPath& decorationPath,
                                            const QSize& imageSize, const QSizeF& layoutSize,
                                            const QVariantMap& parameters)
{
    QImage mask(imageSize, QImage::Format_Alpha8);
    if (mask.isNull())
        return mask;
    mask.fill(0);
    const Placement p = placement(imageSize, layoutSize, parameters);
    if (p.scale <= 0 || p.sx <= 0 || p.sy <= 0)
        return mask;
    const QTransform t = placementTransform(imageSize, layoutSize, parameters, p, QPointF());
    QPainter painter(&mask);
    setRenderHints(painter);
    painter.setBrush(Qt::white);
    painter.drawPath(t.map(textPath));
    painter.drawPath(t.map(decorationPath));
    return mask;
}

QImage FilterTypemaskWorker::renderShadow(const QPainterPath& textPath, const QPainterPath& decorationPath,
                                          const QSize& imageSize, const QSizeF& layoutSize,
                                          const QVariantMap& parameters)
{
    QImage shadow(imageSize, QImage::Format_ARGB32_Premultiplied);
    if (shadow.isNull())
        return shadow;
    shadow.fill(0);
    const Placement p = placement(imageSize, layoutSize, parameters);
    if (p.scale <= 0 || p.sx <= 0 || p.sy <= 0)
        return shadow;
    const int n = std::max(1, m_lineCount);
    const double spacing = realValue(parameters, "linespacing", -50, 50);
    // This is 40 percent of one line's height on the image. The divisor is the block measured in
    // lines: three lines at spacing -50 count as 2. Two lines at spacing 0, 210 high, with factor
    // 2 and scale 0.5, give 210 / 2 * 0.4 = 42, so a length of 50 shifts by 21 pixels.
    const double unit = layoutSize.height() * p.sy * p.scale / ((n - 1) * spacing / 100 + n) * 0.4;
    const double length = realValue(parameters, "dropshadowlength", 0, 100) * unit / 100;
    const double radius = realValue(parameters, "dropshadowradius", 0, 100) * unit / 100;
    // Angle 0 casts straight down, as y grows downwards, and 90 casts to the right.
    const double theta = qDegreesToRadians(90 - realValue(parameters, "dropshadowangle", 0, 360));
    const QPointF offset(std::cos(theta) * length, std::sin(theta) * length);

    // Read as a double, because a colour with full alpha exceeds the range of a signed int.
    const QColor color = QColor::fromRgba(QRgb(realValue(parameters, "dropshadowcolor", 0, 4294967295.0)));
    const QTransform t = placementTransform(imageSize, layoutSize, parameters, p, offset);
    {
        QPainter painter(&shadow);
        setRenderHints(painter);
        painter.setBrush(color);
        // Source mode replaces instead of blending, so a bar crossing a letter does not get
        // denser: at half alpha, blending twice would give 75 percent.
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawPath(t.map(textPath));
        painter.drawPath(t.map(decorationPath));
    }
    if (radius > 0)
        blurImage(shadow, float(radius));
    return shadow;
}
