#pragma once

#include <QAtomicInt>
#include <QImage>
#include <QString>
#include <QVector>
#include <QtGlobal>

#include <vector>

class QIODevice;

// A 3D colour table of N points per axis (N at most 68), RGB floats in 0..1 per grid point,
// red fastest as in a HALD picture, N points a row. Each point takes four floats (the fourth
// unused), so one pixel's interpolation works on all three channels at once.
class Lut3D {
public:
    static constexpr int MaxSize = 68;
    // Table files larger than this are refused unread (a 68-point table as text is ~13 MB).
    static constexpr qint64 MaxFileBytes = qint64(64) << 20;

    Lut3D();
    virtual ~Lut3D();

    bool isEmpty() const { return m_size == 0; }
    int size() const { return m_size; }
    // (size - 1) / 255: from an 8-bit level to a grid coordinate.
    double scale() const { return m_scale; }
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
    // Whether mapRow may work in integers on the points as 8-bit levels: a table read from a
    // HALD picture whose neighbouring points differ by at most kMaxLevelStep levels. There the
    // float result lies so close to the exact one that both round alike, so the pixels are the
    // same as mapPixel gives.
    bool mapsInIntegers() const;
    static constexpr int kMaxLevelStep = 64;

    // The 64 x 64 x 64 level combinations (level i = round(i * 255 / 63)) as blocks of
    // scale x scale opaque pixels, red fastest: entry r + 64 g + 4096 b at block
    // (n mod 512, n div 512) of a (512 * scale) square.
    static QImage identityHaldImage(int scale);
    // The same picture under the tone-map route's name: side 512 x level.
    static QImage identityImage(int level) { return identityHaldImage(level); }
    // Reads a table from a HALD picture (isHaldImage): the program's own 64 levels in blocks of
    // k x k pixels on a side of 512 k, or a standard HALD of level L (side L^3, L^2 levels, one
    // pixel an entry, red fastest), at most 68 points a side; true when it differs from the
    // identity. Any other image leaves the identity table of 64 levels and gives false.
    bool fromHaldImage(const QImage& image);
    bool loadHald(const QImage& image) { return fromHaldImage(image); }
    // The same through lutChartToHaldImage for a LUT chart.
    bool fromLutChart(const QImage& image);
    // The 512 x 512 HALD of this table (the identity while the table is empty).
    QImage toHaldImage() const;

    // Reads a table file chosen by the extension (.cube, .3dl, .dat, .m3d, .mga, .look, .csp),
    // with the file's input range or 1D shaper. On failure the table stays as it was.
    bool load(const QString& path);
    bool load(QIODevice* device, const QString& extension);
    // Writes the table (through its shaper) resampled to size points per axis, size limited to
    // 2..MaxSize; false when the file cannot be written (error says why) or the table is empty.
    bool saveCube(const QString& path, int size, QString* error = nullptr) const;
    bool save3dl(const QString& path, int size, QString* error = nullptr) const;

    // A per-channel input curve before the table: (input, grid coordinate in 0..1) points with
    // inputs in increasing order, linear between them and level beyond them.
    struct ShaperPoint {
        float input;
        float output;
    };
    using Shaper = std::vector<ShaperPoint>;
    bool hasShaper() const { return m_shaped; }
    // Where an input in 0..1 of one channel lands on the grid, in grid units (0..size - 1).
    float gridCoordinate(int channel, float input) const;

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
    // Size, scale and axis tables of n points per axis, without a shaper; the points are left as
    // they are.
    bool setSize(int n);
    // Sets the channels' shapers (empty ones read as the identity) and rebuilds the axis tables.
    void setShapers(const Shaper* curves);
    // A standard HALD of this level, already in 32-bit pixels.
    bool fromStandardHald(const QImage& hald, int level);
    static float shaperValue(const Shaper& curve, float input);
    // The grid coordinate of written point index of size along one channel.
    float writtenCoordinate(int channel, int index, int size) const;

    int m_size = 0;
    double m_scale = 0;
    // Blue, green, red and one unused float per point, so that one pixel's three channels are
    // interpolated at once and come out in the byte order of a pixel; size^3 points.
    QVector<float> m_data;
    // The points are the identity of m_size, as resize() wrote them.
    bool m_identity = false;
    // The points as levels (blue, green, red, 0: one pixel's bytes), written by the HALD reader;
    // read only while m_levelsState allows, which every other write of the points clears.
    QVector<quint32> m_levels;
    // Whether m_levels may be mapped: not, yes, or not yet looked at. They are looked at when a
    // row is first mapped, not when the table is read: a table read to be looked at or mapped
    // pixel by pixel never pays for it. Atomic: band threads map rows of one table at once.
    enum LevelsState { LevelsUnused = 0, LevelsUnchecked = 1, LevelsUsable = 2 };
    mutable QAtomicInt m_levelsState{LevelsUnused};
    // Marks m_levels to be looked at when they hold the points of m_size.
    void useLevelsIfSmooth();
    bool levelsUsable() const;
    Axis m_axes[3][256];
    Shaper m_shapers[3];
    bool m_shaped = false;
};

// True for a square picture whose side is a positive multiple of 512 (the program's own
// layout) or a cube L^3 for a standard HALD of level L in 2..16.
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
