#include "image/heif/HeifReader.h"

#include "image/DecodeBudget.h"
#include "image/DecodeControl.h"
#include "image/DecodeLimits.h"
#include "image/PixelDataBound.h"
#include "image/TargetSize.h"
#include "image/heif/HeifCodedData.h"
#include "image/heif/HeifStream.h"
#include "common/fs/RegularFile.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QVector>
#include <QtDebug>

#include <libheif/heif.h>

#include <optional>

namespace HEIF {

void ContextFree::operator()(heif_context* context) const
{
    if (context)
        heif_context_free(context);
}

namespace {

struct HandleRelease {
    void operator()(heif_image_handle* handle) const
    {
        if (handle)
            heif_image_handle_release(handle);
    }
};
using HandleOwner = std::unique_ptr<heif_image_handle, HandleRelease>;

QVector<heif_item_id> topLevelIds(heif_context* context)
{
    const int count = heif_context_get_number_of_top_level_images(context);
    QVector<heif_item_id> ids(qMax(0, count), 0);
    if (count > 0)
        heif_context_get_list_of_top_level_image_IDs(context, ids.data(), count);
    return ids;
}

// Peak memory of a decode, measured with libheif and libde265 over flat and noisy 8-bit pictures
// of 4 to 33 megapixels: 10 to 12.8 bytes a pixel (coded planes, the decoder's pictures and
// the RGBA result side by side).
constexpr quint64 DecodeBytesPerPixel = 13;

// libheif reads through the stream: the boxes now, the coded extents as each decode needs them.
bool readThrough(ContextSlot& context, const std::shared_ptr<HeifStream>& stream)
{
    context.get_deleter().stream = stream;
    const heif_error error = heif_context_read_from_reader(context.get(), HeifStream::reader(), stream.get(), nullptr);
    return error.code == heif_error_Ok;
}

bool readContext(ContextSlot& context, const QString& path)
{
    // Opened here, not by the library: a FIFO would block it and a device never ends.
    const auto stream = std::make_shared<HeifStream>();
    if (!stream->openFile(path, qint64(16) << 30))
        return false;
    context.get_deleter().sourceBytes = QFileInfo(path).size();
    context.get_deleter().path = path;
    context.get_deleter().bytes.clear();
    return readThrough(context, stream);
}

bool readContext(ContextSlot& context, const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return false;
    context.get_deleter().sourceBytes = bytes.size();
    context.get_deleter().bytes = bytes;
    context.get_deleter().path.clear();
    const auto stream = std::make_shared<HeifStream>();
    stream->setBytes(bytes);
    return readThrough(context, stream);
}

// Opens the file (a path or the bytes of one) and takes the handle of its first top-level image.
template <typename Source>
HandleOwner openFirstImage(const Source& source, ContextSlot& context, heif_item_id* item = nullptr)
{
    context.reset(heif_context_alloc());
    if (!context || !readContext(context, source))
        return HandleOwner();
    const QVector<heif_item_id> ids = topLevelIds(context.get());
    if (ids.isEmpty())
        return HandleOwner();
    heif_image_handle* handle = nullptr;
    const heif_error error = heif_context_get_image_handle(context.get(), ids.first(), &handle);
    if (error.code != heif_error_Ok)
        return HandleOwner();
    if (item)
        *item = ids.first();
    return HandleOwner(handle);
}

void releaseImage(void* image)
{
    heif_image_release(static_cast<heif_image*>(image));
}

bool fourcc(heif_color_profile_type type, const char* code)
{
    const quint32 value = quint32(type);
    return char(value >> 24) == code[0] && char(value >> 16) == code[1]
        && char(value >> 8) == code[2] && char(value) == code[3];
}

} // namespace

int fileType(const QString& path)
{
    const QByteArray head = RegularFile::read(path, 12, true);
    if (head.size() < 12)
        return 0;
    if (head.mid(4, 4) != "ftyp")
        return 0;
    const QByteArray brand = head.mid(8, 4);
    if (brand == "mif1")
        return 1;
    if (brand == "msf1")
        return 2;
    if (brand == "heic" || brand == "heix")
        return 3;
    if (brand == "hevc" || brand == "hevx")
        return 4;
    return 0;
}

bool isHeifData(const QByteArray& head)
{
    if (head.size() < 16 || head.mid(4, 4) != "ftyp")
        return false;
    const uchar* p = reinterpret_cast<const uchar*>(head.constData());
    const qint64 boxSize = qint64(quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]);
    // Major brand at 8, minor version at 12, compatible brands from 16 to the end of the box.
    const qint64 end = qMin<qint64>(boxSize, head.size());
    static const char* const brands[] = {"heic", "heix", "hevc", "hevx", "heim", "heis",
                                         "mif1", "msf1", "avif", "avis"};
    for (qint64 at = 8; at + 4 <= end; at += at == 8 ? 8 : 4) {
        const QByteArray brand = head.mid(int(at), 4);
        for (const char* known : brands) {
            if (brand == known)
                return true;
        }
    }
    return false;
}

bool isHeifFile(const QString& path)
{
    return fileType(path) != 0 || isHeifData(RegularFile::read(path, 64, true));
}

QString formatName(const QByteArray& head)
{
    if (head.size() < 16 || head.mid(4, 4) != "ftyp")
        return QStringLiteral("HEIF");
    const uchar* p = reinterpret_cast<const uchar*>(head.constData());
    const qint64 boxSize = qint64(quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]);
    const qint64 end = qMin<qint64>(boxSize, head.size());
    const auto av1 = [](const QByteArray& brand) { return brand == "avif" || brand == "avis"; };
    const auto hevc = [](const QByteArray& brand) {
        return brand == "heic" || brand == "heix" || brand == "hevc" || brand == "hevx" || brand == "heim"
            || brand == "heis";
    };
    const QByteArray major = head.mid(8, 4);
    if (av1(major))
        return QStringLiteral("AVIF");
    if (hevc(major))
        return QStringLiteral("HEIF");
    bool avif = false;
    for (qint64 at = 16; at + 4 <= end; at += 4) {
        const QByteArray brand = head.mid(int(at), 4);
        if (hevc(brand))
            return QStringLiteral("HEIF");
        avif = avif || av1(brand);
    }
    return avif ? QStringLiteral("AVIF") : QStringLiteral("HEIF");
}

namespace {

// The coded data the item names in the file the context read.
CodedData codedDataOf(const ContextFree& source, quint32 item)
{
    if (!source.path.isEmpty()) {
        QFile file(source.path);
        return file.open(QIODevice::ReadOnly) ? codedData(&file, item) : CodedData();
    }
    QBuffer buffer;
    buffer.setData(source.bytes);
    return buffer.open(QIODevice::ReadOnly) ? codedData(&buffer, item) : CodedData();
}

// The size the item states, or an invalid one when its spatial extent is not what its stream
// codes (libheif would state the one and decode the other): every road then refuses it alike.
QSize statedSize(heif_image_handle* handle, quint32 item, const ContextFree& source)
{
    if (codedDataOf(source, item).sizeDisagrees)
        return QSize();
    return QSize(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle));
}

// Decodes one handle (see readFile) and reduces it to maxPixels (0: whole), all of it under what
// it costs from the budget when one is given.
QImage decode(heif_image_handle* rawHandle, quint32 item, const ContextFree& source, IMG::DecodeBudget* budget,
              unsigned int maxPixels)
{
    if (!rawHandle)
        return QImage();
    HandleOwner handle(rawHandle);

    // A header that claims more pixels than any decoder here may allocate is refused before
    // libheif allocates the planes.
    const int statedWidth = heif_image_handle_get_width(handle.get());
    const int statedHeight = heif_image_handle_get_height(handle.get());
    if (IMG::exceedsDecodeLimit(statedWidth, statedHeight)) {
        qWarning("HEIF::readFile() invalid image size: %d x %d", statedWidth, statedHeight);
        IMG::DecodeControl::stop("image/toolarge");
        return QImage();
    }
    // So is one its coded data cannot fill (libheif allocates a grid's whole picture before its
    // first tile, and decodes a stream whose own size is not the stated one), and a grid of more
    // tiles than a real photo's: each costs the decoder a set-up of its own.
    const CodedData coded = codedDataOf(source, item);
    if (coded.tiles > IMG::MaxHeifTiles) {
        qWarning("HEIF::readFile() a grid of %llu tiles", static_cast<unsigned long long>(coded.tiles));
        IMG::DecodeControl::stop("image/toocostly");
        return QImage();
    }
    if (coded.sizeDisagrees) {
        qWarning("HEIF::readFile() %d x %d stated over a stream of another size", statedWidth, statedHeight);
        IMG::DecodeControl::stop("image/damaged");
        return QImage();
    }
    if (coded.bytes < IMG::leastHeifBytes(coded.tiles)) {
        qWarning("HEIF::readFile() %d x %d stated in %llu bytes", statedWidth, statedHeight,
                 static_cast<unsigned long long>(coded.bytes));
        IMG::DecodeControl::noteData(coded.bytes, IMG::leastHeifBytes(coded.tiles));
        IMG::DecodeControl::stop("image/datashort");
        return QImage();
    }
    if (IMG::DecodeControl::cancelled()) {
        IMG::DecodeControl::stop("image/cancelled");
        return QImage();
    }
    std::optional<IMG::DecodeBudget::Hold> hold;
    if (budget) {
        // A picture costing more than the whole budget waits to decode alone, as on the listing's
        // other roads: the viewer opens it, so the list shows it too.
        hold.emplace(*budget, quint64(statedWidth) * quint64(statedHeight) * DecodeBytesPerPixel,
                     IMG::DecodeBudget::Hold::AloneWhenLarger);
        if (!hold->granted())
            return QImage();
    }

    // libheif reports no progress of its tiles here, but reads each coded extent only as it
    // decodes it: the decode is watched there for the cancel and for reads past its extents.
    const quint64 ceiling = (coded.read ? coded.reads : quint64(source.sourceBytes)) + IMG::HeifReadSlack;
    heif_image* image = nullptr;
    heif_error error;
    const char* stopped = nullptr;
    {
        const HeifStream::Watch watch(source.stream.get(), IMG::DecodeControl::cancelFlag(), ceiling);
        error = heif_decode_image(handle.get(), &image, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr);
        handle.reset();
        if (source.stream) {
            stopped = source.stream->stopReason();
            if (source.stream->broken())
                error.code = heif_error_Invalid_input;
        }
    }
    if (stopped || error.code != heif_error_Ok || !image) {
        if (image)
            heif_image_release(image);
        if (stopped)
            IMG::DecodeControl::stop(stopped);
        return QImage();
    }

    const int width = heif_image_get_width(image, heif_channel_interleaved);
    const int height = heif_image_get_height(image, heif_channel_interleaved);
    if (width < 0 || height < 0) {
        qWarning("HEIF::readFile() invalid image size: %d x %d", width, height);
        heif_image_release(image);
        return QImage();
    }
    // What the header check could not tell (a coding it does not read): the size a reader states
    // is the size it gives, so a picture of another size than its handle's is damaged.
    if (width != statedWidth || height != statedHeight) {
        qWarning("HEIF::readFile() %d x %d stated over a stream of another size (%d x %d)", statedWidth, statedHeight,
                 width, height);
        heif_image_release(image);
        IMG::DecodeControl::stop("image/damaged");
        return QImage();
    }
    int stride = 0;
    const uint8_t* pixels = heif_image_get_plane_readonly(image, heif_channel_interleaved, &stride);
    if (!pixels) {
        qWarning("HEIF::readFile() pixel data not found");
        heif_image_release(image);
        return QImage();
    }
    if (stride <= 0) {
        qWarning("HEIF::readFile() invalid stride: %d", stride);
        heif_image_release(image);
        return QImage();
    }
    const QImage::Format format = heif_image_get_chroma_format(image) == heif_chroma_interleaved_RGB
        ? QImage::Format_RGB888
        : QImage::Format_RGBA8888;
    // The const constructor keeps the buffer read-only: writing makes Qt copy it first.
    // A null QImage never calls its cleanup function (an image of no pixels comes out null).
    QImage wrapped(pixels, width, height, stride, format, releaseImage, image);
    if (wrapped.isNull()) {
        heif_image_release(image);
        return QImage();
    }
    const QSize fitted = IMG::fitInPixels(wrapped.size(), maxPixels);
    if (fitted != wrapped.size())
        return wrapped.scaled(fitted, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return wrapped;
}

} // namespace

QImage readFile(heif_image_handle* handle, quint32 item, const ContextFree& source)
{
    return decode(handle, item, source, nullptr, 0);
}

QImage readImage(const QString& path)
{
    ContextSlot context;
    heif_item_id item = 0;
    HandleOwner handle = openFirstImage(path, context, &item);
    if (!handle)
        return QImage();
    return readFile(handle.release(), item, context.get_deleter());
}

QImage readImageData(const QByteArray& bytes)
{
    ContextSlot context;
    heif_item_id item = 0;
    HandleOwner handle = openFirstImage(bytes, context, &item);
    if (!handle)
        return QImage();
    return readFile(handle.release(), item, context.get_deleter());
}

QSize readImageSize(const QString& path)
{
    ContextSlot context;
    heif_item_id item = 0;
    HandleOwner handle = openFirstImage(path, context, &item);
    if (!handle)
        return QSize();
    return statedSize(handle.get(), item, context.get_deleter());
}

QSize readImageSizeData(const QByteArray& bytes)
{
    ContextSlot context;
    heif_item_id item = 0;
    HandleOwner handle = openFirstImage(bytes, context, &item);
    if (!handle)
        return QSize();
    return statedSize(handle.get(), item, context.get_deleter());
}

QImage readThumbnail(const QString& path, unsigned int maxPixels, QSize* fullSize)
{
    ContextSlot context;
    heif_item_id item = 0;
    HandleOwner handle = openFirstImage(path, context, &item);
    if (!handle)
        return QImage();
    const ContextFree& source = context.get_deleter();
    const QSize stated = statedSize(handle.get(), item, source);
    if (fullSize)
        *fullSize = stated;
    if (!stated.isValid()) {
        qWarning("HEIF::readFile() a size stated over a stream of another size");
        IMG::DecodeControl::stop("image/damaged");
        return QImage();
    }
    QImage picture;
    heif_item_id thumbId = 0;
    heif_image_handle* thumb = nullptr;
    if (heif_image_handle_get_list_of_thumbnail_IDs(handle.get(), &thumbId, 1) > 0
        && heif_image_handle_get_thumbnail(handle.get(), thumbId, &thumb).code == heif_error_Ok && thumb) {
        handle.reset();
        picture = decode(thumb, quint32(thumbId), source, &IMG::DecodeBudget::shared(), maxPixels);
    } else {
        picture = decode(handle.release(), item, source, &IMG::DecodeBudget::shared(), maxPixels);
    }
    return picture;
}

namespace {

template <typename Source>
bool readMetadataOf(const Source& source, QByteArray& exif, QByteArray& iccProfile)
{
    ContextSlot context;
    HandleOwner handle = openFirstImage(source, context);
    if (!handle)
        return false;

    if (heif_image_handle_get_number_of_metadata_blocks(handle.get(), "Exif") != 0) {
        heif_item_id id = 0;
        if (heif_image_handle_get_list_of_metadata_block_IDs(handle.get(), "Exif", &id, 1) > 0) {
            const size_t size = heif_image_handle_get_metadata_size(handle.get(), id);
            if (size > 0 && size < size_t(INT_MAX)) {
                QByteArray buffer(int(size) + 1, '\0');
                heif_image_handle_get_metadata(handle.get(), id, buffer.data());
                exif = buffer.left(int(size));
            }
        }
    }

    const heif_color_profile_type type = heif_image_handle_get_color_profile_type(handle.get());
    if (fourcc(type, "rICC") || fourcc(type, "prof")) {
        const size_t size = heif_image_handle_get_raw_color_profile_size(handle.get());
        if (size > 0 && size < size_t(INT_MAX)) {
            QByteArray buffer(int(size) + 1, '\0');
            const heif_error error = heif_image_handle_get_raw_color_profile(handle.get(), buffer.data());
            if (error.code == heif_error_Ok)
                iccProfile = buffer.left(int(size));
        }
    }
    return true;
}

} // namespace

bool readMetadata(const QString& path, QByteArray& exif, QByteArray& iccProfile)
{
    return readMetadataOf(path, exif, iccProfile);
}

bool readMetadataData(const QByteArray& bytes, QByteArray& exif, QByteArray& iccProfile)
{
    return readMetadataOf(bytes, exif, iccProfile);
}

bool openFile(ContextSlot& slot, const QString& path)
{
    slot.reset();
    slot.reset(heif_context_alloc());
    if (!slot)
        return false;
    if (!readContext(slot, path)) {
        slot.reset();
        return false;
    }
    return true;
}

int imageCount(const ContextSlot& slot)
{
    return slot ? heif_context_get_number_of_top_level_images(slot.get()) : 0;
}

QImage readImageAt(const ContextSlot& slot, int index)
{
    if (!slot)
        return QImage();
    const QVector<heif_item_id> ids = topLevelIds(slot.get());
    if (ids.isEmpty() || index < 0 || index >= ids.size())
        return QImage();
    heif_image_handle* handle = nullptr;
    const heif_error error = heif_context_get_image_handle(slot.get(), ids.at(index), &handle);
    if (error.code != heif_error_Ok)
        return QImage();
    return readFile(handle, quint32(ids.at(index)), slot.get_deleter());
}

} // namespace HEIF
