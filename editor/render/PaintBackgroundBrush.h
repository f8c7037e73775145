#pragma once

#include <QRect>
#include <QVariantMap>

class FilterWorker;
class QImage;

// Fills the whole image with the fill given in text form under "backgroundBrush", centred on the
// image and laid on at the fill's own opacity; only pixels inside clip are painted, the rest
// stay transparent. The worker is not used: it names the caller.
void paintBackgroundBrush(FilterWorker* worker, QImage* image, const QVariantMap& parameters, const QRect& clip);
