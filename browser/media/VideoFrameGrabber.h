#pragma once

#include <QImage>
#include <QSize>
#include <QString>

// One still picture of a video for thumbnails and previews: a frame from the middle (at 9.5 s
// for videos of 19 s or more), with the display aspect and the stored rotation applied.
// size gets the stream's pixel size (swapped for a quarter turn), duration the length in ms;
// both are left as they are when the file does not open. A null image when no frame decodes.
// Blocks the caller; the whole decode is bounded in time so a damaged file cannot hang it.
QImage grabVideoFrame(const QString& path, QSize* size, qint64* duration);

// The same frame scaled down to fit side × side (never enlarged): the desktop thumbnail of a
// video that the program installs as the system layer's thumbnail source.
QImage grabVideoThumbnail(const QString& path, int side, QSize* size, qint64* duration);

namespace VideoFrameGrabber {
// Where the frame is taken, in ms, for a duration in ms (0: the start).
qint64 seekTarget(qint64 durationMs);
// The longest the grabber works on one file, in ms.
constexpr int TimeLimitMs = 4000;
}
