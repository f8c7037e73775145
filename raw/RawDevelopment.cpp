#include "raw/RawDevelopment.h"

#include "common/shell/CoConfigStore.h"
#include "image/DecodeLimits.h"
#include "image/Exif.h"
#include "image/Image.h"
#include "imageworker/ImageThreadWorkerReq.h"
#include "imageworker/ThreadUtil.h"
#include "raw/RawEngineChoice.h"
#include "raw/RawImage.h"
#include "raw/RawKernelDevelopment.h"
#include "raw/kernels/ConversionKernels.h"
#include "common/shell/Resources.h"
#include "raw/color/ColourStores.h"
#include "raw/pipeline/EngineSettings.h"

#include <libraw/libraw.h>

#include <QDateTime>

#include <cmath>
#include <mutex>

namespace {

QSize fitToBudget(const QSize& size, qint64 maxPixels)
{
    const qint64 pixels = qint64(size.width()) * size.height();
    if (maxPixels <= 0 || pixels <= maxPixels)
        return size;
    const double s = std::sqrt(double(maxPixels) / double(pixels));
    return QSize(qMax(1, int(size.width() * s)), qMax(1, int(size.height() * s)));
}

QImage fromProcessed(const libraw_processed_image_t* p)
{
    if (!p || p->colors != 3 || p->bits != 8 || p->width == 0 || p->height == 0)
        return QImage();
    // A bitmap thumbnail's data is as long as the file says, which may be less than its size.
    if (qint64(p->data_size) < qint64(p->width) * p->height * 3)
        return QImage();
    QImage image(int(p->width), int(p->height), QImage::Format_RGB32);
    if (image.isNull())
        return image;
    // Opaque pixels: the same bits as premultiplied ARGB, which the kernel writes. Its rows are
    // independent: run on the bands of the shared threads, not a pool started for the call.
    const QVariantMap convert = {{QStringLiteral("width"), image.width()},
                                 {QStringLiteral("height"), image.height()},
                                 {QStringLiteral("src"), QVariant::fromValue(static_cast<void*>(const_cast<uchar*>(p->data)))},
                                 {QStringLiteral("dst"), QVariant::fromValue(static_cast<void*>(image.bits()))}};
    ThreadUtil::runBands(image.height(), [&convert](int start, int end) {
        QVariantMap band = convert;
        band.insert(QStringLiteral("startN"), start);
        band.insert(QStringLiteral("endN"), end);
        ImageThreadWorkerReq request;
        kernelImage8toQImage(&request, &band, nullptr);
    });
    return image;
}

struct ProcessedImage {
    libraw_processed_image_t* p = nullptr;
    ~ProcessedImage() { LibRaw::dcraw_clear_mem(p); }
};

} // namespace

void initRawEngine()
{
    // The colour side of the engine, once per process and before any development. The data
    // folder is read through QFile, so it may be the bundle's or an external resource folder.
    static std::once_flag once;
    std::call_once(once, [] {
        const QByteArray dataFolder = toResourceUrl(QStringLiteral(":/res/data")).toUtf8();
        initColourStores(rawEngineSettings(), dataFolder.toStdString(), std::string(), true);
    });
}

namespace RAW {

QSize uprightSize(RawImage& raw)
{
    const libraw_image_sizes_t& s = raw.processor().imgdata.sizes;
    QSize size(s.width, s.height);
    // Photosites on a 45° grid: the frame holds them as a diamond, which both engines turn
    // upright.
    const int diagonal = raw.processor().get_internal_data_pointer()->internal_output_params.fuji_width;
    if (diagonal)
        size = uprightDiagonalSize(s.height, diagonal - 1);
    if (s.flip & 4)
        size.transpose();
    return size;
}

qint64 takenMs(RawImage& raw)
{
    const time_t stamp = raw.processor().imgdata.other.timestamp;
    if (stamp <= 0)
        return 0;
    // LibRaw read the camera's clock as local time; give back that clock time as UTC.
    const QDateTime local = QDateTime::fromSecsSinceEpoch(qint64(stamp), Qt::LocalTime);
    return QDateTime(local.date(), local.time(), Qt::UTC).toMSecsSinceEpoch();
}

QImage develop(RawImage& raw, bool halfSize)
{
    LibRaw& p = raw.processor();
    p.imgdata.params.use_camera_wb = 1;
    p.imgdata.params.output_color = 1; // sRGB
    p.imgdata.params.output_bps = 8;
    // LibRaw would otherwise stretch the picture until one pixel in a hundred is white: an
    // even or dim picture came out white.
    p.imgdata.params.no_auto_bright = 1;
    p.imgdata.params.half_size = halfSize ? 1 : 0;
    if (p.unpack() != LIBRAW_SUCCESS || p.get_internal_data_pointer()->unpacker_data.data_error)
        return QImage();
    if (p.dcraw_process() != LIBRAW_SUCCESS)
        return QImage();
    int error = 0;
    ProcessedImage processed;
    processed.p = p.dcraw_make_mem_image(&error);
    if (error != LIBRAW_SUCCESS)
        return QImage();
    return fromProcessed(processed.p);
}

QImage embeddedThumbnail(RawImage& raw)
{
    LibRaw& p = raw.processor();
    if (p.imgdata.thumbnail.tlength == 0 || p.unpack_thumb() != LIBRAW_SUCCESS)
        return QImage();
    int error = 0;
    ProcessedImage processed;
    processed.p = p.dcraw_make_mem_thumb(&error);
    if (error != LIBRAW_SUCCESS || !processed.p)
        return QImage();
    if (processed.p->type == LIBRAW_IMAGE_JPEG) {
        // The camera's JPEG is held to every bound of a picture file, as stored.
        const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(processed.p->data),
                                                         int(processed.p->data_size));
        return IMG::loadImageData(bytes).copy();
    }
    return fromProcessed(processed.p);
}

// The project's kernels where they serve the sensor layout, with the engine's tone curve as
// "System/RawToneCurve" says; LibRaw's own pipeline otherwise.
QImage developBuiltIn(RawImage& raw, bool halfSize)
{
    bool served = true;
    // Read at every development, so a change applies to the next file opened.
    KernelDevelopmentSettings settings;
    settings.toneCurve = CoConfigStore::value(QStringLiteral("System/RawToneCurve"), true).toBool();
    QImage picture = developWithKernels(raw, &served, halfSize ? 2 : 1, settings);
    if (served)
        return picture;
    // The kernels turn a layout down before unpacking anything, so the decoder is still as
    // identification left it.
    return develop(raw, halfSize);
}

} // namespace RAW

QImage developRawImage(const QString& path, const QSize& size)
{
    initRawEngine();
    RawImage raw(path.toUtf8());
    if (raw.decodeRawFile(false, 0, 1, nullptr, 1.0) != RawImage::Ok)
        return QImage();
    QImage picture = RAW::developBuiltIn(raw, false);
    if (!picture.isNull() && size.isValid() && !size.isEmpty()
        && (picture.width() > size.width() || picture.height() > size.height()))
        picture = picture.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return picture;
}

QImage developRawImageAtSize(const QString& path, int maxPixels, IMG::ExifGpsTag* position,
                             QSize* fullSize)
{
    initRawEngine();
    RawImage raw(path.toUtf8());
    if (raw.decodeRawFile(false, 0, 1, nullptr, 1.0) != RawImage::Ok)
        return QImage();
    const QSize full = RAW::uprightSize(raw);
    // Half size (no demosaicing) is enough while its quarter of the pixels covers the budget.
    const bool half = maxPixels > 0 && qint64(full.width() / 2) * (full.height() / 2) >= maxPixels;
    QImage picture = RAW::developBuiltIn(raw, half);
    if (picture.isNull())
        return picture;
    if (fullSize)
        *fullSize = full;
    if (position)
        IMG::gpsFromRawData(raw.gpsData, position);
    const QSize target = fitToBudget(picture.size(), maxPixels);
    if (target != picture.size())
        picture = picture.scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return picture;
}

QSize readRawImageSize(const QString& path, QSize* second)
{
    Q_UNUSED(second)
    initRawEngine();
    RawImage raw(path.toUtf8());
    if (raw.decodeRawFile(false, 0, 1, nullptr, 1.0) != RawImage::Ok)
        return QSize();
    return RAW::uprightSize(raw);
}
