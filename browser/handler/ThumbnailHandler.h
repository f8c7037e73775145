#pragma once

#include "image/Loader.h"

// The browser's pictures of raw, video and audio files for image loaders: from the thumbnail
// store while the file's row is current, else decoded, with a video frame grabbed when nothing
// else gives a picture; pending video and audio rows are recorded once.
class ThumbnailHandler : public IMG::ThumbnailHandler {
public:
    static constexpr int PixelBudget = 0x40000;

    ThumbnailHandler();
    virtual ~ThumbnailHandler() = default;

    QImage thumbnail(const QString& path, QSize* fullSize) override;
    QImage videoThumbnail(const QString& path, QSize* frameSize, qint64* durationMs) override;
    QImage audioThumbnail(const QString& path, qint64* value, bool* found) override;

    // A frame of more pixels than the budget, scaled down to it.
    static QImage fitToBudget(const QImage& image);
};
