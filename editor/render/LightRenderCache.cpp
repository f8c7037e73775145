/*
 * Loads preset bitmaps within size limits and keeps picture numbers, element pictures and finished
 * copies from one render to the next. A render starts with update, which empties what the new
 * request makes stale; elementPicture then answers from its queue or makes the picture, while
 * lookupProcessed and storeProcessed handle the finished copies. Both queues pair a hash with a
 * linked list, so an entry is found by key but evicted in the order of storing, against a running
 * byte total.
 */
#include "editor/render/LightRenderCache.h"

#include "common/fs/ContainedPath.h"
#include "common/shell/Resources.h"
#include "editor/render/LightPreset.h"
#include "editor/render/LightElementRenderer.h"
#include "image/DecodeLimits.h"
#include "image/Image.h"

#include <QDir>
#include <QElapsedTimer>

#include <atomic>

namespace {

// Picture numbers only grow, across all workers, so a copy key never names two pictures.
std::atomic<int> g_pictureCounter{1};

// 512 shifted by 20 bits is 536,870,912 bytes, and the two caches have that much apiece.
constexpr qint64 DefaultPictureBytes = qint64(512) << 20;
constexpr qint64 DefaultProcessedBytes = qint64(512) << 20;
// A bitmap of a preset is a flare picture, never a photo: far below the general decode limit.
constexpr qint64 MaxLightBitmapPixels = qint64(8192) * 8192;

qint64 bytesOf(const QImage& image)
{
    return image.sizeInBytes();
}

} // namespace

namespace {

// A resource path is taken as it is, and so is a file of the resource folder the user chose in
// place of the bundle (the pages' shape pickers name those); any other name stays inside the
// preset's folder.
QString lightBitmapPath(const QString& file, const QString& rootPath)
{
    if (file.startsWith(QLatin1String(":/")))
        return file;
    const QString resources = externalResourcePath();
    if (!resources.isEmpty() && QDir::isAbsolutePath(file))
        return FS::containedPath(resources, QDir(resources).relativeFilePath(file));
    return FS::containedPath(rootPath, file);
}

} // namespace

QImage loadLightBitmap(const QString& file, const QString& rootPath)
{
    if (file.isEmpty())
        return {};
    const QString path = lightBitmapPath(file, rootPath);
    if (path.isEmpty())
        return {};
    QByteArray bytes;
    if (!readLightFileBytes(path, MaxLightPictureBytes, &bytes))
        return {};
    // The header's size is checked before any pixel memory is taken.
    const QSize size = IMG::imageSizeOfData(bytes);
    // One side is widened to 64 bits before the product, which could overflow an int. The limit is
    // on the area, 67,108,864 pixels, so 16384 x 4096 still passes.
    if (!size.isValid() || qint64(size.width()) * size.height() > MaxLightBitmapPixels)
        return {};
    QImage image = IMG::loadImageData(bytes);
    // Measured again after decoding, so the limit holds even if the decoded size differs from the
    // header's.
    if (image.isNull() || qint64(image.width()) * image.height() > MaxLightBitmapPixels)
        return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

LightRenderCache::LightRenderCache()
    : m_maxPictureBytes(DefaultPictureBytes)
    , m_maxProcessedBytes(DefaultProcessedBytes)
{
}

bool LightRenderCache::update(const QString& path, const QSize& imageSize, int seed, bool tint, quint32 tintColor)
{
    // Without m_primed, a first request with an empty path would equal the empty m_path and the
    // preset would not be read.
    const bool pathChanged = !m_primed || path != m_path;
    // A new size or seed empties the caches too, but the result stays false because the preset
    // itself is unchanged.
    if (pathChanged || imageSize != m_size || seed != m_seed) {
        clear();
    } else if (tint != m_tint || tintColor != m_tintColor) {
        // The tint is applied to finished copies, so element pictures outlive a tint change.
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
    // The global counter is not wound back, so a key seen again after this gets a new number.
    m_numbers.clear();
    m_pictures.clear();
    m_parameters.clear();
    dropTintCaches();
}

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
}

int LightRenderCache::pictureNumber(const QString& key)
{
    const auto it = m_numbers.constFind(key);
    if (it != m_numbers.constEnd())
        return it.value();
    const int number = g_pictureCounter.fetch_add(1);
    m_numbers.insert(key, number);
    return number;
}

void LightRenderCache::evictPictures(qint64 incoming)
{
    // With a limit of 100, entries of 60 and 30 and 20 incoming, the 60 goes and the loop stops at
    // 50. The attribute map leaves with its picture.
    while (!m_pictures.isEmpty() && m_pictures.bytes() + incoming > m_maxPictureBytes)
        m_parameters.remove(m_pictures.removeOldest());
}

QImage LightRenderCache::elementPicture(const QString& key, const QVariantMap& attributes, const QSize& photoSize,
                                        const QString& rootPath, bool* fresh, LightRandom* random)
{
    *fresh = false;
    const QImage* cached = m_pictures.find(key);
    const bool element = key.startsWith(QLatin1Char('$'));
    // A bitmap is matched by its key alone, an element also by its attributes, so a moved control
    // paints it again.
    if (cached && (!element || m_parameters.value(key) == attributes))
        return *cached;
    QElapsedTimer timer;
    timer.start();
    QImage picture = element ? renderLightElement(attributes, photoSize, random) : loadLightBitmap(key, rootPath);
    if (element && m_finisher && !picture.isNull())
        picture = m_finisher(picture, attributes);
    if (element)
        m_timings.append({key, picture.size(), int(timer.elapsed())});
    ++m_renders;
    *fresh = true;
    // The outdated picture goes before eviction, so its bytes do not push out others, and it is
    // gone even when the new one is too large to store.
    if (cached) {
        m_pictures.remove(key);
        m_parameters.remove(key);
    }
    const qint64 bytes = bytesOf(picture);
    // A picture above the whole limit is returned but made again next time. A null picture counts
    // 0 bytes and is stored, so a failed load is not repeated while its entry lasts.
    if (bytes <= m_maxPictureBytes) {
        evictPictures(bytes);
        m_pictures.insert(key, picture);
        if (element)
            m_parameters.insert(key, attributes);
    }
    return picture;
}

bool LightRenderCache::lookupProcessed(const QString& copyKey, QImage* image) const
{
    const QImage* stored = m_processed.find(copyKey + QStringLiteral("_image"));
    if (!stored)
        return false;
    *image = *stored;
    return true;
}

void LightRenderCache::storeProcessed(const QString& copyKey, const QImage& image)
{
    if (bytesOf(image) > m_maxProcessedBytes)
        return;
    m_processed.insert(copyKey + QStringLiteral("_image"), image);
    if (m_processed.size() > MaxProcessedCopies)
        m_processed.removeOldest();
    // The copy just stored fits the limit alone, so this stops before removing it.
    while (m_processed.bytes() > m_maxProcessedBytes && !m_processed.isEmpty())
        m_processed.removeOldest();
}

void LightRenderCache::dropProcessedCopies(const QString& pictureKey, int number)
{
    // Number 26 gives "1a:"; the colon keeps number 1 from matching it.
    const QString numberPrefix = QString::number(quint32(number), 16) + QLatin1Char(':');
    m_processed.removeIf(
            [&](const QString& key) { return key.startsWith(pictureKey) || key.startsWith(numberPrefix); });
}

void LightRenderCache::setByteLimits(qint64 pictureBytes, qint64 processedBytes)
{
    // Nothing is evicted here; lower limits take effect at the next store.
    m_maxPictureBytes = pictureBytes;
    m_maxProcessedBytes = processedBytes;
}

const QImage* LightRenderCache::PictureQueue::find(const QString& key) const
{
    const auto it = m_entries.constFind(key);
    return it == m_entries.constEnd() ? nullptr : &it->image;
}

void LightRenderCache::PictureQueue::insert(const QString& key, const QImage& image)
{
    remove(key);
    m_order.push_back(key);
    // List iterators stay valid while other nodes come and go, so remove can erase the place
    // without a search.
    m_entries.insert(key, {image, std::prev(m_order.end())});
    m_bytes += bytesOf(image);
}

void LightRenderCache::PictureQueue::remove(const QString& key)
{
    const auto it = m_entries.find(key);
    if (it == m_entries.end())
        return;
    m_bytes -= bytesOf(it->image);
    m_order.erase(it->place);
    m_entries.erase(it);
}

QString LightRenderCache::PictureQueue::removeOldest()
{
    if (m_order.empty())
        return QString();
    // A copy, since remove destroys the node that holds the key.
    const QString key = m_order.front();
    remove(key);
    return key;
}

void LightRenderCache::PictureQueue::removeIf(const std::function<bool(const QString&)>& match)
{
    for (auto place = m_order.begin(); place != m_order.end();) {
        // The iterator steps on before remove erases the node it stood on.
        const QString key = *place++;
        if (match(key))
            remove(key);
    }
}

void LightRenderCache::PictureQueue::clear()
{
    m_entries.clear();
    m_order.clear();
    m_bytes = 0;
}
