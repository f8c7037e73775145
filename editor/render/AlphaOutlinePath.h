#pragma once

#include <QImage>
#include <QPainterPath>

// The outline of an image's fully opaque pixels (alpha 255), traced by potrace into curves,
// in the image's pixel coordinates; holes are subpaths of their own. Empty for an image
// without opaque pixels or when tracing fails.
QPainterPath alphaOutlinePath(const QImage& image);
