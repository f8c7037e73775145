#include "common/pickers/CoBrush.h"

#include "common/pickers/CoBrushColorMatrix.h"
#include "common/pickers/CoBrushTiles.h"
#include "common/graphics/PictureFile.h"
#include "common/graphics/SvgGuard.h"
#include "common/math/Geometry.h"
#include "common/pickers/SettingsText.h"
#include "common/shell/Themes.h"

#include <QFileInfo>
#include <QMap>
#include <QMutex>
#include <QPainter>
#include <QSvgRenderer>
#include <QUrl>

#include <cmath>
#include <cstring>
#include <functional>
#include <optional>

namespace {

// The defaults are looked up when a tile is loaded, but the caches are keyed by the path the brush
// asked for. A tile already made from a default therefore stays in use after the default changes,
// until it drops out of the cache.
QString s_patternPath;
QString s_defaultPattern;
QString s_texturePath;
QString s_defaultTexture;

// A request this many pixels on a side (size times scale) is not a fill but a broken value.
constexpr double kAbsurdTileSide = 1e6;
// Texture files larger than this are not decoded.
constexpr int kMaxTextureSide = 16384;
// Counted in tiles for each cache, not in bytes, so sixteen large textures can be held at once.
constexpr int kCacheEntries = 16;

// A most-recently-used list of tiles, guarded by its own mutex: filter threads paint fills.
struct TileCache {
    QMutex mutex;
    QList<QPair<QString, QImage>> entries;
};

TileCache& patternCache()
{
    // A function-local static is built on first use, and the language makes that safe when several
    // threads arrive together.
    static TileCache cache;
    return cache;
}

TileCache& textureCache()
{
    static TileCache cache;
    return cache;
}

// Looks the key up, loads on a miss, then looks it up again before storing. A null image is stored
// like any other, so a file that cannot be read is not tried again on every paint, just after its
// entry has been pushed out.
template <typename Load>
QImage cachedTile(TileCache& cache, const QString& key, Load load)
{
    {
        QMutexLocker locker(&cache.mutex);
        for (int i = 0; i < cache.entries.size(); ++i) {
            if (cache.entries.at(i).first == key) {
                // Moving a hit to the front keeps the list in order of use, so the trimming below
                // drops the tile unused for longest.
                cache.entries.move(i, 0);
                return cache.entries.first().second;
            }
        }
    }
    // Decoded outside the lock: a large tile decoding on a worker must not hold up the window's
    // thread asking for another one.
    const QImage image = load();
    QMutexLocker locker(&cache.mutex);
    // Another thread may have stored the same key while this one was loading. Its tile is returned
    // and ours dropped, which keeps each key in the list once.
    for (int i = 0; i < cache.entries.size(); ++i) {
        if (cache.entries.at(i).first == key) {
            cache.entries.move(i, 0);
            return cache.entries.first().second;
        }
    }
    cache.entries.prepend(qMakePair(key, image));
    while (cache.entries.size() > kCacheEntries)
        cache.entries.removeLast();
    return image;
}

// Looks without moving the entry, so asking does not affect which tile is dropped next. A stored
// null image counts as known.
bool tileKnown(TileCache& cache, const QString& key)
{
    QMutexLocker locker(&cache.mutex);
    for (const auto& entry : cache.entries)
        if (entry.first == key)
            return true;
    return false;
}

// A tile of a user's file that is not in the store yet is decoded on the pool when asked for
// on the window's thread; the program's own files are read in line.
bool decodesOnPool(TileCache& cache, const QString& key, const std::function<QString()>& file)
{
    // The file is passed as a callback so that the disk is not asked whether it exists until the
    // cheaper tests have passed. This runs on each request for a pattern or texture brush.
    if (!CoBrushTiles::decodesLater() || tileKnown(cache, key))
        return false;
    const QString path = file();
    // With no file at all there is nothing worth queuing; the caller's in-line load returns a null
    // image at once.
    return !path.isEmpty() && !CoBrushTiles::isOwnFile(path);
}

QString patternKey(const QString& path, const QSize& tileSize)
{
    return QStringLiteral("%1|%2|%3").arg(path).arg(tileSize.width()).arg(tileSize.height());
}

// While a new size of a user's pattern decodes, a size of it already made stands in, drawn at the
// new size: a resized object keeps showing its pattern rather than the fill's colour. The scale
// takes the stand-in to the new tile's size (tiles are made in proportion to their shorter side).
QImage standInPattern(const QString& path, const QSize& tileSize, double* scale)
{
    TileCache& cache = patternCache();
    QMutexLocker locker(&cache.mutex);
    const QString prefix = path + QLatin1Char('|');
    for (const auto& entry : cache.entries) {
        if (entry.second.isNull() || !entry.first.startsWith(prefix))
            continue;
        const QStringList sides = entry.first.mid(prefix.size()).split(QLatin1Char('|'));
        // A path that itself contains the separator can match the prefix of a shorter path; it
        // then leaves more than two parts and is passed over.
        const int side = sides.size() == 2 ? qMin(sides.at(0).toInt(), sides.at(1).toInt()) : 0;
        if (side <= 0)
            continue;
        *scale = double(qMin(tileSize.width(), tileSize.height())) / side;
        return entry.second;
    }
    return QImage();
}

QString textureKey(const QString& path, int hue, int saturation)
{
    return QStringLiteral("%1|%2|%3").arg(path).arg(hue).arg(saturation);
}

// The pattern tile an area of size takes at scale, and how much it was reduced to stay within
// the tile limit; false for a broken value.
bool patternTile(const QSizeF& size, double scale, QSize* tile, double* reduce)
{
    const double dw = size.width() * scale;
    const double dh = size.height() * scale;
    // Tested before qRound, since infinity, NaN and huge values do not fit an int. Zero and
    // negative sizes are let through and become one pixel below.
    if (!std::isfinite(dw) || !std::isfinite(dh) || dw > kAbsurdTileSide || dh > kAbsurdTileSide)
        return false;
    int w = qMax(1, qRound(dw));
    int h = qMax(1, qRound(dh));
    // A tile larger than the limit is rendered smaller and drawn scaled up.
    *reduce = 1.0;
    if (w > CoBrush::MaxTileSide || h > CoBrush::MaxTileSide) {
        *reduce = double(CoBrush::MaxTileSide) / qMax(w, h);
        w = qMax(1, qRound(w * *reduce));
        h = qMax(1, qRound(h * *reduce));
    }
    *tile = QSize(w, h);
    return true;
}

const char* typeName(int type)
{
    switch (type) {
    case CoBrush::Pattern: return "pattern";
    case CoBrush::Texture: return "texture";
    case CoBrush::Gradient: return "gradient";
    case CoBrush::Transparent: return "transparent";
    default: return "color";
    }
}

QString numberText(double value)
{
    // The shortest form that still reads back as exactly the same double, so saving and loading
    // does not make a scale drift.
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

CoBrush::CoBrush()
{
    m_gradient.setEnabled(true);
}

CoBrush::CoBrush(const QColor& color, const QString& pattern, int opacity)
{
    setColor(color);
    m_pattern = pattern;
    m_opacity = opacity;
    m_gradient.setEnabled(true);
}

CoBrush::CoBrush(const QString& text)
{
    fromString(text);
}

CoBrush::~CoBrush() = default;

bool CoBrush::operator==(const CoBrush& o) const
{
    // A new field has to be added here, in the comparison inside toString, and in both the writing
    // and the reading of the text. If the comparison in toString misses it, two brushes that
    // differ in that field alone would be given the same text.
    return m_type == o.m_type && m_color == o.m_color && m_pattern == o.m_pattern
        && m_patternScale == o.m_patternScale && m_patternOffset == o.m_patternOffset
        && m_patternAngle == o.m_patternAngle && m_texture == o.m_texture && m_textureScale == o.m_textureScale
        && m_textureOffset == o.m_textureOffset && m_textureAngle == o.m_textureAngle
        && m_textureHue == o.m_textureHue && m_textureSaturation == o.m_textureSaturation
        && m_opacity == o.m_opacity && m_gradient == o.m_gradient;
}

void CoBrush::setColor(const QColor& color)
{
    m_color = color;
    // How see-through the fill is lives in m_opacity, so the alpha of a colour set here is
    // discarded.
    m_color.setAlpha(255);
}

QString CoBrush::toString() const
{
    // Kept for brushes equal in every field the text holds (a frame showing an object saves it
    // twice, each save a dozen brushes).
    thread_local WrittenTexts<std::pair<CoBrush, QString>> written;
    const QString gradient = m_gradient.toString();
    // Plain == calls 0.0 and -0.0 equal though they are written as "0" and "-0", and calls NaN
    // different from itself. Comparing the bits matches what the text shows.
    const auto sameBits = [](double a, double b) { return std::memcmp(&a, &b, sizeof(double)) == 0; };
    const auto writesAs = [&](const std::pair<CoBrush, QString>& kept) {
        const CoBrush& o = kept.first;
        // The text holds the 32-bit colour value, so that is what is compared; QColor's own ==
        // also looks at the colour model and finer channel values.
        return m_type == o.m_type && m_color.rgba() == o.m_color.rgba() && m_opacity == o.m_opacity
            && m_pattern == o.m_pattern && sameBits(m_patternScale, o.m_patternScale)
            && m_patternOffset == o.m_patternOffset && m_patternAngle == o.m_patternAngle
            && m_texture == o.m_texture && sameBits(m_textureScale, o.m_textureScale)
            && m_textureOffset == o.m_textureOffset && m_textureAngle == o.m_textureAngle
            && m_textureHue == o.m_textureHue && m_textureSaturation == o.m_textureSaturation
            && gradient == kept.second;
    };
    if (const QString* text = written.find(writesAs))
        return *text;

    // The keys in UTF-16 order, the written order.
    SettingsText out(1024);
    out.entry(QLatin1String("color"), QString::number(m_color.rgba()));
    // fromString splits at & and = before it decodes anything, so values that can contain those
    // characters, such as paths and the nested gradient text, go through encoded.
    out.encoded(QLatin1String("gradient"), gradient);
    out.entry(QLatin1String("opacity"), QString::number(m_opacity));
    out.encoded(QLatin1String("pattern"), m_pattern);
    out.entry(QLatin1String("patternAngle"), QString::number(m_patternAngle));
    out.encoded(QLatin1String("patternScale"), numberText(m_patternScale));
    out.entry(QLatin1String("patternX"), QString::number(m_patternOffset.x()));
    out.entry(QLatin1String("patternY"), QString::number(m_patternOffset.y()));
    out.encoded(QLatin1String("texture"), m_texture);
    out.entry(QLatin1String("textureAngle"), QString::number(m_textureAngle));
    out.entry(QLatin1String("textureHue"), QString::number(m_textureHue));
    out.entry(QLatin1String("textureSaturation"), QString::number(m_textureSaturation));
    out.encoded(QLatin1String("textureScale"), numberText(m_textureScale));
    out.entry(QLatin1String("textureX"), QString::number(m_textureOffset.x()));
    out.entry(QLatin1String("textureY"), QString::number(m_textureOffset.y()));
    out.entry(QLatin1String("type"), QLatin1String(typeName(m_type)));
    return written.keep({*this, gradient}, out.text());
}

// Replaces the whole brush: every field is taken from the text or set to its default, so nothing
// of the earlier value survives. Unknown keys are ignored. Texts already read on this thread are
// answered with a copy of the kept brush.
void CoBrush::fromString(const QString& text)
{
    thread_local ReadTexts<CoBrush> read;
    if (const CoBrush* known = read.find([&text](const QString& kept) { return kept == text; })) {
        *this = *known;
        return;
    }
    QMap<QString, QString> map;
    const QStringList parts = text.split(QLatin1Char('&'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        const QStringList kv = part.split(QLatin1Char('='));
        // A part without exactly one = is skipped. Decoding comes after the split, so an encoded =
        // inside a value does no harm. When a key appears twice, the later one wins.
        if (kv.size() != 2)
            continue;
        map.insert(QUrl::fromPercentEncoding(kv.at(0).toLatin1()), QUrl::fromPercentEncoding(kv.at(1).toLatin1()));
    }
    auto has = [&map](const char* key) { return map.contains(QLatin1String(key)); };
    auto text_ = [&map](const char* key) { return map.value(QLatin1String(key)); };
    // Unreadable numbers read as 0.
    auto intOf = [&](const char* key, int fallback) { return has(key) ? text_(key).toInt() : fallback; };
    auto doubleOf = [&](const char* key, double fallback) { return has(key) ? text_(key).toDouble() : fallback; };

    // A missing or unknown type reads as a plain colour.
    const QString type = has("type") ? text_("type") : QStringLiteral("color");
    if (type == QLatin1String("pattern"))
        m_type = Pattern;
    else if (type == QLatin1String("texture"))
        m_type = Texture;
    else if (type == QLatin1String("gradient"))
        m_type = Gradient;
    else if (type == QLatin1String("transparent"))
        m_type = Transparent;
    else
        m_type = Color;
    // Set directly, not through setColor, so the alpha in the text is kept. 4294901760 is
    // 0xFFFF0000, opaque red; a missing colour is opaque white, while an unreadable one reads as
    // 0, fully transparent black.
    m_color = QColor::fromRgba(has("color") ? text_("color").toUInt() : 0xFFFFFFFFu);
    m_pattern = text_("pattern");
    m_patternScale = doubleOf("patternScale", 1.0);
    // Offsets are percentages of the tile, and half a tile either way reaches every position of a
    // repeating fill. An offset of 80 is cut to 50. The scales are not bounded here; toQBrush
    // checks them when it builds the brush.
    m_patternOffset = QPoint(qBound(-50, intOf("patternX", 0), 50), qBound(-50, intOf("patternY", 0), 50));
    m_patternAngle = qBound(-180, intOf("patternAngle", 0), 180);
    m_texture = text_("texture");
    m_textureScale = doubleOf("textureScale", 1.0);
    m_textureOffset = QPoint(qBound(-50, intOf("textureX", 0), 50), qBound(-50, intOf("textureY", 0), 50));
    m_textureAngle = qBound(-180, intOf("textureAngle", 0), 180);
    m_textureHue = qBound(-180, intOf("textureHue", 0), 180);
    m_textureSaturation = qBound(-100, intOf("textureSaturation", 0), 100);
    m_gradient = CoGradientData();
    if (!text_("gradient").isEmpty())
        m_gradient.fromString(text_("gradient"));
    m_opacity = intOf("opacity", 255);
    // A curve file outside the resources may be replaced while the program runs: read anew.
    const QString curve = m_gradient.duoCurve();
    if (curve.isEmpty() || curve.startsWith(QLatin1Char(':')))
        read.keep(text, *this);
}

QBrush CoBrush::fallbackBrush() const
{
    // Used wherever a tile is missing, pending or has a broken size, so that the area is still
    // painted in the brush's colour.
    return QBrush(m_color, Qt::SolidPattern);
}

// Pattern tiles are sized from size, while textures and gradients are fitted to fitSize when that
// is not empty. The method is not const because a whole-tile texture resets its own scale and
// offset here.
QBrush CoBrush::toQBrush(const QSizeF& size, const QSizeF& fitSize)
{
    const QSizeF s = fitSize.isEmpty() ? size : fitSize;
    switch (m_type) {
    case Pattern: {
        QSize tileSize;
        double reduce = 1.0;
        if (!patternTile(size, m_patternScale, &tileSize, &reduce))
            return fallbackBrush();
        QImage tile;
        double standIn = 1.0;
        if (decodesOnPool(patternCache(), patternKey(m_pattern, tileSize), [this] { return patternFile(m_pattern); })) {
            const QString path = m_pattern;
            // Patterns and textures go through one request store, so the prefix keeps their keys
            // apart. The job captures copies of the path and size rather than this brush, which
            // may be gone or changed by the time the job runs.
            tile = CoBrushTiles::instance()->request(QLatin1String("pattern|") + patternKey(path, tileSize),
                                                     [path, tileSize] { return patternImage(path, tileSize); });
            if (tile.isNull())
                tile = standInPattern(path, tileSize, &standIn);
        } else {
            tile = patternImage(m_pattern, tileSize);
        }
        if (tile.isNull())
            return fallbackBrush();
        QBrush brush(tile);
        const double tileW = tile.width() * standIn, tileH = tile.height() * standIn;
        int shiftX, shiftY;
        if (reduce == 1.0) {
            shiftX = int(m_patternOffset.x() * tileW / 100);
            shiftY = int(m_patternOffset.y() * tileH / 100);
        } else {
            // The offset is a share of the full-size tile, so the reduction is divided out. A tile
            // 100 wide with reduce 0.5 is drawn 200 wide, and an offset of 25 shifts it by 50.
            shiftX = int(m_patternOffset.x() * tileW / reduce / 100);
            shiftY = int(m_patternOffset.y() * tileH / reduce / 100);
        }
        // Qt applies the left factor first: scale, then shift, then rotate. The shift therefore
        // runs along the pattern's own turned axes.
        QTransform t = QTransform::fromScale(standIn / reduce, standIn / reduce) * QTransform::fromTranslate(shiftX, shiftY)
            * QTransform().rotate(m_patternAngle);
        brush.setTransform(t);
        return brush;
    }
    case Texture: {
        QImage tile;
        const QString key = textureKey(m_texture, m_textureHue, m_textureSaturation);
        if (decodesOnPool(textureCache(), key, [this] { return textureFile(m_texture); })) {
            const QString path = m_texture;
            const int hue = m_textureHue, saturation = m_textureSaturation;
            tile = CoBrushTiles::instance()->request(QLatin1String("texture|") + key, [path, hue, saturation] {
                return textureImage(path, hue, saturation);
            });
        } else {
            tile = textureImage(m_texture, m_textureHue, m_textureSaturation);
        }
        if (tile.isNull())
            return fallbackBrush();
        QBrush brush(tile);
        double b;
        if (m_texture.contains(QLatin1String("-nop."))) {
            // Whole-tile textures always cover the area, at any angle.
            m_textureScale = 1.0;
            m_textureOffset = QPoint(0, 0);
            const double a = m_textureAngle * M_PI / 180.0;
            const double w = s.width(), h = s.height();
            const double c = std::abs(std::cos(a)), sn = std::abs(std::sin(a));
            // The longer side of the box around the turned area. A 100 x 100 area at 45 degrees
            // needs about 141, so a 1000 x 1000 tile is drawn at scale 0.141.
            b = qMax(w * c + h * sn, w * sn + h * c);
        } else {
            b = qMax(s.width(), s.height());
        }
        const double scale = qMin(b / tile.width(), b / tile.height()) * m_textureScale;
        // The scale comes partly from the text, so it can be zero, infinite or NaN. A zero scale
        // would give a transform that cannot be inverted.
        if (!std::isfinite(scale) || scale == 0.0 || std::abs(scale) > kAbsurdTileSide / tile.width())
            return fallbackBrush();
        // Subtracting half the tile puts its centre on the origin, so the rotation and scaling
        // that follow turn and grow it about its middle. For a tile 1000 wide and an offset of 10
        // the shift is 100 - 500 = -400.
        const int dx = m_textureOffset.x() * tile.width() / 100 - tile.width() / 2;
        const int dy = m_textureOffset.y() * tile.height() / 100 - tile.height() / 2;
        brush.setTransform(QTransform::fromTranslate(dx, dy) * QTransform().rotate(m_textureAngle)
                           * QTransform::fromScale(scale, scale));
        return brush;
    }
    case Gradient: {
        const QRectF rect(0, 0, s.width(), s.height());
        QBrush brush = m_gradient.toBrush(rect);
        // The gradient is built for a rectangle starting at (0, 0) and then moved by half its
        // size, which puts its centre on the origin as with textures.
        brush.setTransform(brush.transform() * QTransform::fromTranslate(-rect.center().x(), -rect.center().y()));
        return brush;
    }
    case Transparent:
        return QBrush(QColor(0, 0, 0, 0), Qt::SolidPattern);
    default:
        return QBrush(m_color, Qt::SolidPattern);
    }
}

// Builds the same key as toQBrush, so the two must change together. A broken size counts as ready
// because toQBrush answers it with the plain colour and waits for no tile, and so does a file that
// failed to load, since its null image is in the cache.
bool CoBrush::isTileReady(const QSizeF& size) const
{
    if (m_type == Pattern) {
        QSize tileSize;
        double reduce = 1.0;
        return !patternTile(size, m_patternScale, &tileSize, &reduce)
            || tileKnown(patternCache(), patternKey(m_pattern, tileSize));
    }
    if (m_type == Texture)
        return tileKnown(textureCache(), textureKey(m_texture, m_textureHue, m_textureSaturation));
    return true;
}

// Paints with the given colour in place of the brush's own. Gradients are built from it, while
// patterns and textures come out as that solid colour, so no tile is loaded.
QBrush CoBrush::toQBrush(const QColor& color, const QSizeF& size, const QSizeF& fitSize)
{
    if (m_type == Gradient) {
        const QSizeF s = fitSize.isEmpty() ? size : fitSize;
        const QRectF rect(0, 0, s.width(), s.height());
        QBrush brush = m_gradient.toBrush(color, rect);
        brush.setTransform(brush.transform() * QTransform::fromTranslate(-rect.center().x(), -rect.center().y()));
        return brush;
    }
    if (m_type == Transparent)
        return QBrush(QColor(0, 0, 0, 0), Qt::SolidPattern);
    return QBrush(color, Qt::SolidPattern);
}

void CoBrush::drawPreview(const QSize& size, QImage* preview, QImage* disabled, bool* tilePending)
{
    if (tilePending)
        *tilePending = false;
    if (!preview && !disabled)
        return;
    // This has to exist while toQBrush runs below; its keys are read afterwards to tell whether
    // the preview was painted without its final tile. It is created just when the caller asked for
    // that answer.
    std::optional<CoBrushTiles::Collect> pending;
    if (tilePending)
        pending.emplace();
    QImage image;
    if (!size.isEmpty()) {
        image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        // A pattern is sized for a fixed 200 x 200 area, so a small swatch shows a cut-out at a
        // readable scale instead of the whole pattern shrunk to the button.
        const QSizeF area = m_type == Pattern ? QSizeF(200, 200) : QSizeF(size);
        QBrush brush = toQBrush(area);
        // Appended after the brush's own transform, this moves the origin the fill is centred on
        // to the middle of the swatch.
        brush.setTransform(brush.transform() * QTransform::fromTranslate(size.width() / 2.0, size.height() / 2.0));
        QPainter painter(&image);
        // The backing is painted before the opacity is set, so just the fill is faded and the
        // backing shows through it.
        painter.fillRect(image.rect(), QBrush(transparencyPatternPixmap()));
        painter.setOpacity(m_opacity / 255.0);
        painter.fillRect(image.rect(), brush);
    }
    if (pending)
        *tilePending = !pending->keys().isEmpty();
    if (preview)
        *preview = image;
    if (disabled) {
        if (image.isNull()) {
            *disabled = QImage();
        } else {
            // Going through 8-bit grey drops colour and alpha together. The uniform dark grey mask
            // then becomes the new alpha, 128 of 255, so the disabled picture is about half
            // see-through everywhere.
            QImage grey = image.convertToFormat(QImage::Format_Grayscale8).convertToFormat(QImage::Format_ARGB32);
            QImage alpha(size, QImage::Format_Grayscale8);
            alpha.fill(QColor(Qt::darkGray));
            grey.setAlphaChannel(alpha);
            *disabled = grey;
        }
    }
}

void CoBrush::setPatternPath(const QString& path) { s_patternPath = path; }
QString CoBrush::patternPath() { return s_patternPath; }
void CoBrush::setDefaultPattern(const QString& path) { s_defaultPattern = path; }
void CoBrush::setTexturePath(const QString& path) { s_texturePath = path; }
QString CoBrush::texturePath() { return s_texturePath; }
void CoBrush::setDefaultTexture(const QString& path) { s_defaultTexture = path; }

QString CoBrush::patternFile(const QString& path)
{
    // A document may name a file that does not exist on this machine; the default then takes its
    // place. The result is empty if no default was set, and the tile loaders answer that with a
    // null image.
    if (!path.isEmpty() && QFileInfo::exists(path))
        return path;
    return s_defaultPattern;
}

QString CoBrush::textureFile(const QString& path)
{
    if (!path.isEmpty() && QFileInfo::exists(path))
        return path;
    return s_defaultTexture;
}

QImage CoBrush::patternImage(const QString& path, const QSize& tileSize)
{
    // The key holds the path as asked for, not the file it resolves to, because decodesOnPool,
    // standInPattern and isTileReady build their keys from the brush's path.
    const QString key = patternKey(path, tileSize);
    return cachedTile(patternCache(), key, [&]() -> QImage {
        const QString file = patternFile(path);
        if (file.isEmpty() || tileSize.isEmpty())
            return QImage();
        QSvgRenderer svg;
        // The view box is checked before it is rounded, because a value outside the range of int
        // has no valid rounded form.
        if (!SvgGuard::loadFile(svg, file) || !usableViewBox(svg.viewBoxF()))
            return QImage();
        const QSize natural(qRound(svg.viewBoxF().width()), qRound(svg.viewBoxF().height()));
        if (natural.isEmpty())
            return QImage();
        // A drawing 720 units wide fills a tile of the requested width, and others keep their size
        // relative to it. For a 180 x 180 tile d is 0.25, so a 360 x 360 drawing becomes 90 x 90.
        // The floor of 1 keeps tiny drawings from vanishing.
        const double d = qMin(tileSize.width() / 720.0, tileSize.height() / 720.0);
        const QSize target(int(qMax(1.0, natural.width() * d)), int(qMax(1.0, natural.height() * d)));
        QSize imageSize = natural.scaled(target, Qt::KeepAspectRatio);
        // Odd view boxes must not make a huge tile either.
        if (imageSize.width() > MaxTileSide || imageSize.height() > MaxTileSide)
            imageSize = imageSize.scaled(MaxTileSide, MaxTileSide, Qt::KeepAspectRatio);
        if (imageSize.isEmpty())
            return QImage();
        QImage image(imageSize, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull())
            return QImage();
        image.fill(Qt::transparent);
        QPainter painter(&image);
        svg.render(&painter, QRectF(QPointF(0, 0), imageSize));
        return image;
    });
}

QImage CoBrush::textureImage(const QString& path, int hue, int saturation)
{
    const QString key = textureKey(path, hue, saturation);
    // Hue and saturation are part of the key, so each adjustment of a texture is a tile of its own
    // and moving a slider fills the cache with variants.
    return cachedTile(textureCache(), key, [&]() -> QImage {
        const QString file = textureFile(path);
        if (file.isEmpty())
            return QImage();
        // The path may come from a document: it is read through the one picture reader, and an
        // oversized one is refused from its header, before it is decoded.
        const QSize size = PictureFile::size(file);
        // A size that cannot be told from the header is let through here, which is why the decoded
        // image is measured again below.
        if (size.isValid() && (size.width() > kMaxTextureSide || size.height() > kMaxTextureSide))
            return QImage();
        QImage image = PictureFile::read(file);
        if (image.isNull() || image.width() > kMaxTextureSide || image.height() > kMaxTextureSide)
            return QImage();
        // Ordinary textures are 1200 x 1200 with the tile in the middle 1000 x 1000. A picture
        // too small to hold that tile is no such sheet: cut as one, the rest of its tile would
        // be left clear. It is its own tile, used whole and scaled to cover the area, as a
        // "-nop." texture is.
        if (!file.contains(QLatin1String("-nop.")) && image.width() >= 1100 && image.height() >= 1100)
            image = image.copy(100, 100, 1000, 1000);
        // Converted before the adjustment, so adjustHueSaturation receives the same pixel format
        // whatever the file held.
        image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        if (hue != 0 || saturation != 0)
            image = adjustHueSaturation(image, hue, saturation);
        return image;
    });
}
