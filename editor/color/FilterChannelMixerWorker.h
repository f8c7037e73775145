#pragma once

#include "editor/filter/FilterWorker.h"

// Worker of the "ChannelMixer" macro step. This form hands back its source unchanged.
class FilterChannelMixerWorker : public FilterWorker {
public:
    FilterChannelMixerWorker();

    QImage process(const QImage& image, const QVariantMap& parameters, int progressFrom, int progressTo) override;
    bool isPlaceholder() const override { return true; }
};
