#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "ChannelMixer" step: runs the mixer matrix over the photo.
class FilterChannelMixerWorker : public FilterWorker {
public:
    FilterChannelMixerWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
};
