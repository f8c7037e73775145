#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

#include <functional>

// The encoder the quality widgets measure with: encodes the picture in the format ("jpeg",
// "webp", "png") at the quality (-1 for the writer's default) into out; false when it failed.
// The image library lives above this one, so its encoder is installed at start-up.
using ImageQualityEncoder =
    std::function<bool(const QImage& image, const QString& format, int quality, QByteArray* out)>;

void setImageQualityEncoder(const ImageQualityEncoder& encoder);
// The installed encoder; without one, Qt's own image writers.
ImageQualityEncoder imageQualityEncoder();

// Encodes with the installed encoder: the byte count, or -1 when the encoding failed. out
// (optional) receives the bytes.
qint64 encodedImageSize(const QImage& image, const QString& format, int quality,
                        QByteArray* out = nullptr);
