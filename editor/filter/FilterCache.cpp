/*
 * Keeps stage results in three maps that share the stage name as key: the result, its parameters
 * and its level. Both setters fold the image size into the parameters and go through store, which
 * drops the higher levels first; both getters go through matches, which rebuilds the same map and
 * compares it whole.
 */
#include "editor/filter/FilterCache.h"

namespace {

const QString sizeKey = QStringLiteral("&&_cache_size_");

} // namespace

FilterCache::FilterCache() = default;

FilterCache::~FilterCache() = default;

void FilterCache::store(const QString& name, int level, const QVariantMap& parameters, const QVariant& result)
{
    // Starts one above, so other stages of the same level survive: storing at level 2 drops level
    // 3 but keeps levels 1 and 2.
    removeFromLevel(level + 1);
    m_stages.insert(name, result);
    m_parameters.insert(name, parameters);
    m_levels.insert(name, level);
}

void FilterCache::setImage(const QString& name, int level, const QVariantMap& parameters, const QImage& image,
                           const QSize& size)
{
    const QSize stored = size.width() != 0 && size.height() != 0 ? size : image.size();
    QVariantMap copy = parameters;
    // Empty parameters stay empty, without a size; invalidate relies on this to recognise an
    // emptied stage.
    if (stored.width() != 0 && !copy.isEmpty())
        copy.insert(sizeKey, stored);
    store(name, level, copy, image);
}

void FilterCache::setValue(const QString& name, int level, const QVariantMap& parameters, const QVariant& value,
                           const QSize& size)
{
    QVariantMap copy = parameters;
    if (size.width() != 0)
        copy.insert(sizeKey, size);
    store(name, level, copy, value);
}

bool FilterCache::matches(const QString& name, const QVariantMap& parameters, const QSize& size) const
{
    if (!m_stages.contains(name))
        return false;
    QVariantMap expected = parameters;
    // The size key is added unconditionally, so an entry emptied by invalidate, which has no such
    // key, cannot match.
    expected.insert(sizeKey, size);
    return m_parameters.value(name).toMap() == expected;
}

QImage FilterCache::image(const QString& name, const QVariantMap& parameters, const QSize& size) const
{
    return matches(name, parameters, size) ? m_stages.value(name).value<QImage>() : QImage();
}

QVariant FilterCache::value(const QString& name, const QVariantMap& parameters, const QSize& size) const
{
    return matches(name, parameters, size) ? m_stages.value(name) : QVariant();
}

void FilterCache::removeFromLevel(int level)
{
    for (auto it = m_levels.begin(); it != m_levels.end(); ++it) {
        // The name stays in m_levels, so the map being walked is not changed; a later store
        // overwrites its level.
        if (it.value().toInt() >= level) {
            m_stages.remove(it.key());
            m_parameters.remove(it.key());
        }
    }
}

bool FilterCache::invalidate(const QString& name, int level)
{
    // A stage that is already empty is left as it is, and the levels above it are not dropped
    // either.
    if (m_stages.contains(name) && m_parameters.value(name).toMap().isEmpty()
        && m_stages.value(name).value<QImage>().isNull())
        return false;
    setImage(name, level, QVariantMap(), QImage(), QSize(0, 0));
    return true;
}

void FilterCache::clear()
{
    m_stages.clear();
    m_parameters.clear();
}
