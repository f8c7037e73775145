/*
 * Remembers the preset path, picture size and seed of the last request and returns a copy of the
 * photo; resetCache forgets all three.
 */
#include "editor/light/FilterLensFlareWorker.h"

FilterLensFlareWorker::FilterLensFlareWorker() = default;

QImage FilterLensFlareWorker::process(const QImage& image, const QVariantMap& parameters, int, int progressTo)
{
    const QString path = parameters.value(QStringLiteral("path")).toString();
    // Without a path the stored keys stay as they are and no progress is reported.
    if (path.isEmpty())
        return image.copy();
    const int seed = parameters.value(QStringLiteral("seed")).toInt();
    if (path != m_path || image.size() != m_size || seed != m_seed) {
        m_path = path;
        m_size = image.size();
        m_seed = seed;
    }
    setProgress(progressTo);
    return image.copy();
}

void FilterLensFlareWorker::resetCache(const QVariant&)
{
    m_path.clear();
    m_size = QSize();
    m_seed = 0;
}

void FilterLensFlareWorker::dropTintCaches()
{
}
