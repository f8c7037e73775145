#include "image/WebpReader.h"

#include "image/DecodeControl.h"
#include "image/DecodeLimits.h"
#include "image/PixelDataBound.h"
#include "image/TargetSize.h"

#include <QBuffer>
#include <QColorSpace>
#include <QIODevice>

#include <webp/decode.h>
#include <webp/demux.h>

#include <climits>
#include <cstring>
#include <memory>

namespace IMG {

namespace {

// The coded data goes to the decoder in slices of this size; the request's cancel is looked at
// between them. Both codings spend a bounded work on each pixel of their frame, whatever the
// data says, so the frame's area (within the decode limit, its data held by the data bound) is
// the ceiling of a decode's work; a slice of a flat lossless frame may code a few megapixels, a
// few milliseconds.
constexpr size_t SliceBytes = 64 * 1024;

struct DemuxFree {
    void operator()(WebPDemuxer* demux) const { WebPDemuxDelete(demux); }
};
struct IdecFree {
    void operator()(WebPIDecoder* decoder) const { WebPIDelete(decoder); }
};

bool fail(WebpReadInfo* info, const char* key)
{
    info->errorKey = key;
    return false;
}

// Decodes one frame's bitstream (its ALPH and VP8 or VP8L chunks) into target, which has the
// size it is decoded at (scaled when that differs from the frame's own).
bool decodeFrame(const uint8_t* bytes, size_t size, const QSize& frameSize, QImage* target, WebpReadInfo* info)
{
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config))
        return fail(info, "image/decodefailed");
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    config.output.colorspace = MODE_BGRA;
#else
    config.output.colorspace = MODE_ARGB;
#endif
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = target->bits();
    config.output.u.RGBA.stride = target->bytesPerLine();
    config.output.u.RGBA.size = size_t(target->sizeInBytes());
    if (target->size() != frameSize) {
        config.options.use_scaling = 1;
        config.options.scaled_width = target->width();
        config.options.scaled_height = target->height();
    }
    std::unique_ptr<WebPIDecoder, IdecFree> decoder(WebPIDecode(nullptr, 0, &config));
    if (!decoder)
        return fail(info, "image/decodefailed");
    VP8StatusCode status = VP8_STATUS_SUSPENDED;
    for (size_t at = 0; at < size && status == VP8_STATUS_SUSPENDED; at += SliceBytes) {
        if (DecodeControl::cancelled()) {
            DecodeControl::stop("image/cancelled");
            return fail(info, "image/cancelled");
        }
        // The data so far, in place: appended slices would be copied into a buffer that grows a
        // page at a time, each copy the whole buffer again.
        status = WebPIUpdate(decoder.get(), bytes, at + qMin(SliceBytes, size - at));
    }
    // A frame cut short (all its bytes given and the decoder still waiting) is no picture, as it
    // is none for Qt's plug-in.
    if (status != VP8_STATUS_OK)
        return fail(info, "image/decodefailed");
    return true;
}

} // namespace

bool isWebpData(const QByteArray& head)
{
    return head.size() >= 12 && head.startsWith("RIFF") && head.mid(8, 4) == "WEBP";
}

bool readWebp(QIODevice* device, const QSize& box, uint maxPixels, QImage* picture, WebpReadInfo* info)
{
    WebpReadInfo scratch;
    if (!info)
        info = &scratch;
    *info = WebpReadInfo();
    *picture = QImage();
    if (!device || device->isSequential() || !device->seek(0))
        return fail(info, "image/decodefailed");
    const QSize canvas = webpCanvasSize(device);
    info->fullSize = canvas;
    if (!canvas.isValid() || canvas.isEmpty())
        return fail(info, "image/decodefailed");
    if (exceedsDecodeLimit(canvas.width(), canvas.height()))
        return fail(info, "image/toolarge");
    if (!pixelDataFits(device, "webp", canvas))
        return fail(info, "image/datashort");

    // A mapped file is read in place.
    QByteArray bytes;
    if (auto* buffer = qobject_cast<QBuffer*>(device))
        bytes = buffer->data();
    else if (device->seek(0))
        bytes = device->readAll();
    if (bytes.size() < 12)
        return fail(info, "image/decodefailed");
    WebPData data{reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())};
    WebPDemuxState state = WEBP_DEMUX_PARSE_ERROR;
    std::unique_ptr<WebPDemuxer, DemuxFree> demux(WebPDemuxPartial(&data, &state));
    if (!demux || state == WEBP_DEMUX_PARSE_ERROR || state == WEBP_DEMUX_PARSING_HEADER)
        return fail(info, "image/decodefailed");
    // The canvas the bounds were checked on is the one decoded into.
    if (int(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_WIDTH)) != canvas.width()
        || int(WebPDemuxGetI(demux.get(), WEBP_FF_CANVAS_HEIGHT)) != canvas.height())
        return fail(info, "image/decodefailed");
    const uint32_t flags = WebPDemuxGetI(demux.get(), WEBP_FF_FORMAT_FLAGS);
    const bool animated = (flags & ANIMATION_FLAG) != 0;
    info->frameCount = qMax(1, int(qMin<uint32_t>(WebPDemuxGetI(demux.get(), WEBP_FF_FRAME_COUNT), INT_MAX)));

    WebPIterator frame;
    if (!WebPDemuxGetFrame(demux.get(), 1, &frame))
        return fail(info, "image/decodefailed");
    const QSize frameSize(frame.width, frame.height);
    const uint8_t* fragment = frame.fragment.bytes;
    const size_t fragmentSize = frame.fragment.size;
    const QPoint offset(frame.x_offset, frame.y_offset);
    WebPBitstreamFeatures features;
    const bool known = WebPGetFeatures(fragment, fragmentSize, &features) == VP8_STATUS_OK;
    WebPDemuxReleaseIterator(&frame);
    if (!known || frameSize.isEmpty() || !QRect(QPoint(0, 0), canvas).contains(QRect(offset, frameSize)))
        return fail(info, "image/decodefailed");
    const bool alpha = animated || features.has_alpha || (flags & ALPHA_FLAG);
    const QImage::Format format = alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;

    QImage result;
    if (!animated) {
        // A still picture fills its canvas; libwebp scales it as it decodes.
        const QSize wanted = box.isValid() && !box.isEmpty() ? fitInBox(canvas, box) : fitInPixels(canvas, maxPixels);
        result = QImage(wanted.isEmpty() ? canvas : wanted, format);
        if (result.isNull())
            return fail(info, "image/toolarge");
        if (!decodeFrame(fragment, fragmentSize, frameSize, &result, info))
            return false;
    } else {
        // The first frame on a transparent canvas, which it replaces where it lies.
        QImage decoded(frameSize, format);
        result = QImage(canvas, format);
        if (decoded.isNull() || result.isNull())
            return fail(info, "image/toolarge");
        if (!decodeFrame(fragment, fragmentSize, frameSize, &decoded, info))
            return false;
        result.fill(Qt::transparent);
        const int rowBytes = decoded.width() * 4;
        for (int y = 0; y < decoded.height(); ++y)
            std::memcpy(result.scanLine(offset.y() + y) + offset.x() * 4, decoded.constScanLine(y), size_t(rowBytes));
    }

    WebPChunkIterator chunk;
    if ((flags & ICCP_FLAG) && WebPDemuxGetChunk(demux.get(), "ICCP", 1, &chunk)) {
        const QColorSpace space = QColorSpace::fromIccProfile(
            QByteArray(reinterpret_cast<const char*>(chunk.chunk.bytes), int(qMin<size_t>(chunk.chunk.size, INT_MAX))));
        if (space.isValid())
            result.setColorSpace(space);
        WebPDemuxReleaseChunkIterator(&chunk);
    }
    *picture = result;
    return true;
}

} // namespace IMG
