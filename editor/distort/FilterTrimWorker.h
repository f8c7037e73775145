#pragma once

#include "editor/filter/FilterWorker.h"

#include <QPoint>
#include <QString>

// Crops away the fully transparent border of the photo.
class FilterTrimWorker : public FilterWorker {
public:
    FilterTrimWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;

private:
    QString m_name;
};

// How far the picture's centre moves when it is trimmed: the image centre minus the centre of
// its opaque rectangle, so the crop page can keep the picture in place.
QPoint trimCenterOffset(const QImage& image);
