// The WebP road of the picture reader: libwebp's demuxer and its incremental decoder over any
// bytes, at full size and scaled, with the request's cancel off and on.
#include "FuzzSupport.h"

#include "image/DecodeControl.h"
#include "image/WebpReader.h"

#include <QBuffer>

#include <atomic>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4 * 1024 * 1024)
        return 0;
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size));
    for (const QSize box : {QSize(), QSize(37, 23)}) {
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        IMG::WebpReadInfo info;
        QImage picture;
        const bool read = IMG::readWebp(&buffer, box, 0, &picture, &info);
        // A picture comes with no error, within its canvas and the box asked for.
        if (read != !picture.isNull() || (read && *info.errorKey) || (!read && !*info.errorKey))
            abort();
        if (read && (picture.width() > info.fullSize.width() || picture.height() > info.fullSize.height()
                     || (box.isValid() && (picture.width() > box.width() || picture.height() > box.height()))))
            abort();
    }
    // A cancelled request reads nothing.
    std::atomic<bool> cancel{true};
    IMG::DecodeControl::Scope scope(&cancel);
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImage picture;
    if (IMG::readWebp(&buffer, QSize(), 0, &picture, nullptr))
        abort();
    return 0;
}
