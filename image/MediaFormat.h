#pragma once

#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>

namespace IMG {

// One row of the video or the audio format table.
struct MediaFormat {
    QString description;
    QString name;
    QStringList extensions;
};

QList<MediaFormat> videoFormats();
QList<MediaFormat> audioFormats();
QStringList supportedVideoFormats();
QStringList supportedAudioFormats();
QStringList extensionsOfVideoFormats(const QStringList& names);
QStringList extensionsOfAudioFormats(const QStringList& names);
QString videoFormatOfExtension(const QString& extension);
QString audioFormatOfExtension(const QString& extension);
QString videoFormatOfFile(const QString& path);
QString audioFormatOfFile(const QString& path);
bool isVideoFile(const QString& path);
bool isAudioFile(const QString& path);

// The system's thumbnail of a video with its frame size and duration; null when it has none.
QImage videoThumbnail(const QString& path, int maxPixels, QSize* frameSize = nullptr,
                      qint64* durationMs = nullptr);

} // namespace IMG
