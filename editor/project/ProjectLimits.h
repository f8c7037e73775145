#pragma once

#include "image/DecodeLimits.h"
#include "image/project/ProjectImage.h"
#include "image/project/ZipArchive.h"

#include <QImage>
#include <QtGlobal>

// What one project, collage, macro or settings file may cost when it is read, taken from what
// the program's own writers write at most: anything they write opens, and a crafted file past
// that is refused before it costs anything.
namespace ProjectLimits {

// Each picture is one the program opened or made: at most the decode limit.
constexpr qint64 MaxPicturePixels = qint64(IMG::MaxDecodePixels);
// The editor's project save writes the original and the three most recent history pictures
// (HistoryManager::recentImages).
constexpr int SavedHistoryPictures = 4;
// ... and the composed picture when the photo has objects.
constexpr int ComposedPictures = 1;
// The pictures of the image objects of one photo (and the photos of one collage, and its
// objects' pictures), each set together: the editor and the collage page take no picture past it.
constexpr qint64 MaxObjectPixels = 2 * MaxPicturePixels;
// The same in bytes, as the reader counts a picture decoded and the save stores its rows: four a
// pixel, and eight for a picture of 16-bit samples, which the save keeps at 16 bits.
constexpr qint64 MaxPictureBytes = MaxPicturePixels * 4;
constexpr qint64 MaxObjectBytes = MaxObjectPixels * 4;
inline qint64 storedPictureBytes(const QImage& image)
{
    const bool wide = image.depth() == 64 || image.format() == QImage::Format_Grayscale16;
    return qint64(image.width()) * image.height() * (wide ? 8 : 4);
}
constexpr qint64 MaxCollagePhotoPixels = (SavedHistoryPictures + ComposedPictures) * MaxPicturePixels;
// The project's thumbnail (ProjectEntries::MaxThumbnailPixels).
constexpr qint64 ThumbnailPixels = 262144;

// Decoded pixels of all pictures of one file together: the larger of an editor project's
// (history, composed picture, objects, thumbnail) and a collage's (photos, objects), which are
// equal. A picture listed twice counts once; every member that is a picture, listed or not, is
// counted from its header before any is decoded.
constexpr qint64 MaxProjectPixels =
    (SavedHistoryPictures + ComposedPictures) * MaxPicturePixels + MaxObjectPixels + ThumbnailPixels;
static_assert(MaxCollagePhotoPixels + MaxObjectPixels + ThumbnailPixels <= MaxProjectPixels,
              "a collage's pictures fit a project's");
// The writer stores every picture as a PNG of stored deflate blocks, never smaller than its
// rows (only the thumbnail is compressed, and it is within ThumbnailPixels): pictures in fewer
// bytes come from other writers, and open up to what the reader took before whatever their
// bytes, so that a few KB cannot state gigapixels.
constexpr qint64 MaxUnbackedPixels = qint64(250) * 1000 * 1000;

// Inflated bytes of one member: the largest picture member the writer makes; what its first
// bytes allow may be less (IMG::entryByteBound: a member that is no picture holds at most
// IMG::MaxPlainEntryBytes).
constexpr qint64 MaxEntryBytes = MaxPictureMemberBytes;
// Members that are no picture (documents, metadata, embedded drawings and data), together: four
// of the largest the reader takes. A save holding more is refused before it replaces anything.
constexpr qint64 MaxPlainBytes = 4 * IMG::MaxPlainEntryBytes;
// Inflated bytes of all members together: every picture stored at its largest (4 bytes a pixel
// and a filter byte a row, the narrowest picture a pixel wide: at most 5 bytes a pixel) and the
// plain members.
constexpr qint64 MaxProjectBytes = MaxProjectPixels * 5 + MaxPlainBytes;
// What reading a project may hold at once, counted from the zip directory and the pictures'
// headers before any member is inflated: the decoded pictures at 32 bits a pixel, as the editor
// held them while editing (64 for a 16-bit PNG), the plain members, and the stored bytes of
// the one picture being decoded (the program's open decodes each as it is read and keeps no
// stored bytes beside it; a reader that keeps them counts them all). Never more than the
// machine has: ProjectMemory::figure() is the one figure the open and the save's check take.
constexpr qint64 MaxProjectMemory = MaxProjectPixels * 4 + MaxPlainBytes + MaxEntryBytes;

} // namespace ProjectLimits
