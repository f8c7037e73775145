// Shape files: the SVG outline a picture is cut to, loaded and drawn as the editor draws it.
#include "FuzzSupport.h"

#include "common/graphics/SvgGuard.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Room for the 30,000 nested groups (90 KB) that once overflowed the renderer.
    if (size > 128 * 1024)
        return 0;
    const QString path = Fuzz::writeFile(QStringLiteral("shape.svg"), Fuzz::bytes(data, size));
    QSvgRenderer renderer;
    if (!SvgGuard::loadFile(renderer, path))
        return 0;
    // Small: every element is drawn at any size, and the fill is paid per pixel.
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, 16, 16));
    return 0;
}
