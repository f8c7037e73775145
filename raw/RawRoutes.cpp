/*
 * Wires the raw engine into the image dispatch. The kernels are registered and the system codec
 * installed before the route table is filled, so a call through these routes finds both in place.
 */
#include "raw/RawRoutes.h"

#include "image/ImageRoutes.h"
#include "raw/RawEngineChoice.h"
#include "raw/RawSystemCodec.h"
#include "raw/kernels/RawKernelRegistry.h"

namespace RAW {

namespace {

QImage thumbnail(const QString& path, int maxPixels, QString* format, QSize* fullSize,
                 qint64* takenMs, IMG::ExifGpsTag* position)
{
    return IMG::rawThumbnail(path, maxPixels, format, fullSize, takenMs, position);
}

QImage decode(const QString& path, QString* format, bool* builtInEngine)
{
    return IMG::decodeRaw(path, format, builtInEngine);
}

} // namespace

void installRoutes()
{
    registerImageKernels();
    installSystemCodec();
    IMG::ImageRoutes& r = IMG::routes();
    r.probeRaw = IMG::probeRaw;
    r.decodeRaw = decode;
    r.rawImageSize = IMG::rawImageSize;
    r.rawThumbnail = thumbnail;
    // One probe answers for plain raw files and for TIFF files, so the two tests agree.
    r.tiffRawProbe = IMG::probeRaw;
}

} // namespace RAW
