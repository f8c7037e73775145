/*
 * Renders one light element as light on opaque black and trims the picture towards what is lit.
 * renderLightElement runs the stages in order: a base size from the photo and attributes, a canvas
 * grown from it to the reach that lightElementExtent works out, painting in strips, an optional
 * scale and rotation into a second image, and a symmetric trim by opaqueBounds. Painters keep
 * receiving the base size, so growing the canvas makes room without enlarging the shape. The
 * strips share the canvas's memory, but each starts from its own copy of the random generator. The
 * attribute readers and chromaticStops hold no state.
 */
#include "editor/render/LightElementRenderer.h"

#include "editor/render/LightChromaticPainters.h"
#include "editor/render/LightGlowPainters.h"
#include "editor/render/LightIesPainter.h"
#include "editor/render/LightObjectState.h"
#include "editor/render/LightRayPainters.h"
#include "editor/render/LightPreset.h"
#include "editor/render/LightRasterHelpers.h"
#include "editor/render/LightShapePainters.h"
#include "imageworker/ImageAllocation.h"
#include "imageworker/ThreadUtil.h"

#include <QHash>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <functional>
#include <mutex>

#if defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

bool plainBool(const QVariantMap& map, const QString& key, bool defaultValue)
{
    const auto it = map.constFind(key);
    return it == map.constEnd() ? defaultValue : lightValueBool(it.value());
}

void prepare(QPainter* painter)
{
    painter->setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    painter->setPen(Qt::NoPen);
    painter->setBrush(Qt::NoBrush);
}

int sideOf(double value, int limit)
{
    // NaN fails value == value and, like anything below 1, gives 1, so a side is never empty. The
    // limit is applied in double, before the cast could overflow.
    if (!(value == value) || value < 1)
        return 1;
    return int(qMin(double(limit), value));
}

using ElementPainter = void (*)(QPainter*, const QVariantMap&, const QSize&, const QPointF&);

// The glow element has no painter of its own: three soft discs, the two small ones brightening
// the core under the Screen mode.
void paintGlowDiscs(QPainter* painter, const QVariantMap& attributes, const QSize& base, const QPointF& centre)
{
    // Half the shorter side: on a 960 base the three discs get 480, 24 and 12.
    const double e = qMin(base.width() / 2.0, base.height() / 2.0);
    const QColor color = lightAttrColor(QStringLiteral("color"), attributes, Qt::white);
    drawSoftDisc(painter, centre, e, color, lightAttrReal(QStringLiteral("curve"), attributes, 0.5));
    drawSoftDisc(painter, centre, e / 20, color, 0.5);
    drawSoftDisc(painter, centre, e / 40, color, 0.5);
}

// The painter of each element type; a type without one draws nothing.
void paintElement(QPainter* painter, const QString& type, const QVariantMap& attributes, const QSize& base,
                  const QPointF& centre, LightRandom& random)
{
    if (type == QLatin1String("spikeball"))
        return paintSpikeball(painter, attributes, base, centre, random);
    if (type == QLatin1String("randomfan"))
        return paintRandomfan(painter, attributes, base, centre, random);
    if (type == QLatin1String("sparkle"))
        return paintSparkle(painter, attributes, base, centre, random);
    if (type == QLatin1String("chromafan"))
        return paintChromafan(painter, attributes, base, centre, random);
    if (type == QLatin1String("chromahoop"))
        return paintChromahoop(painter, attributes, base, centre, random);
    if (type == QLatin1String("shimmer"))
        return paintShimmer(painter, attributes, base, centre, random);
    if (type == QLatin1String("sunray"))
        return paintSunray(painter, attributes, base, centre, random);
    static const QHash<QString, ElementPainter> painters{
            {QStringLiteral("glow"), paintGlowDiscs},     {QStringLiteral("glowball"), paintGlowball},
            {QStringLiteral("glowring"), paintGlowring},  {QStringLiteral("disc"), paintDisc},
            {QStringLiteral("fadering"), paintFadering},  {QStringLiteral("ring"), paintRing},
            {QStringLiteral("starfilter"), paintStarfilter}, {QStringLiteral("stripe"), paintStripe},
            {QStringLiteral("singlepoly"), paintSinglepoly}, {QStringLiteral("iris"), paintIris},
            {QStringLiteral("gradient"), paintGradient},  {QStringLiteral("ies"), paintIes},
    };
    const ElementPainter paint = painters.value(type, nullptr);
    if (paint)
        paint(painter, attributes, base, centre);
}

// Types drawn as many thin antialiased strokes: a clip moves some of their edge pixels by a few
// levels, and their time goes to the strokes rather than the pixels, so one painter draws them.
bool paintsWhole(const QString& type)
{
    return type == QLatin1String("stripe") || type == QLatin1String("randomfan") || type == QLatin1String("sparkle");
}

// Opaque black over the rows, each strip its own (the painters add light to it).
void fillBlack(uchar* bits, qsizetype stride, int width, const QRect& rows)
{
    for (int y = rows.top(); y <= rows.bottom(); ++y)
        std::fill_n(reinterpret_cast<quint32*>(bits + qsizetype(y) * stride), width, 0xff000000u);
}

} // namespace

// The default stands in only for a missing key; text that is not a number reads as 0.
double lightAttrReal(const QString& key, const QVariantMap& map, double defaultValue)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd())
        return defaultValue;
    if (it.value().type() == QVariant::String)
        return it.value().toString().trimmed().toDouble();
    return it.value().toDouble();
}

int lightAttrInt(const QString& key, const QVariantMap& map, int defaultValue)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd())
        return defaultValue;
    // Text must be a whole number: "2.5" does not parse and reads as 0.
    if (it.value().type() == QVariant::String)
        return it.value().toString().trimmed().toInt();
    return it.value().toInt();
}

QColor lightAttrColor(const QString& key, const QVariantMap& map, const QColor& defaultValue)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd())
        return defaultValue;
    if (it.value().type() == QVariant::Color)
        return it.value().value<QColor>();
    if (it.value().type() == QVariant::String) {
        // Parts are limited, so "300,-5,10" gives (255, 0, 10); a wrong count or a part that is
        // not a whole number gives the default.
        const QStringList parts = it.value().toString().split(QLatin1Char(','));
        if (parts.size() == 3) {
            bool ok[3];
            const int r = parts.at(0).trimmed().toInt(&ok[0]), g = parts.at(1).trimmed().toInt(&ok[1]),
                      b = parts.at(2).trimmed().toInt(&ok[2]);
            if (ok[0] && ok[1] && ok[2])
                return QColor(qBound(0, r, 255), qBound(0, g, 255), qBound(0, b, 255));
        }
    }
    return defaultValue;
}

double lightRefReal(const QVariantMap& references, const QVariantMap& map, const QString& key, double defaultValue)
{
    const auto it = map.constFind(key);
    if (it == map.constEnd())
        return defaultValue;
    const QVariant& value = it.value();
    if (value.type() == QVariant::String) {
        const QString text = value.toString();
        if (text.startsWith(QLatin1Char('%'))) {
            // All text after the "%" is the name; no offset is split off here, unlike in
            // evalControlReal.
            const auto ref = references.constFind(text.mid(1));
            return ref == references.constEnd() ? defaultValue : ref.value().toDouble();
        }
        return text.trimmed().toDouble();
    }
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? number : defaultValue;
}

QGradientStops chromaticStops(double s)
{
    const double q = std::fabs(s) / 4;
    const double a = 0.25 + q, b = 0.25 - q;
    const double positions[] = {0, b, b + 0.25, b + 0.5, 0.25, 0.5, 0.75, a, a + 0.25, a + 0.5, 1};
    // 255 at the peak c, falling by 1020 per unit, so 0 is reached a quarter (255 / 1020) away.
    const auto hat = [](double c, double p) {
        if (p < c - 0.25 || p >= c + 0.25)
            return 0;
        if (p <= c)
            return int(255 - (c - p) * 1020);
        return int((c + 0.25 - p) * 1020);
    };
    QGradientStops stops;
    for (double p : positions) {
        int red = hat(0.5 - q, p), green = hat(0.5, p), blue = hat(0.5 + q, p);
        if (s < 0)
            std::swap(red, blue);
        const QColor color(qBound(0, red, 255), qBound(0, green, 255), qBound(0, blue, 255));
        bool replaced = false;
        // Positions can coincide: at s = 0 the eleven collapse to five, and each keeps a single
        // stop.
        for (QGradientStop& stop : stops) {
            if (stop.first == p) {
                stop.second = color;
                replaced = true;
            }
        }
        if (!replaced)
            stops.append({p, color});
    }
    // QGradient expects ascending stops, and the three triangles' positions interleave.
    std::sort(stops.begin(), stops.end(), [](const QGradientStop& x, const QGradientStop& y) { return x.first < y.first; });
    return stops;
}

double lightElementImageScale(const QVariantMap& element, const QSize& photoSize)
{
    // On a 1920 x 1440 photo the element grows by 1440 / 960 = 1.5; with another scale type it
    // keeps its pixel size.
    if (element.value(QStringLiteral("scaletype")).toString() == QLatin1String("scale"))
        return qMin(photoSize.width(), photoSize.height()) / 960.0;
    return 1;
}

int lightCanvasSideLimit(const QSize& photoSize)
{
    // One fixed bound: an element is painted at its size on any photo, a large one with it.
    Q_UNUSED(photoSize);
    return 16384;
}

QSize lightElementBaseSize(const QVariantMap& element, const QSize& photoSize)
{
    const QString type = element.value(QStringLiteral("type")).toString();
    const double scale = lightElementImageScale(element, photoSize);
    const int limit = lightCanvasSideLimit(photoSize);
    double w, h;
    if (type == QLatin1String("gradient")) {
        // The gradient keeps the photo's proportions with the longer side at 2048 (4096 x 2048
        // gives 2048 x 1024); qMax avoids dividing by zero for an empty photo.
        const double f = 2048.0 / qMax(1, qMax(photoSize.width(), photoSize.height()));
        w = std::trunc(photoSize.width() * f);
        h = std::trunc(photoSize.height() * f);
    } else {
        w = h = std::trunc((type == QLatin1String("singlepoly") ? 320 : 960) * scale);
    }
    if (element.contains(QStringLiteral("size"))) {
        const double size = qBound(0.1, lightAttrReal(QStringLiteral("size"), element, 1), 3.0);
        w = std::trunc(w * size);
        h = std::trunc(h * size);
    }
    return QSize(sideOf(w, limit), sideOf(h, limit));
}

QSize lightElementCanvasSize(const QVariantMap& element, const QSize& base, int sideLimit)
{
    const QString type = element.value(QStringLiteral("type")).toString();
    const auto has = [&element](const char* key) { return element.contains(QLatin1String(key)); };
    const auto real = [&element](const char* key, double d) { return lightAttrReal(QLatin1String(key), element, d); };
    // d is the canvas side over the base side. The type rules give a first value, the extent
    // replaces it where larger, and a result of 1 or less leaves the base as it is, within the
    // side limit.
    double d = 1;
    if (type == QLatin1String("glowball")) {
        const double ramp = real("rampscale", 1);
        d = ramp > 1 ? ramp : 1;
        d = qMax(d, real("glowscale", 0));
    } else if (type == QLatin1String("disc")) {
        d = has("centeroffset") ? (lightAttrInt(QStringLiteral("centeroffset"), element, 0) - 1) / 100.0 : 0;
        d += real("insideramp", 0) + real("middleramp", 0) + real("outside", 0);
    } else if (type == QLatin1String("chromafan")) {
        // At lightElementExtent's default offset a fan reaches (0.75 - 0.25) 0.5 + 0.5 = 0.75 of
        // the half side, so the base holds it.
        if (!has("offset"))
            return base;
        d = real("offset", 0) + 1;
    } else if (type == QLatin1String("sparkle")) {
        d = 1 + 0.2 * real("length", 1);
    } else if (type == QLatin1String("ring")) {
        d = has("outside") ? 0.5 * real("outside", 0) + 1 : 1;
    }
    // The sizes above leave some painters' shapes reaching past the canvas edge (a ring's outer
    // fade, a long stripe, a wide disc); grow the canvas to the painted extent, a rim pixel beyond.
    // The symmetric trim afterwards takes off what is left black.
    const double extent = lightElementExtent(element);
    const int side = qMax(1, qMin(base.width(), base.height()));
    // The extra 3 / side adds three pixels to the shorter side, one and a half at each edge: a 960
    // base with extent 1.25 gives 1203. An infinite or NaN extent, which odd attributes can
    // produce, is ignored.
    if (std::isfinite(extent) && extent > 1 && extent > d)
        d = extent + 3.0 / side;
    if (!(d > 1))
        return QSize(qMin(base.width(), sideLimit), qMin(base.height(), sideLimit));
    return QSize(sideOf(std::trunc(base.width() * d + 0.5), sideLimit),
                 sideOf(std::trunc(base.height() * d + 0.5), sideLimit));
}

// Gives the farthest reach of the element's shape from the centre in units of half the base's
// side, so 1 touches the edge and a type without a branch is taken to fit. The formulas follow the
// painters' geometry: a painter changed to draw farther out needs its branch widened, or
// lightElementCanvasSize leaves too little room and the light is cut off.
double lightElementExtent(const QVariantMap& element)
{
    const QString type = element.value(QStringLiteral("type")).toString();
    const auto real = [&element](const char* key, double d) { return lightAttrReal(QLatin1String(key), element, d); };
    if (type == QLatin1String("glowball")) {
        const double glowScale = real("glowscale", 1);
        return qMax(std::fabs(real("rampscale", 1)), 0.5625 * std::fabs(glowScale));
    }
    if (type == QLatin1String("glowring")) {
        // The bands of paintGlowring, whose margins turn negative past ringcolor 5.
        const double ro = real("ringtaper", 20) / 100;
        const double f = ro * real("ring", 1) / 40;
        const double q = real("ringcolor", 1);
        if (!(q >= 0.05))
            return 0;
        // g rises from 0.5 at q = 0.05 to 0.96 at 0.34 and 1 at 5, without a jump; beyond 5 it
        // passes 1, f - g f changes sign and the band edge moves outside ro.
        const double g = q < 0.34 ? (q - 0.05) * 0.46 / 0.29 + 0.5 : (q - 0.34) * 0.04 / 4.66 + 0.96;
        double reach = qMax(std::fabs(ro), std::fabs(ro - (f - g * f) / 2));
        if (q >= 0.34) {
            // Both forms give g2 = 0.9 g at q = 2, so the band edge moves continuously through the
            // change.
            const double e = q < 2 ? g * 0.4 * (q - 0.34) / 1.66 : g * 0.04 * (q - 2) / 3;
            const double g2 = q < 2 ? e + g * 0.5 : e + g * 0.9;
            reach = qMax(reach, std::fabs(ro - (f - g2 * f) / 2));
            if (q >= 2)
                reach = qMax(reach, std::fabs(ro - (f - (g2 * 0.35 * (q - 2) / 3 + g2 * 0.5) * f) / 2));
        }
        return reach;
    }
    if (type == QLatin1String("disc")) {
        int o = lightAttrInt(QStringLiteral("centeroffset"), element, 1);
        if (o <= 0)
            o = 1;
        return std::fabs((o - 1) / 100.0 + real("insideramp", 0) + 0.01 + real("middleramp", 0) + real("outside", 0.5));
    }
    // The defaults give 1 + 0.5 0.5 0.25 = 1.0625, so even a plain ring grows a 960 base to 1023.
    if (type == QLatin1String("ring"))
        return 1 + 0.5 * real("thickness", 0.5) * qMax(0.01, real("outside", 0.25));
    if (type == QLatin1String("stripe"))
        return qMax(std::fabs(real("length", 1)), std::fabs(real("softness", 20)) / 750);
    if (type == QLatin1String("sparkle"))
        return 1 + 0.2 * std::fabs(real("length", 1));
    if (type == QLatin1String("chromafan"))
        return std::fabs(real("offset", 0.75) - 0.25) * 0.5 + 0.5;
    if (type == QLatin1String("chromahoop")) {
        // Dashes from radius a·W/5 about the shifted centre, drawn 1.4 times towards the softness radius.
        double softness = real("softness", 1.01);
        if (softness == 1)
            softness = 1.01;
        const double apogee = real("apogee", 0);
        const double d1 = (1 - apogee) * 0.4 * (1 - softness);
        double s = apogee * 0.75 * 0.4;
        if (softness > 1)
            s += (apogee + softness - 1) * 0.5 * 0.4;
        return 0.4 * (1 + std::fabs(apogee)) * qMax(1.0, std::fabs(1 + 1.4 * (softness - 1)))
                + qMax(std::fabs(s), std::fabs(s + 1.4 * d1));
    }
    if (type == QLatin1String("iris")) {
        // Corners at a quarter of the base, sides bulged at most halfway out, then stretched.
        double stretch = 1;
        // Only a stretch above 1 counts, up to 100: lengthx 2 gives 0.75 2 = 1.5.
        for (const char* key : {"lengthx", "lengthy"}) {
            const double k = std::fabs(real(key, 1));
            if (element.contains(QLatin1String(key)) && std::isfinite(k))
                stretch = qMax(stretch, qMin(k, 100.0));
        }
        return 0.75 * stretch;
    }
    return 1;
}

namespace {

// A pixel is empty when (p & mask) == masked or p == equal.
struct EmptyPixel {
    // Two tests in one form let the same loops serve opaqueBounds, which needs both, and
    // boundsUnlike, which sets both to the background.
    QRgb mask, masked, equal;
    bool operator()(QRgb p) const { return (p & mask) == masked || p == equal; }
};

#if defined(__GNUC__) && defined(__x86_64__)
// The first pixel from the left that is not empty, eight at a time; width when all are.
__attribute__((target("avx2"))) int firstLitAvx2(const QRgb* line, int width, const EmptyPixel& e)
{
    const __m256i mask = _mm256_set1_epi32(int(e.mask)), masked = _mm256_set1_epi32(int(e.masked));
    const __m256i equal = _mm256_set1_epi32(int(e.equal));
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + x));
        const __m256i empty = _mm256_or_si256(_mm256_cmpeq_epi32(_mm256_and_si256(p, mask), masked),
                                              _mm256_cmpeq_epi32(p, equal));
        // An equal lane is all ones, so the sign bits give one bit per empty pixel; the inversion
        // marks the lit ones and 0xff drops the 24 unused bits. With pixels 2 and 3 lit, lit is
        // 0b1100 and its lowest set bit gives x + 2.
        const unsigned lit = ~unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(empty))) & 0xffu;
        if (lit)
            return x + __builtin_ctz(lit);
    }
    // Fewer than eight pixels are left, and a full load would read past the row.
    for (; x < width && e(line[x]); ++x) {
    }
    return x;
}

// The last pixel from the right that is not empty, at or after from (which is lit).
__attribute__((target("avx2"))) int lastLitAvx2(const QRgb* line, int from, int width, const EmptyPixel& e)
{
    const __m256i mask = _mm256_set1_epi32(int(e.mask)), masked = _mm256_set1_epi32(int(e.masked));
    const __m256i equal = _mm256_set1_epi32(int(e.equal));
    int x = width;
    for (; x - 8 >= from; x -= 8) {
        const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + x - 8));
        const __m256i empty = _mm256_or_si256(_mm256_cmpeq_epi32(_mm256_and_si256(p, mask), masked),
                                              _mm256_cmpeq_epi32(p, equal));
        const unsigned lit = ~unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(empty))) & 0xffu;
        // 31 - clz is the highest set bit, the rightmost lit pixel of the block: 0b1100 gives 3.
        if (lit)
            return x - 8 + 31 - __builtin_clz(lit);
    }
    // The loop needs no lower bound: the blocks passed were empty and line[from] is lit, so from
    // is still below x and stops it.
    int last = x - 1;
    while (e(line[last]))
        --last;
    return last;
}
#endif

// The bounds of the pixels that are not empty, found in row bands; an empty rectangle when every
// pixel is.
QRect boundsOfPixels(const QImage& argb, const EmptyPixel& empty)
{
    const int width = argb.width();
    std::mutex lock;
    int left = argb.width(), right = -1, top = argb.height(), bottom = -1;
#if defined(__GNUC__) && defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
#endif
    ThreadUtil::runBands(argb.height(), [&](int start, int end) {
        // Each band gathers its own bounds, starting from values that the first lit pixel
        // replaces, and takes the lock once at the end, so threads do not contend for it on every
        // row.
        int l = width, r = -1, t = end, b = -1;
        for (int y = start; y < end; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            int x = 0, last = width - 1;
#if defined(__GNUC__) && defined(__x86_64__)
            if (avx2) {
                x = firstLitAvx2(line, width, empty);
                if (x == width)
                    continue;
                last = lastLitAvx2(line, x, width, empty);
            } else
#endif
            {
                while (x < width && empty(line[x]))
                    ++x;
                if (x == width)
                    continue;
                while (empty(line[last]))
                    --last;
            }
            l = qMin(l, x), r = qMax(r, last);
            t = qMin(t, y), b = qMax(b, y);
        }
        if (r < 0)
            return;
        std::lock_guard<std::mutex> hold(lock);
        left = qMin(left, l), right = qMax(right, r);
        top = qMin(top, t), bottom = qMax(bottom, b);
    });
    if (right < 0)
        return QRect();
    // QRect's corner constructor includes both points, so one lit pixel gives a 1 x 1 rectangle.
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

QRect opaqueBounds(const QImage& image)
{
    const QImage argb = image.format() == QImage::Format_ARGB32_Premultiplied || image.format() == QImage::Format_ARGB32
        ? image
        : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // Transparent or opaque black.
    const QRect bounds = boundsOfPixels(argb, EmptyPixel{0xff000000u, 0u, 0xff000000u});
    // With nothing lit the whole picture counts, so renderLightElement trims nothing from a black
    // canvas.
    return bounds.isEmpty() ? image.rect() : bounds;
}

QRect boundsUnlike(const QImage& image, QRgb background)
{
    // background is compared bit for bit and so must be in the image's own format; other formats
    // are not searched. An image that is all background gives an empty rectangle, unlike
    // opaqueBounds.
    if (image.format() != QImage::Format_ARGB32_Premultiplied && image.format() != QImage::Format_ARGB32)
        return image.rect();
    return boundsOfPixels(image, EmptyPixel{0xffffffffu, background, background});
}

// A null picture means that an allocation failed. The caller's generator is left as the painting
// leaves it; with a null random a local one is used and dropped.
QImage renderLightElement(const QVariantMap& element, const QSize& photoSize, LightRandom* random)
{
    LightRandom own;
    LightRandom& generator = random ? *random : own;
    const QString type = element.value(QStringLiteral("type")).toString();
    const int limit = lightCanvasSideLimit(photoSize);
    const double imageScale = lightElementImageScale(element, photoSize);
    const QSize base = lightElementBaseSize(element, photoSize);
    const QSize canvasSize = lightElementCanvasSize(element, base, limit);
    // Large canvases go on huge pages: a render's fresh pictures are hundreds of megabytes.
    QImage canvas = newWorkImage(canvasSize, QImage::Format_ARGB32_Premultiplied);
    if (canvas.isNull())
        return {};
    // A hidden element still returns black at canvas size, before any draw, so the caller's random
    // sequence is not moved on.
    if (!plainBool(element, QStringLiteral("view"), true)) {
        canvas.fill(0xff000000u);
        return canvas;
    }
    const QPointF centre(canvas.width() / 2.0, canvas.height() / 2.0);
    QVariantMap attributes = element;
    attributes.insert(QStringLiteral("imageScale"), imageScale);
    attributes.insert(QStringLiteral("imageSize"), photoSize);
    const bool anamorphic = plainBool(element, QStringLiteral("anamorphic"), false);
    // Every strip draws from the generator as the element found it; the one at the top leaves
    // it as a single painter would.
    const LightRandom start = generator;
    // bits() detaches a shared image, so it is called once here rather than from the strips.
    uchar* const bits = canvas.bits();
    const bool whole = paintsWhole(type);
    // A canvas one painter draws is still filled on the band threads: a stripe's is tall and
    // nearly all black.
    if (whole)
        ThreadUtil::runBands(canvas.height(), [&](int start, int end) {
            fillBlack(bits, canvas.bytesPerLine(), canvas.width(), QRect(0, start, canvas.width(), end - start));
        });
    paintLightInStrips(&canvas, whole, [&](QPainter* painter, const QRect& rows) {
        if (!whole)
            fillBlack(bits, canvas.bytesPerLine(), canvas.width(), rows);
        prepare(painter);
        // Screen needs the opaque black beneath: over it the first light lands unchanged, and
        // overlaps brighten without passing white (0.5 over 0.5 gives 0.75).
        painter->setCompositionMode(QPainter::CompositionMode_Screen);
        if (anamorphic) {
            // QTransform applies the last call first: move the centre to the origin, scale, move
            // back. A point 200 below the centre ends 100 below it, or 75 for a spikeball.
            QTransform t;
            t.translate(centre.x(), centre.y());
            t.scale(1, 0.5);
            if (type == QLatin1String("spikeball"))
                t.scale(0.75, 0.75);
            t.translate(-centre.x(), -centre.y());
            painter->setTransform(t);
        }
        // A strip shows its rows of the whole element, so each has to repeat the same draws; with
        // a shared generator the strips would get different shapes that do not meet at the seams.
        LightRandom random = start;
        paintElement(painter, type, attributes, base, centre, random);
        if (rows.top() == 0)
            generator = random;
    });
    if (type == QLatin1String("singlepoly"))
        return canvas;

    const double sx = lightAttrReal(QStringLiteral("scalex"), element, 1);
    const double sy = lightAttrReal(QStringLiteral("scaley"), element, 1);
    const double r = lightAttrReal(QStringLiteral("rotate"), element, 0);
    if (sx != 1 || sy != 1 || r != 0) {
        const int w = canvas.width(), h = canvas.height();
        // The picture grows with a scale above 1 but does not shrink: a width of 960 becomes 1920
        // at 2 and stays 960 at 0.5, where only the drawing inside gets smaller.
        const int f = qMax(w, int(qMin(std::trunc(w * qMax(sx, 0.0)), double(limit))));
        const int g = qMax(h, int(qMin(std::trunc(h * qMax(sy, 0.0)), double(limit))));
        QImage scaled = newWorkImage(QSize(f, g), QImage::Format_ARGB32_Premultiplied);
        if (scaled.isNull())
            return {};
        const QImage source = canvas;
        uchar* const scaledBits = scaled.bits();
        paintLightInStrips(&scaled, false, [&](QPainter* painter, const QRect& rows) {
            fillBlack(scaledBits, scaled.bytesPerLine(), f, rows);
            prepare(painter);
            painter->translate(f / 2.0, g / 2.0);
            // The painter applies the last call first, so the picture is rotated and then scaled
            // along the canvas's axes; swapping the two would stretch it along its own turned
            // axes.
            painter->scale(sx, sy);
            painter->rotate(r);
            painter->translate(-f / 2.0, -g / 2.0);
            // Centres the canvas in the larger picture so that both middles coincide: 960 in 1920
            // starts at 480.
            painter->drawImage(QPoint((f - w) / 2, (g - h) / 2), source);
        });
        canvas = scaled;
    }
    // A gradient keeps its dark margins, as cutting them would change the proportions
    // lightElementBaseSize took from the photo.
    if (type == QLatin1String("gradient"))
        return canvas;

    const int w = canvas.width(), h = canvas.height();
    const QRect b = opaqueBounds(canvas);
    // The smaller margin is taken off both sides, which keeps the element's centre in the middle:
    // a canvas 1000 wide and lit from 100 to 949 has margins of 100 and 50, so j is 50 and 900
    // pixels stay.
    int j = qMin(b.left(), w - 1 - b.right());
    if (j >= w / 2)
        j = w / 2;
    int k = qMin(b.top(), h - 1 - b.bottom());
    if (k >= h / 2)
        k = h / 2;
    // An ies picture is trimmed in width only.
    if (type == QLatin1String("ies"))
        k = 0;
    if (j == 0 && k == 0)
        return canvas;
    return copyLightPixels(canvas, QRect(j, k, qMax(1, w - 2 * j), qMax(1, h - 2 * k)));
}
