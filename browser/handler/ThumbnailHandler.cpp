/*
 * Answers requests for thumbnails in up to three steps: the stored picture, the base class's
 * decoder, and for video and audio a frame grabbed from the file. The thumbnailFlag of the file's
 * row steers this: 2 and 3 skip the store, 4 stands for a known duration without a picture. Only a
 * row with flag 3 is written back, and each such write passes 0, 2 or 4 as the new flag, so later
 * requests need not record it again.
 */
#include "browser/handler/ThumbnailHandler.h"
#include "image/Image.h"

#include "browser/media/VideoFrameGrabber.h"
#include "browser/thumbnails/FileItem.h"
#include "browser/thumbnails/ThumbnailDatabase.h"

#include <cmath>

namespace {

// Stands for "known to have no picture". It is not null, so callers can tell it from a failure.
// The fill is needed because a new QImage holds uninitialised pixels.
QImage transparentPixel()
{
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    image.fill(0);
    return image;
}

// The record of a file and whether its stored row still describes it.
bool servingRow(const QString& path, FileItem* item)
{
    *item = FileItem(path);
    // The item stays with the caller even when the answer is false: the recording steps further
    // down look at its fileType and thumbnailFlag without asking for this result.
    return ThumbnailDatabase::instance()->readItem(*item) && item->imageId >= 0 && !item->dirty;
}

QImage storedThumbnail(const FileItem& item)
{
    // A missing file loads as nothing.
    return IMG::loadImage(ThumbnailDatabase::instance()->thumbnailPath(item.imageId));
}

} // namespace

ThumbnailHandler::ThumbnailHandler()
    : IMG::ThumbnailHandler(PixelBudget)
{
}

// Scales both sides by one factor and rounds down. 4000 x 3000 is 12,000,000 pixels against
// 262,144, so the factor is about 0.1478 and the result 591 x 443, or 261,813 pixels.
QImage ThumbnailHandler::fitToBudget(const QImage& image)
{
    // Multiplied in 64 bits, as the product of two large int sides can overflow an int.
    const qint64 pixels = qint64(image.width()) * image.height();
    if (image.isNull() || pixels <= PixelBudget)
        return image;
    // The square root is taken because the factor applies to width and height alike, and so counts
    // twice in the area.
    const double factor = std::sqrt(double(PixelBudget) / double(pixels));
    // A picture one pixel high would be cut to height 0 here; the lower bound of 1 keeps the size
    // from being empty.
    const int w = qMax(1, int(image.width() * factor));
    const int h = qMax(1, int(image.height() * factor));
    return image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QImage ThumbnailHandler::thumbnail(const QString& path, QSize* fullSize)
{
    FileItem item;
    if (servingRow(path, &item) && item.thumbnailFlag != 2) {
        const QImage stored = storedThumbnail(item);
        if (!stored.isNull()) {
            // Callers get the size noted in the row, that of the file, not that of the smaller
            // stored picture.
            if (fullSize)
                *fullSize = QSize(item.width, item.height);
            return stored;
        }
    }
    return IMG::ThumbnailHandler::thumbnail(path, fullSize);
}

QImage ThumbnailHandler::videoThumbnail(const QString& path, QSize* frameSize, qint64* durationMs)
{
    FileItem item;
    const bool serves = servingRow(path, &item);
    if (serves && item.thumbnailFlag != 2 && item.thumbnailFlag != 3) {
        if (item.thumbnailFlag == 4) {
            if (frameSize)
                *frameSize = QSize(item.width, item.height);
            if (durationMs)
                *durationMs = item.duration;
            return transparentPixel();
        }
        // A stored picture that fails to load is no error: control falls through to decoding.
        const QImage stored = storedThumbnail(item);
        if (!stored.isNull()) {
            if (frameSize)
                *frameSize = QSize(item.width, item.height);
            if (durationMs)
                *durationMs = item.duration;
            return stored;
        }
    }
    // Locals rather than the caller's pointers, which may be null, because the recording below
    // needs the values in any case.
    QSize size;
    qint64 duration = 0;
    QImage image = IMG::ThumbnailHandler::videoThumbnail(path, &size, &duration);
    if (image.isNull())
        image = fitToBudget(grabVideoFrame(path, &size, &duration));
    // Three outcomes are recorded: a picture gives flag 0, neither picture nor duration gives 2, a
    // duration alone gives 4. The store gets a null image for 4, and only the caller sees the
    // transparent pixel.
    if (item.fileType == 2 && item.thumbnailFlag == 3) {
        if (!image.isNull()) {
            ThumbnailDatabase::instance()->setVideoThumbnail(path, image, size.width(), size.height(), duration, 0);
        } else if (duration <= 0) {
            ThumbnailDatabase::instance()->setVideoThumbnail(path, QImage(), 0, 0, 0, 2);
        } else {
            ThumbnailDatabase::instance()->setVideoThumbnail(path, QImage(), size.width(), size.height(), duration, 4);
            image = transparentPixel();
        }
    }
    if (frameSize)
        *frameSize = size;
    if (durationMs)
        *durationMs = duration;
    return image;
}

QImage ThumbnailHandler::audioThumbnail(const QString& path, qint64* value, bool* found)
{
    FileItem item;
    const bool serves = servingRow(path, &item);
    if (serves && item.thumbnailFlag != 2 && item.thumbnailFlag != 3) {
        if (item.thumbnailFlag == 4) {
            if (value)
                *value = item.duration;
            return transparentPixel();
        }
        const QImage stored = storedThumbnail(item);
        if (!stored.isNull()) {
            if (value)
                *value = item.duration;
            if (found)
                *found = true;
            return stored;
        }
    }
    bool isFound = false;
    qint64 duration = 0;
    QImage image = IMG::ThumbnailHandler::audioThumbnail(path, &duration, &isFound);
    // When the base class finds nothing, the file counts as found if the grab yields a duration,
    // even without a frame. That case ends below as flag 4.
    if (!isFound) {
        QSize size;
        image = fitToBudget(grabVideoFrame(path, &size, &duration));
        isFound = duration > 0;
    }
    if (item.fileType == 3 && item.thumbnailFlag == 3) {
        if (!isFound) {
            ThumbnailDatabase::instance()->setAudioThumbnail(path, QImage(), 0, 2);
            // Drops a frame that came without a duration, so that "not found" does not go out with
            // a picture.
            image = QImage();
        } else if (image.isNull()) {
            ThumbnailDatabase::instance()->setAudioThumbnail(path, QImage(), duration, 4);
            image = transparentPixel();
        } else {
            ThumbnailDatabase::instance()->setAudioThumbnail(path, image, duration, 0);
        }
    }
    if (value)
        *value = duration;
    if (found)
        *found = isFound;
    return image;
}
