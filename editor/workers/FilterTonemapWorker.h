#pragma once

#include "editor/filter/FilterCache.h"
#include "editor/filter/FilterWorker.h"

// Applies one named tone-mapping operator ("type") to an 8-bit picture. Global operators map
// the identity colour table, which is then applied to the photo; local ones work on the photo.
// The result is blended with the source by "amount"; a change of "amount" alone reuses the
// cached tone-mapped picture.
class FilterTonemapWorker : public FilterWorker {
public:
    FilterTonemapWorker();
    ~FilterTonemapWorker() override;

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    void resetCache(const QVariant& hint) override;

private:
    FilterCache m_cache;
};
