#include "imageworker/ImageAllocation.h"

#include "imageworker/LargeBlock.h"

#include <cstdlib>
#include <limits>

namespace {

void freeWorkImage(void* data)
{
    std::free(data);
}

// Rows padded to 32 bits, as QImage lays them out itself.
qint64 paddedBytesPerLine(const QSize& size, QImage::Format format)
{
    return ((qint64(size.width()) * QImage::toPixelFormat(format).bitsPerPixel() + 31) >> 5) << 2;
}

// The image over data (taken over, freed with it), or null with data freed.
QImage imageOver(void* data, const QSize& size, qint64 bytesPerLine, QImage::Format format)
{
    QImage image(static_cast<uchar*>(data), size.width(), size.height(), qsizetype(bytesPerLine), format,
                 freeWorkImage, data);
    if (image.isNull())
        std::free(data);
    return image;
}

} // namespace

QImage newWorkImage(const QSize& size, QImage::Format format)
{
    if (size.isEmpty() || format == QImage::Format_Invalid)
        return QImage();
    const qint64 bytesPerLine = paddedBytesPerLine(size, format);
    const qint64 bytes = bytesPerLine * size.height();
    if (bytes < qint64(kLargeBlockBytes) || bytesPerLine > std::numeric_limits<int>::max())
        return QImage(size, format);
    void* data = allocateLargeBlock(size_t(bytes));
    if (!data)
        return QImage(size, format);
    return imageOver(data, size, bytesPerLine, format);
}

QImage newClearWorkImage(const QSize& size, QImage::Format format)
{
    if (size.isEmpty() || format == QImage::Format_Invalid)
        return QImage();
    const qint64 bytesPerLine = paddedBytesPerLine(size, format);
    const qint64 bytes = bytesPerLine * size.height();
    if (bytes < qint64(kLargeBlockBytes) || bytesPerLine > std::numeric_limits<int>::max()) {
        QImage image(size, format);
        if (!image.isNull())
            image.fill(0);
        return image;
    }
    // calloc's fresh pages are zero already; offered as huge pages, a canvas drawn down both
    // sides faults in once per 2 MB instead of once per 4 KB of each row's ends, and is freed
    // as fast. Where the system gives no huge pages on request, this is plain calloc.
    void* data = std::calloc(size_t(bytes), 1);
    if (!data)
        return QImage();
    adviseHugePages(data, size_t(bytes));
    return imageOver(data, size, bytesPerLine, format);
}
