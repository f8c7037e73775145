#pragma once

#include "editor/filter/FilterWorker.h"

#include <QImage>
#include <QPoint>
#include <QPointF>

#include <functional>

// Worker of the "Transform" action (also what the warp panel records): bends the photo with the
// warp mesh, maps it onto the band's quadrilateral and lays it on a canvas over the fill.
class FilterTransformWorker : public FilterWorker {
public:
    FilterTransformWorker();
    ~FilterTransformWorker() override;

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    void resetCache(const QVariant& hint) override;

    // The mesh warp alone; `offset` comes back as the margin added on each side.
    QImage warpImage(const QImage& source, const QVariantMap& parameters, int progressFrom, int progressTo,
                     QPoint& offset);

private:
    // What the warp pass depends on: the picture, the twelve offsets, the scale and the fill mode.
    struct WarpKey {
        qint64 image = 0;
        QSize size;
        QPointF offsets[12];
        double scaleX = 0, scaleY = 0;
        bool transparent = false;
        bool operator==(const WarpKey& other) const;
    };
    WarpKey warpKeyOf(const QImage& image, const QVariantMap& parameters) const;
    // body(begin, end) over ranges of 0 .. count, grain items at a time, on the band threads.
    void runRanges(const QImage& image, int count, int grain, const std::function<void(int, int)>& body, int progress);

    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
    // The last preview's warp: a panel's next preview after a change of the keep-size box or the
    // fill lays the same warped picture on its canvas instead of splatting it again.
    bool m_hasWarp = false;
    WarpKey m_warpKey;
    QImage m_warped;
    QPoint m_warpOffset;
};
