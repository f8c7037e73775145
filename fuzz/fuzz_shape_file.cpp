// Shape files: the SVG outline a picture is cut to, loaded and drawn as the editor draws it.
#include "FuzzSupport.h"

#include "editor/scene/EditorImageItem.h"

#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 64 * 1024)
        return 0;
    const QString path = Fuzz::writeFile(QStringLiteral("shape.svg"), Fuzz::bytes(data, size));
    QSvgRenderer renderer;
    if (!loadSvgFile(&renderer, path))
        return 0;
    // Small: every element is drawn at any size, and the fill is paid per pixel.
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    renderer.render(&painter, QRectF(0, 0, 16, 16));
    return 0;
}
