#include "editor/color/FilterChannelMixerWorker.h"

FilterChannelMixerWorker::FilterChannelMixerWorker() = default;

QImage FilterChannelMixerWorker::process(const QImage& image, const QVariantMap&, int, int)
{
    return image;
}
