#include "editor/lines/EmbossLighting.h"

#include "editor/filter/ImageUtil.h"
#include "imageworker/ThreadUtil.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

QImage embossLighting(const QPainterPath& path, const QSize& size, const EmbossLightingParameters& parameters)
{
    if (size.isEmpty())
        return QImage();
    QImage relief(size, QImage::Format_ARGB32_Premultiplied);
    relief.fill(Qt::transparent);
    {
        QPainter p(&relief);
        p.setRenderHint(QPainter::Antialiasing);
        p.translate(size.width() / 2.0, size.height() / 2.0);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPath(path);
    }
    // The relief rises over the depth towards the inside of the shape; softness rounds it.
    const float rise = float(std::max(1.0, parameters.depth));
    blurImage(relief, rise + float(std::max(0, parameters.softness)));
    const int w = size.width(), h = size.height();
    QVector<float> height(w * h);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(relief.constScanLine(y));
        for (int x = 0; x < w; ++x)
            height[y * w + x] = qAlpha(row[x]) / 255.0f;
    }
    const double a = parameters.angle * M_PI / 180.0;
    const double e = parameters.elevation * M_PI / 180.0;
    const double lx = std::cos(a) * std::cos(e), ly = std::sin(a) * std::cos(e), lz = std::sin(e);
    // The light falls from the given direction: surfaces facing it brighten.
    const double scale = parameters.depth;
    QImage lit(size, QImage::Format_Grayscale8);
    auto at = [&](int x, int y) { return height[std::clamp(y, 0, h - 1) * w + std::clamp(x, 0, w - 1)]; };
    for (int y = 0; y < h; ++y) {
        uchar* out = lit.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const double gx = (at(x + 1, y - 1) + 2 * at(x + 1, y) + at(x + 1, y + 1) - at(x - 1, y - 1) -
                               2 * at(x - 1, y) - at(x - 1, y + 1)) / 4.0;
            const double gy = (at(x - 1, y + 1) + 2 * at(x, y + 1) + at(x + 1, y + 1) - at(x - 1, y - 1) -
                               2 * at(x, y - 1) - at(x + 1, y - 1)) / 4.0;
            double nx = -gx * scale, ny = -gy * scale, nz = 1.0;
            const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
            nx /= len, ny /= len, nz /= len;
            const double d = -(nx * lx + ny * ly) + nz * lz;
            out[x] = uchar(std::clamp(qRound(128.0 + 255.0 * (d - lz)), 0, 255));
        }
    }
    return lit;
}

QVector<int> embossBrightnessTable(int brightness)
{
    const int c = qRound(std::clamp(brightness, -100, 100) / 100.0 * 192.0);
    QVector<int> table(256);
    for (int i = 0; i < 256; ++i)
        table[i] = c < 0 ? qRound((c + 255) * i / 255.0) : qRound((255 - c) * i / 255.0 + c);
    return table;
}

QImage embossApplyBrightness(const QImage& fill, const QImage& lit, int brightness)
{
    QImage result = fill.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (result.isNull() || lit.isNull())
        return result;
    // The bands write rows through scanLine(): the image must own its pixels before they start,
    // or every band would detach a copy of its own.
    result.bits();
    QImage light = lit.convertToFormat(QImage::Format_Grayscale8);
    QVector<int> table = embossBrightnessTable(brightness);
    QVariantMap parameters;
    parameters.insert(QStringLiteral("src"), QVariant::fromValue(static_cast<void*>(&light)));
    parameters.insert(QStringLiteral("dst"), QVariant::fromValue(static_cast<void*>(&result)));
    parameters.insert(QStringLiteral("brightMap"), QVariant::fromValue(static_cast<void*>(table.data())));
    parameters.insert(QStringLiteral("width"), result.width());
    ThreadUtil::runImageKernel(QStringLiteral("EmbossLightApply"), parameters, result.height());
    return result;
}
