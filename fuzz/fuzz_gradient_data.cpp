// Gradient settings texts, as projects, brush texts and settings hold them: read, written back
// and read again, then turned into stops, brushes and a ramp painted into a small picture.
#include "FuzzSupport.h"

#include "common/pickers/CoGradientData.h"

#include <QImage>
#include <QPainter>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4 * 1024)
        return 0;
    // The first byte picks the rectangle painted into (its low bits) and the text's encoding.
    const uint8_t mode = Fuzz::takeByte(data, size);
    const QByteArray bytes = Fuzz::bytes(data, size);
    const QString text = (mode & 0x80) ? QString::fromLatin1(bytes) : QString::fromUtf8(bytes);
    CoGradientData value;
    value.fromString(text);
    // The map form carries what the text form does.
    const QString written = value.toString();
    CoGradientData fromMap;
    fromMap.fromVariant(value.toVariant());
    if (fromMap.toString() != written)
        abort();
    // Stops closer than six digits may merge on the first reading; from there the text is stable.
    CoGradientData read;
    read.fromString(written);
    const QString rewritten = read.toString();
    CoGradientData again;
    again.fromString(rewritten);
    if (again.toString() != rewritten || !(again == read))
        abort();

    value.setEnabled(true);
    (void)value.stops();
    (void)value.toLinearGradient();
    const QRectF rects[4] = {QRectF(0, 0, 8, 6), QRectF(0, 0, 8, 0), QRectF(2, 1, 0, 5), QRectF(-3, -2, 20, 11)};
    const QRectF rect = rects[mode & 3];
    QImage image(8, 6, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.fillRect(image.rect(), value.toBrush(rect));
    painter.fillRect(image.rect(), value.toBrush(QColor(10, 20, 30, 128), rect));
    painter.end();
    return 0;
}
