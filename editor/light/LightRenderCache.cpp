/*
 * Keeps two caches for a light preset: source pictures, either rendered elements or loaded
 * bitmaps, and processed copies made from them. update() comes first in a run and drops what the
 * new inputs make stale; elementPicture() then returns a stored picture or makes one, and copies
 * are stored and looked up under keys built by the caller. Both caches have a byte limit and give
 * up the oldest entries first. An instance has no lock of its own; only the picture counter is
 * shared between instances.
 */
#include "editor/light/LightRenderCache.h"

#include "editor/light/LightPreset.h"
#include "editor/light/LightElementRenderer.h"
#include "image/DecodeLimits.h"
#include "image/ReaderSetup.h"

#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImageReader>

#include <atomic>

namespace {

// Picture numbers only grow, across all workers, so a copy key never names two pictures.
std::atomic<int> g_pictureCounter{1};

constexpr qint64 DefaultPictureBytes = qint64(512) << 20;
constexpr qint64 DefaultProcessedBytes = qint64(512) << 20;
// A bitmap of a preset is a flare picture, never a photo: far below the general decode limit.
constexpr qint64 MaxLightBitmapPixels = qint64(8192) * 8192;

qint64 bytesOf(const QImage& image)
{
    return image.sizeInBytes();
}

} // namespace

// Returns a null image on every failure, and otherwise one fixed pixel format whatever the file
// holds.
QImage loadLightBitmap(const QString& file, const QString& rootPath)
{
    if (file.isEmpty())
        return {};
    QString path;
    if (file.startsWith(QLatin1String(":/"))) {
        path = file;
    } else {
        // Any other name is kept inside the preset's folder: no absolute paths, no way out.
        if (QDir::isAbsolutePath(file) || rootPath.isEmpty())
            return {};
        const QString root = QDir::cleanPath(rootPath);
        // cleanPath() resolves ".." in the text: root "/p/a" with "../b.png" becomes "/p/b.png"
        // and is refused. The slash added in the test keeps "/p/ab" from counting as inside
        // "/p/a".
        path = QDir::cleanPath(root + QLatin1Char('/') + file);
        if (!path.startsWith(root + QLatin1Char('/')))
            return {};
        // The text test cannot see symbolic links, so the real paths are compared as well. A
        // missing file has an empty canonical path and is refused too. Resource paths need no such
        // check.
        if (!root.startsWith(QLatin1Char(':'))) {
            const QString canonicalRoot = QFileInfo(root).canonicalFilePath();
            const QString canonical = QFileInfo(path).canonicalFilePath();
            if (canonicalRoot.isEmpty() || !canonical.startsWith(canonicalRoot + QLatin1Char('/')))
                return {};
        }
    }
    QByteArray bytes;
    if (!readLightFileBytes(path, MaxLightPictureBytes, &bytes))
        return {};
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = IMG::readerSize(reader);
    // Checked before read() so that an oversized picture is never decoded. The product is taken in
    // 64 bits because it can exceed an int.
    if (!size.isValid() || IMG::exceedsDecodeLimit(size.width(), size.height())
        || qint64(size.width()) * size.height() > MaxLightBitmapPixels)
        return {};
    QImage image = reader.read();
    if (image.isNull())
        return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

LightRenderCache::LightRenderCache()
    : m_maxPictureBytes(DefaultPictureBytes)
    , m_maxProcessedBytes(DefaultProcessedBytes)
{
}

// Returns whether the path is new, not whether anything was dropped: a changed size or seed also
// clears everything but returns false. A changed tint affects only the processed copies, so the
// source pictures stay.
bool LightRenderCache::update(const QString& path, const QSize& imageSize, int seed, bool tint, quint32 tintColor)
{
    const bool pathChanged = !m_primed || path != m_path;
    if (pathChanged || imageSize != m_size || seed != m_seed) {
        clear();
    } else if (tint != m_tint || tintColor != m_tintColor) {
        dropTintCaches();
    }
    m_primed = true;
    m_path = path;
    m_size = imageSize;
    m_seed = seed;
    m_tint = tint;
    m_tintColor = tintColor;
    return pathChanged;
}

void LightRenderCache::clear()
{
    m_numbers.clear();
    m_pictures.clear();
    m_parameters.clear();
    m_pictureOrder.clear();
    m_pictureBytes = 0;
    dropTintCaches();
}

// With m_primed off, the next update() reports a new path even if it is the same one.
void LightRenderCache::reset()
{
    clear();
    m_primed = false;
    m_path.clear();
    m_size = QSize();
    m_seed = 0;
    m_tint = false;
    m_tintColor = 0;
}

void LightRenderCache::dropTintCaches()
{
    m_processed.clear();
    m_processedKeys.clear();
    m_processedBytes = 0;
}

// A key keeps its number until clear(), even when elementPicture() renders it again. Copies made
// from the earlier picture therefore have to be removed with dropProcessedCopies().
int LightRenderCache::pictureNumber(const QString& key)
{
    const auto it = m_numbers.constFind(key);
    if (it != m_numbers.constEnd())
        return it.value();
    const int number = g_pictureCounter.fetch_add(1);
    m_numbers.insert(key, number);
    return number;
}

// Makes room before an insert: with a limit of 100, 90 held and 30 incoming, pictures go until at
// most 70 remain. A queued key may no longer have a picture and is then skipped.
void LightRenderCache::evictPictures(qint64 incoming)
{
    while (!m_pictureOrder.empty() && m_pictureBytes + incoming > m_maxPictureBytes) {
        const QString key = m_pictureOrder.front();
        m_pictureOrder.pop_front();
        const auto it = m_pictures.find(key);
        if (it == m_pictures.end())
            continue;
        m_pictureBytes -= bytesOf(it.value());
        m_pictures.erase(it);
        m_parameters.remove(key);
    }
}

// Keys starting with "$" are rendered from their attributes, others are loaded as bitmap files. A
// stored element is reused only if its attributes are equal, while a bitmap depends on its key
// alone. fresh tells the caller that the picture was made in this call.
QImage LightRenderCache::elementPicture(const QString& key, const QVariantMap& attributes, const QSize& photoSize,
                                        const QString& rootPath, bool* fresh)
{
    *fresh = false;
    const auto cached = m_pictures.constFind(key);
    const bool element = key.startsWith(QLatin1Char('$'));
    if (cached != m_pictures.constEnd() && (!element || m_parameters.value(key) == attributes))
        return cached.value();
    QElapsedTimer timer;
    timer.start();
    QImage picture = element ? renderLightElement(attributes, photoSize) : loadLightBitmap(key, rootPath);
    if (element && m_finisher && !picture.isNull())
        picture = m_finisher(picture, attributes);
    if (element)
        m_timings.append({key, picture.size(), int(timer.elapsed())});
    ++m_renders;
    *fresh = true;
    // The old size must come off the total before the entry goes, or the count would drift upwards
    // and evict too early.
    if (cached != m_pictures.constEnd()) {
        m_pictureBytes -= bytesOf(cached.value());
        m_pictures.remove(key);
    }
    const qint64 bytes = bytesOf(picture);
    // A picture larger than the whole limit is returned but not kept, as it would empty the cache
    // and still not fit. A null picture counts zero bytes and is kept, so a bitmap that failed to
    // load is not read again while its entry lasts.
    if (bytes <= m_maxPictureBytes) {
        evictPictures(bytes);
        m_pictures.insert(key, picture);
        m_pictureBytes += bytes;
        m_pictureOrder.push_back(key);
        if (element)
            m_parameters.insert(key, attributes);
    }
    return picture;
}

bool LightRenderCache::lookupProcessed(const QString& copyKey, QImage* image) const
{
    const auto it = m_processed.constFind(copyKey + QStringLiteral("_image"));
    if (it == m_processed.constEnd())
        return false;
    *image = it.value();
    return true;
}

// An absent copy is no error: m_processedKeys can still name copies that dropProcessedCopies() has
// taken out.
void LightRenderCache::removeProcessed(const QString& copyKey)
{
    const auto it = m_processed.find(copyKey + QStringLiteral("_image"));
    if (it == m_processed.end())
        return;
    m_processedBytes -= bytesOf(it.value());
    m_processed.erase(it);
}

void LightRenderCache::storeProcessed(const QString& copyKey, const QImage& image)
{
    const qint64 bytes = bytesOf(image);
    if (bytes > m_maxProcessedBytes)
        return;
    removeProcessed(copyKey);
    m_processed.insert(copyKey + QStringLiteral("_image"), image);
    m_processedBytes += bytes;
    m_processedKeys.push_back(copyKey);
    if (m_processed.size() > MaxProcessedCopies && !m_processedKeys.empty()) {
        removeProcessed(m_processedKeys.front());
        m_processedKeys.pop_front();
    }
    // One large copy can outweigh several small ones, so this may remove more than one.
    while (m_processedBytes > m_maxProcessedBytes && !m_processedKeys.empty()) {
        removeProcessed(m_processedKeys.front());
        m_processedKeys.pop_front();
    }
}

void LightRenderCache::dropProcessedCopies(const QString& pictureKey, int number)
{
    // The number is written in hexadecimal, so 26 gives "1a:". The colon keeps it from matching a
    // key that starts with "1ab:".
    const QString numberPrefix = QString::number(quint32(number), 16) + QLatin1Char(':');
    for (auto it = m_processed.begin(); it != m_processed.end();) {
        if (it.key().startsWith(pictureKey) || it.key().startsWith(numberPrefix)) {
            m_processedBytes -= bytesOf(it.value());
            it = m_processed.erase(it);
        } else {
            ++it;
        }
    }
}

// Nothing is evicted here; new limits take effect when the next picture or copy is stored.
void LightRenderCache::setByteLimits(qint64 pictureBytes, qint64 processedBytes)
{
    m_maxPictureBytes = pictureBytes;
    m_maxProcessedBytes = processedBytes;
}
