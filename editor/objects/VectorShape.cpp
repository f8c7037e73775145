/*
 * Loads an outline from an SVG file or a two-part .csvg composite, transforms it and fits it into
 * a rectangle. load resets the state and builds outline; applyTransform and resetTransform derive
 * transformedOutline from it, which size and pathInRect read. A composite also keeps its two
 * parts, so that pathInRect can widen the gap without stretching the ends. restoreState loads the
 * file before it applies the saved matrix, since loading clears the transform.
 */
#include "editor/objects/VectorShape.h"

#include "common/fs/ContainedPath.h"
#include "editor/filter/JsonUtil.h"
#include "editor/objects/SvgShape.h"

#include <QFileInfo>
#include <QStringList>
#include <QUrl>

#include <cmath>

namespace {

// Composite files are a few lines of JSON.
constexpr qint64 MaxCompositeSize = 1024 * 1024;

// Scales each axis on its own. A box without width or height gives an empty path, which also
// avoids a division by zero.
QPainterPath stretched(const QPainterPath& path, const QRectF& rect)
{
    const QRectF b = path.boundingRect();
    if (b.width() == 0 || b.height() == 0)
        return QPainterPath();
    // Each QTransform call acts before those already made, so points go to the origin, are scaled
    // and then move to rect. A box of 40 by 20 put into 80 by 80 scales by 2 and 4.
    QTransform t;
    t.translate(rect.left(), rect.top());
    t.scale(rect.width() / b.width(), rect.height() / b.height());
    t.translate(-b.left(), -b.top());
    return t.map(path);
}

// Escapes '&', '=' and '%', so a file path holding them survives the splitting in restoreState.
QString percentEncoded(const QString& text)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

QString formatNumber(double v)
{
    // Adding zero turns a negative zero (from mirroring) into the plain 0 of the stored form.
    return QString::asprintf("%g", v + 0.0);
}

} // namespace

void VectorShape::load(const QString& path)
{
    filePath = path;
    outline = QPainterPath();
    leftPart = QPainterPath();
    rightPart = QPainterPath();
    spacing = 0;
    if (path.endsWith(QLatin1String(".csvg"))) {
        // Set even when the composite can't be read; the parts then stay empty and pathInRect
        // returns an empty path.
        leftRight = true;
        const QFileInfo info(path);
        // Only regular files of a sane size: a device named here would never finish reading.
        if (!path.isEmpty() && info.isFile() && info.size() <= MaxCompositeSize) {
            const QVariantMap map = readJsonFile(path);
            // Absolute, so the containment check of the parts also holds for a relative name.
            const QString folder = info.absolutePath();
            if (map.value(QStringLiteral("type")).toString() == QLatin1String("left-right")) {
                double f = map.value(QStringLiteral("spacing")).toDouble();
                if (!std::isfinite(f))
                    f = 0;
                leftPart = loadPart(map.value(QStringLiteral("left")).toMap(), folder);
                rightPart = loadPart(map.value(QStringLiteral("right")).toMap(), folder);
                const QRectF lb = leftPart.boundingRect();
                const QRectF rb = rightPart.boundingRect();
                // The factor is a share of both widths together: parts 40 and 60 wide with a
                // factor of 0.1 give a gap of 10.
                spacing = (rb.width() + lb.width()) * f;
                // The shorter part is centred on the taller: heights 20 and 30 move it down by 5.
                const double h = std::max(lb.height(), rb.height());
                if (lb.height() < h)
                    leftPart.translate(0, (h - lb.height()) / 2);
                if (rb.height() < h)
                    rightPart.translate(0, (h - rb.height()) / 2);
                outline = leftPart.united(rightPart.translated(lb.width() + spacing, 0));
            }
        }
    } else {
        leftRight = false;
        outline = SvgShape::scanFile(path);
    }
    transformedOutline = outline;
    transform = QTransform();
}

QPainterPath VectorShape::loadPart(const QVariantMap& part, const QString& folder)
{
    // Only files beside the composite: no absolute names, no ".." steps or links out of it.
    const QString file = FS::containedPath(folder, part.value(QStringLiteral("file")).toString());
    if (file.isEmpty())
        return {};
    QPainterPath path = SvgShape::scanFile(file);
    const QString kind = part.value(QStringLiteral("transform")).toString();
    QTransform t;
    if (kind == QLatin1String("mirror"))
        t.scale(-1, 1);
    else if (kind == QLatin1String("flip"))
        t.scale(1, -1);
    else if (kind == QLatin1String("180"))
        t.rotate(180);
    if (!t.isIdentity())
        path = t.map(path);
    // Mirroring or turning about the origin can leave negative coordinates; this puts the box back
    // at 0,0, which the placing in load and pathInRect relies on.
    const QRectF b = path.boundingRect();
    path.translate(-b.left(), -b.top());
    return path;
}

QSizeF VectorShape::size() const
{
    return transformedOutline.boundingRect().size();
}

QPainterPath VectorShape::pathInRect(const QRectF& rect) const
{
    if (leftRight) {
        const QRectF lb = leftPart.boundingRect();
        const QRectF rb = rightPart.boundingRect();
        if (lb.size().isEmpty() || rb.size().isEmpty())
            return QPainterPath();
        const QSizeF natural(lb.width() + rb.width() + spacing, std::max(lb.height(), rb.height()));
        const double naturalAspect = natural.width() / natural.height();
        const double targetAspect = rect.width() / rect.height();
        if (targetAspect > naturalAspect) {
            // The surplus width goes into the gap. Parts 40 and 60 wide, 50 high and without
            // spacing have aspect 2; a 300 by 100 rectangle has aspect 3, so the right part starts
            // at 40 + 50 = 90. Untransformed, the result is 150 by 50 and scales evenly by 2.
            const double shift = lb.width() + spacing + natural.height() * (targetAspect - naturalAspect);
            const QPainterPath combined = leftPart.united(rightPart.translated(shift, 0));
            return stretched(transform.map(combined), rect);
        }
    }
    if (transformedOutline.isEmpty())
        return QPainterPath();
    return stretched(transformedOutline, rect);
}

void VectorShape::applyTransform(const QTransform& t)
{
    // The new transform acts after the earlier ones. Mapping starts from outline again, so
    // rounding doesn't build up in the path.
    transform = transform * t;
    transformedOutline = transform.map(outline);
}

void VectorShape::resetTransform()
{
    transform = QTransform();
    transformedOutline = outline;
}

bool VectorShape::isOutlineFile(const QString& fileName)
{
    return !fileName.endsWith(QLatin1String("-f.svg")) && !fileName.endsWith(QLatin1String("-f.csvg"));
}

QString VectorShape::saveState() const
{
    // Row order, as the QTransform constructor in restoreState takes it; %g keeps six significant
    // digits.
    const QTransform& t = transform;
    const QString matrix = QStringLiteral("%1,%2,%3,%4,%5,%6,%7,%8,%9")
                                   .arg(formatNumber(t.m11()), formatNumber(t.m12()), formatNumber(t.m13()),
                                        formatNumber(t.m21()), formatNumber(t.m22()), formatNumber(t.m23()),
                                        formatNumber(t.m31()), formatNumber(t.m32()), formatNumber(t.m33()));
    return percentEncoded(QStringLiteral("filePath")) + QLatin1Char('=') + percentEncoded(filePath)
           + QLatin1Char('&') + percentEncoded(QStringLiteral("transform")) + QLatin1Char('=')
           + percentEncoded(matrix);
}

void VectorShape::restoreState(const QString& state)
{
    QMap<QString, QString> values;
    for (const QString& part : state.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const QStringList pieces = part.split(QLatin1Char('='));
        if (pieces.size() != 2)
            continue;
        values.insert(QUrl::fromPercentEncoding(pieces.at(0).toUtf8()),
                      QUrl::fromPercentEncoding(pieces.at(1).toUtf8()));
    }
    load(values.value(QStringLiteral("filePath")));
    const QStringList m = values.value(QStringLiteral("transform")).split(QLatin1Char(','));
    // Without nine entries the shape stays loaded but untransformed. An entry that isn't a number
    // reads as 0 below.
    if (m.size() != 9)
        return;
    double v[9];
    for (int i = 0; i < 9; ++i) {
        v[i] = m.at(i).toDouble();
        if (!std::isfinite(v[i]))
            v[i] = 0;
    }
    const QTransform t(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
    if (!t.isIdentity())
        applyTransform(t);
}
