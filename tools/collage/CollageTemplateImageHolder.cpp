/*
 * Holds a region's photo in its original and filtered form together with its framing, and converts
 * it to and from a variant map. Replacing the filtered image keeps the framing as long as the size
 * stays the same. The free functions supply a tone-adjusted background pattern in one of two
 * variants, chosen by a switch shared across the program.
 */
#include "tools/collage/CollageTemplateImageHolder.h"

#include "common/shell/ResourcePicture.h"
#include "common/shell/Themes.h"

#include <QImage>

#include <cmath>

CollageTemplateImageHolder::~CollageTemplateImageHolder() = default;

// Assigning a fresh object returns every field to its default, images and filter settings
// included, so callers that need a value must copy it first.
void CollageTemplateImageHolder::reset()
{
    *this = CollageTemplateImageHolder();
}

void CollageTemplateImageHolder::setWorkImage(const QImage& image)
{
    // An equal size means the framing still fits the picture, so just the cached rendering is
    // discarded.
    if (!m_workImage.isNull() && image.size() == m_workImage.size()) {
        m_workImage = image;
        m_cache = QImage();
        m_cacheScale = 0.0;
        return;
    }
    // A first image or one of another size drops zoom, angle, flips and source rectangle; the
    // original and the filter settings are carried across the reset.
    const QImage original = m_image;
    const QVariantMap settings = m_filterSettings;
    reset();
    m_image = original;
    m_filterSettings = settings;
    m_workImage = image;
}

void CollageTemplateImageHolder::toggleFlip(bool horizontal)
{
    if (horizontal)
        m_flipX = !m_flipX;
    else
        m_flipY = !m_flipY;
}

// Saves the original and its framing, not the filtered image or the filter settings;
// fromVariantMap accordingly starts with the original as work image.
QVariantMap CollageTemplateImageHolder::toVariantMap() const
{
    QVariantMap map;
    map.insert(QStringLiteral("image"), m_image);
    map.insert(QStringLiteral("zoom"), m_zoom);
    map.insert(QStringLiteral("angle"), m_angle);
    map.insert(QStringLiteral("flipX"), m_flipX);
    map.insert(QStringLiteral("flipY"), m_flipY);
    map.insert(QStringLiteral("sourceRect"), m_sourceRect);
    map.insert(QStringLiteral("sourceRectOffset"), m_sourceRectOffset);
    return map;
}

void CollageTemplateImageHolder::fromVariantMap(const QVariantMap& map)
{
    reset();
    m_image = map.value(QStringLiteral("image")).value<QImage>();
    m_workImage = m_image;
    // A missing zoom reads as 100, and a stored 250 is brought down to 200.
    m_zoom = qBound(100, map.value(QStringLiteral("zoom"), 100).toInt(), 200);
    m_angle = map.value(QStringLiteral("angle")).toInt();
    m_flipX = map.value(QStringLiteral("flipX")).toBool();
    m_flipY = map.value(QStringLiteral("flipY")).toBool();
    m_sourceRect = map.value(QStringLiteral("sourceRect")).toRectF();
    m_sourceRectOffset = map.value(QStringLiteral("sourceRectOffset")).toPointF();
}

namespace {

bool g_patternVariant = false;

} // namespace

void setCollagePatternVariant(bool on)
{
    g_patternVariant = on;
}

bool collagePatternVariant()
{
    return g_patternVariant;
}

// Darkens slightly, dark tones most: 100 gives 98.45 and so 98, while 2 falls below zero and gives
// 0.
int collagePatternLevel(int v)
{
    const float f = float(v) + 0.01f * float(v) - 2.55f;
    return f < 0.0f ? 0 : int(std::trunc(f));
}

QPixmap collagePattern()
{
    static QString cachedPath;
    static QPixmap cached;
    const QString path = themeImagePath(g_patternVariant ? QStringLiteral("css_bg_pattern0_20.png")
                                                         : QStringLiteral("css_bg_pattern0.png"));
    // Comparing paths notices a change of theme or variant. An image that failed to load is not
    // remembered, so the next call tries again.
    if (path == cachedPath && !cached.isNull())
        return cached;
    cachedPath = path;
    QImage image = ResourcePicture::image(path);
    if (image.isNull()) {
        cached = QPixmap();
        return cached;
    }
    // The loop below treats each row as QRgb values with colours not multiplied by alpha, which
    // this format guarantees.
    if (image.format() != QImage::Format_ARGB32)
        image = image.convertToFormat(QImage::Format_ARGB32);
    uchar table[256];
    for (int v = 0; v < 256; ++v)
        table[v] = uchar(collagePatternLevel(v));
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            line[x] = qRgba(table[qRed(p)], table[qGreen(p)], table[qBlue(p)], qAlpha(p));
        }
    }
    cached = QPixmap::fromImage(image);
    return cached;
}
