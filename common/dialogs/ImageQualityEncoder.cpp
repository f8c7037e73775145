/*
 * Keeps one encoder for the whole process behind a mutex and measures pictures with it, falling
 * back to Qt's writers when none is set.
 */
#include "common/dialogs/ImageQualityEncoder.h"

#include <QBuffer>
#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex& encoderMutex()
{
    static QMutex mutex;
    return mutex;
}

ImageQualityEncoder& installed()
{
    static ImageQualityEncoder encoder;
    return encoder;
}

bool qtEncoder(const QImage& image, const QString& format, int quality, QByteArray* out)
{
    out->clear();
    QBuffer buffer(out);
    if (!buffer.open(QIODevice::WriteOnly))
        return false;
    return image.save(&buffer, format.toLatin1().constData(), quality);
}

} // namespace

void setImageQualityEncoder(const ImageQualityEncoder& encoder)
{
    QMutexLocker lock(&encoderMutex());
    installed() = encoder;
}

ImageQualityEncoder imageQualityEncoder()
{
    // The caller gets a copy made under the lock, so a long encode runs without holding the mutex
    // and a replacement meanwhile does not disturb it.
    QMutexLocker lock(&encoderMutex());
    return installed() ? installed() : ImageQualityEncoder(qtEncoder);
}

qint64 encodedImageSize(const QImage& image, const QString& format, int quality, QByteArray* out)
{
    QByteArray bytes;
    const ImageQualityEncoder encoder = imageQualityEncoder();
    const bool ok = encoder && encoder(image, format, quality, &bytes);
    // Success with no bytes counts as a failure too, so a returned size is at least 1.
    if (!ok || bytes.isEmpty()) {
        if (out)
            out->clear();
        return -1;
    }
    const qint64 size = bytes.size();
    if (out)
        *out = bytes;
    return size;
}
