// PSD and PSB documents through the reader plug-in: the header size, and the merged picture
// read directly from the handler and through Qt's image readers.
#include "FuzzSupport.h"

#include "image/psd/QPsdHandler.h"

#include <QBuffer>
#include <QImageReader>
#include <QtPlugin>

Q_IMPORT_PLUGIN(QPsdPlugin)

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4 * 1024 * 1024)
        return 0;
    QByteArray bytes(reinterpret_cast<const char*>(data), int(size));
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QPsdHandler handler;
        handler.setDevice(&buffer);
        const QVariant announced = handler.option(QImageIOHandler::Size);
        // Asking the size reads nothing.
        if (buffer.pos() != 0)
            abort();
        QImage image;
        if (handler.canRead() && handler.read(&image)) {
            if (image.isNull() || !announced.isValid())
                abort();
            // Bitmap pictures go through the PBM reader, which reports its own size.
            if (image.size() != announced.toSize() && image.format() != QImage::Format_Mono
                && image.format() != QImage::Format_MonoLSB)
                abort();
        }
    }
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "psd");
    // Only the plug-in: Qt would otherwise try the other readers on what it refuses, and a GIF
    // screen of 190 megapixels is read at once there (the program's readers check it first).
    reader.setAutoDetectImageFormat(false);
    (void)reader.size();
    (void)reader.read();
    return 0;
}
