/*
 * Paints the light distribution described by an IES photometric file as a tinted picture that
 * covers the base from its top left corner. The file is read and parsed, the pattern turns its
 * data and the attributes into one brightness byte per pixel, and a table maps each byte to a
 * shade of the chosen colour. A step that fails returns before anything is drawn.
 */
#include "editor/render/LightIesPainter.h"

#include "editor/render/IesLightPattern.h"
#include "editor/render/IesPhotometricData.h"
#include "editor/render/LightElementRenderer.h"
#include "editor/render/LightRasterHelpers.h"
#include "common/fs/RegularFile.h"

#include <QColor>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <vector>

namespace {

// IES files are a few kilobytes; anything far larger is not one.
constexpr qint64 MaxIesFileSize = 64 * 1024 * 1024;

QColor iesColor(const QVariantMap& attributes)
{
    const auto it = attributes.constFind(QStringLiteral("color"));
    if (it == attributes.constEnd())
        return Qt::white;
    // A value that converts to a valid QColor is used directly and other forms go to the shared
    // reader; the white above applies only when the key is missing.
    if (it.value().canConvert<QColor>()) {
        const QColor color = it.value().value<QColor>();
        if (color.isValid())
            return color;
    }
    return lightAttrColor(QStringLiteral("color"), attributes, QColor());
}

} // namespace

void paintIes(QPainter* painter, const QVariantMap& attributes, const QSize& base, const QPointF& centre)
{
    Q_UNUSED(centre)
    const int w = base.width(), h = base.height();
    if (w <= 0 || h <= 0)
        return;
    const QColor color = iesColor(attributes);
    const int brightness = lightAttrInt(QStringLiteral("brightness"), attributes, 0);
    const int zoom = lightAttrInt(QStringLiteral("zoom"), attributes, 0);
    const int distance = lightAttrInt(QStringLiteral("distance"), attributes, 0);
    const double offset = lightAttrReal(QStringLiteral("offset"), attributes, 0);

    // The path is tried as given first, then below rootPath.
    QString path = attributes.value(QStringLiteral("file")).toString();
    if (!QFile::exists(path))
        path = attributes.value(QStringLiteral("rootPath")).toString() + QLatin1Char('/')
            + attributes.value(QStringLiteral("file")).toString();
    const QByteArray text = RegularFile::read(path, MaxIesFileSize, false);
    if (text.isNull())
        return;
    IesPhotometricData data;
    if (!parseIesData(text.constData(), text.size(), &data))
        return;

    IesLightPattern pattern;
    pattern.setParameters(brightness, zoom, distance);
    pattern.setOffset(std::isfinite(offset) ? float(offset) : 0.0f);
    // Only the rows that reach the painter's clip are worked out.
    const QRect rows = lightClippedRows(painter, QPointF(0, 0), QSize(w, h));
    if (rows.isEmpty())
        return;
    // The buffer's first row is picture row rows.top(), though renderRows is told the full h. With
    // w = 800 and 50 rows it holds 40000 bytes.
    std::vector<unsigned char> buffer(size_t(w) * size_t(rows.height()), 0);
    if (!pattern.renderRows(data, buffer.data(), w, h, 1, rows.top(), rows.height()))
        return;

    QImage image(w, rows.height(), QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return;
    // qRgb sets alpha to 255, so the shades are valid in the premultiplied format as they stand.
    // With red at 200, a byte of 128 gives 100.
    QRgb shades[256];
    for (int v = 0; v < 256; ++v)
        shades[v] = qRgb(qRound(v / 255.0 * color.red()), qRound(v / 255.0 * color.green()),
                         qRound(v / 255.0 * color.blue()));
    for (int y = 0; y < rows.height(); ++y) {
        QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        const unsigned char* values = buffer.data() + size_t(y) * size_t(w);
        for (int x = 0; x < w; ++x)
            line[x] = shades[values[x]];
    }
    const QPainter::CompositionMode mode = painter->compositionMode();
    // Source mode replaces what those rows held, so a byte of 0 puts down opaque black; the
    // previous mode is restored afterwards.
    painter->setCompositionMode(QPainter::CompositionMode_Source);
    painter->drawImage(QPoint(0, rows.top()), image);
    painter->setCompositionMode(mode);
}
