#pragma once

#include <QImage>
#include <QList>

class QIODevice;

namespace IMG {

// Writes the picture as a one-frame GIF89a: octree palette, Floyd-Steinberg dithering, one
// local colour map; transparent pixels keep a palette entry of their own when transparent is
// set. True when the whole file was written.
bool writeGif(const QImage& image, bool transparent, QIODevice* device);

// An animated GIF: one frame per picture (all of the first picture's size), each with its
// delay in milliseconds and its own palette; loops forever when loopCount is 0.
bool writeAnimatedGif(const QList<QImage>& frames, const QList<int>& delaysMs, QIODevice* device,
                      int loopCount = 0);

} // namespace IMG
