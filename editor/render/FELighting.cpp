/*
 * Treats a float height map as a surface and works out one brightness byte per pixel from the
 * angle between the local slope and the light. computeLighting and computeLightingRows both go
 * through withLighting, which builds a short-lived filter, light and effect, lets prepareLighting
 * fill the two shared records and light the border pixels, and then calls back. The callback runs
 * lightRows in bands over the interior rows, through the sixteen-pixel step where possible and
 * lightPixel elsewhere. Bands read neighbouring rows but write separate ones, so the heights must
 * not change until all bands are done; storeIntensities may overwrite them only after that.
 */
#include "editor/render/FELighting.h"

#include "imageworker/ImageKernels.h"
#include "imageworker/ThreadUtil.h"

#include <QVariantMap>

#include <atomic>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>

#if defined(__x86_64__) || defined(__i386__)
// Guards everything specific to x86. Elsewhere lightRows lights each interior pixel through
// lightPixel.
#define DMX_LIGHT_AVX512 1
#include <immintrin.h>
#endif

namespace WebCore {

namespace {

// These factors even out the different kernels, so that a slope gives the same normal at a corner,
// an edge and inside. For heights rising by 1 per pixel in x, the corner sum is 3, the top row's
// 6, the left column's 4 and the interior's 8; times 2/3, 1/3, 1/2 and 1/4 each gives 2. The sign
// is negative because a normal leans away from the rising side.
constexpr float CornerFactor = -2.0f / 3.0f;
constexpr float OneThird = -1.0f / 3.0f;
constexpr float OneHalf = -1.0f / 2.0f;
constexpr float InteriorFactor = -1.0f / 4.0f;

// Undoes the sRGB curve for a component in 0..1: linear near black, a power above that. 0 and 1
// map to themselves, 0.5 becomes about 0.214.
float linearFromSrgb(float c)
{
    if (c <= 0.04045f)
        return c / 12.92f;
    return std::clamp(std::pow((c + 0.055f) / 1.055f, 2.4f), 0.0f, 1.0f);
}

// Atomic because band threads read it while another thread may switch it; relaxed order is enough,
// as no other data depends on it.
std::atomic<bool> s_vectorRows{true};

// What every interior pixel of a diffuse, distantly lit row shares.
struct FlatLight {
    // lightRows fills this by position and all members are floats, so reordering them compiles
    // without complaint and mixes up the values. flatStrength is the unclamped strength of a pixel
    // without slope.
    float factor, scale, lx, ly, lz, diffuse, lengthL, colour, flatStrength;
};

#if defined(DMX_LIGHT_AVX512)
bool hasAvx512()
{
    // The processor is probed once, while the switch is read at each call. The DQ subset is needed
    // for the bitwise and on float vectors, the F subset for the rest.
    static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
    return has && s_vectorRows.load(std::memory_order_relaxed);
}

// GCC 12 takes the intrinsics' undefined start values for uninitialised reads.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
// lightPixel for interior pixels x .. of row y, sixteen a step, in the same float operations in
// the same order (sqrt and division are exactly rounded in both). Returns where it stopped.
__attribute__((target("avx512f,avx512dq"))) int lightRowAvx512(const float* heights, uchar* out, int width, int y,
                                                               int x, int lastColumn, const FlatLight& l)
{
    // Needs a row above and one below, so y must lie in 1 .. last row - 1; lightRows clamps its
    // range to that.
    const float* up = heights + qint64(y - 1) * width;
    const float* mid = heights + qint64(y) * width;
    const float* down = heights + qint64(y + 1) * width;
    const __m512 two = _mm512_set1_ps(2.0f), one = _mm512_set1_ps(1.0f), zero = _mm512_setzero_ps();
    const __m512 epsilon = _mm512_set1_ps(std::numeric_limits<float>::epsilon());
    // Clears the sign bit, which gives the absolute value for the flatness test.
    const __m512 signless = _mm512_castsi512_ps(_mm512_set1_epi32(0x7fffffff));
    const __m512 factor = _mm512_set1_ps(l.factor), scale = _mm512_set1_ps(l.scale);
    const __m512 lx = _mm512_set1_ps(l.lx), ly = _mm512_set1_ps(l.ly), lz = _mm512_set1_ps(l.lz);
    const __m512 diffuse = _mm512_set1_ps(l.diffuse), lengthL = _mm512_set1_ps(l.lengthL);
    const __m512 colour = _mm512_set1_ps(l.colour), full = _mm512_set1_ps(255.0f);
    const __m512 flatStrength = _mm512_set1_ps(l.flatStrength);
    // The right neighbour of the step's last pixel is x + 16, so this bound keeps reads within the
    // row. With a width of 40 (lastColumn 39), steps start at 1 and 17, and 33 is returned for the
    // scalar loop to finish.
    for (; x + 16 <= lastColumn; x += 16) {
        const __m512 t0 = _mm512_loadu_ps(up + x - 1), t1 = _mm512_loadu_ps(up + x), t2 = _mm512_loadu_ps(up + x + 1);
        const __m512 m0 = _mm512_loadu_ps(mid + x - 1), m2 = _mm512_loadu_ps(mid + x + 1);
        const __m512 b0 = _mm512_loadu_ps(down + x - 1), b1 = _mm512_loadu_ps(down + x);
        const __m512 b2 = _mm512_loadu_ps(down + x + 1);
        const __m512 n0 = _mm512_sub_ps(_mm512_add_ps(_mm512_add_ps(t2, _mm512_mul_ps(two, m2)), b2),
                                        _mm512_add_ps(_mm512_add_ps(t0, _mm512_mul_ps(two, m0)), b0));
        const __m512 n1 = _mm512_sub_ps(_mm512_add_ps(_mm512_add_ps(b0, _mm512_mul_ps(two, b1)), b2),
                                        _mm512_add_ps(_mm512_add_ps(t0, _mm512_mul_ps(two, t1)), t2));
        // Tested on the raw differences, before factor and scale, exactly as lightPixel does;
        // otherwise the two ways could disagree on nearly flat pixels.
        const __mmask16 flat = _mm512_cmp_ps_mask(_mm512_and_ps(n0, signless), epsilon, _CMP_LT_OQ) &
                               _mm512_cmp_ps_mask(_mm512_and_ps(n1, signless), epsilon, _CMP_LT_OQ);
        const __m512 nx = _mm512_mul_ps(_mm512_mul_ps(factor, n0), scale);
        const __m512 ny = _mm512_mul_ps(_mm512_mul_ps(factor, n1), scale);
        // The normal's z is fixed at 1, hence the added one here and the unmultiplied lz in the
        // dot product below.
        const __m512 lengthN =
            _mm512_sqrt_ps(_mm512_add_ps(_mm512_add_ps(_mm512_mul_ps(nx, nx), _mm512_mul_ps(ny, ny)), one));
        __m512 strength = _mm512_div_ps(
            _mm512_mul_ps(_mm512_add_ps(_mm512_add_ps(_mm512_mul_ps(nx, lx), _mm512_mul_ps(ny, ly)), lz), diffuse),
            _mm512_mul_ps(lengthN, lengthL));
        strength = _mm512_mask_mov_ps(strength, flat, flatStrength);
        // A value that compares unordered with itself is NaN; it becomes 0, as in lightPixel.
        strength = _mm512_mask_mov_ps(strength, _mm512_cmp_ps_mask(strength, strength, _CMP_UNORD_Q), zero);
        strength = _mm512_min_ps(_mm512_max_ps(strength, zero), one);
        const __m512 value = _mm512_mul_ps(_mm512_mul_ps(strength, colour), full);
        // Conversion truncates like the int cast in lightPixel, so 127.5 is stored as 127. The
        // clamp above and a colour of at most 1 keep values within 0..255, so narrowing to bytes
        // loses nothing.
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + qint64(y) * width + x),
                         _mm512_cvtepi32_epi8(_mm512_cvttps_epi32(value)));
    }
    return x;
}
#pragma GCC diagnostic pop
#endif

} // namespace

void setLightRowsVectorRoad(bool on)
{
    s_vectorRows.store(on, std::memory_order_relaxed);
}

Filter::Filter(const QTransform& absoluteTransform)
    : m_absoluteTransform(absoluteTransform)
{
}

Filter::~Filter()
{
    m_sourceImage = QImage();
}

// The resolution starts at 0 x 0, so the result is an empty size until setFilterResolution has
// been called.
QSizeF Filter::scaledByFilterResolution(QSizeF size) const
{
    return QSizeF(float(size.width()) * float(m_filterResolution.width()),
                  float(size.height()) * float(m_filterResolution.height()));
}

SVGFilter::SVGFilter(const QTransform& absoluteTransform, const QRectF& sourceDrawingRegion,
                     const QRectF& targetBoundingBox, const QRectF& filterRegion, bool effectBoundingBoxMode)
    : Filter(absoluteTransform)
    , m_sourceDrawingRegion(sourceDrawingRegion)
    , m_targetBoundingBox(targetBoundingBox)
    , m_filterRegion(filterRegion)
    , m_effectBoundingBoxMode(effectBoundingBoxMode)
{
    // mapRect returns the bounding rectangle, so under a rotation the absolute region is larger
    // than the rotated one.
    const QRectF mapped = absoluteTransform.mapRect(filterRegion);
    // The regions are kept in floats.
    m_absoluteFilterRegion = QRectF(float(mapped.x()), float(mapped.y()), float(mapped.width()), float(mapped.height()));
}

// Scales in three steps: fraction of the target box (in that mode only), filter resolution, then
// the stretch from filter region to absolute region. A width of 0.5 with a box 200 wide,
// resolution 1 and a region mapped from 100 to 300 gives 0.5 * 200 * 1 * 3 = 300.
QSizeF SVGFilter::scaledByFilterResolution(QSizeF size) const
{
    if (m_effectBoundingBoxMode)
        size = QSizeF(float(size.width()) * float(m_targetBoundingBox.width()),
                      float(size.height()) * float(m_targetBoundingBox.height()));
    size = Filter::scaledByFilterResolution(size);
    // A region without extent yields 0 instead of a division by zero.
    const double sx = m_filterRegion.width() != 0 ? m_absoluteFilterRegion.width() / m_filterRegion.width() : 0;
    const double sy = m_filterRegion.height() != 0 ? m_absoluteFilterRegion.height() / m_filterRegion.height() : 0;
    return QSizeF(float(size.width() * sx), float(size.height() * sy));
}

FilterEffect::FilterEffect(Filter* filter)
    : m_filter(filter)
{
}

// Only the result buffers are owned. The filter and the input effects are left alone and must be
// freed by whoever made them.
FilterEffect::~FilterEffect()
{
    delete m_imageResult;
    delete m_unmultipliedResult;
    delete m_premultipliedResult;
    m_inputEffects.clear();
}

// Converting an out-of-range double to int is undefined in C++, so the limits are tested first:
// 3e9 gives 2147483647, NaN gives 0. Fractions are cut towards zero.
int FilterEffect::saturatedInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= 2147483648.0)
        return std::numeric_limits<int>::max();
    if (value <= -2147483648.0)
        return std::numeric_limits<int>::min();
    return int(value);
}

// Rounds outwards: x = 1.2 with width 3.5 spans 1.2 .. 4.7 and becomes left 1, right 5, width 4. A
// negative extent ends up as 0.
QRect FilterEffect::enclosingIntRect(const QRectF& rect)
{
    const int left = saturatedInt(std::floor(rect.x()));
    const int top = saturatedInt(std::floor(rect.y()));
    const int right = saturatedInt(std::ceil(rect.x() + rect.width()));
    const int bottom = saturatedInt(std::ceil(rect.y() + rect.height()));
    // 64-bit: a saturated corner pair would overflow the width in int.
    const qint64 w = qint64(right) - left, h = qint64(bottom) - top;
    return QRect(left, top, int(std::clamp<qint64>(w, 0, std::numeric_limits<int>::max())),
                 int(std::clamp<qint64>(h, 0, std::numeric_limits<int>::max())));
}

void FilterEffect::determineAbsolutePaintRect()
{
    QRect united;
    for (FilterEffect* input : m_inputEffects) {
        if (input)
            united = united.united(input->absolutePaintRect());
    }
    const QRect bounds = enclosingIntRect(m_maxEffectRect);
    // Without inputs the union is a null rectangle: clipping then gives an empty result, while
    // uniting gives the bounds themselves.
    m_absolutePaintRect = m_clipsToBounds ? united.intersected(bounds) : united.united(bounds);
}

QString FilterEffect::describe(int, const QString& text) const
{
    return text;
}

DistantLightSource::DistantLightSource(int kind, float azimuth, float elevation)
    : LightSource(kind)
    , m_azimuth(azimuth)
    , m_elevation(elevation)
{
}

// Converts the two angles in degrees to a vector pointing towards the light. Azimuth 0 with
// elevation 30 gives about (0.866, 0, 0.5); azimuth 90 points along +y, which is towards higher
// rows. The length is 1 by construction, so it is set rather than computed.
void DistantLightSource::preparePaintingData(const FELighting&, PaintingData& paintingData) const
{
    const float a = m_azimuth * 0.017453292f;
    const float e = m_elevation * 0.017453292f;
    paintingData.lightVector[0] = std::cos(a) * std::cos(e);
    paintingData.lightVector[1] = std::sin(a) * std::cos(e);
    paintingData.lightVector[2] = std::sin(e);
    paintingData.lightVectorLength = 1.0f;
}

LightSource::ComputedLighting DistantLightSource::lightingAt(const PaintingData& paintingData, float, float,
                                                             float) const
{
    // A distant light is the same everywhere.
    ComputedLighting lit;
    std::copy(paintingData.lightVector, paintingData.lightVector + 3, lit.lightVector);
    std::copy(paintingData.colorVector, paintingData.colorVector + 3, lit.colorVector);
    lit.lightVectorLength = paintingData.lightVectorLength;
    return lit;
}

// Returns whether the value changed. A PaintingData that is already prepared keeps the old
// direction until preparePaintingData runs again.
bool DistantLightSource::setAzimuth(float azimuth)
{
    if (m_azimuth == azimuth)
        return false;
    m_azimuth = azimuth;
    return true;
}

bool DistantLightSource::setElevation(float elevation)
{
    if (m_elevation == elevation)
        return false;
    m_elevation = elevation;
    return true;
}

// Takes ownership of light, which must come from new because the destructor and setLightSource
// delete it. The filter is only referenced.
FELighting::FELighting(Filter* filter, int lightingType, quint64 lightingColor, float surfaceScale,
                       float diffuseConstant, float specularConstant, float specularExponent, float kernelUnitLengthX,
                       float kernelUnitLengthY, LightSource* light)
    : FilterEffect(filter)
    , m_lightingType(lightingType)
    , m_lightSource(light)
    , m_lightingColor(lightingColor)
    , m_surfaceScale(surfaceScale)
    , m_diffuseConstant(diffuseConstant)
    , m_specularConstant(specularConstant)
    , m_specularExponent(specularExponent)
    , m_kernelUnitLengthX(kernelUnitLengthX)
    , m_kernelUnitLengthY(kernelUnitLengthY)
{
}

FELighting::~FELighting()
{
    delete m_lightSource;
}

void FELighting::setLightSource(LightSource* light)
{
    // Without this test, setting the current light again would delete it and keep a dangling
    // pointer.
    if (light == m_lightSource)
        return;
    delete m_lightSource;
    m_lightSource = light;
}

// Unlike the base class, this ignores the inputs: the light covers the whole maximum rectangle,
// even where an input has nothing.
void FELighting::determineAbsolutePaintRect()
{
    setAbsolutePaintRect(enclosingIntRect(maxEffectRect()));
}

// offset counts bytes, not floats, and is not checked against the buffer. memcpy reads the float
// without assuming alignment of the char data.
float FELighting::heightAt(const LightingData& data, int offset) const
{
    float h;
    std::memcpy(&h, data.heights->constData() + offset, sizeof h);
    return h;
}

// Lights one pixel from the raw kernel sums in normal: factors and surface scale turn them into a
// normal with z = 1, and the strength comes from its cosine with the light (diffuse) or with the
// halfway vector (specular). offset is the byte offset of the pixel's height. A change to the
// diffuse arithmetic must be repeated in lightRowAvx512, or the two give different bytes.
void FELighting::lightPixel(int offset, LightingData& data, const PaintingData& paintingData, int x, int y,
                            float factorX, float factorY, const float normal[2], float height) const
{
    const float s = data.scaledSurfaceScale;
    const LightSource::ComputedLighting lit = m_lightSource->lightingAt(paintingData, float(x), float(y), height * s);
    const float* L = lit.lightVector;
    const float lengthL = lit.lightVectorLength;
    const float epsilon = std::numeric_limits<float>::epsilon();
    float strength;
    if (std::fabs(normal[0]) < epsilon && std::fabs(normal[1]) < epsilon) {
        if (m_lightingType == Diffuse) {
            // With the normal straight up only the light's z counts: elevation 30 and a constant
            // of 1 give 0.5, stored as 127 with full colour.
            strength = L[2] * m_diffuseConstant / lengthL;
        } else {
            // The viewer is taken to be straight above, so the halfway vector is the light vector
            // with its own length added to z. A light overhead gives a cosine of 1.
            const float hz = L[2] + lengthL;
            const float lengthH = std::sqrt(L[0] * L[0] + L[1] * L[1] + hz * hz);
            const float cosine = hz / lengthH;
            strength = m_specularExponent == 1.0f ? m_specularConstant * cosine
                                                  : m_specularConstant * std::pow(cosine, m_specularExponent);
        }
    } else {
        const float nx = factorX * normal[0] * s;
        const float ny = factorY * normal[1] * s;
        const float lengthN = std::sqrt(nx * nx + ny * ny + 1.0f);
        if (m_lightingType == Diffuse) {
            // With the light at azimuth 0, elevation 30 and a constant of 1, a slope facing it (nx
            // = 1, ny = 0) gives (0.866 + 0.5) / 1.414 = 0.966, stored as 246. The opposite slope
            // (nx = -1) gives -0.26, which the clamp below turns into 0.
            strength = (nx * L[0] + ny * L[1] + L[2]) * m_diffuseConstant / (lengthN * lengthL);
        } else {
            const float hx = L[0], hy = L[1], hz = L[2] + lengthL;
            const float lengthH = std::sqrt(hx * hx + hy * hy + hz * hz);
            const float cosine = (nx * hx + ny * hy + hz) / (lengthN * lengthH);
            strength = m_specularExponent == 1.0f ? m_specularConstant * cosine
                                                  : m_specularConstant * std::pow(cosine, m_specularExponent);
        }
    }
    // NaN (a zero-length vector) lights nothing rather than reaching the byte conversion.
    strength = std::isnan(strength) ? 0.0f : std::clamp(strength, 0.0f, 1.0f);
    // Only the first colour component, red, reaches the output, since there is one byte per pixel.
    const float value = strength * lit.colorVector[0] * 255.0f;
    data.output->data()[offset / 4] = char(uchar(int(value)));
}

// Must run before lightRows: it fills both records and lights the outermost rows and columns,
// which lightRows never touches. data keeps a pointer to heights, so that array must outlive it.
// For a map under 3 in either direction the records stay as they were, and lightRows does nothing
// with a fresh one.
void FELighting::prepareLighting(const QByteArray& heights, int width, int height, LightingData& data,
                                 PaintingData& paintingData) const
{
    if (width < 3 || height < 3)
        return;
    data.heights = &heights;
    // One byte per 4-byte height. Interior bytes carry no meaning until lightRows has written
    // them.
    data.intensities.resize(heights.size() / 4);
    // Points into the same record, so a copy of data would still write to the original's
    // intensities.
    data.output = &data.intensities;
    // Heights run to 255, so a height of 255 stands surfaceScale units tall.
    data.scaledSurfaceScale = m_surfaceScale / 255.0f;
    data.rowStride = width * 4;
    data.lastColumn = width - 1;
    data.lastRow = height - 1;

    // The colour sits in the upper 32 bits as ARGB; its alpha and the lower half are not read.
    const quint32 argb = quint32(m_lightingColor >> 32);
    float colour[3] = {((argb >> 16) & 0xff) / 255.0f, ((argb >> 8) & 0xff) / 255.0f, (argb & 0xff) / 255.0f};
    for (float& c : colour) {
        if (operatingColorSpace() == 1)
            c = linearFromSrgb(c);
        // The vector's components travel as given.
    }
    std::copy(colour, colour + 3, paintingData.colorVector);
    // Has to come before the first light call below, as lightPixel takes the direction from
    // paintingData.
    m_lightSource->preparePaintingData(*this, paintingData);

    const int last = width - 1, bottom = height - 1;
    auto at = [&](int x, int y) { return heightAt(data, (y * width + x) * 4); };
    auto light = [&](int x, int y, float fx, float fy, float nx, float ny) {
        const float normal[2] = {nx, ny};
        lightPixel((y * width + x) * 4, data, paintingData, x, y, fx, fy, normal, at(x, y));
    };

    // Corners.
    light(0, 0, CornerFactor, CornerFactor, -2 * at(0, 0) + 2 * at(1, 0) - at(0, 1) + at(1, 1),
          -2 * at(0, 0) - at(1, 0) + 2 * at(0, 1) + at(1, 1));
    light(last, 0, CornerFactor, CornerFactor, -2 * at(last - 1, 0) + 2 * at(last, 0) - at(last - 1, 1) + at(last, 1),
          -at(last - 1, 0) - 2 * at(last, 0) + at(last - 1, 1) + 2 * at(last, 1));
    light(0, bottom, CornerFactor, CornerFactor,
          -at(0, bottom - 1) + at(1, bottom - 1) - 2 * at(0, bottom) + 2 * at(1, bottom),
          -2 * at(0, bottom - 1) - at(1, bottom - 1) + 2 * at(0, bottom) + at(1, bottom));
    light(last, bottom, CornerFactor, CornerFactor,
          -at(last - 1, bottom - 1) + at(last, bottom - 1) - 2 * at(last - 1, bottom) + 2 * at(last, bottom),
          -at(last - 1, bottom - 1) - 2 * at(last, bottom - 1) + at(last - 1, bottom) + 2 * at(last, bottom));

    // First and last row.
    for (int x = 1; x < last; ++x) {
        // Corners are left out here because they have kernels of their own. No row lies above, so
        // y is the difference of two adjacent rows (factor 1/2), while x still spans two pixels
        // (factor 1/3).
        light(x, 0, OneThird, OneHalf, -2 * at(x - 1, 0) + 2 * at(x + 1, 0) - at(x - 1, 1) + at(x + 1, 1),
              -at(x - 1, 0) - 2 * at(x, 0) - at(x + 1, 0) + at(x - 1, 1) + 2 * at(x, 1) + at(x + 1, 1));
    }
    for (int x = 1; x < last; ++x) {
        const int y = bottom;
        light(x, y, OneThird, OneHalf, -at(x - 1, y - 1) + at(x + 1, y - 1) - 2 * at(x - 1, y) + 2 * at(x + 1, y),
              -at(x - 1, y - 1) - 2 * at(x, y - 1) - at(x + 1, y - 1) + at(x - 1, y) + 2 * at(x, y) + at(x + 1, y));
    }
    // First and last column.
    for (int y = 1; y < bottom; ++y) {
        light(0, y, OneHalf, OneThird,
              -at(0, y - 1) + at(1, y - 1) - 2 * at(0, y) + 2 * at(1, y) - at(0, y + 1) + at(1, y + 1),
              -2 * at(0, y - 1) - at(1, y - 1) + 2 * at(0, y + 1) + at(1, y + 1));
    }
    for (int y = 1; y < bottom; ++y) {
        const int x = last;
        light(x, y, OneHalf, OneThird,
              -at(x - 1, y - 1) + at(x, y - 1) - 2 * at(x - 1, y) + 2 * at(x, y) - at(x - 1, y + 1) + at(x, y + 1),
              -at(x - 1, y - 1) - 2 * at(x, y - 1) + at(x - 1, y + 1) + 2 * at(x, y + 1));
    }
}

// Lights the interior pixels of rows firstRow up to but not including endRow, clamped so the
// border from prepareLighting survives. Calls with separate row ranges can run at the same time,
// since each writes only the bytes of its own rows.
void FELighting::lightRows(LightingData& data, const PaintingData& paintingData, int firstRow, int endRow) const
{
    if (!data.heights || data.rowStride <= 0)
        return;
    const int width = data.rowStride / 4;
    firstRow = std::max(firstRow, 1);
    endRow = std::min(endRow, data.lastRow);
#if defined(DMX_LIGHT_AVX512)
    // A distant light is the same at every pixel, so diffuse rows can be lit many pixels a step.
    const bool wide = m_lightingType == Diffuse && dynamic_cast<const DistantLightSource*>(m_lightSource) &&
                      data.output && data.output->size() >= qint64(width) * (data.lastRow + 1) &&
                      data.heights->size() / 4 >= qint64(width) * (data.lastRow + 1) && hasAvx512();
    FlatLight flat{};
    if (wide) {
        // The position passed is irrelevant, because a distant light ignores it.
        const LightSource::ComputedLighting lit = m_lightSource->lightingAt(paintingData, 0, 0, 0);
        flat = {InteriorFactor, data.scaledSurfaceScale, lit.lightVector[0], lit.lightVector[1], lit.lightVector[2],
                m_diffuseConstant, lit.lightVectorLength, lit.colorVector[0],
                lit.lightVector[2] * m_diffuseConstant / lit.lightVectorLength};
    }
#endif
    for (int y = firstRow; y < endRow; ++y) {
        auto at = [&](int x, int row) { return heightAt(data, (row * width + x) * 4); };
        int x = 1;
#if defined(DMX_LIGHT_AVX512)
        // Returns the first column not lit; the loop below finishes the fewer than sixteen that
        // remain, or the whole row if it is too short for a step.
        if (wide)
            x = lightRowAvx512(reinterpret_cast<const float*>(data.heights->constData()),
                               reinterpret_cast<uchar*>(data.output->data()), width, y, x, data.lastColumn, flat);
#endif
        // The window slides right: each step reads only the next column's three heights.
        float top[3] = {at(x - 1, y - 1), at(x, y - 1), 0};
        // The window is loaded only now because the vector step may have moved x.
        float mid[3] = {at(x - 1, y), at(x, y), 0};
        float low[3] = {at(x - 1, y + 1), at(x, y + 1), 0};
        for (; x < data.lastColumn; ++x) {
            top[2] = at(x + 1, y - 1);
            mid[2] = at(x + 1, y);
            low[2] = at(x + 1, y + 1);
            // Right column minus left column, then lower row minus upper row, with the middle
            // entries weighted twice.
            const float normal[2] = {(top[2] + 2 * mid[2] + low[2]) - (top[0] + 2 * mid[0] + low[0]),
                                     (low[0] + 2 * low[1] + low[2]) - (top[0] + 2 * top[1] + top[2])};
            lightPixel((y * width + x) * 4, data, paintingData, x, y, InteriorFactor, InteriorFactor, normal, mid[1]);
            // The order matters: moving [2] into [1] first would lose the middle column and leave
            // the new one in both places.
            top[0] = top[1], top[1] = top[2];
            mid[0] = mid[1], mid[1] = mid[2];
            low[0] = low[1], low[1] = low[2];
        }
    }
}

FEDiffuseLighting::FEDiffuseLighting(Filter* filter, quint64 lightingColor, float surfaceScale,
                                     float diffuseConstant, float kernelUnitLengthX, float kernelUnitLengthY,
                                     LightSource* light)
    : FELighting(filter, Diffuse, lightingColor, surfaceScale, diffuseConstant, 0, 0, kernelUnitLengthX,
                 kernelUnitLengthY, light)
{
}

// The caller owns the returned effect and the effect owns light; the filter stays the caller's and
// has to be deleted separately.
FEDiffuseLighting* FEDiffuseLighting::create(Filter* filter, quint64 lightingColor, float surfaceScale,
                                             float diffuseConstant, float kernelUnitLengthX, float kernelUnitLengthY,
                                             LightSource* light)
{
    return new FEDiffuseLighting(filter, lightingColor, surfaceScale, diffuseConstant, kernelUnitLengthX,
                                 kernelUnitLengthY, light);
}

// Replaces byte 0 of each height and leaves the other three, so the cells can no longer be read as
// heights. It must wait until all rows are lit, because lightRows reads the neighbouring rows as
// floats. The const_cast writes to the array given to prepareLighting, so that array must really
// be modifiable.
void FEDiffuseLighting::storeIntensities(int width, int height, LightingData& data) const
{
    if (data.rowStride == 0 || !data.heights)
        return;
    auto* heights = const_cast<QByteArray*>(data.heights);
    const qint64 count = std::min<qint64>(qint64(width) * height, std::min<qint64>(data.intensities.size(),
                                                                                  heights->size() / 4));
    // Taken once before the bands start, so any detaching happens here and not on several threads.
    char* cells = heights->data();
    const char* intensities = data.intensities.constData();
    ThreadUtil::runBandsShared(height, [&](int start, int end) {
        const qint64 last = std::min<qint64>(count, qint64(end) * width);
        for (qint64 i = qint64(start) * width; i < last; ++i)
            cells[i * 4] = intensities[i];
    });
}

} // namespace WebCore

namespace {

// The band's "light" entry is the effect, not the light source, and must have been stored from an
// FELighting pointer, as void* keeps no type. A missing entry reads as null and ends the call.
void drawLightKernel(ImageThreadWorkerReq*, QVariantMap* band, ThreadUtil::ImageThreadWorker*)
{
    const auto* effect = static_cast<const WebCore::FELighting*>(band->value(QStringLiteral("light")).value<void*>());
    auto* data = static_cast<WebCore::LightingData*>(band->value(QStringLiteral("lightingdata")).value<void*>());
    const auto* painting =
            static_cast<const WebCore::PaintingData*>(band->value(QStringLiteral("paintingdata")).value<void*>());
    if (!effect || !data || !painting)
        return;
    // Bands count interior rows from 0, so startN 0 and endN 10 light rows 1 to 10 of the map.
    effect->lightRows(*data, *painting, band->value(QStringLiteral("startN")).toInt() + 1,
                      band->value(QStringLiteral("endN")).toInt() + 1);
}

} // namespace

namespace {

// The diffuse effect of computeLighting with its light; lit(effect, data, painting) runs once
// the edges are lit.
template <typename Lit>
void withLighting(const QByteArray& heights, int width, int height, float azimuth, float elevation,
                  double surfaceScale, Lit&& lit)
{
    static std::once_flag registered;
    // Registers the kernel on the first call only, even when several threads arrive together.
    std::call_once(registered, [] { ThreadUtil::registerImageKernel(QStringLiteral("DrawLight"), drawLightKernel); });
    const QRectF imageRect(0, 0, width, height);
    auto* filter = new WebCore::SVGFilter(QTransform(), imageRect, imageRect, imageRect, false);
    auto* light = new WebCore::DistantLightSource(0, azimuth, elevation);
    // Full red becomes exactly 1 after linearisation, so the stored byte is simply the strength
    // times 255.
    const quint64 colour = (quint64(0xffff0000u) << 32) | 3u;
    WebCore::FEDiffuseLighting* effect =
            WebCore::FEDiffuseLighting::create(filter, colour, float(surfaceScale), 1.0f, 1.0f, 1.0f, light);
    effect->setAbsolutePaintRect(QRect(0, 0, width, height));
    effect->setMaxEffectRect(imageRect);

    auto* data = new WebCore::LightingData;
    WebCore::PaintingData painting;
    effect->prepareLighting(heights, width, height, *data, painting);
    lit(*effect, *data, painting);

    delete data;
    // This also deletes light. All three objects are gone once withLighting returns, so lit must
    // not leave any work running that uses them.
    delete effect;
    delete filter;
}

} // namespace

void computeLighting(QByteArray& heights, const QSize& size, float azimuth, float elevation, double surfaceScale)
{
    const int width = size.width(), height = size.height();
    // A buffer shorter than the map would be read past its end.
    if (width < 3 || height < 3 || heights.size() / 4 < qint64(width) * height)
        return;
    // The bands read through constData(): the buffer must be our own before they start.
    heights.detach();
    withLighting(heights, width, height, azimuth, elevation, surfaceScale,
                 [&](WebCore::FEDiffuseLighting& effect, WebCore::LightingData& data,
                     const WebCore::PaintingData& painting) {
                     // The rows of "DrawLight" on the kept pool: a kernel run would start its threads anew.
                     ThreadUtil::runBandsShared(height - 2, [&](int start, int end) {
                         // The pool splits the height - 2 interior rows counted from 0; adding 1
                         // skips the top border row.
                         effect.lightRows(data, painting, start + 1, end + 1);
                     });
                     effect.storeIntensities(width, height, data);
                 });
}

bool computeLightingRows(const QByteArray& heights, const QSize& size, float azimuth, float elevation,
                         double surfaceScale, const std::function<void(const uchar*, int, int)>& rowsLit)
{
    const int width = size.width(), height = size.height();
    if (width < 3 || height < 3 || heights.size() / 4 < qint64(width) * height || !rowsLit)
        return false;
    withLighting(heights, width, height, azimuth, elevation, surfaceScale,
                 [&](WebCore::FEDiffuseLighting& effect, WebCore::LightingData& data,
                     const WebCore::PaintingData& painting) {
                     // Stays valid throughout the bands because the array is neither shared nor
                     // resized, so the writes in lightRows do not move it. It points to row 0 of
                     // the map and dies with data, so rowsLit must not keep it.
                     const auto* intensities = reinterpret_cast<const uchar*>(data.intensities.constData());
                     // The first and last rows were lit with the edges: they go with the bands
                     // next to them.
                     ThreadUtil::runBandsShared(height - 2, [&](int start, int end) {
                         effect.lightRows(data, painting, start + 1, end + 1);
                         // For height 10 split into 0..4 and 4..8, the first band lights rows 1 to
                         // 4 and reports 0 up to 5, the second lights 5 to 8 and reports 5 up to
                         // 10. Each row is thus reported exactly once.
                         rowsLit(intensities, start == 0 ? 0 : start + 1, end == height - 2 ? height : end + 1);
                     });
                 });
    return true;
}
