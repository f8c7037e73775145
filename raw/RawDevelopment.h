#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <ctime>

namespace IMG {
struct ExifGpsTag;
}
class RawImage;

// Development of camera raw files for the built-in engine: the project's raw kernels on the
// sensor data LibRaw unpacks, LibRaw's own pipeline (RAW::develop, the system route) for sensor
// layouts the kernels do not serve; camera white balance, no automatic brightening, sRGB, 8 bits.
// Every function opens and frees its own decoder and runs on any thread.

// Once per process; later calls return at once.
void initRawEngine();

// The developed picture, scaled into size when it is valid; null when the file cannot be
// developed.
QImage developRawImage(const QString& path, const QSize& size = QSize());

// Developed for a pixel budget (0: full size); fills the full size and, from the file's GPS
// words, the position. Null on failure.
QImage developRawImageAtSize(const QString& path, int maxPixels, IMG::ExifGpsTag* position,
                             QSize* fullSize);

// The picture size from identification alone, upright; empty when the file is not identified.
// second is left as it is.
QSize readRawImageSize(const QString& path, QSize* second = nullptr);

namespace RAW {

// LibRaw's own development on an opened decoder (identified, data not yet loaded), with its own
// transfer curve (BT.709's).
QImage develop(RawImage& raw, bool halfSize);
// The built-in engine's development on an opened decoder (identified, data not yet loaded).
QImage developBuiltIn(RawImage& raw, bool halfSize);
// The embedded preview when it is a JPEG or a bitmap; null otherwise.
QImage embeddedThumbnail(RawImage& raw);
// The upright size of an identified file.
QSize uprightSize(RawImage& raw);
// When the picture was taken, as the camera's clock time read as UTC, in ms; 0 for none.
qint64 takenMs(RawImage& raw);

} // namespace RAW
