#pragma once

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <memory>

struct heif_context;
struct heif_image_handle;

// HEIF and HEIC pictures through libheif. Every function given a path works on its own
// context and leaves nothing behind; only openFile hands a context to its caller.
namespace HEIF {

class HeifStream;

struct ContextFree {
    void operator()(heif_context* context) const;
    // The file the context read (its path, or its bytes when read from memory): its pictures are
    // held to the data bound by the coded extents it names.
    qint64 sourceBytes = 0;
    QString path;
    QByteArray bytes;
    // What the context reads through: its decodes are watched there (freed after the context).
    std::shared_ptr<HeifStream> stream;
};
// One owned libheif context, empty or holding a context that has read a file.
using ContextSlot = std::unique_ptr<heif_context, ContextFree>;

// 0 not a HEIF file, 1 "mif1", 2 "msf1", 3 "heic"/"heix", 4 "hevc"/"hevx".
int fileType(const QString& path);

// Whether the bytes begin an ISO base media file whose "ftyp" box names a HEIF or AVIF brand,
// major or compatible: the content test for pictures that arrive without a telling extension.
bool isHeifData(const QByteArray& head);
// Whether the file is one: its major brand (fileType) or any brand isHeifData knows, AVIF's too.
bool isHeifFile(const QString& path);
// The format as users know a file of these first bytes: "AVIF" when its major brand is AVIF's,
// or when it names AVIF's brands and none of HEVC's; "HEIF" else.
QString formatName(const QByteArray& head);

// The Exif block (with its leading offset field) and the raw ICC profile of the first
// top-level image. True when the file opened and that image has a handle; the out values are
// written only when data is found.
bool readMetadata(const QString& path, QByteArray& exif, QByteArray& iccProfile);
bool readMetadataData(const QByteArray& bytes, QByteArray& exif, QByteArray& iccProfile);

// Decodes the handle of item in the file source read; takes ownership of it (null allowed). A
// handle stating more pixels than its coded extents can hold (the distinct bytes its tiles
// name), or a grid of more than MaxHeifTiles tiles, is refused before anything is decoded, and
// so is a decode whose request was cancelled. One cancelled while it decodes, or that reads
// more than those extents as often as they are named, stops at its next extent with
// DecodeControl::stop ("image/cancelled", "image/toocostly"). The result shares libheif's pixel buffer, which is
// released with the last copy of the image.
QImage readFile(heif_image_handle* handle, quint32 item, const ContextFree& source);

QImage readImage(const QString& path);
// The first top-level image of a file held in memory.
QImage readImageData(const QByteArray& bytes);
QSize readImageSize(const QString& path);
QSize readImageSizeData(const QByteArray& bytes);
// The first embedded thumbnail, or the picture itself when there is none, reduced to at most
// maxPixels pixels (0: no reduction). The decode is charged to the listing's shared budget.
QImage readThumbnail(const QString& path, unsigned int maxPixels, QSize* fullSize = nullptr);

bool openFile(ContextSlot& slot, const QString& path);
int imageCount(const ContextSlot& slot);
QImage readImageAt(const ContextSlot& slot, int index);

} // namespace HEIF
