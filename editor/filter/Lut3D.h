#pragma once

#include <QImage>
#include <QString>
#include <QVector>
#include <QtGlobal>

class QIODevice;

// A 3D colour table of N points per axis (N at most 68), RGB floats in 0..1 per grid point,
// red fastest as in a HALD picture, N points a row. Each point takes four floats (the fourth
// unused), so one pixel's interpolation works on all three channels at once.
class Lut3D {
public:
    static constexpr int MaxSize = 68;

    Lut3D();
    virtual ~Lut3D();

    bool isEmpty() const { return m_size == 0; }
    int size() const { return m_size; }
    // (size - 1) / 255: from an 8-bit level to a grid coordinate.
    float scale() const { return m_scale; }
    // Starts a table of n points per axis holding the identity; false for n outside 2..68.
    bool resize(int n);
    // The identity of n points per axis, n limited to 2..68.
    void setIdentity(int n);
    void setPoint(int r, int g, int b, float red, float green, float blue);
    // The stored (red, green, blue) of a grid point; zeros outside the table.
    void point(int r, int g, int b, float* rgb) const;
    // Blends every point towards the identity: 1 keeps the table, 0 gives the identity.
    void setStrength(float strength);
    // Interpolations at grid coordinates in [0, size - 1] (red, green, blue).
    void lookup(float x, float y, float z, float* rgb) const;
    void lookupTrilinear(float x, float y, float z, float* rgb) const;
    quint32 mapPixel(quint32 pixel) const;
    // mapPixel over count pixels; in and out may be the same.
    void mapRow(const quint32* in, quint32* out, int count) const;

    // The 64 x 64 x 64 level combinations (level i = round(i * 255 / 63)) as blocks of
    // scale x scale opaque pixels, red fastest: entry r + 64 g + 4096 b at block
    // (n mod 512, n div 512) of a (512 * scale) square.
    static QImage identityHaldImage(int scale);
    // The same picture under the tone-map route's name: side 512 x level.
    static QImage identityImage(int level) { return identityHaldImage(level); }
    // Reads a 64-level table from a square HALD of side 512 * k; true when it differs from the
    // identity. Any other image leaves the identity table of 64 levels and gives false.
    bool fromHaldImage(const QImage& image);
    bool loadHald(const QImage& image) { return fromHaldImage(image); }
    // The same through lutChartToHaldImage for a LUT chart.
    bool fromLutChart(const QImage& image);
    // The 512 x 512 HALD of this table (the identity while the table is empty).
    QImage toHaldImage() const;

    // Reads a table file chosen by the extension (.cube, .3dl, .dat, .m3d, .mga, .look, .csp).
    // On failure the table stays as it was.
    bool load(const QString& path);
    bool load(QIODevice* device, const QString& extension);
    // Writes the table resampled to size points per axis; false when the file cannot be written
    // or the table is empty.
    bool saveCube(const QString& path, int size) const;
    bool save3dl(const QString& path, int size) const;

private:
    // Where an input level lies on one axis: the offset (in floats) of its lower grid point, the
    // offset to the next point (0 at the top) and the fraction above the lower point.
    struct Axis {
        int base = 0;
        int step = 0;
        float fraction = 0;
    };

    // Table values as stored: NaN reads 0 and magnitudes are bounded, so no later conversion to
    // an integer sees a value it cannot hold.
    static float storable(float v) { return v == v ? (v < -65536.0f ? -65536.0f : (v > 65536.0f ? 65536.0f : v)) : 0.0f; }
    // Replaces the table by n points per axis of rgb triples, red fastest (from a reader).
    void assign(int n, const float* rgb);
    inline quint32 interpolate(quint32 pixel) const;
    const float* pointData(int r, int g, int b) const
    {
        return m_data.constData() + 4 * ((b * m_size + g) * m_size + r);
    }
    // Size, scale and axis tables of n points per axis; the points are left as they are.
    bool setSize(int n);

    int m_size = 0;
    float m_scale = 0;
    // Blue, green, red and one unused float per point, so that one pixel's three channels are
    // interpolated at once and come out in the byte order of a pixel; size^3 points.
    QVector<float> m_data;
    Axis m_axes[3][256];
};

// True for a square picture whose side is a positive multiple of 512.
bool isHaldImage(const QImage& image);
// True for a picture of width 512 k + 32 (k >= 1) and height width + 224.
bool isLutChart(const QImage& image);
// The identity HALD of side 512 k.
QImage makeHaldImage(int k);
// The identity LUT chart of scale k: eight bands of eight 64k tiles in serpentine order with
// 16-pixel repeated edges, so spatial filters applied to it mix only neighbouring colours.
QImage makeLutChart(int k);
// The HALD of side 512 k that a LUT chart of scale k carries; null for any other picture.
QImage lutChartToHaldImage(const QImage& chart);
