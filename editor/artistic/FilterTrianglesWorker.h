#pragma once

#include "editor/filter/FilterCache.h"
#include "editor/filter/FilterWorker.h"

#include <QMutex>
#include <QPoint>
#include <QVector>

#include <functional>
#include <vector>

class DelaunayMesh;

// Low-poly triangles: on a sample of at most 1000 pixels a side, Canny edges and SUSAN corners
// weight a Lloyd relaxation of seeded points (dense at edges and corners, or evenly spread in the
// uniform mode); each triangle is filled with the sample's colour at its centre and drawn on a
// copy of the photo. The sample, the edge image and one triangle list per mode stay cached, so
// turning the borders on or off only redraws.
class FilterTrianglesWorker : public FilterWorker {
public:
    FilterTrianglesWorker();
    ~FilterTrianglesWorker() override;

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    void resetCache(const QVariant& hint) override;

    QImage sampleImage(const QImage& source, const QVariantMap& parameters, int progressFrom, int progressTo);
    // The sample's size for a source of this size.
    static QSize sampleSize(const QSize& size);
    // Corner pixels of the SUSAN detector on the red bytes, row-major, at most limit of them.
    static std::vector<QPoint> susanCorners(const QImage& edge, int threshold = 1850, int limit = 15000);
    // The stored triangle list for those settings (six doubles a triangle), empty when none.
    QVector<double> storedTriangles(int detail, bool uniform, const QSize& sourceSize) const;
    // How many times the triangles were computed rather than taken from the cache.
    int meshRuns() const { return m_meshRuns; }

private:
    QImage draw(const QImage& source, const QImage& sample, const QVector<double>& triangles, bool border,
                bool rounded) const;

    // Stores back only when no reset came in between: a run still going when the page resets
    // must not leave its stages for the next picture.
    bool storeIfCurrent(quint64 generation, const std::function<void(FilterCache&)>& store);

    mutable QMutex m_cacheMutex;
    FilterCache m_cache;
    quint64 m_generation = 0;
    int m_meshRuns = 0;
};
