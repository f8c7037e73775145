#pragma once

#include <QImage>
#include <QVariantMap>

// The image laid over the fill given in text form under "backgroundBrush" (centred on the
// image, at the fill's own opacity); a fill of opacity 0 leaves the image as it is.
QImage composeOverBackgroundBrush(const QImage& image, const QVariantMap& parameters);
