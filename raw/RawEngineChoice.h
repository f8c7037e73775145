#pragma once

#include <QImage>
#include <QSize>
#include <QString>

namespace IMG {

struct ExifGpsTag;

// Container of a file by its first 10 bytes.
enum ContainerType { ContainerNone = 0, ContainerBmp = 1, ContainerJpeg = 2, ContainerGif = 3,
                     ContainerPng = 4, ContainerTiff = 5 };

// The one place that chooses between the system codec, the HEIF reader and the built-in raw
// engine, by "System/RawEngineSystem" (read at every call): on, the system codec first; off,
// the HEIF reader and the built-in engine first and the system codec last.

int sniffContainer(const QString& path);
// Whether the file takes the raw route.
bool probeRaw(const QString& path);
// Full size; builtInEngine tells whether the built-in engine made it.
QImage decodeRaw(const QString& path, QString* format = nullptr, bool* builtInEngine = nullptr);
QSize rawImageSize(const QString& path);
QImage rawThumbnail(const QString& path, int maxPixels, QString* format = nullptr,
                    QSize* fullSize = nullptr, qint64* takenMs = nullptr, ExifGpsTag* position = nullptr);
// The raw decoder's 32 GPS words as a position; left as it is when they hold none.
void gpsFromRawData(const quint32* words, ExifGpsTag* position);

} // namespace IMG
