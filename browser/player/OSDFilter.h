#pragma once

#include "browser/player/media/VideoFilter.h"

#include <QString>

// One line of text over the playing video (the volume after a change).
class OSDFilter : public VideoFilter {
    Q_OBJECT
public:
    explicit OSDFilter(QObject* parent = nullptr);

    bool isSupported(int contextType) const override;
    void process(const MediaStatistics* statistics, const QImage* frame) override;

    bool visible = false;
    QString text;
};
