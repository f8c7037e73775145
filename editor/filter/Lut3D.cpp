#include "Lut3D.h"

#include <algorithm>

Lut3D::Lut3D() = default;
Lut3D::~Lut3D() = default;

bool Lut3D::resize(int n)
{
    if (n < 2 || n > MaxSize)
        return false;
    m_size = n;
    m_scale = float(n - 1) / 255.0f;
    m_data.fill(0.0f, 3 * MaxSize * MaxSize * MaxSize);
    for (int r = 0; r < n; ++r)
        for (int g = 0; g < n; ++g)
            for (int b = 0; b < n; ++b)
                setPoint(r, g, b, float(r) / (n - 1), float(g) / (n - 1), float(b) / (n - 1));
    return true;
}

void Lut3D::setPoint(int r, int g, int b, float red, float green, float blue)
{
    if (r < 0 || g < 0 || b < 0 || r >= m_size || g >= m_size || b >= m_size)
        return;
    float* p = m_data.data() + 3 * ((r * MaxSize + g) * MaxSize + b);
    p[0] = red;
    p[1] = green;
    p[2] = blue;
}

quint32 Lut3D::mapPixel(quint32 pixel) const
{
    const int a = int(pixel >> 24);
    if (m_size == 0)
        return pixel;
    const float x = float((pixel >> 16) & 0xff) * m_scale;
    const float y = float((pixel >> 8) & 0xff) * m_scale;
    const float z = float(pixel & 0xff) * m_scale;
    const int x0 = std::min(int(x), m_size - 1), y0 = std::min(int(y), m_size - 1), z0 = std::min(int(z), m_size - 1);
    const int x1 = std::min(x0 + 1, m_size - 1), y1 = std::min(y0 + 1, m_size - 1), z1 = std::min(z0 + 1, m_size - 1);
    const float fx = x - x0, fy = y - y0, fz = z - z0;
    const float* c000 = point(x0, y0, z0);
    const float* c111 = point(x1, y1, z1);
    float out[3];
    // Tetrahedral interpolation: the cube is cut along its diagonal into six tetrahedra.
    for (int i = 0; i < 3; ++i) {
        float v;
        if (fx > fy) {
            if (fy > fz)
                v = (1 - fx) * c000[i] + (fx - fy) * point(x1, y0, z0)[i] + (fy - fz) * point(x1, y1, z0)[i] + fz * c111[i];
            else if (fx > fz)
                v = (1 - fx) * c000[i] + (fx - fz) * point(x1, y0, z0)[i] + (fz - fy) * point(x1, y0, z1)[i] + fy * c111[i];
            else
                v = (1 - fz) * c000[i] + (fz - fx) * point(x0, y0, z1)[i] + (fx - fy) * point(x1, y0, z1)[i] + fy * c111[i];
        } else {
            if (fz > fy)
                v = (1 - fz) * c000[i] + (fz - fy) * point(x0, y0, z1)[i] + (fy - fx) * point(x0, y1, z1)[i] + fx * c111[i];
            else if (fz > fx)
                v = (1 - fy) * c000[i] + (fy - fz) * point(x0, y1, z0)[i] + (fz - fx) * point(x0, y1, z1)[i] + fx * c111[i];
            else
                v = (1 - fy) * c000[i] + (fy - fx) * point(x0, y1, z0)[i] + (fx - fz) * point(x1, y1, z0)[i] + fz * c111[i];
        }
        out[i] = v;
    }
    int c[3];
    for (int i = 0; i < 3; ++i)
        c[i] = std::clamp(int(out[i] * 255.0f + 0.5f), 0, 255);
    if (a == 255)
        return 0xff000000u | (quint32(c[0]) << 16) | (quint32(c[1]) << 8) | quint32(c[2]);
    return (quint32(a) << 24) | (quint32(std::min(c[0], a)) << 16) | (quint32(std::min(c[1], a)) << 8) |
           quint32(std::min(c[2], a));
}

namespace {

constexpr int kHaldLevels = 64;
constexpr int kHaldSide = 512;

inline int haldLevel(int i)
{
    return (i * 255 * 2 + 63) / (2 * 63);
}

} // namespace

QImage Lut3D::identityHaldImage(int scale)
{
    if (scale < 1)
        return QImage();
    const int side = kHaldSide * scale;
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull())
        return image;
    for (int y = 0; y < side; ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        const int blockRow = y / scale;
        for (int x = 0; x < side; ++x) {
            const int n = blockRow * kHaldSide + x / scale;
            const int r = n % kHaldLevels, g = (n / kHaldLevels) % kHaldLevels, b = n / (kHaldLevels * kHaldLevels);
            row[x] = 0xff000000u | (quint32(haldLevel(r)) << 16) | (quint32(haldLevel(g)) << 8) |
                     quint32(haldLevel(b));
        }
    }
    return image;
}

bool Lut3D::fromHaldImage(const QImage& image)
{
    resize(kHaldLevels);
    const int side = image.width();
    if (image.isNull() || side != image.height() || side % kHaldSide != 0)
        return false;
    // Larger HALDs hold each entry as a block; its top-left pixel stands for it.
    const int scale = side / kHaldSide;
    const QImage hald = image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_ARGB32 ||
                                image.format() == QImage::Format_RGB32
                            ? image
                            : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    bool changed = false;
    for (int n = 0; n < kHaldLevels * kHaldLevels * kHaldLevels; ++n) {
        const int bx = n % kHaldSide, by = n / kHaldSide;
        const quint32 p = reinterpret_cast<const quint32*>(hald.constScanLine(by * scale))[bx * scale];
        const int r = n % kHaldLevels, g = (n / kHaldLevels) % kHaldLevels, b = n / (kHaldLevels * kHaldLevels);
        const int pr = int((p >> 16) & 0xff), pg = int((p >> 8) & 0xff), pb = int(p & 0xff);
        if (pr != haldLevel(r) || pg != haldLevel(g) || pb != haldLevel(b))
            changed = true;
        setPoint(r, g, b, pr / 255.0f, pg / 255.0f, pb / 255.0f);
    }
    return changed;
}
