/*
 * Converts single pixels between RGB, HSL, Lab, XYZ, YUV and CMYK, blends two pixels by mode and
 * measures the distance between two Lab colours. The only state that changes is three lookup
 * tables, each filled under its mutex when first asked for. rgbToLab reads two of them; labToRgb
 * undoes its steps and hands over to xyzToRgb, which reads the third. blendPixel goes through
 * blendColour, which treats the channels one by one or, for the four hue-type modes, as a whole.
 * Mode names and row numbers come from constant tables in which separators count as rows.
 */
#include "editor/filter/ColorUtil.h"

#include "common/pickers/CoGradientPolyEngine.h"
#include "image/JpegReader.h"

#include <QMutex>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

namespace ColorUtil {

// Lookup tables that replace pow() in the per-pixel Lab and XYZ paths. Each is built once, on
// first use from any band thread, and only read after that.
template <typename T>
class _tableInitBase {
public:
    // Stores only the entry count. Filling has to wait for init(), because a virtual call from the
    // base constructor would not reach the derived entry().
    explicit _tableInitBase(int size) : m_size(size) {}
    virtual ~_tableInitBase() { delete[] m_array; }
    _tableInitBase(const _tableInitBase&) = delete;
    _tableInitBase& operator=(const _tableInitBase&) = delete;

    // Several threads can find the table unbuilt at the same time; the mutex lets one of them fill
    // it, and the others then see m_built set and leave.
    virtual void init()
    {
        QMutexLocker lock(&m_mutex);
        // Relaxed order is enough here, since holding the mutex already makes the builder's writes
        // visible.
        if (m_built.load(std::memory_order_relaxed))
            return;
        T* array = new T[m_size];
        for (int i = 0; i < m_size; ++i)
            array[i] = entry(i);
        m_array = array;
        // Must come last: the release store pairs with the acquire load in data(), so a thread
        // that reads true also sees m_array and its contents. Set earlier, it would let a reader
        // take a null or half-filled array.
        m_built.store(true, std::memory_order_release);
    }

    // Once built, a call costs one atomic load and no lock. The pointer stays valid for the life
    // of the table object, as the array is never rebuilt.
    const T* data()
    {
        if (!m_built.load(std::memory_order_acquire))
            init();
        return m_array;
    }

protected:
    // Runs while init() holds the non-recursive mutex, so an override that called data() on its
    // own table would deadlock.
    virtual T entry(int i) const = 0;

private:
    QMutex m_mutex;
    std::atomic<bool> m_built{false};
    T* m_array = nullptr;
    const int m_size;
};

// Indexed by the channel byte. Entries 0 to 10 take the linear branch (10 / 255 = 0.0392) and 11
// upwards the power curve; entry 255 is 100.
class _pivotRgbTable : public _tableInitBase<double> {
public:
    _pivotRgbTable() : _tableInitBase<double>(256) {}

protected:
    double entry(int i) const override
    {
        const double c = i / 255.0;
        return (c > 0.04045 ? std::pow((c + 0.055) / 1.055, 2.4) : c / 12.92) * 100.0;
    }
};

// The extra entry after 1000 steps gives t = 1 a place of its own. Entries 0 to 8 are linear, from
// 16 / 116 at t = 0, and the cube root starts at entry 9.
class _pivotXyzTable : public _tableInitBase<double> {
public:
    _pivotXyzTable() : _tableInitBase<double>(1001) {}

protected:
    double entry(int i) const override
    {
        const double t = i / 1000.0;
        return t > 0.008856 ? std::cbrt(t) : (903.3 * t + 16.0) / 116.0;
    }
};

// Covers 0 to 3.1 in steps of 0.0031 rather than 0 to 1. The factor 1000 / 3.1 in xyzToRgb has to
// match this range.
class _pow24Table : public _tableInitBase<double> {
public:
    _pow24Table() : _tableInitBase<double>(1001) {}

protected:
    double entry(int i) const override { return std::pow(i * 3.1 / 1000.0, 1.0 / 2.4); }
};

namespace {

_pivotRgbTable g_pivotRgb;
_pivotXyzTable g_pivotXyz;
_pow24Table g_pow24;

// Linear interpolation in a 1001-entry table; positions below 0 (or NaN) read the first entry.
double lookup1001(const double* t, double v)
{
    if (!(v > 0.0))
        return t[0];
    // Position 1000 is answered here because interpolating from it would read t[1001], past the
    // end.
    if (v >= 1000.0)
        return t[1000];
    // v now lies strictly between 0 and 1000, so k + 1 is at most 1000. Position 250.25 gives
    // entry 250 plus a quarter of the step to entry 251.
    const int k = int(v);
    const double f = v - k;
    return f == 0.0 ? t[k] : t[k] + (t[k + 1] - t[k]) * f;
}

// Nearest integer, halves toward plus infinity, limited to 0..255.
int nearestByte(double v)
{
    const double n = std::floor(v + 0.5);
    // NaN reads as 0 rather than reaching the int conversion.
    return !(n > 0.0) ? 0 : (n >= 255.0 ? 255 : int(n));
}

// The position in this array is the row number that blendModeRow and blendModeAt take, so moving a
// line changes what a row number means. Rows and modes differ: row 2 is Darken, which is mode 8.
// Average, Negation and LinearLight have no row and therefore no name.
const ModeRow kBlendRows[] = {
    {"blendmode/normal", "normal", Normal},
    {"", "", 0},
    {"blendmode/darken", "darken", Darken},
    {"blendmode/multiply", "multiply", Multiply},
    {"blendmode/colorburn", "colorburn", ColorBurn},
    {"blendmode/linearburn", "linearburn", LinearBurn},
    {"", "", 0},
    {"blendmode/lighten", "lighten", Lighten},
    {"blendmode/screen", "screen", Screen},
    {"blendmode/colordodge", "colordodge", ColorDodge},
    {"blendmode/add", "add", Add},
    {"", "", 0},
    {"blendmode/overlay", "overlay", Overlay},
    {"blendmode/softlight", "softlight", SoftLight},
    {"blendmode/hardlight", "hardlight", HardLight},
    {"blendmode/vividlight", "vividlight", VividLight},
    {"blendmode/pinlight", "pinlight", PinLight},
    {"blendmode/hardmix", "hardmix", HardMix},
    {"", "", 0},
    {"blendmode/difference", "difference", Difference},
    {"blendmode/exclusion", "exclusion", Exclusion},
    {"Xor", "xor", Xor},
    {"", "", 0},
    {"blendmode/hue", "hue", Hue},
    {"blendmode/saturation", "saturation", Saturation},
    {"blendmode/color", "color", Color},
    {"blendmode/luminosity", "luminosity", Luminosity},
};

// QPainter::CompositionMode values; "xor" is the raster XOR, not QPainter's alpha Xor.
const ModeRow kCompositionRows[] = {
    {"blendmode/normal", "normal", 0},
    {"", "", 0},
    {"blendmode/darken", "darken", 16},
    {"blendmode/multiply", "multiply", 13},
    {"blendmode/colorburn", "colorburn", 19},
    {"", "", 0},
    {"blendmode/lighten", "lighten", 17},
    {"blendmode/screen", "screen", 14},
    {"blendmode/colordodge", "colordodge", 18},
    {"blendmode/add", "add", 12},
    {"", "", 0},
    {"blendmode/overlay", "overlay", 15},
    {"blendmode/softlight", "softlight", 21},
    {"blendmode/hardlight", "hardlight", 20},
    {"", "", 0},
    {"blendmode/difference", "difference", 22},
    {"blendmode/exclusion", "exclusion", 23},
    {"Xor", "xor", 26},
};

constexpr int kBlendRowCount = int(sizeof(kBlendRows) / sizeof(kBlendRows[0]));
constexpr int kCompositionRowCount = int(sizeof(kCompositionRows) / sizeof(kCompositionRows[0]));

// An unknown key gives 0, which is the normal mode in both tables, so the caller cannot tell the
// two cases apart.
int modeFromName(const ModeRow* rows, int count, const QString& key)
{
    for (int i = 0; i < count; ++i) {
        if (rows[i].label[0] != '\0' && key == QLatin1String(rows[i].key))
            return rows[i].mode;
    }
    return 0;
}

// Returns a null string for a mode without a row, such as Average in the blend table.
QString modeName(const ModeRow* rows, int count, int mode)
{
    for (int i = 0; i < count; ++i) {
        if (rows[i].label[0] != '\0' && rows[i].mode == mode)
            return QString::fromLatin1(rows[i].key);
    }
    return QString();
}

// Indexed by a whole amount from 0 to 100. The gains climb slowly and then steeply: 1 at index 0,
// about 2 at 50 and 128 at 100.
const float kSaturationGains[101] = {
    1.0f,    1.0083f, 1.0166f, 1.0249f, 1.0332f, 1.0415f, 1.0622f, 1.0711f, 1.08f,    1.0889f,
    1.1067f, 1.1148f, 1.134f,  1.1435f, 1.1531f, 1.1722f, 1.1818f, 1.1914f, 1.2105f,  1.226f,
    1.2373f, 1.2599f, 1.2712f, 1.2938f, 1.3051f, 1.3277f, 1.3448f, 1.3586f, 1.3724f,  1.3862f,
    1.4138f, 1.4276f, 1.4552f, 1.469f,  1.4966f, 1.5103f, 1.5517f, 1.5655f, 1.5931f,  1.6207f,
    1.6483f, 1.6759f, 1.7034f, 1.731f,  1.7742f, 1.8065f, 1.8387f, 1.871f,  1.9032f,  1.9435f,
    1.9919f, 2.0f,    2.0577f, 2.0577f, 2.1346f, 2.1731f, 2.2308f, 2.25f,   2.3077f,  2.3654f,
    2.4423f, 2.5f,    2.5577f, 2.6731f, 2.7308f, 2.8077f, 2.8654f, 2.9808f, 3.0385f,  3.1731f,
    3.2308f, 3.3654f, 3.4808f, 3.5962f, 3.7308f, 3.8462f, 4.0385f, 4.2115f, 4.4038f,  4.6818f,
    4.9091f, 5.0909f, 5.4091f, 5.7273f, 6.0909f, 6.3636f, 6.9091f, 7.2727f, 8.0455f,  8.9091f,
    9.4091f, 10.5909f, 11.25f, 13.25f,  14.75f,  17.75f,  20.625f, 27.5f,   36.0f,    64.0f,
    128.0f,
};

// Blends one channel of the base b with the top t, both 0 to 255. Products are shifted by 8
// instead of divided by 255, so Multiply of 255 with 255 gives 254. An unknown mode leaves the
// base unchanged.
int separable(int mode, int b, int t)
{
    switch (mode) {
    case Normal: return t;
    case Screen: return 255 - (((255 - b) * (255 - t)) >> 8);
    case Multiply: return (b * t) >> 8;
    // The shift by 7 doubles the product, and the two halves meet at base 128. HardLight is the
    // same formula with the test on the top channel.
    case Overlay: return b < 128 ? (b * t) >> 7 : 255 - (((255 - b) * (255 - t)) >> 7);
    case HardLight: return t < 128 ? (b * t) >> 7 : 255 - (((255 - b) * (255 - t)) >> 7);
    case Add: return std::min(255, b + t);
    case LinearBurn: return std::max(0, b + t - 256);
    case Lighten: return std::max(b, t);
    case Darken: return std::min(b, t);
    case Average: return (b + t) >> 1;
    case Difference: return std::abs(b - t);
    case Negation: return 255 - std::abs(255 - b - t);
    // A top of 0 is answered before the division. Base 200 under top 100 gives 255 - 140 = 115.
    case ColorBurn: return t == 0 ? 0 : std::max(0, 255 + 255 * (b - 255) / t);
    // A top of 255 would divide by zero. Base 50 under top 155 gives 12750 / 100 = 127.
    case ColorDodge: return t == 255 ? 255 : std::min(255, 255 * b / (255 - t));
    case Exclusion: return b + t - ((b * t) >> 7);
    case Xor: return b ^ t;
    // Moves from the Multiply result m to the Screen result k in proportion to the base. For 128
    // and 128, m is 64 and k is 192, which gives 64 + 64 = 128.
    case SoftLight: {
        const int m = (b * t) >> 8;
        const int k = 255 - (((255 - b) * (255 - t)) >> 8);
        return m + (((k - m) * b) >> 8);
    }
    case LinearLight: return qBound(0, b + 2 * t - 256, 255);
    // Burns with twice the top below 128 and dodges with 2t - 256 from there on; 511 - 2t is 255
    // less that amount. At t = 128 the divisor is 255 and the base comes back unchanged.
    case VividLight:
        if (t < 128)
            return t == 0 ? 0 : std::max(0, 255 + 255 * (b - 255) / (2 * t));
        return t == 255 ? 255 : std::min(255, 255 * b / (511 - 2 * t));
    case HardMix: return b + t > 255 ? 255 : 0;
    case PinLight: return t < 128 ? std::min(b, 2 * t) : std::max(b, 2 * t - 256);
    default: return b;
    }
}

// Saturation here is the plain spread between the largest and smallest channel, not the HSL value
// of rgbToHsl.
int sat(int r, int g, int b)
{
    return std::max({r, g, b}) - std::min({r, g, b});
}

// Gives the colour the saturation s, keeping the order of its channels.
void setSat(int& r, int& g, int& b, int s)
{
    // Pointers are sorted instead of values, so the writes below land in the caller's own
    // channels. With (10, 60, 110) and s = 50 the result is (0, 25, 50).
    int* c[3] = {&r, &g, &b};
    std::sort(c, c + 3, [](const int* x, const int* y) { return *x < *y; });
    int& mn = *c[0];
    int& md = *c[1];
    int& mx = *c[2];
    // A grey has no channel order to keep and would divide by zero, so it becomes 0 in all three
    // channels.
    if (mx > mn) {
        md = (md - mn) * s / (mx - mn);
        mx = s;
    } else {
        md = 0;
        mx = 0;
    }
    // The smallest channel always ends at 0, which loses the original brightness; blendColour puts
    // it back with setLum.
    mn = 0;
}

// Computes the blended colour at full strength, without regard to alpha or opacity, which
// blendPixel applies afterwards.
void blendColour(int mode, int br, int bg, int bb, int tr, int tg, int tb, int* r, int* g, int* b)
{
    // Relies on Hue, Saturation, Color and Luminosity having consecutive enum values.
    if (mode >= Hue && mode <= Luminosity) {
        int cr, cg, cb, lum;
        switch (mode) {
        // Hue of the top, saturation and luminance of the base.
        case Hue:
            cr = tr, cg = tg, cb = tb;
            setSat(cr, cg, cb, sat(br, bg, bb));
            lum = luminance(br, bg, bb);
            break;
        case Saturation:
            cr = br, cg = bg, cb = bb;
            setSat(cr, cg, cb, sat(tr, tg, tb));
            lum = luminance(br, bg, bb);
            break;
        case Color:
            cr = tr, cg = tg, cb = tb;
            lum = luminance(br, bg, bb);
            break;
        // Only Luminosity gets here: it keeps the base colour and takes the luminance of the top.
        default:
            cr = br, cg = bg, cb = bb;
            lum = luminance(tr, tg, tb);
            break;
        }
        // Has to follow setSat, which changes the luminance along with the spread.
        setLum(cr, cg, cb, lum);
        *r = cr, *g = cg, *b = cb;
        return;
    }
    *r = separable(mode, br, tr);
    *g = separable(mode, bg, tg);
    *b = separable(mode, bb, tb);
}

// Lab hue angle in degrees, 0..360.
double hueAngle(double a, double b)
{
    double h = std::atan2(b, a) * 180.0 / M_PI;
    // atan2 gives -180 to 180 degrees, so the lower half is moved up a turn: a = 0, b = -1 gives
    // -90 and then 270.
    if (h < 0.0)
        h += 360.0;
    return h;
}

double radians(double degrees)
{
    return degrees * M_PI / 180.0;
}

} // namespace

int blendModeRowCount()
{
    return kBlendRowCount;
}

// A row outside the table comes back as a separator with mode 0 instead of reading past the array.
ModeRow blendModeRow(int row)
{
    return row >= 0 && row < kBlendRowCount ? kBlendRows[row] : ModeRow{"", "", 0};
}

int compositionModeRowCount()
{
    return kCompositionRowCount;
}

ModeRow compositionModeRow(int row)
{
    return row >= 0 && row < kCompositionRowCount ? kCompositionRows[row] : ModeRow{"", "", 0};
}

int blendModeFromName(const QString& key)
{
    return modeFromName(kBlendRows, kBlendRowCount, key);
}

QString blendModeName(int mode)
{
    return modeName(kBlendRows, kBlendRowCount, mode);
}

// Separators and rows out of range give 0, the same value as Normal; check the row's label through
// blendModeRow to tell them apart.
int blendModeAt(int row)
{
    return blendModeRow(row).mode;
}

int compositionModeFromName(const QString& key)
{
    return modeFromName(kCompositionRows, kCompositionRowCount, key);
}

QString compositionModeName(int mode)
{
    return modeName(kCompositionRows, kCompositionRowCount, mode);
}

int compositionModeAt(int row)
{
    return compositionModeRow(row).mode;
}

// Opacity is a percentage. The result keeps the alpha of the base, so the top changes colour but
// never coverage.
quint32 blendPixel(quint32 base, quint32 top, int mode, int opacity)
{
    if (opacity <= 0)
        return base;
    const int ba = int(base >> 24), br = int((base >> 16) & 0xff), bg = int((base >> 8) & 0xff), bb = int(base & 0xff);
    const int ta = int(top >> 24), tr = int((top >> 16) & 0xff), tg = int((top >> 8) & 0xff), tb = int(top & 0xff);
    int vr, vg, vb;
    blendColour(mode, br, bg, bb, tr, tg, tb, &vr, &vg, &vb);
    int p = opacity;
    // Scales the strength by the ratio of the alphas: a top alpha of 128 over an opaque base at
    // opacity 100 gives 12800 / 255 = 50. A base alpha of 0 is left out because it would divide by
    // zero.
    if (ba != 0 && ta != 255)
        p = ta * p / ba;
    int r, g, b;
    // The ratio can pass 100 when the top is more opaque than the base; the blended colour is then
    // used as it is, since mixing further would overshoot it.
    if (p >= 100) {
        r = vr, g = vg, b = vb;
    } else {
        r = br + (vr - br) * p / 100;
        g = bg + (vg - bg) * p / 100;
        b = bb + (vb - bb) * p / 100;
    }
    // The masks keep a channel from spilling into the bits of its neighbour.
    return (quint32(ba) << 24) | (quint32(r & 0xff) << 16) | (quint32(g & 0xff) << 8) | quint32(b & 0xff);
}

// Blends a level with itself. Each case is separable(mode, v, v) simplified, so a change to a
// formula there has to be repeated here. Modes that give v back for two equal inputs, such as
// Normal, Lighten, Darken and Average, fall to the default.
int blendSelf(int v, int mode, int percent)
{
    if (percent <= 0)
        return v;
    // Equals (255 - v) squared, the product that the Screen-like formulas need.
    const int sq = (v - 255) * (v - 255);
    int d;
    switch (mode) {
    case Screen: d = 255 - (sq >> 8); break;
    case Multiply: d = (v * v) >> 8; break;
    case Overlay:
    case HardLight: d = v >= 128 ? 255 - (sq >> 7) : (v * v) >> 7; break;
    case Add: d = std::min(2 * v, 255); break;
    case LinearBurn: d = std::max(0, 2 * v - 256); break;
    case Difference:
    case Xor: d = 0; break;
    case Negation: d = 255 - std::abs(255 - 2 * v); break;
    case ColorBurn: d = v > 0 ? std::max(0, (v - 255) * 255 / v + 255) : 0; break;
    case ColorDodge: d = v > 254 ? 255 : std::min(255, 255 * v / (255 - v)); break;
    case Exclusion: d = 2 * v - ((v * v) >> 7); break;
    case SoftLight: {
        const int k = 255 - (sq >> 8);
        const int m = (v * v) >> 8;
        d = m + (((k - m) * v) >> 8);
        break;
    }
    case LinearLight: d = qBound(0, 3 * v - 256, 255); break;
    case VividLight:
        if (v >= 128)
            d = v <= 254 ? std::min(255, 255 * v / (511 - 2 * v)) : 255;
        else
            d = v > 0 ? std::max(0, (v - 255) * 255 / (2 * v) + 255) : 0;
        break;
    case HardMix: d = 2 * v < 255 ? 0 : 255; break;
    case PinLight: d = v >= 128 ? std::max(v, 2 * v - 256) : std::min(v, 2 * v); break;
    default: d = v; break;
    }
    // Mixes from v towards the result by percent, cutting fractions toward zero. Multiply at v =
    // 100 gives 39, and at 50 percent 100 - 30 = 70.
    return percent < 100 ? v + (d - v) * percent / 100 : d;
}

// Saturation and lightness come out as 0 to 255. A grey gets hue -1, the mark by which hslToRgb
// recognises it. (200, 100, 50) gives hue 20, saturation 153 and lightness 125.
void rgbToHsl(int r, int g, int b, int* h, int* s, int* l)
{
    const int mx = std::max({r, g, b});
    const int mn = std::min({r, g, b});
    *l = (mx + mn + 1) / 2;
    if (mx == mn) {
        *h = -1;
        *s = 0;
        return;
    }
    const int d = mx - mn;
    const int sum = mx + mn;
    // Neither divisor can be 0, because unequal channels keep the sum between 1 and 509. Adding
    // half the divisor first rounds to the nearest integer.
    if (*l >= 128)
        *s = (d * 255 + (510 - sum) / 2) / (510 - sum);
    else
        *s = (d * 255 + sum / 2) / sum;
    *h = hue(r, g, b);
}

int hue(int r, int g, int b)
{
    const int mx = std::max({r, g, b});
    const int mn = std::min({r, g, b});
    if (mx == mn)
        return -1;
    const int d = mx - mn;
    int h;
    // The order of the tests settles ties: yellow (255, 255, 0) counts as red-led and gives 60.
    if (r == mx) {
        h = ((g - b) * 60 + d / 2) / d;
        // Hues between magenta and red come out negative and are moved up a turn.
        if (h < 0)
            h += 360;
    } else if (g == mx) {
        h = ((b - r) * 60 + d / 2) / d + 120;
    } else {
        h = ((r - g) * 60 + d / 2) / d + 240;
    }
    return h;
}

int lightness(int r, int g, int b)
{
    return (std::max({r, g, b}) + std::min({r, g, b}) + 1) / 2;
}

// Height of one channel at angle x: it rises from m1 to m2 over the first 60 degrees, stays at m2
// until 180, falls back by 240 and rests at m1. Only one turn is corrected, so x must lie within
// -360 to 720.
float hslHue(float m1, float m2, float x)
{
    if (x < 0.0f)
        x += 360.0f;
    else if (x > 360.0f)
        x -= 360.0f;
    if (x < 60.0f)
        return m1 + (m2 - m1) * x / 60.0f;
    if (x < 180.0f)
        return m2;
    if (x < 240.0f)
        return m1 + (m2 - m1) * (240.0f - x) / 60.0f;
    return m1;
}

void hslToRgb(int h, int s, int l, int* r, int* g, int* b)
{
    // Tested before the modulo below, so that a hue of -1 is still seen as grey.
    if (h < 0 || s == 0 || l == 0) {
        *r = *g = *b = l;
        return;
    }
    // Callers add offsets to hues: a hue of a turn or more is the same hue less whole turns.
    h %= 360;
    const float L = l / 255.0f;
    const float S = s / 255.0f;
    // m2 is the highest channel and m1 the lowest; m1 is chosen so that their average is L.
    const float m2 = L <= 0.5f ? L * (1.0f + S) : L + S - L * S;
    const float m1 = 2.0f * L - m2;
    // Truncates instead of rounding, so a trip through HSL and back can lose a level.
    auto channel = [m1, m2](float x) { return int(qBound(0.0f, hslHue(m1, m2, x) * 255.0f, 255.0f)); };
    *r = channel(float(h + 120));
    *g = channel(float(h));
    *b = channel(float(h - 120));
}

// Goes from bytes to linear light, then to XYZ, then to Lab. The inputs are limited first because
// they index the table directly.
void rgbToLab(int red, int green, int blue, float* L, float* a, float* b)
{
    const double* rgb = g_pivotRgb.data();
    const double R = rgb[qBound(0, red, 255)], G = rgb[qBound(0, green, 255)], B = rgb[qBound(0, blue, 255)];
    const float X = float(0.4124 * R + 0.3576 * G + 0.1805 * B);
    const float Y = float(0.2126 * R + 0.7152 * G + 0.0722 * B);
    const float Z = float(0.0193 * R + 0.1192 * G + 0.9505 * B);
    const double* xyz = g_pivotXyz.data();
    // Each of X, Y and Z is divided by its white value to give a table position. White lands just
    // above 1000 in X and Z, where lookup1001 stops at the last entry, so it comes out neutral.
    const double fx = lookup1001(xyz, X / 95.047 * 1000.0);
    const double fy = lookup1001(xyz, Y / 100.0 * 1000.0);
    const double fz = lookup1001(xyz, Z / 108.883 * 1000.0);
    *L = float(std::max(0.0, 116.0 * fy - 16.0));
    *a = float(500.0 * (fx - fy));
    *b = float(200.0 * (fy - fz));
}

void labToRgb(float L, float a, float b, int* red, int* green, int* blue)
{
    const double fy = (L + 16.0) / 116.0;
    const double fx = a / 500.0 + fy;
    const double fz = fy - b / 200.0;
    const double fx3 = fx * fx * fx, fy3 = fy * fy * fy, fz3 = fz * fz * fz;
    // The linear branch undoes the low part of the pivot table, 7.787 being 903.3 / 116. Y can
    // test L itself, because the same limit lies at L of about 8.
    const double X = 95.047 * (fx3 > 0.008856 ? fx3 : (fx - 16.0 / 116.0) / 7.787);
    const double Y = 100.0 * (L > 0.008856 * 903.3 ? fy3 : L / 903.3);
    const double Z = 108.883 * (fz3 > 0.008856 ? fz3 : (fz - 16.0 / 116.0) / 7.787);
    xyzToRgb(float(X), float(Y), float(Z), red, green, blue);
}

void xyzToRgb(float X, float Y, float Z, int* red, int* green, int* blue)
{
    const double x = X / 100.0, y = Y / 100.0, z = Z / 100.0;
    // The upper limits keep the positions below inside the power table: 3.09 becomes about 997.
    // Negative values need no limit, as they take the linear branch and end at 0.
    const double c[3] = {std::min(3.09, 3.2406 * x - 1.5372 * y - 0.4986 * z),
                         std::min(1.93, -0.9689 * x + 1.8758 * y + 0.0415 * z),
                         std::min(1.21, 0.0557 * x - 0.2040 * y + 1.0570 * z)};
    const double* pow24 = g_pow24.data();
    int out[3];
    for (int i = 0; i < 3; ++i) {
        // The threshold lies at table position 1.01, so the steep first step of the table is never
        // interpolated. A value of 1 sits at position 322.6 and gives 1.055 - 0.055 = 1, that is
        // 255.
        const double v = c[i] > 0.0031308 ? lookup1001(pow24, c[i] * 1000.0 / 3.1) * 1.055 - 0.055 : c[i] * 12.92;
        // NaN input lands on 0 rather than reaching an int conversion.
        out[i] = v == v ? nearestByte(v * 255.0) : 0;
    }
    *red = out[0];
    *green = out[1];
    *blue = out[2];
}

// Weights are scaled by 256, and the added 128 rounds before the shift. Black gives y = 16, white
// 219 + 16 = 235, and greys give 128 in both chroma values because those weights sum to 0.
void rgbToYuv(int r, int g, int b, int* y, int* cb, int* cr)
{
    *y = qBound(0, ((66 * r + 129 * g + 25 * b + 128) >> 8) + 16, 255);
    *cb = qBound(0, ((-38 * r - 74 * g + 112 * b + 128) >> 8) + 128, 255);
    *cr = qBound(0, ((112 * r - 94 * g - 18 * b + 128) >> 8) + 128, 255);
}

// Each constant folds the removal of the offsets 16 and 128 and the rounding into one number: 298
// * 16 + 409 * 128 - 128 = 56992 for red.
void yuvToRgb(int y, int cb, int cr, int* r, int* g, int* b)
{
    *r = qBound(0, (298 * y + 409 * cr - 56992) >> 8, 255);
    *g = qBound(0, (298 * y - 100 * cb - 208 * cr + 34784) >> 8, 255);
    *b = qBound(0, (298 * y + 516 * cb - 70688) >> 8, 255);
}

// Unlike rgbToYuv, y uses the full 0 to 255 and u and v are centred on 0, so values of the two
// pairs of functions must not be mixed.
void rgbToYuvFloat(int r, int g, int b, float* y, float* u, float* v)
{
    *y = float(0.299 * r + 0.587 * g + 0.114 * b);
    *u = float(0.436 * b - 0.14713 * r - 0.28886 * g);
    *v = float(0.615 * r - 0.51499 * g - 0.10001 * b);
}

void yuvFloatToRgb(float y, float u, float v, int* r, int* g, int* b)
{
    *r = nearestByte(y + 1.13983 * v);
    *g = nearestByte(y - 0.39465 * u - 0.5806 * v);
    *b = nearestByte(y + 2.03211 * u);
}

// The conversion works in whole bytes, so the fractions come in steps of 1 / 255.
void rgbToCmyk(int red, int green, int blue, float* c, float* m, float* y, float* k)
{
    int ci = 0, mi = 0, yi = 0, ki = 0;
    IMG::rgbToCmykBytes(red, green, blue, &ci, &mi, &yi, &ki);
    *c = ci / 255.0f;
    *m = mi / 255.0f;
    *y = yi / 255.0f;
    *k = ki / 255.0f;
}

// The weights sum to 1, so a grey keeps its level; pure green gives 150.45 and then 150. They are
// not the weights of rgbToYuv.
int luminance(int r, int g, int b)
{
    const float v = 0.3f * float(r) + 0.59f * float(g) + 0.11f * float(b);
    return int(std::floor(v + 0.5f));
}

void setLum(int& red, int& green, int& blue, int lum)
{
    CoGradientPolyEngine::setLum(red, green, blue, lum);
}

double deltaE76(float L1, float a1, float b1, float L2, float a2, float b2)
{
    const double dL = double(L1) - L2, da = double(a1) - a2, db = double(b1) - b2;
    return std::sqrt(dL * dL + da * da + db * db);
}

// Only the chroma of the first colour enters the weights, so that colour is the reference and
// swapping the two can change the result.
double deltaE94(float L1, float a1, float b1, float L2, float a2, float b2)
{
    const double C1 = std::sqrt(double(a1) * a1 + double(b1) * b1);
    const double C2 = std::sqrt(double(a2) * a2 + double(b2) * b2);
    const double dC = C1 - C2;
    const double dL = double(L1) - L2, da = double(a1) - a2, db = double(b1) - b2;
    // Finds the hue part without an angle: what remains of the a and b difference once the chroma
    // difference is taken out. Rounding can push it just below 0, hence the limit.
    const double dH = std::sqrt(std::max(0.0, da * da + db * db - dC * dC));
    const double tc = dC / (1.0 + 0.045 * C1);
    const double th = dH / (1.0 + 0.015 * C1);
    return std::sqrt(dL * dL + tc * tc + th * th);
}

double deltaE2000(float L1, float a1, float b1, float L2, float a2, float b2)
{
    const double pow25_7 = 6103515625.0; // 25^7
    const double C1 = std::sqrt(double(a1) * a1 + double(b1) * b1);
    const double C2 = std::sqrt(double(a2) * a2 + double(b2) * b2);
    const double Cm7 = std::pow((C1 + C2) / 2.0, 7.0);
    // G stretches the a axis, by nearly half for colours close to grey and hardly at all for
    // strong ones. The added 25^7 keeps the divisor above 0 when both chromas are 0.
    const double G = 0.5 * (1.0 - std::sqrt(Cm7 / (Cm7 + pow25_7)));
    const double a1p = a1 * (1.0 + G), a2p = a2 * (1.0 + G);
    const double C1p = std::sqrt(a1p * a1p + double(b1) * b1);
    const double C2p = std::sqrt(a2p * a2p + double(b2) * b2);
    const double h1p = (a1p == 0.0 && b1 == 0.0f) ? 0.0 : hueAngle(a1p, b1);
    const double h2p = (a2p == 0.0 && b2 == 0.0f) ? 0.0 : hueAngle(a2p, b2);

    const double dLp = double(L2) - L1;
    const double dCp = C2p - C1p;
    const double cc = C1p * C2p;
    double dhp = 0.0;
    double hmp = 0.0;
    // With a grey on either side both hue values stay 0. This does not affect the result, since
    // dHp is then 0 and cancels every term that uses the mean hue.
    if (cc != 0.0) {
        dhp = h2p - h1p;
        // Takes the short way round the circle. Hues 350 and 10 differ by -340, which becomes 20,
        // and their mean of 180 is turned to 0.
        if (dhp > 180.0)
            dhp -= 360.0;
        else if (dhp < -180.0)
            dhp += 360.0;
        hmp = (h1p + h2p) / 2.0;
        if (std::abs(h1p - h2p) > 180.0)
            hmp += (h1p + h2p < 360.0) ? 180.0 : -180.0;
    }
    const double dHp = 2.0 * std::sqrt(cc) * std::sin(radians(dhp / 2.0));

    const double Lm = (double(L1) + L2) / 2.0;
    const double Cmp = (C1p + C2p) / 2.0;
    const double T = 1.0 - 0.17 * std::cos(radians(hmp - 30.0)) + 0.24 * std::cos(radians(2.0 * hmp)) +
                     0.32 * std::cos(radians(3.0 * hmp + 6.0)) - 0.20 * std::cos(radians(4.0 * hmp - 63.0));
    // A bell curve around hue 275, in the blues; it makes RT matter there and fade elsewhere.
    const double dTheta = 30.0 * std::exp(-((hmp - 275.0) / 25.0) * ((hmp - 275.0) / 25.0));
    const double Cmp7 = std::pow(Cmp, 7.0);
    const double RC = 2.0 * std::sqrt(Cmp7 / (Cmp7 + pow25_7));
    const double l50 = (Lm - 50.0) * (Lm - 50.0);
    const double SL = 1.0 + 0.015 * l50 / std::sqrt(20.0 + l50);
    const double SC = 1.0 + 0.045 * Cmp;
    const double SH = 1.0 + 0.015 * Cmp * T;
    const double RT = -std::sin(radians(2.0 * dTheta)) * RC;
    const double tl = dLp / SL, tc = dCp / SC, th = dHp / SH;
    // The last term couples chroma and hue and can be negative, which is why dCp and dHp keep
    // their signs.
    return std::sqrt(tl * tl + tc * tc + th * th + RT * tc * th);
}

// The weights come from the first colour alone, so it is the reference here too.
double deltaECmc(float L1, float a1, float b1, float L2, float a2, float b2)
{
    const double C1 = std::sqrt(double(a1) * a1 + double(b1) * b1);
    const double C2 = std::sqrt(double(a2) * a2 + double(b2) * b2);
    const double H1 = hueAngle(a1, b1);
    const double C1_4 = C1 * C1 * C1 * C1;
    // Near 0 for greys and close to 1 for strong colours, so the hue-dependent T counts for little
    // when the hue itself is vague.
    const double F = std::sqrt(C1_4 / (C1_4 + 1900.0));
    const double T = (H1 >= 164.0 && H1 <= 345.0) ? 0.56 + std::abs(0.2 * std::cos(radians(H1 + 168.0)))
                                                  : 0.36 + std::abs(0.4 * std::cos(radians(H1 + 35.0)));
    const double SL = L1 < 16.0f ? 0.511 : 0.040975 * L1 / (1.0 + 0.01765 * L1);
    const double SC = 0.0638 * C1 / (1.0 + 0.0131 * C1) + 0.638;
    const double SH = SC * (F * T + 1.0 - F);
    const double dC = C1 - C2, dL = double(L1) - L2, da = double(a1) - a2, db = double(b1) - b2;
    // Rounding can make the hue term slightly negative; its root must not turn the result NaN.
    const double dH = std::sqrt(std::max(0.0, da * da + db * db - dC * dC));
    // Lightness is divided by twice its weight, so it counts half as much as chroma: the 2:1 form
    // of the formula.
    const double tc = dC / SC, tl = dL / (2.0 * SL), th = dH / SH;
    return std::sqrt(tc * tc + tl * tl + th * th);
}

// For DeltaE94 and DeltaECmc the reference colour has to be passed first.
double deltaE(int type, float L1, float a1, float b1, float L2, float a2, float b2)
{
    switch (type) {
    case DeltaE94: return deltaE94(L1, a1, b1, L2, a2, b2);
    case DeltaE2000: return deltaE2000(L1, a1, b1, L2, a2, b2);
    case DeltaECmc: return deltaECmc(L1, a1, b1, L2, a2, b2);
    default: return deltaE76(L1, a1, b1, L2, a2, b2);
    }
}

const float* saturationGainTable()
{
    return kSaturationGains;
}

// The first call may build the table; later ones return the same pointer, so a loop can fetch it
// once beforehand.
const double* pivotRgbTable()
{
    return g_pivotRgb.data();
}

const double* pivotXyzTable()
{
    return g_pivotXyz.data();
}

const double* pow24Table()
{
    return g_pow24.data();
}

} // namespace ColorUtil
