#include "imageworker/ImageAllocation.h"

#include <sys/mman.h>

#include <cstdlib>
#include <limits>

namespace {

constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kLargeImage = size_t(8) << 20;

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
    if (bytes < qint64(kLargeImage) || bytesPerLine > std::numeric_limits<int>::max())
        return QImage(size, format);
    const size_t rounded = (size_t(bytes) + kHugePage - 1) / kHugePage * kHugePage;
    void* data = std::aligned_alloc(kHugePage, rounded);
    if (!data)
        return QImage(size, format);
    madvise(data, rounded, MADV_HUGEPAGE);
    QImage image(static_cast<uchar*>(data), size.width(), size.height(), qsizetype(bytesPerLine), format,
                 freeWorkImage, data);
    if (image.isNull())
        std::free(data);
    return image;
}
