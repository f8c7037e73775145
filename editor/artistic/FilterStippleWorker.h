#pragma once

#include "editor/filter/FilterWorker.h"

#include <QImage>
#include <QMutex>
#include <QSize>

#include <memory>

class IStippler;

// Dots on a white ground, dense where the photo is dark: the photo is reduced to a working
// picture of at most 1024 pixels a side, the stippling engine relaxes the dots there on the band
// threads, and they are painted at the photo's size. The relaxed arrangement stays cached until
// resetCache, so a new dot size or colour choice only repaints.
class FilterStippleWorker : public FilterWorker {
public:
    FilterStippleWorker();
    ~FilterStippleWorker() override;

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    void resetCache(const QVariant& hint) override;

    // The working picture's size for a photo of this size.
    static QSize workingSize(const QSize& size);
    // The number of dots for a working picture of this size at this detail level (0, 1, 2).
    static quint32 dotCount(const QSize& working, int detail);

    // How much the "radius" control (1 to 100) scales the dots.
    static double sizeFactor(int radius);

    quint32 currentDotCount() const;
    // The cached engine, null when there is none.
    const IStippler* engine() const;
    QImage workingImage() const;
    bool hasEngine() const;

    // Paints the engine's n dots, relaxed on a working picture of that size, over the result.
    void paintDots(QImage* result, const IStippler& engine, quint32 n, const QSize& working,
                   const QVariantMap& parameters, double from, double to);

private:

    // The page resets the cache on the GUI thread, possibly while a run is using it: a run works
    // on its own references and stores them back only when no reset came in between.
    mutable QMutex m_cacheMutex;
    quint64 m_generation = 0;
    QImage m_working;
    std::shared_ptr<IStippler> m_engine;
    quint32 m_count = 0;
};
