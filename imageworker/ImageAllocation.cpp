#include "imageworker/ImageAllocation.h"

#include "imageworker/LargeBlock.h"

#include <cstdlib>
#include <limits>

namespace {

void freeWorkImage(void* data)
{
    std::free(data);
}

} // namespace

QImage newWorkImage(const QSize& size, QImage::Format format)
{
    if (size.isEmpty() || format == QImage::Format_Invalid)
        return QImage();
    const int depth = QImage::toPixelFormat(format).bitsPerPixel();
    // Rows padded to 32 bits, as QImage lays them out itself.
    const qint64 bytesPerLine = ((qint64(size.width()) * depth + 31) >> 5) << 2;
    const qint64 bytes = bytesPerLine * size.height();
    if (bytes < qint64(kLargeBlockBytes) || bytesPerLine > std::numeric_limits<int>::max())
        return QImage(size, format);
    void* data = allocateLargeBlock(size_t(bytes));
    if (!data)
        return QImage(size, format);
    QImage image(static_cast<uchar*>(data), size.width(), size.height(), qsizetype(bytesPerLine), format,
                 freeWorkImage, data);
    if (image.isNull())
        std::free(data);
    return image;
}
