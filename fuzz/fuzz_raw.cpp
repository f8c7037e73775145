// Camera raw files through the raw engine choice: container sniffing, the raw probe, the size,
// the thumbnail and the full decode, with the system codec first and last, and LibRaw on the
// bytes held in memory.
// The first byte picks the extension (low two bits), the engine order (bit 2) and which reads
// run (bits 3 and 4): 0 the size and the full decode; 1 the size and the thumbnail; 2 LibRaw's
// identification of the held bytes alone (as most kept inputs, whose faults were in LibRaw's
// directory parser); 3 the probe, the size and the held bytes. Each read opens and identifies
// the file again and a development costs more than the identifications, so a run develops at
// most once, and every read stays one bit flip away.
// Bits 5 to 7 all set develop the full decode with the engine's tone curve
// ("System/RawToneCurve"), any other value without it: the curve's 65536 values for each new
// median cost more than the rest of a small picture's development (still a fifth of all runs
// at one input in eight), and the thumbnail's half-size development runs the same curve code.
#include "FuzzSupport.h"

#include "image/DecodeLimits.h"
#include "image/Exif.h"
#include "imageworker/ThreadUtil.h"
#include "raw/RawEngineChoice.h"
#include "raw/RawImage.h"
#include "raw/RawSystemCodec.h"

#include "common/shell/CoConfigStore.h"

#include <cstdlib>

namespace {

constexpr qint64 MaxRawPixels = 64 * 64;
constexpr int ThumbnailPixels = 16 * 16;

// The reads by path, as the browser and the editor make them.
void readPath(uint8_t mode, int reads, const QByteArray& bytes)
{
    static const char* const extensions[] = {"dng", "arw", "nef", "tif"};
    const QString path = Fuzz::writeFile(QStringLiteral("camera.") + QLatin1String(extensions[mode & 3]), bytes);
    CoConfigStore::setValue(QStringLiteral("System/RawEngineSystem"), (mode & 4) != 0);
    CoConfigStore::setValue(QStringLiteral("System/RawToneCurve"), (mode & 0xe0) == 0xe0 && reads == 0);

    const int container = IMG::sniffContainer(path);
    if (container < IMG::ContainerNone || container > IMG::ContainerTiff)
        abort();
    if (reads == 3)
        IMG::probeRaw(path);
    const QSize size2 = IMG::rawImageSize(path);
    if (size2.isValid() && IMG::exceedsDecodeLimit(size2.width(), size2.height()))
        abort();
    // Unpacking and development cost grows with the pixels a header announces; small pictures
    // reach the same code paths in a fraction of the time. Refused sizes come back invalid.
    if (!size2.isValid() || qint64(size2.width()) * size2.height() > MaxRawPixels)
        return;
    if (reads == 1) {
        IMG::ExifGpsTag position;
        QSize full;
        // A small budget sends all but the tiniest pictures through the half-size development
        // and the scaling.
        IMG::rawThumbnail(path, ThumbnailPixels, nullptr, &full, nullptr, &position);
    }
    if (reads == 0) {
        bool builtIn = false;
        const QImage picture = IMG::decodeRaw(path, nullptr, &builtIn);
        if (!picture.isNull() && IMG::exceedsDecodeLimit(picture.width(), picture.height()))
            abort();
    }
}

// LibRaw's identification of the bytes held in memory.
void readHeld(const QByteArray& bytes)
{
    const QByteArray held(bytes.constData(), bytes.size());
    const std::unique_ptr<RawImage> raw = RawImage::fromBuffer(held);
    if (raw->decodeRawFile(false, 0, 1, nullptr, 1.0) == RawImage::Ok) {
        IMG::ExifGpsTag position;
        IMG::gpsFromRawData(raw->gpsData, &position);
        if (raw->dataOffset < 0)
            abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8 * 1024 + 1)
        return 0;
    // One core a run: LibRaw's OpenMP team and the band threads spun waiting on tiny pictures
    // for more processor time than the work took. The team reads its size on first use.
    static const bool installed = (qputenv("OMP_NUM_THREADS", "1"), ThreadUtil::setImageWorkerThreadCount(1),
                                   RAW::installSystemCodec(), true);
    Q_UNUSED(installed)
    const uint8_t mode = Fuzz::takeByte(data, size);
    const int reads = (mode >> 3) & 3;
    const QByteArray bytes = Fuzz::bytes(data, size);
    if (reads != 2)
        readPath(mode, reads, bytes);
    if (reads >= 2)
        readHeld(bytes);
    return 0;
}
