#pragma once

#include "editor/filter/FilterWorker.h"

#include <QList>
#include <QSize>
#include <QString>

// Crops to a rectangle, a circle in a rectangle with brushed corners, or straightens a
// quadrilateral ("mode" "perspective") into an upright rectangle. Its preset levels are the
// crop ratios of ":/res/data/cropratio.ini" (":/res/data/cropratioquick.ini" for the quick list).
class FilterCropWorker : public FilterWorker {
public:
    struct CropRatio {
        QString text;
        QSize ratio;
        // The ratio for file entries; (-3, -3) free, (-2, -2) custom, (0, 0) the image's own
        // aspect, (-1, -1) the screen's.
        QSize kind;
    };

    explicit FilterCropWorker(bool quickList = false);
    ~FilterCropWorker() override;

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    void setImageSize(const QSize& size) override;
    ActionProperty presetProperty() override;

    QList<CropRatio> ratioList() const { return m_ratios; }
    bool onlyPositiveRatios() const { return m_quickList; }

    // The entries of one ratio file, in file order; none when it cannot be read (only a regular
    // file of at most MaxRatioFileBytes is).
    static constexpr qint64 MaxRatioFileBytes = 1 << 20;
    static QList<CropRatio> readRatioFile(const QString& path);

private:
    QImage cropCircular(const QImage& image, const QRect& rect, const QString& brush) const;
    QImage cropPerspective(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo);

    bool m_quickList;
    QList<CropRatio> m_ratios;
};
