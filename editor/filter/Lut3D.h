#pragma once

#include <QImage>
#include <QVector>
#include <QtGlobal>

// A 3D colour table of N points per axis (N at most 68), RGB floats in 0..1 per grid point,
// with a stride of 68 per axis, red fastest as in a HALD picture. Each point takes four floats (the fourth unused), so
// one pixel's interpolation works on all three channels at once.
class Lut3D {
public:
    static constexpr int MaxSize = 68;

    Lut3D();
    virtual ~Lut3D();

    bool isEmpty() const { return m_size == 0; }
    int size() const { return m_size; }
    // Starts a table of n points per axis holding the identity; false for n outside 2..68.
    bool resize(int n);
    void setPoint(int r, int g, int b, float red, float green, float blue);
    quint32 mapPixel(quint32 pixel) const;
    // mapPixel over count pixels; in and out may be the same.
    void mapRow(const quint32* in, quint32* out, int count) const;

    // The 64 x 64 x 64 level combinations (level i = round(i * 255 / 63)) as blocks of
    // scale x scale opaque pixels, red fastest: entry r + 64 g + 4096 b at block
    // (n mod 512, n div 512) of a (512 * scale) square.
    static QImage identityHaldImage(int scale);
    // Reads a 64-level table from a square HALD of side 512 * k; true when it differs from the
    // identity. Any other image leaves the identity table of 64 levels and gives false.
    bool fromHaldImage(const QImage& image);

private:
    // Where an input level lies on one axis: the offset (in floats) of its lower grid point, the
    // offset to the next point (0 at the top) and the fraction above the lower point.
    struct Axis {
        int base = 0;
        int step = 0;
        float fraction = 0;
    };

    inline quint32 interpolate(quint32 pixel) const;
    // Size, scale and axis tables of n points per axis; the points are left as they are.
    bool setSize(int n);

    int m_size = 0;
    float m_scale = 0;
    // Blue, green, red and one unused float per point, so that one pixel's three channels are
    // interpolated at once and come out in the byte order of a pixel.
    QVector<float> m_data;
    Axis m_axes[3][256];
};
